/*
 * Reads, copies and converts a tagged value whose lists and maps sit behind shared pointers to
 * const data, so copying a value shares them. Reading with the wrong accessor gives an empty value
 * instead of an error, and map lookups build on that: a value that is no map acts as an empty one.
 * Conversion to and from JSON recurses through nested lists and maps.
 */
#include "platform/channels/channel_value.h"

#include "platform/json.h"

namespace vantrel {

namespace {
// toList() and toMap() return references, so their fallbacks need objects that outlive the call.
const ChannelValue::List emptyList;
const ChannelValue::Map emptyMapValue;
} // namespace

// Duplicate keys are kept as separate entries; find() then sees the first.
ChannelValue ChannelValue::map(std::initializer_list<std::pair<QString, ChannelValue>> entries)
{
    Map map;
    map.reserve(qsizetype(entries.size()));
    for (const auto &[key, value] : entries)
        map.append({ChannelValue(key), value});
    return ChannelValue(std::move(map));
}

bool ChannelValue::toBool() const
{
    const auto *value = std::get_if<bool>(&_value);
    return value && *value;
}

qint64 ChannelValue::toInt() const
{
    const auto *value = std::get_if<qint64>(&_value);
    return value ? *value : 0;
}

double ChannelValue::toDouble() const
{
    if (const auto *value = std::get_if<double>(&_value))
        return *value;
    // An Int 3 reads as 3.0; beyond 2^53 a double can no longer hold each integer exactly.
    if (const auto *value = std::get_if<qint64>(&_value))
        return double(*value);
    return 0;
}

QString ChannelValue::toText() const
{
    const auto *value = std::get_if<QString>(&_value);
    return value ? *value : QString();
}

QByteArray ChannelValue::toBytes() const
{
    const auto *value = std::get_if<QByteArray>(&_value);
    return value ? *value : QByteArray();
}

// The reference points into shared data, so it is valid only while some value still holds that
// list.
const ChannelValue::List &ChannelValue::toList() const
{
    const auto *value = std::get_if<std::shared_ptr<const List>>(&_value);
    return value ? **value : emptyList;
}

const ChannelValue::Map &ChannelValue::toMap() const
{
    const auto *value = std::get_if<std::shared_ptr<const Map>>(&_value);
    return value ? **value : emptyMapValue;
}

// Scans linearly and skips keys that are not text, so an Int key 1 is not found by "1". The
// pointer leads into the shared map and must not outlive the last value holding it.
const ChannelValue *ChannelValue::find(QStringView key) const
{
    for (const auto &entry : toMap()) {
        if (entry.first.isText() && entry.first.toText() == key)
            return &entry.second;
    }
    return nullptr;
}

// An absent key and a key holding null both give a null value; contains() tells them apart.
ChannelValue ChannelValue::value(QStringView key) const
{
    const auto *found = find(key);
    return found ? *found : ChannelValue();
}

ChannelValue ChannelValue::with(const QString &key, ChannelValue value) const
{
    // The stored map is const and may be shared with other values, so the change is made on a
    // copy. On a value that is no map the copy starts empty, and the result is a map with this one
    // entry.
    Map map = toMap();
    for (auto &entry : map) {
        if (entry.first.isText() && entry.first.toText() == key) {
            entry.second = std::move(value);
            return ChannelValue(std::move(map));
        }
    }
    map.append({ChannelValue(key), std::move(value)});
    return ChannelValue(std::move(map));
}

QString ChannelValue::textForm() const
{
    switch (type()) {
    case Type::Null:
        return QStringLiteral("null");
    case Type::Bool:
        return toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Int:
        return QString::number(toInt());
    case Type::Double:
        // Seventeen significant digits are enough to read the same double back; 0.1 becomes
        // "0.10000000000000001".
        return QString::number(toDouble(), 'g', 17);
    case Type::Text:
        return toText();
    case Type::Bytes:
        return QString::fromLatin1(toBytes().toBase64());
    case Type::List:
    case Type::Map:
        return QString::fromUtf8(compactJson(toJson()));
    }
    return {};
}

const char *ChannelValue::typeName() const
{
    // Indexed by the variant's position, so this order must match both the variant's alternatives
    // and `Type`.
    static const char *const names[] = {"null", "bool", "int", "double", "text", "bytes", "list", "map"};
    return names[_value.index()];
}

ChannelValue ChannelValue::fromJson(const Json &json)
{
    switch (json.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return {};
    case Json::value_t::boolean:
        return ChannelValue(json.get<bool>());
    case Json::value_t::number_integer:
        return ChannelValue(json.get<qint64>());
    // The JSON parser stores non-negative integers as unsigned: a parsed 5 arrives here and -5 in
    // the case above, and both become Int.
    case Json::value_t::number_unsigned:
        return ChannelValue(qint64(json.get<quint64>()));
    case Json::value_t::number_float:
        return ChannelValue(json.get<double>());
    case Json::value_t::string:
        return ChannelValue(json.get<QString>());
    case Json::value_t::binary:
        return ChannelValue(QByteArray(reinterpret_cast<const char *>(json.get_binary().data()),
                                       qsizetype(json.get_binary().size())));
    case Json::value_t::array: {
        List list;
        for (const auto &element : json)
            list.append(fromJson(element));
        return ChannelValue(std::move(list));
    }
    case Json::value_t::object: {
        Map map;
        for (const auto &[key, element] : json.items())
            map.append({ChannelValue(fromUtf8String(key)), fromJson(element)});
        return ChannelValue(std::move(map));
    }
    }
    return {};
}

Json ChannelValue::toJson() const
{
    switch (type()) {
    case Type::Null:
        return nullptr;
    case Type::Bool:
        return toBool();
    case Type::Int:
        return toInt();
    case Type::Double:
        return toDouble();
    case Type::Text:
        return toText();
    case Type::Bytes:
        // JSON text has no byte type, so fromJson() reads this back as Text, not Bytes.
        return QString::fromLatin1(toBytes().toBase64());
    case Type::List: {
        Json array = Json::array();
        for (const auto &element : toList())
            array.push_back(element.toJson());
        return array;
    }
    case Type::Map: {
        Json object = Json::object();
        // JSON keys are texts, so keys of other kinds take their text form. An Int key 1 and a
        // Text key "1" meet in the same member, where the later entry's value stays.
        for (const auto &[key, element] : toMap())
            object[toUtf8String(key.textForm())] = element.toJson();
        return object;
    }
    }
    return nullptr;
}

// Values of different kinds are never equal, so Int 1 differs from Double 1.0. Lists and maps are
// compared by content, since comparing the variants would compare shared pointers by address.
// Entry order counts: two maps with the same entries in another order differ.
bool ChannelValue::operator==(const ChannelValue &other) const
{
    if (type() != other.type())
        return false;
    switch (type()) {
    case Type::List:
        return toList() == other.toList();
    case Type::Map:
        return toMap() == other.toMap();
    default:
        return _value == other._value;
    }
}

} // namespace vantrel
