/*
 * Draws the round call buttons and builds the rows and "more" menus they stand in.
 * CallControlRow::apply turns the call's flags into entries, rebuilds its buttons only when the
 * list of controls changes, and then hands every button its current entry and callback. The button
 * keeps both: the entry decides its colours and icon in paintEvent, the callback runs on a click.
 * The actions come in as a set of std::functions, and one that is empty leaves its button or menu
 * entry disabled. A state change reaches the screen through another apply, since a click alone
 * changes nothing in the button's entry.
 */
#include "presentation/dashboard/calls/call_controls.h"

#include "presentation/dashboard/calls/call_icons.h"
#include "presentation/kit/focus_outline.h"
#include "presentation/kit/line_limited_label.h"
#include "presentation/kit/theme.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// The red of the labelled, mini, overlay and filled forms; the full-screen form takes
// Theme::error() instead.
const QColor dangerRed = QColor::fromRgba(0xFFE53935);
// The circle and a little room beside it.
constexpr int kLabelledMinimumWidth = 58;

// The preferred size of each form, and for all but the labelled one also the fixed size. The
// labelled height must match what paintEvent draws: with a line spacing of 14 it is 52 + 4 + 28 =
// 84, the circle, the gap and two lines.
QSize sizeOf(CallControlButton::Form form)
{
    switch (form) {
    case CallControlButton::Form::labelled:
        // Room for a label of two lines under the circle.
        return {74, 52 + 4 + 2 * QFontMetrics(Theme::font(TextStyle::small)).lineSpacing()};
    case CallControlButton::Form::fullscreen:
    case CallControlButton::Form::fullscreenMore:
        return {52, 52};
    case CallControlButton::Form::mini:
        return {40, 40};
    case CallControlButton::Form::overlay:
        return {32, 32};
    case CallControlButton::Form::filled:
        return {44, 44};
    }
    // Reached only by a value outside the enum.
    return {40, 40};
}

} // namespace

CallControlButton::CallControlButton(Form form, QWidget *parent)
    : QAbstractButton(parent), _form(form)
{
    if (form == Form::labelled) {
        // A phone-wide panel narrows the columns rather than cut the last.
        setFixedHeight(sizeOf(form).height());
        // Only the width may give way, between 58 and 74. Five buttons ask for 370 pixels and
        // still fit into 290.
        setMinimumWidth(kLabelledMinimumWidth);
        setMaximumWidth(sizeOf(form).width());
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    } else {
        setFixedSize(sizeOf(form));
    }
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The callback is copied before the call, because the operation it starts may lead to apply(),
    // which replaces _callback while the function would still be running.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (const auto callback = _callback)
            callback();
    });
}

// Takes over everything the button shows and does, so it can be called again on each state change
// without making a new button.
void CallControlButton::apply(const CallControlEntry &entry, std::function<void()> callback)
{
    _entry = entry;
    _callback = entry.enabled ? std::move(callback) : std::function<void()>();
    // "More" opens a menu rather than running a call action, so it stays enabled without depending
    // on a callback.
    setEnabled(bool(_callback) || entry.control == CallControl::more);
    // Qt shows a tooltip that looks like HTML as rich text, so markup characters are escaped. The
    // accessible name is plain text and takes the string as it is.
    setToolTip(entry.tooltip.toHtmlEscaped());
    setAccessibleName(entry.tooltip);
    setText(entry.label);
    // The look or the icon can change while the label stays the same, so the repaint is asked for
    // here.
    update();
}

QSize CallControlButton::sizeHint() const
{
    return sizeOf(_form);
}

// Lets a layout squeeze the labelled form to 58 pixels; the other forms give their full size and
// cannot shrink.
QSize CallControlButton::minimumSizeHint() const
{
    const QSize size = sizeOf(_form);
    return _form == Form::labelled ? QSize(kLabelledMinimumWidth, size.height()) : size;
}

// First chooses fill, ink and outline from the form, the look and the enabled state, then adjusts
// the fill for press and hover, and last paints circle, icon, focus ring and label over each other
// in that order.
void CallControlButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    // The circle never grows past 52 and sits at the top, centred. A labelled button 74 wide puts
    // it at x = 11, one 58 wide at x = 3; a 40 x 40 button is filled by it.
    const qreal side = std::min(52, std::min(width(), height()));
    const QRectF circle((width() - side) / 2, 0, side, side);
    QColor fill = Qt::transparent;
    QColor ink = Theme::brand();
    QColor outline = Qt::transparent;
    switch (_form) {
    case Form::labelled:
        // Disabled is tested before the look, so a disabled end button appears grey and not red.
        if (!enabled) {
            fill = Theme::surfaceHighest();
            ink = Theme::secondaryText();
        } else if (_entry.look == CallControlLook::danger) {
            fill = dangerRed;
            ink = Qt::white;
        } else if (_entry.look == CallControlLook::active) {
            fill = Theme::brand();
            ink = Qt::white;
        } else {
            fill = Theme::surface();
            outline = Theme::border();
        }
        break;
    case Form::fullscreen:
        if (!enabled) {
            fill = QColor(255, 255, 255, 40);
            ink = QColor(255, 255, 255, 110);
        } else if (_entry.look == CallControlLook::danger) {
            fill = Theme::error();
            ink = Qt::white;
        } else if (_entry.look == CallControlLook::active) {
            fill = Theme::brand();
            ink = Qt::white;
        } else {
            fill = QColor(255, 255, 255, 235);
            ink = Theme::brand();
        }
        break;
    case Form::fullscreenMore:
        fill = QColor(255, 255, 255, 56);
        ink = Qt::white;
        break;
    // Over video the fill does not depend on the enabled state; only the icon fades.
    case Form::overlay:
        fill = _entry.look == CallControlLook::danger ? dangerRed : QColor(0, 0, 0, 115);
        ink = enabled ? QColor(Qt::white) : QColor(255, 255, 255, 90);
        break;
    case Form::filled:
        ink = Qt::white;
        if (_entry.look == CallControlLook::accept) {
            fill = Theme::online();
        } else if (_entry.look == CallControlLook::danger) {
            fill = dangerRed;
        } else if (_entry.look == CallControlLook::tonal) {
            fill = Theme::errorContainer();
            ink = Theme::error();
        } else {
            fill = QColor(255, 255, 255, 46);
        }
        // Runs after the look has chosen the ink, so it fades white and the tonal error colour
        // alike.
        if (!enabled)
            ink.setAlpha(110);
        break;
    case Form::mini:
        if (!enabled) {
            ink = Theme::disabledText();
        } else if (_entry.look == CallControlLook::danger) {
            fill = dangerRed;
            ink = Qt::white;
        } else if (_entry.look == CallControlLook::active) {
            fill = Theme::brandTint(0.12);
            ink = Theme::brand();
        } else {
            ink = Theme::text();
        }
        break;
    }
    // A filled circle darkens while pressed. A transparent one has nothing to darken and gets a
    // faint brand tint instead, and it alone reacts to hovering, as the plain mini button does.
    if (enabled && isDown())
        fill = fill.alpha() ? fill.darker(115) : Theme::brandTint(0.08);
    else if (enabled && underMouse() && fill.alpha() == 0)
        fill = Theme::brandTint(0.06);
    painter.setPen(outline.alpha() ? QPen(outline, 1) : Qt::NoPen);
    painter.setBrush(fill);
    // The half-pixel inset keeps the one-pixel outline inside the circle's bounds instead of being
    // cut at the widget's edge.
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    // Sides of 32, 40, 44 and 52 give icons of 18, 20, 20 and 24.
    const qreal iconSide = side <= 32 ? 18 : side <= 44 ? 20 : 24;
    paintCallIcon(painter, _entry.icon,
                  QRectF(circle.center().x() - iconSide / 2, circle.center().y() - iconSide / 2,
                         iconSide, iconSide),
                  ink);
    if (showsFocusOutline(this)) {
        painter.setPen(QPen(Theme::brand(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(-1, -1, 1, 1));
    }
    if (_form == Form::labelled && !text().isEmpty()) {
        QFont font = Theme::font(TextStyle::small);
        painter.setFont(font);
        const QColor labelInk = !enabled                                 ? Theme::secondaryText()
                                : _entry.look == CallControlLook::danger ? dangerRed
                                                                         : Theme::text();
        painter.setPen(labelInk);
        // Starts 4 pixels below the circle, the same gap that sizeOf() reserves, which leaves room
        // for exactly two lines.
        const QRect label(0, int(side) + 4, width(), height() - int(side) - 4);
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, shownLabel());
    }
}

// Measured against the present width with the font paintEvent uses, so the result changes when the
// row narrows the button.
QString CallControlButton::shownLabel() const
{
    return limitToLines(text(), Theme::font(TextStyle::small), width(), 2);
}

QString CallControlButton::shownText() const
{
    return _form == Form::labelled ? shownLabel() : QString();
}

// Returns a copy of the matching function, which is empty when the windows were given none;
// fillCallMoreMenu then disables the entry.
std::function<void()> callbackForMoreAction(const CallWindowActions &actions, CallMoreAction action)
{
    switch (action) {
    case CallMoreAction::shareFile:
        return actions.shareFile;
    case CallMoreAction::switchCamera:
        return actions.switchCamera;
    case CallMoreAction::toggleScreenShare:
        return actions.toggleScreenShare;
    case CallMoreAction::minimize:
        return actions.minimize;
    case CallMoreAction::fullScreen:
        return actions.fullscreen;
    }
    return {};
}

std::function<void()> callbackForControl(const CallWindowActions &actions, CallControl control)
{
    switch (control) {
    case CallControl::mute:
        return actions.toggleMute;
    case CallControl::speaker:
        return actions.toggleSpeaker;
    case CallControl::camera:
        return actions.toggleCamera;
    case CallControl::fullScreen:
        return actions.fullscreen;
    case CallControl::end:
        return actions.end;
    // "More" has no action of its own; CallControlRow::apply gives it a callback that opens the
    // menu.
    case CallControl::more:
        break;
    }
    return {};
}

// Refills the menu from scratch. clear() deletes the actions the menu owns, and their connections
// go with them, so no old callback stays attached.
void fillCallMoreMenu(QMenu *menu, const QList<CallMoreEntry> &entries,
                      const std::function<std::function<void()>(CallMoreAction)> &callbackFor)
{
    menu->clear();
    for (const CallMoreEntry &entry : entries) {
        const std::function<void()> callback = callbackFor(entry.action);
        QAction *action = menu->addAction(makeCallIcon(entry.icon, Theme::brand(), 20), entry.text);
        action->setData(int(entry.action));
        action->setEnabled(entry.enabled && bool(callback));
        // Calling an empty std::function throws, so an entry without a callback is not connected
        // at all.
        if (callback)
            QObject::connect(action, &QAction::triggered, menu, [callback] { callback(); });
    }
}

CallControlRow::CallControlRow(Kind kind, QWidget *parent)
    : QWidget(parent), _kind(kind), _layout(new QHBoxLayout(this))
{
    _layout->setContentsMargins(0, 0, 0, 0);
    // The primary row needs no spacing, since the stretches between its buttons share out the free
    // room.
    _layout->setSpacing(kind == Kind::primary ? 0 : (kind == Kind::fullscreen ? 10 : 2));
}

// Walks _order because the map is sorted by enum value, not by place on screen.
QList<CallControlButton *> CallControlRow::buttons() const
{
    QList<CallControlButton *> list;
    for (const CallControl control : _order)
        list.append(_buttons.value(control));
    return list;
}

void CallControlRow::apply(const TransferStrings &strings, bool isVideo,
                           const CallMediaFlags &flags, const CallWindowActions &actions)
{
    const QList<CallControlEntry> entries =
        _kind == Kind::primary      ? primaryCallControls(strings, isVideo, flags)
        : _kind == Kind::fullscreen ? fullscreenCallControls(strings, flags)
                                    : compactBarControls(strings, flags);
    QList<CallControl> order;
    for (const CallControlEntry &entry : entries)
        order.append(entry.control);
    // Rebuilding only for a different list of controls keeps the buttons, and with them focus and
    // a press in progress, when merely a flag such as mute changes.
    if (order != _order) {
        // This can run from a click on one of these very buttons, so they are deleted later from
        // the event loop and hidden until then.
        for (CallControlButton *button : std::as_const(_buttons)) {
            button->hide();
            button->deleteLater();
        }
        _buttons.clear();
        // takeAt() hands over the layout item, which must be deleted here; that does not delete
        // the button it held.
        while (QLayoutItem *item = _layout->takeAt(0))
            delete item;
        _order = order;
        if (_kind == Kind::fullscreen)
            _layout->addStretch();
        for (const CallControl control : _order) {
            CallControlButton *button = nullptr;
            if (_kind == Kind::compact)
                button = new MiniCallIconButton(this);
            else if (_kind == Kind::primary)
                button = new CallControlButton(CallControlButton::Form::labelled, this);
            else if (control == CallControl::more)
                button = new CallControlButton(CallControlButton::Form::fullscreenMore, this);
            else
                button = new FullscreenCallButton(this);
            button->setObjectName(u"call-control-%1"_s.arg(int(control)));
            // Keyed by control, so a row may list each control only once.
            _buttons.insert(control, button);
            // A stretch before each button and one after the last make equal gaps: five buttons
            // have six. The full-screen row has a stretch only at each end, which centres it.
            if (_kind == Kind::primary)
                _layout->addStretch();
            _layout->addWidget(button);
        }
        if (_kind != Kind::compact)
            _layout->addStretch();
    }
    for (const CallControlEntry &entry : entries) {
        CallControlButton *button = _buttons.value(entry.control);
        if (entry.control != CallControl::more) {
            button->apply(entry, callbackForControl(actions, entry.control));
            continue;
        }
        // Made once and kept when the buttons are rebuilt; only its entries are renewed on each
        // apply.
        if (!_menu) {
            _menu = new QMenu(this);
            _menu->setStyleSheet(
                u"QMenu { background: white; border: 1px solid #E5E7EB; border-radius: 8px; "
                "padding: 4px 0; } QMenu::item { min-height: 48px; padding: 0 18px 0 10px; } "
                "QMenu::item:selected { background: #EEF1F5; } QMenu::item:disabled { color: "
                "#A0A7B1; } QMenu::icon { padding-left: 10px; }"_s);
        }
        const QList<CallMoreEntry> moreEntries = _kind == Kind::primary
                                                     ? callMoreMenuEntries(strings, isVideo, flags)
                                                     : fullscreenMoreMenuEntries(strings, flags);
        // Capturing the actions by reference is enough, as the lambda is used only during this
        // call and the menu keeps copies of the functions it returns.
        fillCallMoreMenu(_menu, moreEntries, [&actions](CallMoreAction action) {
            return callbackForMoreAction(actions, action);
        });
        // The menu belongs to the row and not to the button, hence the guarded pointer. The plain
        // button pointer is held by the button's own callback.
        QPointer<QMenu> menu = _menu;
        button->apply(entry, [menu, button] {
            if (menu)
                menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        });
    }
}

} // namespace vantrel
