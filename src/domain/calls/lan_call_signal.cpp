/*
 * Translates call signals between their in-memory form and the JSON sent to other devices.
 * Outgoing signals are filled from the local identity by fromIdentity and written by toJson.
 * Incoming ones go through fromJson, which wants an object but replaces missing fields with
 * defaults, so a sparse signal can still be read. The sender's fields are read separately by
 * LanSignalSender, which accepts more than one layout.
 */
#include "domain/calls/lan_call_signal.h"

#include "platform/errors.h"
#include "platform/iso_time.h"
#include "platform/secure_random.h"

namespace vantrel {

QString toWire(LanCallKind kind)
{
    return kind == LanCallKind::video ? QStringLiteral("video") : QStringLiteral("audio");
}

// Any text other than "video", a missing kind included, is read as audio.
LanCallKind lanCallKindFromWire(const QString &text)
{
    return text == u"video" ? LanCallKind::video : LanCallKind::audio;
}

QString toWire(LanCallAction action)
{
    switch (action) {
    case LanCallAction::invite:
        return QStringLiteral("invite");
    case LanCallAction::accept:
        return QStringLiteral("accept");
    case LanCallAction::reject:
        return QStringLiteral("reject");
    case LanCallAction::end:
        return QStringLiteral("end");
    case LanCallAction::offer:
        return QStringLiteral("offer");
    case LanCallAction::answer:
        return QStringLiteral("answer");
    case LanCallAction::candidate:
        return QStringLiteral("candidate");
    }
    // Reached only by a value outside the enumeration; it matches the fallback used when reading.
    return QStringLiteral("invite");
}

// Compares the text with what toWire writes, so the names are spelled in one place. A new action
// must be added to this list as well, or it will be read back as an invite.
LanCallAction lanCallActionFromWire(const QString &text)
{
    for (const auto action :
         {LanCallAction::accept, LanCallAction::reject, LanCallAction::end, LanCallAction::offer,
          LanCallAction::answer, LanCallAction::candidate}) {
        if (text == toWire(action))
            return action;
    }
    return LanCallAction::invite;
}

namespace detail {

// A missing or unreadable time becomes the local time of reading, so the result is always set.
QDateTime signalSentAt(const Json &object)
{
    if (const auto text = readOptionalString(object, "sentAt")) {
        if (const auto parsed = parseIso8601(*text))
            return *parsed;
    }
    return QDateTime::currentDateTime();
}

// Gives a copy of the nested object; a missing key, null or any other type counts as absent.
std::optional<Json> signalObject(const Json &object, std::string_view key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_object())
        return std::nullopt;
    return *it;
}

QString signalCallId(const Json &object)
{
    // The argument of value_or is evaluated even when an id is present, so a random id is drawn
    // each time. A signal without an id gets a new one on each reading, so two readings of it do
    // not match.
    return readOptionalString(object, "callId").value_or(LanCallSignal::newCallId());
}

} // namespace detail

LanSignalSender LanSignalSender::fromJson(const Json &object)
{
    const Json *sender = readOptionalObject(object, "sender");
    // Looks for the flat keys in the order given, then in the nested sender object, then takes the
    // fallback. For {"senderId":"a","sender":{"id":"b","name":"N"}} the device id is "a", because
    // the flat key wins, and the name is "N".
    const auto pick = [&](std::initializer_list<std::string_view> keys, std::string_view nested,
                          const QString &fallback) {
        for (const auto key : keys) {
            if (auto value = readOptionalString(object, key))
                return *value;
        }
        if (sender) {
            if (auto value = readOptionalString(*sender, nested))
                return *value;
        }
        return fallback;
    };
    LanSignalSender result;
    result.deviceId = pick({"senderDeviceId", "senderId"}, "id", QStringLiteral("unknown"));
    result.deviceName =
        pick({"senderDeviceName", "senderName"}, "name", QStringLiteral("Unknown device"));
    result.platform = pick({"senderPlatform"}, "platform", QStringLiteral("unknown"));
    result.publicKey = pick({"senderPublicKey"}, "publicKey", QString());
    result.avatarEmoji =
        pick({"senderAvatarEmoji"}, "avatarEmoji", QString::fromUtf16(defaultAvatarEmoji));
    return result;
}

QString LanCallSignal::newCallId()
{
    return randomHex(12);
}

// The call id is passed in and not made here, so that all signals of one call can share it.
LanCallSignal LanCallSignal::fromIdentity(LanCallAction action, const QString &callId,
                                          LanCallKind kind, const DeviceIdentity &identity,
                                          const std::optional<QString> &localEndpoint,
                                          const QDateTime &sentAt,
                                          std::optional<Json> sessionDescription,
                                          std::optional<Json> candidate,
                                          std::optional<QString> reason)
{
    LanCallSignal signal;
    signal.callId = callId;
    signal.senderDeviceId = identity.id;
    signal.senderDeviceName = identity.name;
    signal.senderPlatform = identity.platform;
    signal.senderPublicKey = identity.publicKey;
    signal.senderAvatarEmoji = identity.avatarEmoji;
    signal.senderEndpoint = localEndpoint;
    signal.kind = kind;
    signal.action = action;
    signal.sentAt = sentAt;
    signal.sessionDescription = std::move(sessionDescription);
    signal.candidate = std::move(candidate);
    signal.reason = std::move(reason);
    return signal;
}

LanCallSignal LanCallSignal::fromJson(const Json &json)
{
    requireObject(json, "call signal");
    LanCallSignal signal;
    signal.callId = detail::signalCallId(json);
    const auto sender = LanSignalSender::fromJson(json);
    signal.senderDeviceId = sender.deviceId;
    signal.senderDeviceName = sender.deviceName;
    signal.senderPlatform = sender.platform;
    signal.senderPublicKey = sender.publicKey;
    signal.senderAvatarEmoji = sender.avatarEmoji;
    signal.senderEndpoint = readOptionalString(json, "senderEndpoint");
    // A missing kind or action becomes an empty text, which the readers turn into audio and
    // invite.
    signal.kind = lanCallKindFromWire(readOptionalString(json, "kind").value_or(QString()));
    signal.action = lanCallActionFromWire(readOptionalString(json, "action").value_or(QString()));
    signal.sentAt = detail::signalSentAt(json);
    signal.sessionDescription = detail::signalObject(json, "sessionDescription");
    signal.candidate = detail::signalObject(json, "candidate");
    signal.reason = readOptionalString(json, "reason");
    return signal;
}

// Writes the sender under the flat keys that LanSignalSender tries first, so its own output reads
// back without the nested form. Optional fields that are not set are left out instead of written
// as null.
Json LanCallSignal::toJson() const
{
    Json json = Json::object();
    json["callId"] = callId;
    json["senderDeviceId"] = senderDeviceId;
    json["senderDeviceName"] = senderDeviceName;
    json["senderPlatform"] = senderPlatform;
    json["senderPublicKey"] = senderPublicKey;
    json["senderAvatarEmoji"] = senderAvatarEmoji;
    if (senderEndpoint)
        json["senderEndpoint"] = *senderEndpoint;
    json["kind"] = toWire(kind);
    json["action"] = toWire(action);
    json["sentAt"] = sentAt;
    if (sessionDescription)
        json["sessionDescription"] = *sessionDescription;
    if (candidate)
        json["candidate"] = *candidate;
    if (reason)
        json["reason"] = *reason;
    return json;
}

} // namespace vantrel
