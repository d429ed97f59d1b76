// How a chat message's content is shown.
#pragma once

#include <QString>
#include <QStringView>

namespace vantrel {

enum class MessageKind
{
    text,
    link,
    image,
    audio,
    video,
    sticker,
    gameInvite,
};

// "text", "link", "image", "audio", "video", "sticker", "game_invite".
QString toWire(MessageKind kind);
// Exact match of a wire name ("gameInvite" too); any other text is `text`.
MessageKind messageKindFromWire(QStringView text);

} // namespace vantrel
