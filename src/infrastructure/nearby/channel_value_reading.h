// Typed reading of the maps that nearby providers send over their channels.
// A required key that is missing or of another kind, and an optional key of
// another kind, fail the read with a FormatError naming the key.
#pragma once

#include "platform/channels/channel_value.h"

#include <QString>
#include <optional>

namespace vantrel::nearby {

QString requiredText(const ChannelValue &map, QStringView key);
std::optional<QString> optionalText(const ChannelValue &map, QStringView key);
std::optional<qint64> optionalInt(const ChannelValue &map, QStringView key);
QByteArray requiredBytes(const ChannelValue &map, QStringView key);

// A map with every key turned into its text form, nested maps and lists
// normalised the same way; anything that is not a map gives the empty map.
ChannelValue stringObjectMap(const ChannelValue &value);
ChannelValue normalizePlatformValue(const ChannelValue &value);

} // namespace vantrel::nearby
