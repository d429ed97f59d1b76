/*
 * Builds the small floating buttons of a phone player's table and the row that holds three of
 * them. GuandanTopRightControls::apply turns the sound mode and the optional call into button
 * looks, and setLook writes icon, tooltip and colours together. Clicks leave the row as signals;
 * it changes no sound or call state itself.
 */
#include "presentation/games/guandan/guandan_table_buttons.h"

#include "presentation/games/guandan/guandan_sound_mode_sheet.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

GuandanFloatingIconButton::GuandanFloatingIconButton(const QString &key, QWidget *parent)
    : QPushButton(parent)
{
    setObjectName(key);
    setFixedSize(64, 34);
    setCursor(Qt::PointingHandCursor);
    setLook(QString(), QString(), false);
}

void GuandanFloatingIconButton::setLook(const QString &icon, const QString &tooltip,
                                        bool highlighted, const QString &tint)
{
    setText(icon);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    // A tint wins over the highlight for the fill, while the ink follows the highlight alone. A
    // tinted and highlighted button is therefore amber on the tint.
    const QString fill = !tint.isEmpty() ? tint : highlighted ? u"#B3261E"_s : u"#1F6B4F"_s;
    const QString ink = highlighted ? u"#F4C542"_s : u"#E8F5EE"_s;
    // The radius of 17 is half the fixed height of 34, which gives fully round ends.
    setStyleSheet(u"QPushButton { background: %1; color: %2; border-radius: 17px;"
                  " border: 1px solid #F4C542; font-size: 16px; }"_s.arg(fill, ink));
}

std::pair<int, int> guandanGroupCallCounts(const LanGroupCallSession &call)
{
    const auto active = std::count_if(call.peers.begin(), call.peers.end(), [](const auto &peer) {
        return peer.status == LanGroupCallPeerStatus::active;
    });
    // The local device is added to the total but not to the active count: three peers of whom two
    // are active give {2, 4}.
    return {int(active), int(call.peers.size()) + 1};
}

QString guandanGroupCallLabel(const LanGroupCallSession &call)
{
    const auto [active, total] = guandanGroupCallCounts(call);
    return (call.isMuted ? u"语音通话已静音 · "_s : u"语音通话 · "_s) + QString::number(active) +
           u'/' + QString::number(total);
}

GuandanTopRightControls::GuandanTopRightControls(QWidget *parent)
    : QWidget(parent), _groupCall(new GuandanFloatingIconButton(u"guandan-group-call-button"_s)),
      _roomSettings(new GuandanFloatingIconButton(u"guandan-room-settings-button"_s)),
      _mute(new GuandanFloatingIconButton(u"guandan-sound-mute-button"_s))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(_groupCall);
    row->addWidget(_roomSettings);
    row->addWidget(_mute);
    _roomSettings->setLook(u"⚙"_s, u"房间设置"_s, false);
    connect(_groupCall, &QPushButton::clicked, this, &GuandanTopRightControls::groupCallRequested);
    connect(_roomSettings, &QPushButton::clicked, this,
            &GuandanTopRightControls::roomSettingsRequested);
    connect(_mute, &QPushButton::clicked, this, &GuandanTopRightControls::soundModeRequested);
    // Starts with the call button hidden and the mute button dressed, before a caller supplies
    // real state.
    apply(GuandanSoundMuteMode::none, std::nullopt);
}

void GuandanTopRightControls::apply(GuandanSoundMuteMode mode,
                                    const std::optional<LanGroupCallSession> &call)
{
    // Indexed by the numeric value of the mode, so the order must match the enumerators, and a
    // further mode needs an icon here or the lookup runs past the end.
    static const std::array<QString, 4> icons = {u"🔊"_s, u"🗣"_s, u"🔇"_s, u"🔈"_s};
    _mute->setLook(icons[size_t(mode)], guandanSoundMuteModeLabel(mode),
                   mode != GuandanSoundMuteMode::none);
    // A hidden button takes no room in the layout, so the row closes up.
    _groupCall->setVisible(call.has_value());
    if (call) {
        // Muted stands out; a running call is mint on green.
        _groupCall->setLook(call->isMuted ? u"🎙"_s : u"📞"_s, guandanGroupCallLabel(*call),
                            call->isMuted, call->isMuted ? QString() : u"#0F7B5F"_s);
    }
    // Makes the row's own size follow the call button as it comes and goes.
    adjustSize();
}

} // namespace vantrel
