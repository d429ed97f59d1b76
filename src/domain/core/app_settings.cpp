/*
 * Reads, writes and copies the user settings. Reading mixes two manners: single texts and flags
 * must have the right JSON type, while lists and the history limit tolerate bad values. Writing
 * puts out every setting, and copyWith applies a set of optional changes to a copy. A new setting
 * must be added to the reader, the writer and, if it can be changed, to Changes and copyWith.
 */
#include "domain/core/app_settings.h"

#include "domain/core/record_json.h"
#include "platform/json.h"

#include <algorithm>

namespace vantrel {

namespace {

// The text elements of a list, in order; anything else is dropped.
QStringList lenientTextList(const Json *value)
{
    // A missing value or one that is no array gives an empty list instead of an error. Empty and
    // repeated texts are kept as they are.
    QStringList texts;
    if (!value || !value->is_array())
        return texts;
    for (const Json &element : *value) {
        if (element.is_string())
            texts.append(fromUtf8String(element.get_ref<const std::string &>()));
    }
    return texts;
}

// The object elements read as trusted devices (a bad entry fails the read);
// other elements and entries without an id are dropped.
QList<TrustedDevice> lenientTrustedDevices(const Json *value)
{
    QList<TrustedDevice> devices;
    if (!value || !value->is_array())
        return devices;
    for (const Json &element : *value) {
        if (!element.is_object())
            continue;
        // An error thrown here is not caught, so one malformed device object fails the whole
        // settings read, unlike a non-object element, which is skipped.
        TrustedDevice device = TrustedDevice::fromJson(element);
        // The id is tested after reading, since it is only known once the entry has become a
        // device.
        if (!device.id.isEmpty())
            devices.append(std::move(device));
    }
    return devices;
}

} // namespace

AppSettings AppSettings::fromJson(const Json &json)
{
    requireObject(json, "settings");
    AppSettings settings;
    settings.roomServerUrl = readOptionalString(json, "roomServerUrl").value_or(QString());
    settings.languageCode = readOptionalString(json, "languageCode").value_or(QString());
    settings.receiveDirectoryPath =
        readOptionalString(json, "receiveDirectoryPath").value_or(QString());
    settings.marketRegion = readOptionalString(json, "marketRegion").value_or(QString());
    // A missing policy is passed on as empty text, which gives askOnce, the member's own default.
    settings.batchReceivePolicy = batchReceivePolicyFromWire(
        readOptionalString(json, "batchReceivePolicy").value_or(QString()));
    settings.receivePinHash = readOptionalString(json, "receivePinHash").value_or(QString());
    settings.receivePinSalt = readOptionalString(json, "receivePinSalt").value_or(QString());
    // The fallback of each flag in this function equals the member's initial value in the struct.
    // Change both together, or settings read from an empty document will differ from newly made
    // ones.
    settings.requirePinForUntrustedDevices =
        readOptionalBool(json, "requirePinForUntrustedDevices").value_or(false);
    settings.blockedDeviceIds = lenientTextList(presentValue(json, "blockedDeviceIds"));
    settings.trustedDevices = lenientTrustedDevices(presentValue(json, "trustedDevices"));
    settings.lanDiscoveryEnabled = readOptionalBool(json, "lanDiscoveryEnabled").value_or(true);
    settings.bluetoothDiscoveryEnabled =
        readOptionalBool(json, "bluetoothDiscoveryEnabled").value_or(true);
    settings.defaultFileTransferSecurityMode = fileTransferSecurityModeFromWire(
        readOptionalString(json, "defaultFileTransferSecurityMode").value_or(QString()));
    settings.saveHistory = readOptionalBool(json, "saveHistory").value_or(true);
    // Takes the raw JSON value, not a checked integer, so that a number held in a text is accepted
    // too.
    settings.historyLimit = historyLimitFromJson(presentValue(json, "historyLimit"));
    settings.guandanVoicePackId =
        readOptionalString(json, "guandanVoicePackId").value_or(QString());
    settings.guandanReducedMotion = readOptionalBool(json, "guandanReducedMotion").value_or(false);
    return settings;
}

// Nothing is left out: empty texts and lists are written as such, and marketRegion is carried
// along so that it survives a read and a write.
Json AppSettings::toJson() const
{
    Json json = Json::object();
    json["roomServerUrl"] = roomServerUrl;
    json["languageCode"] = languageCode;
    json["receiveDirectoryPath"] = receiveDirectoryPath;
    json["marketRegion"] = marketRegion;
    json["batchReceivePolicy"] = toWire(batchReceivePolicy);
    json["receivePinHash"] = receivePinHash;
    json["receivePinSalt"] = receivePinSalt;
    json["requirePinForUntrustedDevices"] = requirePinForUntrustedDevices;
    json["blockedDeviceIds"] = blockedDeviceIds;
    Json trusted = Json::array();
    for (const TrustedDevice &device : trustedDevices)
        trusted.push_back(device.toJson());
    json["trustedDevices"] = std::move(trusted);
    json["lanDiscoveryEnabled"] = lanDiscoveryEnabled;
    json["bluetoothDiscoveryEnabled"] = bluetoothDiscoveryEnabled;
    json["defaultFileTransferSecurityMode"] = toWire(defaultFileTransferSecurityMode);
    json["saveHistory"] = saveHistory;
    json["historyLimit"] = historyLimit;
    json["guandanVoicePackId"] = guandanVoicePackId;
    json["guandanReducedMotion"] = guandanReducedMotion;
    return json;
}

int AppSettings::historyLimitFromJson(const Json *value)
{
    // The default replaces only unreadable values, and the clamp follows: a missing value or "abc"
    // gives 100, 3 gives 10 and "750" gives 500. A 0 is readable and so becomes 10, not 100.
    return clampHistoryLimit(lenientInteger(value).value_or(defaultHistoryLimit));
}

int AppSettings::clampHistoryLimit(qint64 limit)
{
    // Clamped as a 64-bit number before narrowing to int. Narrowing first could wrap: 4294967301
    // would turn into 5 and end as 10 instead of 500.
    return int(std::clamp<qint64>(limit, minimumHistoryLimit, maximumHistoryLimit));
}

AppSettings AppSettings::copyWith(const Changes &changes) const
{
    // Starting from a full copy keeps every field without a change, marketRegion among them, and
    // leaves this object untouched.
    AppSettings copy = *this;
    // Each test asks whether a change was given, not whether it is empty or false. An empty text
    // therefore clears a setting such as receivePinHash, and a false switches a flag off.
    if (changes.batchReceivePolicy)
        copy.batchReceivePolicy = *changes.batchReceivePolicy;
    if (changes.blockedDeviceIds)
        copy.blockedDeviceIds = *changes.blockedDeviceIds;
    if (changes.bluetoothDiscoveryEnabled)
        copy.bluetoothDiscoveryEnabled = *changes.bluetoothDiscoveryEnabled;
    if (changes.defaultFileTransferSecurityMode)
        copy.defaultFileTransferSecurityMode = *changes.defaultFileTransferSecurityMode;
    if (changes.guandanReducedMotion)
        copy.guandanReducedMotion = *changes.guandanReducedMotion;
    if (changes.guandanVoicePackId)
        copy.guandanVoicePackId = *changes.guandanVoicePackId;
    // Stored as given: a 5 stays 5 in the copy and becomes 10 only when the settings are next read
    // from JSON.
    if (changes.historyLimit)
        copy.historyLimit = *changes.historyLimit;
    if (changes.lanDiscoveryEnabled)
        copy.lanDiscoveryEnabled = *changes.lanDiscoveryEnabled;
    if (changes.languageCode)
        copy.languageCode = *changes.languageCode;
    if (changes.receiveDirectoryPath)
        copy.receiveDirectoryPath = *changes.receiveDirectoryPath;
    if (changes.receivePinHash)
        copy.receivePinHash = *changes.receivePinHash;
    if (changes.receivePinSalt)
        copy.receivePinSalt = *changes.receivePinSalt;
    if (changes.requirePinForUntrustedDevices)
        copy.requirePinForUntrustedDevices = *changes.requirePinForUntrustedDevices;
    if (changes.roomServerUrl)
        copy.roomServerUrl = *changes.roomServerUrl;
    if (changes.saveHistory)
        copy.saveHistory = *changes.saveHistory;
    // The new list replaces the old one entirely. To add one device, the caller passes the
    // existing devices along with it.
    if (changes.trustedDevices)
        copy.trustedDevices = *changes.trustedDevices;
    return copy;
}

} // namespace vantrel
