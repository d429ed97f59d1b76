/*
 * Fills a bottom sheet with the state of the voice call, rebuilding the whole column from a
 * freshly fetched call at each refresh(). With no call it shows only the ended notice; otherwise
 * come a header with the counts, the local row, the peers and the buttons. The buttons reach the
 * call through the access functions, any of which may be empty. The mute handler does not redraw
 * anything itself: the new state appears with the next refresh().
 */
#include "presentation/games/guandan/guandan_group_call_sheet.h"

#include "presentation/games/guandan/guandan_table_buttons.h"
#include "presentation/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Teal stands for a call that is up, amber for a peer still joining or the local microphone muted,
// red for a peer gone or failed and for the leave button.
const QColor callTeal(0x0F, 0x76, 0x6E);
const QColor callAmber(0xB4, 0x53, 0x09);
const QColor callRed(0xB9, 0x1C, 0x1C);

QColor statusColor(LanGroupCallPeerStatus status)
{
    switch (status) {
    case LanGroupCallPeerStatus::active:
        return callTeal;
    case LanGroupCallPeerStatus::invited:
    case LanGroupCallPeerStatus::connecting:
        return callAmber;
    case LanGroupCallPeerStatus::left:
    case LanGroupCallPeerStatus::failed:
        return callRed;
    }
    // The switch has no default, so a compiler can warn about an unhandled status; this return
    // only serves values outside the enum.
    return callRed;
}

// Cuts the text to 240 pixels with an ellipsis and keeps the full text in the tooltip, so a long
// name cannot stretch the sheet.
QLabel *oneLine(const QString &text, bool bold = false)
{
    auto *label = new QLabel;
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, 240));
    label->setToolTip(text);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    return label;
}

// Returns a row without a parent; the layout it is added to gives it one. The key names the row,
// and the key plus "-status" names its state label, so keys must differ between rows.
QWidget *participantRow(const QString &key, const QString &icon, const QString &name,
                        const QString &subtitle, const QString &status, const QColor &color)
{
    auto *row = new QWidget;
    row->setObjectName(key);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(10);
    auto *badge = new QLabel(icon);
    badge->setAlignment(Qt::AlignCenter);
    // The radius of 17 in the style is half this side, which makes the badge a circle; change both
    // together.
    badge->setFixedSize(34, 34);
    badge->setStyleSheet(u"background: %1; border-radius: 17px;"_s.arg(Theme::border().name()));
    layout->addWidget(badge);
    auto *text = new QVBoxLayout;
    text->setSpacing(0);
    text->addWidget(oneLine(name, true));
    auto *sub = oneLine(subtitle);
    sub->setStyleSheet(u"color: %1;"_s.arg(Theme::secondaryText().name()));
    text->addWidget(sub);
    // The stretch gives the texts the spare width and pushes the state label to the right edge.
    layout->addLayout(text, 1);
    auto *state = new QLabel(status);
    state->setObjectName(key + u"-status"_s);
    state->setStyleSheet(u"color: %1; font-weight: bold;"_s.arg(color.name()));
    layout->addWidget(state);
    return row;
}

} // namespace

QString guandanGroupCallPeerStatusText(LanGroupCallPeerStatus status)
{
    switch (status) {
    case LanGroupCallPeerStatus::invited:
        return u"邀请中"_s;
    case LanGroupCallPeerStatus::connecting:
        return u"连接中"_s;
    case LanGroupCallPeerStatus::active:
        return u"通话中"_s;
    case LanGroupCallPeerStatus::left:
        return u"已离开"_s;
    case LanGroupCallPeerStatus::failed:
        return u"异常"_s;
    }
    return {};
}

GuandanGroupCallSheet::GuandanGroupCallSheet(GuandanGroupCallAccess access, QWidget *parent)
    : GuandanBottomSheet(parent), _access(std::move(access))
{
    setObjectName(u"guandan-group-call-sheet"_s);
    _column = scrollingColumn();
    _column->setSpacing(6);
    // The column must exist by now, because refresh() clears and fills it.
    refresh();
}

void GuandanGroupCallSheet::refresh()
{
    clearLayout(_column);
    // A missing call function counts as no call.
    const auto call = _access.call ? _access.call() : std::nullopt;
    if (!call) {
        auto *ended = new QLabel(u"语音通话已结束"_s);
        ended->setObjectName(u"guandan-group-call-ended"_s);
        _column->addWidget(ended);
        // Both ways out of refresh() place the panel only after the column has its new content.
        placePanel();
        return;
    }
    const auto [active, total] = guandanGroupCallCounts(*call);
    auto *header = new QHBoxLayout;
    auto *title = headerLabel((call->isMuted ? u"🎙 "_s : u"📞 "_s) + u"掼蛋语音通话"_s);
    header->addWidget(title, 1);
    auto *count = new QLabel(QString::number(active) + u'/' + QString::number(total));
    count->setObjectName(u"guandan-group-call-count"_s);
    header->addWidget(count);
    auto *headerBox = new QWidget;
    headerBox->setLayout(header);
    header->setContentsMargins(0, 0, 0, 6);
    _column->addWidget(headerBox);

    _column->addWidget(participantRow(
        u"guandan-group-call-local"_s, call->isMuted ? u"🔇"_s : u"🎤"_s,
        call->participantName.value_or(call->participantId), u"我"_s,
        call->isMuted ? u"已静音"_s : u"通话中"_s, call->isMuted ? callAmber : callTeal));
    // Sorting a copy by id keeps each peer's row in the same order between refreshes, whatever
    // order the session lists them in.
    auto peers = call->peers;
    std::sort(peers.begin(), peers.end(),
              [](const auto &a, const auto &b) { return a.participantId < b.participantId; });
    for (const auto &peer : peers) {
        _column->addWidget(participantRow(
            u"guandan-group-call-peer-"_s + peer.participantId, peer.isMuted ? u"🔇"_s : u"👤"_s,
            peer.participantName.value_or(peer.participantId), peer.deviceName,
            guandanGroupCallPeerStatusText(peer.status), statusColor(peer.status)));
    }

    auto *actions = new QWidget;
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 8, 0, 0);
    auto *mute = new QPushButton(call->isMuted ? u"🎤 取消静音"_s : u"🔇 静音"_s);
    mute->setObjectName(u"guandan-group-call-mute-button"_s);
    mute->setMinimumHeight(40);
    mute->setStyleSheet(u"QPushButton { background: %1; color: white; border-radius: 8px;"
                        " font-weight: bold; }"_s.arg(Theme::brand().name()));
    // The call is fetched again at the click instead of using the one the sheet was drawn from.
    // The toggle therefore starts from the present mute state, and a click after the call has
    // ended does nothing.
    connect(mute, &QPushButton::clicked, this, [this] {
        const auto current = _access.call ? _access.call() : std::nullopt;
        if (current && _access.setMuted)
            _access.setMuted(!current->isMuted);
    });
    row->addWidget(mute, 1);
    auto *leave = new QPushButton(u"📵"_s);
    leave->setObjectName(u"guandan-group-call-leave-button"_s);
    leave->setToolTip(u"离开语音"_s);
    leave->setAccessibleName(u"离开语音"_s);
    leave->setFixedSize(40, 40);
    leave->setStyleSheet(
        u"QPushButton { background: %1; color: white; border-radius: 20px; }"_s.arg(
            callRed.name()));
    // The sheet closes before the call is left. The object must outlive close(), since the handler
    // still reads _access afterwards.
    connect(leave, &QPushButton::clicked, this, [this] {
        close();
        if (_access.leave)
            _access.leave();
    });
    row->addWidget(leave);
    _column->addWidget(actions);
    placePanel();
}

} // namespace vantrel
