// What a Guandan table tells the person here, as a code: the screen puts it
// into words in the person's language.
#pragma once

#include <QString>
#include <optional>

namespace vantrel {

struct GuandanTableNotice
{
    enum class Code
    {
        // The host refused the join; `reason` is its word for why.
        joinRefused,
        // The join got no answer within its wait.
        joinUnanswered,
        // The table's host is not among the devices this one can reach.
        hostUnreachable,
        // The host closed the table, or has gone: back to the lobby.
        tableClosed,
        // An action the host never took: the table was taken again from it.
        actionLost,
        // Someone keeps guessing the hosted room's password.
        passwordGuessed,
        // This device's identity was made anew; the join goes again.
        identityRebuilt,
        identityRebuildFailed,
    };

    Code code = Code::joinRefused;
    QString reason;
    // A join refused because another copy of this identity holds the place:
    // the room it may join again under a new identity.
    std::optional<QString> rebuildRoomId;

    friend bool operator==(const GuandanTableNotice &, const GuandanTableNotice &) = default;
};

} // namespace vantrel
