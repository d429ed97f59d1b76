// One seat of a Color Clash table.
#pragma once

#include "platform/json_fwd.h"

#include <QString>

namespace vantrel {

struct ColorClashPlayer
{
    QString id; // unique within a table, such as "player-1"
    QString name;
    bool isBot = false;

    // "id", "name", "isBot".
    Json toJson() const;
    // "id" and "name" non-empty texts; "isBot" a boolean, absent or null false.
    static ColorClashPlayer fromJson(const Json &json);

    bool operator==(const ColorClashPlayer &) const = default;
};

} // namespace vantrel
