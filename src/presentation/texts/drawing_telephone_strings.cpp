/*
 * Turns the codes of Drawing Telephone notices, refusals and errors into fixed English sentences.
 * Each method is static and keeps no state, so calls may come in any order. notice() and error()
 * switch over a code and insert the subject where the sentence has a place for it. error() first
 * asks refusal() for the reason behind the failure and uses it only for the two codes that can
 * carry one.
 */
#include "presentation/texts/drawing_telephone_strings.h"

using namespace Qt::StringLiterals;

namespace vantrel {

QString DrawingTelephoneStrings::notice(const DrawingTelephoneNotice &notice)
{
    using Code = DrawingTelephoneNotice::Code;
    // There is no default label, so a compiler that warns about unhandled enumerators can point at
    // a Code added without words.
    switch (notice.code) {
    case Code::roomOpen:
        return u"LAN room open · Drawing Telephone"_s;
    case Code::lanNotReady:
        return u"LAN is still getting ready. Return to Vantrel first."_s;
    // subject goes in as it stands: "Mia" gives "Joining Mia...", while an empty subject would
    // leave "Joining ...".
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
    // Breaks to the return below the switch, which also answers a value outside the enumerators,
    // so every path returns a sentence.
    case Code::submissionAccepted:
        break;
    }
    return u"Submission accepted."_s;
}

QString DrawingTelephoneStrings::refusal(const DrawingTelephoneRefusal &refusal)
{
    return refusal.text();
}

QString DrawingTelephoneStrings::error(const DrawingTelephoneError &error)
{
    using Code = DrawingTelephoneError::Code;
    // An empty string means the refusal has no words of its own; both branches that use it must
    // test for that, or the person would see a blank line or a dangling colon.
    const QString why = refusal(error.refusal);
    switch (error.code) {
    case Code::refused:
        return why.isEmpty() ? u"That move can't be made now."_s : why;
    case Code::hostRejected:
        return why.isEmpty() ? u"Host rejected the action."_s
                             : u"Host rejected the action: "_s + why;
    case Code::hostUnavailable:
        return u"LAN host is not available."_s;
    case Code::hostUnreachable:
        return u"Host is no longer reachable."_s;
    case Code::submitFailed:
        return u"LAN submit failed. Check that the host is still on the network, then submit "
               u"again."_s;
    case Code::tooFewForNewRound:
        // The parentheses keep the advice to wait on both branches, because + binds tighter than
        // ?:. With subject "Mia" the text starts "Mia asked for a new round, but a round needs at
        // least 3 players here." and then goes on with the advice.
        return (error.subject.isEmpty()
                    ? u"A new round needs at least 3 players here."_s
                    : error.subject + u" asked for a new round, but a round needs at least 3 "
                                      u"players here."_s) +
               u" Wait for an away player to come back, or close this room and open a new "
               u"one that others can join."_s;
    case Code::hostTooFewForNewRound:
        return u"The host can't deal a new round: a round needs at least 3 players here. Wait "
               u"for an away player to come back, or leave and join another room."_s;
    case Code::seatHeldElsewhere:
        return u"This device already has a seat in this room, in another running copy of "
               u"Vantrel. Play from that copy, or close it and join again."_s;
    case Code::newRoundFailed:
        break;
    }
    return u"New round request failed. Check that the host is still on the network, then try "
           u"again."_s;
}

QString DrawingTelephoneStrings::notInRoom()
{
    return u"Not in this room."_s;
}

QString DrawingTelephoneStrings::away(const QStringList &names)
{
    // Two names, "Ana" and "Ben", end the line as "Ana, Ben". An empty list leaves the heading
    // with nothing after it.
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
