// The options of a Guandan table.
#pragma once

#include "platform/json_fwd.h"

#include <QtGlobal>
#include <optional>

namespace vantrel {

struct GuandanRoomAssistSettings
{
    bool allowHints = true;
    bool allowCardCounting = true;
    bool allowStrangers = true;
    bool allowSpectators = true;
    bool isLocked = false;
    bool requiresPassword = false;
    // 0 to 3.
    int robotCount = 0;

    struct Changes
    {
        std::optional<bool> allowSpectators;
        std::optional<bool> isLocked;
    };
    GuandanRoomAssistSettings copyWith(const Changes &changes) const;

    // robotCount is read leniently and held to 0..3.
    static GuandanRoomAssistSettings fromJson(const Json &json);
    // The object read as options; any other value gives the defaults.
    static GuandanRoomAssistSettings fromValueOrDefaults(const Json *value);
    Json toJson() const;

    friend bool operator==(const GuandanRoomAssistSettings &,
                           const GuandanRoomAssistSettings &) = default;
};

size_t qHash(const GuandanRoomAssistSettings &settings, size_t seed = 0) noexcept;

} // namespace vantrel
