// The room descriptor that every room game's room frame carries under "room":
// one JSON form for all of them. Each game's own room record converts to and
// from it and adds what is its own (settings, title key, status label).
#pragma once

#include "platform/json.h"

#include <QString>
#include <optional>

namespace vantrel {

struct LanRoomDescriptor
{
    // How a game reads the descriptors of other hosts.
    enum class Reading
    {
        // Absent keys take the defaults; a present text must be a non-empty
        // text, a present count an integer, present settings an object.
        strict,
        // Absent or null keys take the defaults; a present value of another
        // type fails.
        typed,
        // Texts are trimmed and counts cut toward zero; a value of another
        // type takes the default. Only a host id of another type fails.
        lenient,
    };

    struct Rules
    {
        Reading reading = Reading::typed;
        // Counts above this (or below zero) fail.
        qint64 maxCount = 10;
        // The sentence of that failure; "Value out of range for field <key>."
        // when none is given.
        const char16_t *countsOutOfRange = nullptr;
    };

    QString id;
    std::optional<QString> packageId;
    QString title;
    std::optional<QString> titleKey;
    QString hostName = QStringLiteral("Vantrel");
    qint64 playerCount = 0;
    qint64 capacity = 0;
    // The game's settings in their JSON form, when the game has any.
    std::optional<Json> settings;
    std::optional<QString> hostDeviceId;
    // Written only when true.
    bool requiresPassword = false;
    std::optional<QString> statusLabel;

    // "id", "packageId", "title", "titleKey", "hostName", "playerCount",
    // "capacity", "settings", "hostDeviceId", "requiresPassword",
    // "statusLabel"; optional keys only when set.
    Json toJson() const;
    // Reads over `defaults` (which say what an absent key means and which
    // optional keys the game has). FormatError naming the key.
    static LanRoomDescriptor fromJson(const Json &json, const LanRoomDescriptor &defaults,
                                      const Rules &rules);
};

} // namespace vantrel
