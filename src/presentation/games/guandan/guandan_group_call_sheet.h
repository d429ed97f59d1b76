// The group-call status sheet over the Guandan table: who is in the table's
// voice call and how each peer is doing, with the microphone and leave
// buttons. It follows the call while open and says when it has ended.
#pragma once

#include "domain/calls/lan_group_call_invite_target.h"
#include "domain/calls/lan_group_call_session.h"
#include "presentation/games/guandan/guandan_bottom_sheet.h"

#include <functional>
#include <optional>

class QVBoxLayout;

namespace vantrel {

// How the table reaches its voice call: the application controller's in the
// program. The sheet uses the first three.
struct GuandanGroupCallAccess
{
    std::function<std::optional<LanGroupCallSession>()> call;
    std::function<void(bool muted)> setMuted;
    std::function<void()> leave;
    // Starts the table's call (call id, local participant id and name, room
    // id, the devices to invite); brings devices into the running call.
    std::function<void(const QString &callId, const QString &participantId,
                       const std::optional<QString> &participantName, const QString &roomId,
                       const QList<LanGroupCallInviteTarget> &targets)>
        start;
    std::function<void(const QList<LanGroupCallInviteTarget> &targets)> invite;
};

QString guandanGroupCallPeerStatusText(LanGroupCallPeerStatus status);

class GuandanGroupCallSheet : public GuandanBottomSheet
{
    Q_OBJECT

public:
    GuandanGroupCallSheet(GuandanGroupCallAccess access, QWidget *parent = nullptr);

    // Draws the sheet again from the current call.
    void refresh();

private:
    GuandanGroupCallAccess _access;
    QVBoxLayout *_column;
};

} // namespace vantrel
