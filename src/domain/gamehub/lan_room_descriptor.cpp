/*
 * Converts a room descriptor to and from JSON. Reading goes through DescriptorReader, a
 * short-lived view over the object and the game's rules, which decides for each key whether to
 * take the value, fall back or throw FormatError. fromJson starts from a copy of the defaults,
 * where an unset optional can switch off the reading of its key. Writing needs no rules: toJson
 * leaves out unset optionals and a false password flag.
 */
#include "domain/gamehub/lan_room_descriptor.h"

#include "domain/gamehub/game_json_fields.h"
#include "platform/errors.h"

#include <cmath>

namespace vantrel {

namespace {

using Reading = LanRoomDescriptor::Reading;

// Must not return: count() relies on it to keep a null countsOutOfRange from reaching fromUtf16.
[[noreturn]] void failKey(const char *prefix, std::string_view key)
{
    throw FormatError(QString::fromLatin1(prefix) + gamejson::keyText(key) + u'.');
}

// Holds references only, so the JSON and the rules must outlive it; fromJson keeps it as a local.
class DescriptorReader
{
public:
    DescriptorReader(const Json &json, const LanRoomDescriptor::Rules &rules)
        : _json(json), _rules(rules)
    {
    }

    QString text(std::string_view key, const QString &fallback) const
    {
        const Json *value = gamejson::fieldValue(_json, key);
        switch (_rules.reading) {
        case Reading::strict:
            // Asks contains() rather than testing the pointer, so a key that is present with a
            // null value does not count as absent.
            return _json.contains(key) ? gamejson::nonEmptyFrameString(_json, key) : fallback;
        case Reading::typed:
            if (value && !value->is_string())
                failKey("Expected string field ", key);
            return value ? value->get<QString>() : fallback;
        case Reading::lenient:
            return gamejson::cleanString(value).value_or(fallback);
        }
        // Reached only if the reading holds none of the three values.
        return fallback;
    }

    qint64 count(std::string_view key, qint64 fallback) const
    {
        const std::optional<qint64> read = countValue(key);
        if (!read)
            return fallback;
        // Checked in all three readings, but not for the fallback. With a maxCount of 10, 0 and 10
        // pass while -1 and 11 throw.
        if (*read < 0 || *read > _rules.maxCount) {
            if (!_rules.countsOutOfRange)
                failKey("Value out of range for field ", key);
            throw FormatError(QString::fromUtf16(_rules.countsOutOfRange));
        }
        return *read;
    }

    std::optional<Json> settings() const
    {
        const Json *value = gamejson::fieldValue(_json, "settings");
        // A null under the key counts as present in strict and fails below; in typed it is the
        // same as no key.
        const bool present =
            _rules.reading == Reading::strict ? _json.contains("settings") : value != nullptr;
        if (!present)
            return std::nullopt;
        if (!value || !value->is_object()) {
            if (_rules.reading == Reading::lenient)
                return std::nullopt;
            throw FormatError(QStringLiteral("Expected object field settings."));
        }
        return *value;
    }

    std::optional<QString> hostDeviceId() const
    {
        const Json *value = gamejson::fieldValue(_json, "hostDeviceId");
        if (!value)
            return std::nullopt;
        // Fails in lenient too, where a wrong type elsewhere gives the default.
        if (!value->is_string())
            failKey("Expected string field ", "hostDeviceId");
        return value->get<QString>();
    }

    bool requiresPassword() const
    {
        const Json *value = gamejson::fieldValue(_json, "requiresPassword");
        // An absent key means false, whatever the defaults hold. Lenient also reads a value of
        // another type, such as the text "yes", as false.
        if (!value || (!value->is_boolean() && _rules.reading == Reading::lenient))
            return false;
        if (!value->is_boolean())
            failKey("Expected boolean field ", "requiresPassword");
        return value->get<bool>();
    }

private:
    std::optional<qint64> countValue(std::string_view key) const
    {
        const Json *value = gamejson::fieldValue(_json, key);
        if (_rules.reading == Reading::lenient) {
            if (!value || !value->is_number())
                return std::nullopt;
            if (const auto integer = asInt64(*value))
                return integer;
            // Fractions are cut toward zero, so 3.9 gives 3 and -0.5 gives 0. An integer that
            // asInt64 refused is read as unsigned.
            const double number = value->is_number_float() ? std::trunc(value->get<double>())
                                                           : double(value->get<quint64>());
            // Out of range either way; kept beyond the bounds so it fails.
            if (!(number >= 0 && number <= double(_rules.maxCount)))
                return -1;
            // The negated test above also turns NaN into -1, so this cast only sees numbers from 0
            // to maxCount.
            return qint64(number);
        }
        const bool present =
            _rules.reading == Reading::strict ? _json.contains(key) : value != nullptr;
        if (!present)
            return std::nullopt;
        const auto integer = value ? asInt64(*value) : std::nullopt;
        if (!integer)
            failKey("Expected integer field ", key);
        return integer;
    }

    const Json &_json;
    const LanRoomDescriptor::Rules &_rules;
};

} // namespace

Json LanRoomDescriptor::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    if (packageId)
        json["packageId"] = *packageId;
    json["title"] = title;
    if (titleKey)
        json["titleKey"] = *titleKey;
    json["hostName"] = hostName;
    json["playerCount"] = playerCount;
    json["capacity"] = capacity;
    if (settings)
        json["settings"] = *settings;
    if (hostDeviceId)
        json["hostDeviceId"] = *hostDeviceId;
    // Leaving the key out loses nothing, since requiresPassword() reads an absent key as false.
    if (requiresPassword)
        json["requiresPassword"] = true;
    if (statusLabel)
        json["statusLabel"] = *statusLabel;
    return json;
}

LanRoomDescriptor LanRoomDescriptor::fromJson(const Json &json, const LanRoomDescriptor &defaults,
                                              const Rules &rules)
{
    if (!json.is_object())
        throw FormatError(QStringLiteral("Expected JSON object."));
    const DescriptorReader read(json, rules);
    // Optionals skipped below stay unset, so a packageId sent to a game whose defaults have none
    // is ignored.
    LanRoomDescriptor room = defaults;
    room.id = read.text("id", defaults.id);
    if (defaults.packageId)
        room.packageId = read.text("packageId", *defaults.packageId);
    room.title = read.text("title", defaults.title);
    if (defaults.titleKey)
        room.titleKey = read.text("titleKey", *defaults.titleKey);
    room.hostName = read.text("hostName", defaults.hostName);
    room.playerCount = read.count("playerCount", defaults.playerCount);
    room.capacity = read.count("capacity", defaults.capacity);
    // The default settings only tell that the game has settings. Their content is no fallback: an
    // absent key leaves the field empty.
    if (defaults.settings)
        room.settings = read.settings();
    room.hostDeviceId = read.hostDeviceId();
    room.requiresPassword = read.requiresPassword();
    if (defaults.statusLabel)
        room.statusLabel = read.text("statusLabel", *defaults.statusLabel);
    return room;
}

} // namespace vantrel
