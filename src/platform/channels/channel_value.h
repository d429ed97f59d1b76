// A value that crosses a named platform channel: what the standard method
// codec carries (null, boolean, integer, real, text, bytes, list, map).
// Maps keep their insertion order and may have keys of any kind, as a native
// side may send them; readers look entries up by text key.
#pragma once

#include "platform/json_fwd.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

#include <initializer_list>
#include <memory>
#include <utility>
#include <variant>

namespace vantrel {

class ChannelValue
{
public:
    enum class Type { Null, Bool, Int, Double, Text, Bytes, List, Map };
    using List = QList<ChannelValue>;
    using Entry = std::pair<ChannelValue, ChannelValue>;
    using Map = QList<Entry>;

    ChannelValue() = default;
    ChannelValue(std::nullptr_t) {}
    ChannelValue(bool value) : _value(value) {}
    ChannelValue(int value) : _value(qint64(value)) {}
    ChannelValue(qint64 value) : _value(value) {}
    ChannelValue(double value) : _value(value) {}
    ChannelValue(const QString &value) : _value(value) {}
    ChannelValue(const char16_t *value) : _value(QString::fromUtf16(value)) {}
    // A narrow literal would silently become a boolean.
    ChannelValue(const char *) = delete;
    ChannelValue(const QByteArray &value) : _value(value) {}
    ChannelValue(List value) : _value(std::make_shared<const List>(std::move(value))) {}
    ChannelValue(Map value) : _value(std::make_shared<const Map>(std::move(value))) {}

    // A map with text keys, in the order given.
    static ChannelValue map(std::initializer_list<std::pair<QString, ChannelValue>> entries);
    static ChannelValue emptyMap() { return ChannelValue(Map{}); }

    Type type() const { return Type(_value.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInt() const { return type() == Type::Int; }
    bool isDouble() const { return type() == Type::Double; }
    bool isText() const { return type() == Type::Text; }
    bool isBytes() const { return type() == Type::Bytes; }
    bool isList() const { return type() == Type::List; }
    bool isMap() const { return type() == Type::Map; }

    // Each gives the value of its kind, or the empty value of that kind.
    bool toBool() const;
    qint64 toInt() const;
    double toDouble() const;
    QString toText() const;
    QByteArray toBytes() const;
    const List &toList() const;
    const Map &toMap() const;

    // Map lookup by text key: the first entry whose key is that text.
    const ChannelValue *find(QStringView key) const;
    ChannelValue value(QStringView key) const;
    bool contains(QStringView key) const { return find(key) != nullptr; }
    // A copy of this map with the entry set (replaced in place or appended).
    ChannelValue with(const QString &key, ChannelValue value) const;

    // The text form of a value ("1", "true", "null", the text itself), as map
    // keys are turned into text.
    QString textForm() const;
    const char *typeName() const;

    // JSON values map onto channel values one to one (objects become maps
    // with text keys); bytes become base64 texts on the way back.
    static ChannelValue fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const ChannelValue &other) const;

private:
    std::variant<std::monostate, bool, qint64, double, QString, QByteArray,
                 std::shared_ptr<const List>, std::shared_ptr<const Map>>
        _value;
};

} // namespace vantrel

Q_DECLARE_METATYPE(vantrel::ChannelValue)
