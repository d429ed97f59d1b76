#include "presentation/texts/drawing_telephone_strings.h"

using namespace Qt::StringLiterals;

namespace vantrel {

QString DrawingTelephoneStrings::notice(const DrawingTelephoneNotice &notice)
{
    using Code = DrawingTelephoneNotice::Code;
    switch (notice.code) {
    case Code::roomOpen:
        return u"LAN room open · Drawing Telephone"_s;
    case Code::lanNotReady:
        return u"LAN is still getting ready. Return to Vantrel first."_s;
    case Code::joining:
        return u"Joining "_s + notice.subject + u"..."_s;
    case Code::hostUnreachable:
        return u"Host is no longer reachable."_s;
    case Code::joined:
        return u"Joined. Waiting for the host to start."_s;
    case Code::roomClosed:
        return u"The host closed this room."_s;
    case Code::hostGone:
        return u"The host has gone quiet. This room is over."_s;
    case Code::joinTimedOut:
        return u"The host did not answer. Join again from Game Center."_s;
    case Code::playerJoined:
        return notice.subject + u" joined."_s;
    case Code::roomFull:
        return u"Room is full."_s;
    case Code::playerLeft:
        return notice.subject + u" left."_s;
    case Code::playerSubmitted:
        return notice.subject + u" submitted."_s;
    case Code::roundStarted:
        return u"Round started."_s;
    case Code::newRoundStarted:
        return u"New round started."_s;
    case Code::submissionAccepted:
        break;
    }
    return u"Submission accepted."_s;
}

QString DrawingTelephoneStrings::error(const DrawingTelephoneError &error)
{
    using Code = DrawingTelephoneError::Code;
    switch (error.code) {
    case Code::refused:
        return error.detail;
    case Code::hostRejected:
        return u"Host rejected the action: "_s + error.detail;
    case Code::hostUnavailable:
        return u"LAN host is not available."_s;
    case Code::hostUnreachable:
        return u"Host is no longer reachable."_s;
    case Code::submitFailed:
        return u"LAN submit failed: "_s + error.detail;
    case Code::newRoundFailed:
        break;
    }
    return u"New round request failed: "_s + error.detail;
}

QString DrawingTelephoneStrings::away(const QStringList &names)
{
    return u"Away, their turns go by empty: "_s + names.join(u", "_s);
}

QString DrawingTelephoneStrings::awayTag()
{
    return u" · away"_s;
}

QString DrawingTelephoneStrings::emptyClue()
{
    return u"Nothing came down this chain: its player was away. Make up your own."_s;
}

QString DrawingTelephoneStrings::emptyStep()
{
    return u"Skipped: the player was away."_s;
}

} // namespace vantrel
