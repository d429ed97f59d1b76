// The small rounded buttons that float over a phone player's Guandan table,
// and the row at its top right: the group call while one runs, the room
// settings, and the sound mode.
#pragma once

#include "application/guandan/guandan_sound_effects.h"
#include "domain/calls/lan_group_call_session.h"

#include <QPushButton>
#include <optional>

namespace vantrel {

// A 64 × 34 fully rounded button with one centred icon; highlighted ones
// stand out in red and amber.
class GuandanFloatingIconButton : public QPushButton
{
    Q_OBJECT

public:
    explicit GuandanFloatingIconButton(const QString &key, QWidget *parent = nullptr);

    // The tooltip text is also the accessible label.
    void setLook(const QString &icon, const QString &tooltip, bool highlighted,
                 const QString &tint = {});
};

// The peers whose status is active, and the peers plus the local device.
std::pair<int, int> guandanGroupCallCounts(const LanGroupCallSession &call);
// "语音通话 · a/b", or "语音通话已静音 · a/b" while the microphone is muted.
QString guandanGroupCallLabel(const LanGroupCallSession &call);

class GuandanTopRightControls : public QWidget
{
    Q_OBJECT

public:
    explicit GuandanTopRightControls(QWidget *parent = nullptr);

    void apply(GuandanSoundMuteMode mode, const std::optional<LanGroupCallSession> &call);

    GuandanFloatingIconButton *groupCallButton() const { return _groupCall; }
    GuandanFloatingIconButton *roomSettingsButton() const { return _roomSettings; }
    GuandanFloatingIconButton *muteButton() const { return _mute; }

Q_SIGNALS:
    void groupCallRequested();
    void roomSettingsRequested();
    void soundModeRequested();

private:
    GuandanFloatingIconButton *_groupCall;
    GuandanFloatingIconButton *_roomSettings;
    GuandanFloatingIconButton *_mute;
};

} // namespace vantrel
