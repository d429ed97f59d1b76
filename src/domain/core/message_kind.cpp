/*
 * Maps message kinds to their wire names and back. Both functions need a branch for a new kind:
 * without one, it is written or read as plain text.
 */
#include "domain/core/message_kind.h"

namespace vantrel {

QString toWire(MessageKind kind)
{
    switch (kind) {
    case MessageKind::text:
        return QStringLiteral("text");
    case MessageKind::link:
        return QStringLiteral("link");
    case MessageKind::image:
        return QStringLiteral("image");
    case MessageKind::audio:
        return QStringLiteral("audio");
    case MessageKind::video:
        return QStringLiteral("video");
    case MessageKind::sticker:
        return QStringLiteral("sticker");
    case MessageKind::gameInvite:
        return QStringLiteral("game_invite");
    }
    // Reached only by a value outside the enumerators, such as one cast from a number.
    return QStringLiteral("text");
}

MessageKind messageKindFromWire(QStringView text)
{
    if (text == u"link")
        return MessageKind::link;
    if (text == u"image")
        return MessageKind::image;
    if (text == u"audio")
        return MessageKind::audio;
    if (text == u"video")
        return MessageKind::video;
    if (text == u"sticker")
        return MessageKind::sticker;
    // Both spellings are read but only "game_invite" is written, so the other form does not
    // survive a rewrite.
    if (text == u"game_invite" || text == u"gameInvite")
        return MessageKind::gameInvite;
    return MessageKind::text;
}

} // namespace vantrel
