/*
 * Draws the bar above a conversation as a Scene and turns clicks on it into the owner's callbacks.
 * apply stores the model and callbacks and asks for a refresh when what is shown may have changed;
 * buildScene places the buttons from the right edge inwards and leaves the remaining width to
 * addIdentity. A click comes back as an action number to onAction, which either opens the menu or
 * looks up the callback. Menu entries go through onAction as well, so a button and its entry end
 * in the same callback.
 */
#include "presentation/dashboard/conversation_header.h"

#include "presentation/dashboard/dashboard_painting.h"
#include "presentation/kit/avatar_circle.h"
#include "presentation/kit/theme.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr qreal kWideHeight = 72;
constexpr qreal kNarrowHeight = 64;
constexpr qreal kButtonGap = 4;

// A filled circle behind an icon button, for the brand-filled video call.
void addFilledBack(Scene &scene, const QRectF &rect, bool enabled)
{
    scene.circle(rect.center(), rect.width() / 2,
                 enabled ? Theme::brand() : Theme::surfaceHighest());
}

} // namespace

ConversationHeader::ConversationHeader(Form form, QWidget *parent)
    : SceneWidget(parent), _form(form)
{
    setObjectName(form == Form::wide ? u"conversationHeader"_s : u"mobileChatHeader"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &SceneWidget::actionTriggered, this, &ConversationHeader::onAction);
}

// The callbacks are replaced on each call, even without a refresh, so a click runs the newest
// ones.
void ConversationHeader::apply(const Model &model, Callbacks callbacks)
{
    // std::function has no equality, so only whether each callback is set is compared. That is
    // also what greys buttons out or hides the block entry; a callback left out of this list could
    // change without a redraw.
    const auto present = [](const Callbacks &c) {
        return QList<bool>{bool(c.onVoiceCall),    bool(c.onVideoCall),
                           bool(c.onToggleBlock),  bool(c.onShowFileHistory),
                           bool(c.onClearHistory), bool(c.onShowGroupMembers),
                           bool(c.onBack)};
    };
    // Must be worked out before the members below are overwritten. _applied makes the first call
    // refresh even when its model equals the default one.
    const bool same = _applied && model == _model && present(callbacks) == present(_callbacks);
    _model = model;
    _callbacks = std::move(callbacks);
    _applied = true;
    if (!same)
        refresh();
}

void ConversationHeader::onAction(int action)
{
    if (action == moreActions) {
        QMenu *menu = moreMenu();
        // Without a hotspot the empty QRect has right() and bottom() at -1, so the menu opens at
        // this widget's top left corner, (0, 0).
        const auto *spot = scene().hotspot(moreActions);
        const QRect button = spot ? spot->rect.toAlignedRect() : QRect();
        // Right-aligned under the button at the header's end, and never past
        // the window's left edge, so the whole menu shows in a narrow window.
        const int width = menu->sizeHint().width();
        // QRect::right() is the last pixel inside, hence the + 1. A button ending at 379 with a
        // 200 wide menu gives 180; a 420 wide menu would give -40 and is held at 0.
        const int left = std::max(0, button.right() + 1 - width);
        menu->popup(mapToGlobal(QPoint(left, button.bottom() + 1)));
        return;
    }
    callForAction(action, {{voiceCall, &_callbacks.onVoiceCall},
                           {videoCall, &_callbacks.onVideoCall},
                           {toggleBlock, &_callbacks.onToggleBlock},
                           {showFileHistory, &_callbacks.onShowFileHistory},
                           {clearHistory, &_callbacks.onClearHistory},
                           {showGroupMembers, &_callbacks.onShowGroupMembers},
                           {back, &_callbacks.onBack}});
}

// Builds the menu anew from the current model. It stays owned by this header and is gone after it
// closes or this is called again, so callers must not keep the pointer.
QMenu *ConversationHeader::moreMenu()
{
    // _menu is a QPointer and turns null once the old menu is destroyed. deleteLater waits for the
    // event loop, so a menu still handling its own click is not destroyed under it.
    if (_menu)
        _menu->deleteLater();
    const TransferStrings strings(_model.language);
    _menu = new QMenu(this);
    _menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [this](IconKind icon, const QString &text, const QString &value, int action) {
        QAction *entry = _menu->addAction(makeIcon(icon, Theme::text(), 18), text);
        entry->setData(value);
        connect(entry, &QAction::triggered, this, [this, action] { onAction(action); });
    };
    // Block applies to a device only, and the entry is left out when no callback is set. Both
    // variants send the same action; only text and icon follow isBlocked.
    if (_model.selection.device && _callbacks.onToggleBlock) {
        if (_model.isBlocked)
            add(IconKind::personRemove, strings.unblockDevice(), u"toggleBlock"_s, toggleBlock);
        else
            add(IconKind::block, strings.blockDevice(), u"toggleBlock"_s, toggleBlock);
    }
    if (_model.selection.group)
        add(IconKind::group, strings.groupMembers(), u"groupMembers"_s, showGroupMembers);
    add(IconKind::trash, strings.deleteChatHistory(), u"deleteChatHistory"_s, clearHistory);
    return _menu;
}

void ConversationHeader::addIdentity(Scene &scene, qreal left, qreal right, qreal top, qreal height,
                                     qreal avatarSide) const
{
    const TransferStrings strings(_model.language);
    const ConversationSelection &selection = _model.selection;
    QString title;
    QString subtitle;
    qreal x = left;
    if (avatarSide > 0) {
        AvatarSpec avatar;
        if (selection.group) {
            avatar.icon = IconKind::group;
        } else if (selection.device) {
            avatar.emoji = selection.device->avatarEmoji.trimmed();
            avatar.icon = platformIcon(selection.device->platform);
        } else {
            avatar.icon = IconKind::personSearch;
        }
        avatar.fill = Theme::brand();
        addAvatarCircle(scene, QRectF(x, top + (height - avatarSide) / 2, avatarSide, avatarSide),
                        avatar);
        x += avatarSide + Theme::spaceM;
    }
    if (selection.group) {
        title = selection.group->name;
        subtitle = strings.groupMemberCount(selection.group->memberCount());
    } else if (selection.device) {
        title = selection.device->name;
        subtitle = _model.isOffline ? strings.offline() : dashboardRouteLabel(*selection.device);
    } else {
        title = _form == Form::wide ? strings.chooseRecipient() : u"Vantrel"_s;
        subtitle = strings.selectOnlineDevice();
    }
    // The buttons may use up the row in a small window and make right - x negative; the text keeps
    // a width of at least 10.
    const qreal width = std::max<qreal>(right - x, 10);
    const QFont titleFont = Theme::font(TextStyle::title);
    const QFont subtitleFont = Theme::font(TextStyle::small);
    const qreal titleHeight = TextBlock::elided(title, titleFont, width).size.height();
    const qreal subtitleHeight = TextBlock::elided(subtitle, subtitleFont, width).size.height();
    // Centres both lines and the gap of 2 between them: in a height of 72, lines of 20 and 16
    // start at 17.
    qreal y = top + (height - titleHeight - subtitleHeight - 2) / 2;
    y += addLine(scene, QPointF(x, y), width, title, titleFont, Theme::text()) + 2;
    if (_form == Form::narrow) {
        // The dot covers x to x + 8 and the text starts 6 further on, so its width shrinks by 14.
        scene.circle(QPointF(x + 4, y + subtitleHeight / 2), 4,
                     selection.isEmpty() || _model.isOffline ? Theme::mutedText() : Theme::brand());
        addLine(scene, QPointF(x + 14, y), width - 14, subtitle, subtitleFont, Theme::mutedText());
    } else {
        addLine(scene, QPointF(x, y), width, subtitle, subtitleFont, Theme::mutedText());
    }
}

Scene ConversationHeader::buildScene(int width) const
{
    const TransferStrings strings(_model.language);
    const ConversationSelection &selection = _model.selection;
    const bool wide = _form == Form::wide;
    const qreal height = wide ? kWideHeight : kNarrowHeight;
    Scene scene;
    scene.size = QSizeF(width, height);
    scene.box(QRectF(0, 0, width, height), Theme::surface());
    scene.box(QRectF(0, height - 1, width, 1), Theme::border());

    // Buttons from the right edge inwards; each gives the room left of it.
    qreal right = width - Theme::spaceM;
    // Reserves room without drawing. The order of calls is the order on screen from right to left:
    // with right at 400, a 40 wide button spans 360 to 400 and the next one ends at 356.
    const auto place = [&](const SceneButton &button) {
        const QSizeF size = button.size();
        const QPointF topLeft(right - size.width(), (height - size.height()) / 2);
        right -= size.width() + kButtonGap;
        return QRectF(topLeft, size);
    };
    const auto addButton = [&](const SceneButton &button) {
        const QRectF rect = place(button);
        scene.button(rect.topLeft(), button);
        return rect;
    };
    const auto addHistory = [&] {
        const QRectF rect =
            addButton(iconButton(showFileHistory, IconKind::folder, strings.fileTransfers(),
                                 bool(_callbacks.onShowFileHistory)));
        addCountBadge(scene, rect.topRight() + QPointF(4, -2), _model.transferCount);
    };
    // Uses place rather than addButton because the circle has to enter the scene before the icon,
    // or it would cover it.
    const auto addVideo = [&] {
        SceneButton video = iconButton(videoCall, IconKind::videocam, strings.videoCall(),
                                       bool(_callbacks.onVideoCall));
        const QRectF rect = place(video);
        addFilledBack(scene, rect, video.enabled);
        video.color = video.enabled ? Theme::onBrand() : Theme::mutedText();
        scene.button(rect.topLeft(), video);
    };
    const auto addVoice = [&] {
        SceneButton voice = iconButton(voiceCall, IconKind::call, strings.voiceCall(),
                                       bool(_callbacks.onVoiceCall));
        voice.style = SceneButtonStyle::tonalIcon;
        addButton(voice);
    };

    if (wide) {
        // Group is tested before device here and in addIdentity, so a group wins if both are set.
        // The marker's action 0 matches no Action, as those start at 1.
        if (selection.group) {
            addButton(iconButton(showGroupMembers, IconKind::group, strings.groupMembers(),
                                 bool(_callbacks.onShowGroupMembers), Theme::brand()));
        } else if (selection.device && !_model.isOffline) {
            // A marker, not an action.
            addButton(iconButton(0, IconKind::checkCircle, strings.deviceConnected(), false,
                                 Theme::brand()));
        }
        addButton(iconButton(clearHistory, IconKind::trash, strings.deleteChatHistory(),
                             bool(_callbacks.onClearHistory)));
        addHistory();
        if (selection.device && _callbacks.onToggleBlock) {
            if (_model.isBlocked)
                addButton(iconButton(toggleBlock, IconKind::personRemove, strings.unblockDevice(),
                                     true, Theme::error()));
            else
                addButton(iconButton(toggleBlock, IconKind::block, strings.blockDevice()));
        }
        addVideo();
        addVoice();
        // Has to come after the buttons, since right is final only once they are placed.
        addIdentity(scene, Theme::spaceL, right - Theme::spaceS, 0, height, 48);
    } else {
        addButton(iconButton(moreActions, IconKind::moreHoriz, strings.moreActions()));
        addVideo();
        addVoice();
        addHistory();
        // Sits at the left edge, so it bypasses place; its width is added to the identity's left
        // bound instead.
        const SceneButton backButton =
            iconButton(back, IconKind::arrowBack, strings.backToDevices(), bool(_callbacks.onBack));
        const QSizeF size = backButton.size();
        scene.button(QPointF(Theme::spaceS, (height - size.height()) / 2), backButton);
        addIdentity(scene, Theme::spaceS + size.width() + Theme::spaceS, right - Theme::spaceS, 0,
                    height, 0);
    }
    return scene;
}

} // namespace vantrel
