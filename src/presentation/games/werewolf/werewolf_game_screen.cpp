/*
 * Draws the werewolf game as a view of WerewolfScreenState, with one of three faces: the setup
 * form, the moderator's table, or a seat at a table hosted elsewhere. Buttons and pickers call
 * into the state or its session, and the state's changed signal makes the screen build a new face
 * and drop the old one. Widgets therefore hold nothing that has to last; typed names, choices and
 * phases live in the state. A new table snapshot on a seat's face is drawn at once, other changes
 * on the next turn of the event loop. Registration at the end turns the hub's context into the
 * state's inputs and feeds incoming frames to it.
 */
#include "presentation/games/werewolf/werewolf_game_screen.h"

#include "application/gamehub/lan_game_link.h"
#include "application/transfer_app_controller/transfer_app_controller.h"
#include "domain/werewolf/werewolf_lan_protocol.h"
#include "platform/async.h"
#include "presentation/gamehub/game_invite_dialogs.h"
#include "presentation/gamehub/game_screen_registry.h"
#include "presentation/kit/elided_label.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/kit/theme.h"
#include "presentation/kit/wheel_guard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

// Marks a person who is out of the game, and also the chip of a seat that is away.
const QColor kEliminatedGrey = QColor::fromRgba(0xFF8B8176);
// Neutral tone for living persons and seat-type chips, and the fallback of roleColor().
const QColor kDark = QColor::fromRgba(0xFF534A42);
// Shared by the werewolf role and the wolves' team, so the two chips shown side by side match; the
// green below does the same for the doctor and the village.
const QColor kWolfRed = QColor::fromRgba(0xFF8F2C3B);
const QColor kVillageGreen = QColor::fromRgba(0xFF23705C);

// The switch has no default, so a compiler can warn when a role is added without a colour. The
// return after it serves a value outside the enum.
QColor roleColor(WerewolfRole role)
{
    switch (role) {
    case WerewolfRole::villager:
        return QColor::fromRgba(0xFFA06D2F);
    case WerewolfRole::werewolf:
        return kWolfRed;
    case WerewolfRole::seer:
        return QColor::fromRgba(0xFF345995);
    case WerewolfRole::doctor:
        return kVillageGreen;
    }
    return kDark;
}

// Two-way choice: any team other than the wolves gets the village colour, so a third team would
// need a case of its own.
QColor teamColor(WerewolfTeam team)
{
    return team == WerewolfTeam::wolves ? kWolfRed : kVillageGreen;
}

// Plain text format matters because names and status lines pass through here: with Qt's automatic
// detection, a name such as "<b>Bo</b>" would be read as markup. The label has no parent, so the
// caller must put it into a layout, which hands it to the widget that owns the layout.
QLabel *text(const QString &content, TextStyle style = TextStyle::body,
             const QColor &color = Theme::text())
{
    auto *label = new QLabel(content);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Theme::font(style));
    label->setStyleSheet(u"color: %1;"_s.arg(color.name()));
    return label;
}

// The colour is the background and the writing on it is white, so pass a dark one. The Maximum
// width policy keeps the chip at the width of its text when the row has room to spare.
QLabel *chip(const QString &content, const QColor &color)
{
    auto *label = new QLabel(content);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(TextStyle::small, QFont::DemiBold));
    label->setStyleSheet(
        u"color: white; background: %1; border-radius: 10px; padding: 3px 10px;"_s.arg(
            color.name()));
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

QLabel *notice(const QString &content)
{
    auto *label = text(content, TextStyle::small, Theme::text());
    // Replaces the style text() has set rather than adding to it, which is why the text colour is
    // given again.
    label->setStyleSheet(u"color: %1; background: %2; border-radius: 8px; padding: 6px 10px;"_s.arg(
        Theme::text().name(), Theme::mutedSurface().name()));
    return label;
}

// A white card with a heading and an optional hint line.
QFrame *panel(QVBoxLayout *&layout, const QString &heading = {}, const QString &hint = {})
{
    // The frame is returned and its layout goes out through the reference, overwriting what the
    // caller held. Callers pass a null pointer and add their rows after the call.
    auto *frame = new QFrame;
    frame->setObjectName(u"werewolfPanel"_s);
    // The rule is bound to the object name because QLabel is a QFrame too: an unscoped rule would
    // pass down to the children and draw the border and rounding around the texts inside.
    frame->setStyleSheet(
        u"#werewolfPanel { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
            Theme::surface().name(), Theme::border().name()));
    layout = new QVBoxLayout(frame);
    layout->setContentsMargins(Theme::spaceL, Theme::spaceL, Theme::spaceL, Theme::spaceL);
    layout->setSpacing(Theme::spaceS);
    if (!heading.isEmpty())
        layout->addWidget(text(heading, TextStyle::title));
    if (!hint.isEmpty())
        layout->addWidget(text(hint, TextStyle::small, Theme::secondaryText()));
    return frame;
}

QPushButton *button(const QString &label, const QString &id, bool enabled,
                    std::function<void()> onClick, IconKind icon = IconKind::none,
                    bool filled = false)
{
    auto *b = new QPushButton(label);
    b->setObjectName(id);
    b->setEnabled(enabled);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(36);
    // A filled button has the brand colour as its background, so its icon takes the contrasting
    // colour; an outlined one takes the brand colour itself.
    if (icon != IconKind::none)
        b->setIcon(makeIcon(icon, filled ? Theme::onBrand() : Theme::brand(), 18));
    b->setStyleSheet(filled ? u"QPushButton { background: %1; color: white; border: none; "
                              u"border-radius: 12px; padding: 6px 14px; }"
                              u"QPushButton:disabled { background: %2; color: %3; }"_s.arg(
                                  Theme::brand().name(), Theme::surfaceHighest().name(),
                                  Theme::disabledText().name())
                            : u"QPushButton { background: %1; color: %2; border: 1px solid %3; "
                              u"border-radius: 12px; padding: 6px 14px; }"
                              u"QPushButton:disabled { color: %4; }"_s.arg(
                                  Theme::surface().name(), Theme::brand().name(),
                                  Theme::border().name(), Theme::disabledText().name()));
    // An empty callback is allowed and makes the click do nothing, where calling an empty
    // std::function would throw. The callback runs while the button is still emitting clicked, so
    // whatever it sets off must not delete the button directly; rebuildNow() uses deleteLater()
    // for that reason.
    QObject::connect(b, &QPushButton::clicked, b, [onClick = std::move(onClick)] {
        if (onClick)
            onClick();
    });
    return b;
}

// The button has no text, so the tooltip is also given as its accessible name; without it a screen
// reader would have nothing to read out.
QToolButton *iconButton(IconKind icon, const QString &tooltip, std::function<void()> onClick)
{
    auto *b = new QToolButton;
    b->setIcon(makeIcon(icon, Theme::text(), 22));
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setAutoRaise(true);
    b->setIconSize(QSize(22, 22));
    b->setCursor(Qt::PointingHandCursor);
    QObject::connect(b, &QToolButton::clicked, b, [onClick = std::move(onClick)] {
        if (onClick)
            onClick();
    });
    return b;
}

// The seat stepper's minus: the icon set has a plus but no minus.
QIcon minusIcon()
{
    // Painted at twice the size and marked as such afterwards: 44 pixels at a ratio of 2 show as
    // 22, the icon size iconButton() sets. The ratio is set after painting so that the coordinates
    // here are real pixels; set before, the line from 10 to 34 would be scaled to run from 20 to
    // 68 and leave the pixmap.
    QPixmap pixmap(44, 44);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::text(), 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(10, 22), QPointF(34, 22));
    painter.end();
    pixmap.setDevicePixelRatio(2);
    return QIcon(pixmap);
}

// A person icon, crossed out for an eliminated seat.
QLabel *personIcon(bool alive, const QColor &color)
{
    QPixmap pixmap(28, 28);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintIcon(painter, IconKind::person, QRectF(2, 2, 24, 24), color);
    // The stroke takes the same colour as the person, so the caller's choice of colour covers
    // both. It runs from the lower left to the upper right.
    if (!alive) {
        painter.setPen(QPen(color, 2.5));
        painter.drawLine(QPointF(4, 24), QPointF(24, 4));
    }
    // Painting has to end before the pixmap is handed on; the painter would otherwise still be
    // active on it.
    painter.end();
    auto *label = new QLabel;
    label->setPixmap(pixmap);
    label->setFixedSize(28, 28);
    return label;
}

// A seat's card: the person, the name over its lines, then the seat chip and
// the seat's action. Where one row would leave the lines less than their
// width, the chip and the action go under them, so the name shows whole. The
// arrangement follows from the width given alone, so the height asked for a
// width is the height the card takes at it.
class SeatRowLayout : public QLayout
{
public:
    // Passing the card to QLayout installs this as the card's layout, so the card owns it and
    // callers need not keep the pointer. The texts' width comes from a function and is measured
    // again on each request, so it follows a change of font. The function must stay valid as long
    // as the layout is used.
    SeatRowLayout(QWidget *card, QWidget *icon, QWidget *texts, QWidget *trailing,
                  std::function<int()> textsWidth)
        : QLayout(card), _textsWidth(std::move(textsWidth))
    {
        setContentsMargins(Theme::spaceM, Theme::spaceS, Theme::spaceM, Theme::spaceS);
        setSpacing(Theme::spaceS);
        // The order is the contract behind icon(), texts() and trailing(), which read items 0, 1
        // and 2.
        for (QWidget *part : {icon, texts, trailing}) {
            // Makes the part a child of the card. The card then owns the widgets while this layout
            // owns the items that wrap them.
            addChildWidget(part);
            _items.append(new QWidgetItem(part));
        }
    }
    // Deletes the wrappers; a QWidgetItem does not delete its widget, which goes with the card.
    ~SeatRowLayout() override { qDeleteAll(_items); }

    // The card has exactly the three parts given at construction. QLayout hands over ownership of
    // an item here, so one that is not taken in has to be deleted.
    void addItem(QLayoutItem *item) override { delete item; }
    int count() const override { return int(_items.size()); }
    // QList::value() gives null past the end, the answer by which Qt's walk through a layout's
    // items knows where to stop.
    QLayoutItem *itemAt(int index) const override { return _items.value(index); }
    // The item passes to the caller, who must delete it. From then on whole() is false, and the
    // size and placement methods leave the card alone rather than index a missing part.
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // Runs the real arrangement without moving anything. The rectangle's height can be 0 because
    // arrange() works from the width alone.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    // Prefers the narrowest width at which all parts still fit in one row. arrange() goes to two
    // rows only below that width, so the height returned is the one-row height.
    QSize sizeHint() const override
    {
        if (!whole())
            return {};
        const int width = oneRowWidth();
        return {width, heightForWidth(width)};
    }
    QSize minimumSize() const override
    {
        if (!whole())
            return {};
        const QMargins m = contentsMargins();
        // The narrowest card has the two-row form: the texts and the trailing part share the same
        // left edge beside the icon, so the wider of the two sets the limit instead of their sum.
        const int width = m.left() + m.right() + icon()->sizeHint().width() + spacing() +
                          std::max(texts()->minimumSize().width(), trailing()->sizeHint().width());
        return {width, heightForWidth(width)};
    }
    void setGeometry(const QRect &rect) override
    {
        // The base class stores the rectangle that geometry() returns; skipping the call would
        // leave that out of date.
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    // Its parts go only as the card goes.
    bool whole() const { return _items.size() == 3; }
    // These three index the list unchecked, so callers test whole() first.
    QLayoutItem *icon() const { return _items[0]; }
    QLayoutItem *texts() const { return _items[1]; }
    QLayoutItem *trailing() const { return _items[2]; }

    // Two gaps lie between three parts. If the side margins were 12, the spacing 8, the icon 28,
    // the texts 100 and the trailing part 90 wide, the row would need 24 + 28 + 100 + 90 + 16 =
    // 258.
    int oneRowWidth() const
    {
        const QMargins m = contentsMargins();
        return m.left() + m.right() + icon()->sizeHint().width() + _textsWidth() +
               trailing()->sizeHint().width() + 2 * spacing();
    }

    // Works out the places of the parts and returns the card's full height, margins included; with
    // apply it also moves the parts. Measuring and placing share this code so that
    // heightForWidth() cannot disagree with what setGeometry() does.
    int arrange(const QRect &rect, bool apply) const
    {
        if (!whole())
            return 0;
        const QRect area = rect.marginsRemoved(contentsMargins());
        // With the numbers given at oneRowWidth(), a card 258 wide keeps one row and leaves the
        // texts 246 - 48 - 98 = 100, just what they need. At 257 the trailing part goes under them
        // and the texts get 245 - 48 = 197.
        const bool under = rect.width() < oneRowWidth();
        const QSize iconSize = icon()->sizeHint();
        const int textsLeft = area.left() + iconSize.width() + spacing();
        // Limits the trailing part to the room between its left edge and the right margin, so a
        // long chip is squeezed instead of running out of the card. QWIDGETSIZE_MAX leaves its
        // height unlimited. QRect::right() is the last pixel inside, hence the + 1 here and below.
        const QSize endSize = trailing()->sizeHint().boundedTo(QSize(
            std::max(0, area.right() + 1 - (under ? textsLeft : area.left())), QWIDGETSIZE_MAX));
        const int textsWidth =
            std::max(0, area.right() + 1 - textsLeft - (under ? 0 : endSize.width() + spacing()));
        // The lines wrap, so their height depends on the width just found and has to be asked for
        // after it.
        const int textsHeight = texts()->heightForWidth(textsWidth);
        // Height of the first row, set by its tallest part. The trailing part counts only while it
        // stands in that row; in the other form its height is added in the return value.
        const int top = std::max({iconSize.height(), textsHeight, under ? 0 : endSize.height()});
        if (apply) {
            // Centres a part within the first row: in a row 40 high, an icon 28 high starts 6
            // below the top.
            const auto middle = [&](int height) { return area.top() + (top - height) / 2; };
            icon()->setGeometry(QRect(QPoint(area.left(), middle(iconSize.height())), iconSize));
            texts()->setGeometry(QRect(textsLeft, middle(textsHeight), textsWidth, textsHeight));
            trailing()->setGeometry(
                under ? QRect(QPoint(textsLeft, area.top() + top + spacing()), endSize)
                      : QRect(QPoint(area.right() + 1 - endSize.width(), middle(endSize.height())),
                              endSize));
        }
        const QMargins m = contentsMargins();
        return m.top() + m.bottom() + top + (under ? spacing() + endSize.height() : 0);
    }

    // Icon, texts and trailing part in this order; the items are owned here.
    QList<QLayoutItem *> _items;
    // Gives the width the texts need for their longest line to stay unbroken.
    std::function<int()> _textsWidth;
};

// A sun for the village, a moon for the wolves.
QLabel *winnerEmblem(WerewolfWinCondition winner)
{
    QPixmap pixmap(56, 56);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (winner == WerewolfWinCondition::village) {
        const QColor sun = QColor::fromRgba(0xFFE0A526);
        painter.setPen(QPen(sun, 3, Qt::SolidLine, Qt::RoundCap));
        // Eight rays, 45 degrees apart. Each is drawn as the same upward stroke, 18 to 25 pixels
        // from the centre, in a rotated coordinate system; save and restore keep one ray's
        // rotation from adding to the next.
        for (int i = 0; i < 8; ++i) {
            painter.save();
            painter.translate(28, 28);
            painter.rotate(i * 45);
            painter.drawLine(QPointF(0, -18), QPointF(0, -25));
            painter.restore();
        }
        painter.setBrush(sun);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(28, 28), 13, 13);
    } else {
        // The crescent is a disc of radius 20 with a second disc, moved right and up, cut out of
        // it. Any winner other than the village gets this picture.
        QPainterPath moon;
        moon.addEllipse(QPointF(28, 28), 20, 20);
        QPainterPath bite;
        bite.addEllipse(QPointF(38, 20), 17, 17);
        painter.fillPath(moon.subtracted(bite), QColor::fromRgba(0xFF3F3A66));
    }
    painter.end();
    auto *label = new QLabel;
    label->setPixmap(pixmap);
    label->setFixedSize(56, 56);
    return label;
}

// A picker of seats with the seat id as the item data; a none entry first
// when it is given its text.
QComboBox *seatPicker(const QString &id, const WerewolfPlayers &seats,
                      const std::optional<QString> &none, const std::optional<QString> &value,
                      std::function<void(std::optional<QString>)> onPick)
{
    // Gives the picked seat's id to onPick, or nullopt for the none entry. onPick is called
    // without a test, so it must not be empty.
    auto *combo = new QComboBox;
    combo->setObjectName(id);
    guardWheel(combo);
    // The invalid QVariant is what tells this entry from a seat when it is picked.
    if (none)
        combo->addItem(*none, QVariant());
    for (const auto &seat : seats)
        combo->addItem(seat.name, seat.id);
    // Without a none entry the picker starts at -1 and shows nothing, so an open choice does not
    // look like the first seat. A value that is no longer among the seats falls back to this start
    // as well.
    int current = none ? 0 : -1;
    if (value) {
        const int found = combo->findData(*value);
        if (found >= 0)
            current = found;
    }
    combo->setCurrentIndex(current);
    // activated is sent for a person's pick and not for setCurrentIndex(), so filling the picker
    // during a rebuild does not report a choice back to the session.
    QObject::connect(combo, &QComboBox::activated, combo,
                     [combo, onPick = std::move(onPick)](int index) {
                         const QVariant data = combo->itemData(index);
                         onPick(data.isValid() ? std::optional(data.toString()) : std::nullopt);
                     });
    return combo;
}

// The caption stands over the field, and the returned box becomes the field's parent; the box
// itself still needs a layout to go into.
QWidget *labelled(const QString &label, QWidget *field)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::spaceXs);
    layout->addWidget(text(label, TextStyle::small, Theme::secondaryText()));
    layout->addWidget(field);
    return box;
}

} // namespace

// The state is a child of the screen and goes with it. Changes it makes while being constructed
// come before the connection, so the face is then built once directly, from whatever the state
// holds by that time.
WerewolfGameScreen::WerewolfGameScreen(LanGameLink *link, WerewolfScreenState::Inputs inputs,
                                       Callbacks callbacks, QWidget *parent)
    : QWidget(parent), _state(new WerewolfScreenState(link, std::move(inputs), this)),
      _callbacks(std::move(callbacks)), _root(new QVBoxLayout(this))
{
    setObjectName(u"werewolf-game-screen"_s);
    // A plain child widget does not paint its Window colour unless this is set, so the palette
    // below would have no effect without it.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::background());
    setPalette(palette);
    _root->setContentsMargins(0, 0, 0, 0);
    _root->setSpacing(0);
    connect(_state, &WerewolfScreenState::changed, this, &WerewolfGameScreen::scheduleRebuild);
    rebuildNow();
}

// Chooses between drawing now and drawing on the next turn of the event loop. The comparison is
// with the snapshot the present face was drawn from, so a seat's other changes, such as a new
// status line, take the queued way.
void WerewolfGameScreen::scheduleRebuild()
{
    // A seat's buttons carry the action of the table they were drawn for: once
    // a newer table is taken they go at once, before anything can click them
    // (a night target pressed while the table votes is refused by the host).
    if (_state->face() == WerewolfScreenState::Face::lanSeat &&
        _state->shownSnapshot() != _faceSnapshot) {
        // This also clears _rebuildQueued, so a timer that is already waiting finds nothing to do
        // and the face is not built twice.
        rebuildNow();
        return;
    }
    // Several changes in one turn share a single rebuild, which reads the state as it is when the
    // timer fires.
    if (_rebuildQueued)
        return;
    _rebuildQueued = true;
    // After the click that changed the state has finished with its button.
    QTimer::singleShot(0, this, [this] {
        if (_rebuildQueued)
            rebuildNow();
    });
}

// Replaces the whole face: remember the scroll position, build the new widgets from the state,
// retire the old ones, show the new ones. May be called directly at any time, as it cancels a
// queued rebuild by clearing the flag.
void WerewolfGameScreen::rebuildNow()
{
    _rebuildQueued = false;
    // Noted before building, so that scheduleRebuild() can tell whether a later snapshot differs
    // from the one on the screen.
    _faceSnapshot = _state->shownSnapshot();
    int scroll = 0;
    const WerewolfScreenState::Face kind = _state->face();
    // Read while the old face is still in place. The position is kept when the same kind of face
    // is drawn again; on going from setup to a table, say, the new page starts at the top.
    if (auto *area = findChild<QScrollArea *>(u"werewolf-scroll"_s); area && _faceKind == kind)
        scroll = area->verticalScrollBar() ? area->verticalScrollBar()->value() : 0;
    _faceKind = kind;
    QWidget *face = nullptr;
    // Each kind needs a case that sets face, as the code below uses it without a null check.
    switch (kind) {
    case WerewolfScreenState::Face::setup:
        face = buildSetup();
        break;
    case WerewolfScreenState::Face::moderator:
        face = buildModerator();
        break;
    case WerewolfScreenState::Face::lanSeat:
        face = buildLanClient();
        break;
    }
    if (_face) {
        _root->removeWidget(_face);
        // The rebuild may have been started by a button inside this face, whose click is still
        // running. Hiding takes the face off the screen now, and deleteLater() waits until control
        // is back in the event loop.
        _face->hide();
        _face->deleteLater();
    }
    _face = face;
    _root->addWidget(_face);
    _face->show();
    if (auto *area = _face->findChild<QScrollArea *>(u"werewolf-scroll"_s)) {
        // The new page has no scroll range until it has been laid out, and a value set before that
        // would be cut down to the range at hand. With the area as context the call is dropped if
        // the face goes first.
        QTimer::singleShot(0, area,
                           [area, scroll] { area->verticalScrollBar()->setValue(scroll); });
    }
}

// Passes on the task of the hub's exit dialog, so the caller awaits the person's answer. The
// strings go in by position: title, body, the choice to stay, the choice to close.
QCoro::Task<bool> WerewolfGameScreen::confirmClosingRoom()
{
    const auto s = _state->strings();
    return confirmGameExit(this,
                           {s.closeRoomTitle(), s.closeRoomBody(), s.keepPlaying(), s.closeRoom()});
}

// Leaving and starting a new game both pass through closeHostedRoomOnceAgreed(), which is handed
// this screen and the step to take afterwards. Minimizing calls its callback directly, since it is
// not meant to end the round.
QWidget *WerewolfGameScreen::buildTopBar(const QString &title)
{
    const auto s = _state->strings();
    auto *bar = new QWidget;
    bar->setObjectName(u"werewolfTopBar"_s);
    bar->setStyleSheet(u"#werewolfTopBar { background: %1; border-bottom: 1px solid %2; }"_s.arg(
        Theme::surface().name(), Theme::border().name()));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(Theme::spaceS, Theme::spaceXs, Theme::spaceS, Theme::spaceXs);
    QToolButton *exit = iconButton(IconKind::close, s.close(), [this] {
        closeHostedRoomOnceAgreed(this, *this, _callbacks.onExit);
    });
    exit->setObjectName(u"werewolf-exit-button"_s);
    layout->addWidget(exit);
    auto *heading = new ElidedLabel;
    heading->setObjectName(u"werewolf-title"_s);
    heading->setFont(Theme::font(TextStyle::title));
    heading->setFullText(title);
    layout->addWidget(heading, 1);
    // Without a callback the bar has no minimize button at all, rather than one that does nothing.
    if (_callbacks.onClose) {
        QToolButton *minimize = iconButton(IconKind::expandMore, s.minimize(), _callbacks.onClose);
        minimize->setObjectName(u"werewolf-minimize-button"_s);
        layout->addWidget(minimize);
    }
    auto *copy =
        iconButton(IconKind::copy, s.copyDiagnostics(), [this] { copyDiagnosticsToClipboard(); });
    copy->setObjectName(u"werewolf-copy-diagnostics-button"_s);
    layout->addWidget(copy);
    // Offered for a game run on this device. A seat at another host's table has a client binding
    // and must not be able to reset the round from here.
    if (_state->session() && !_state->clientBinding()) {
        QToolButton *again = iconButton(IconKind::replay, s.newGame(), [this] {
            closeHostedRoomOnceAgreed(this, *this, [this] { _state->resetToSetup(); });
        });
        again->setObjectName(u"werewolf-new-game-button"_s);
        layout->addWidget(again);
    }
    return bar;
}

namespace {

// The top bar over a scrolling column.
QWidget *page(QWidget *topBar, QVBoxLayout *&column)
{
    // The caller gets the face back and the scrolling column through the reference. The top bar is
    // added outside the scroll area, so its exit button stays in reach on a long page.
    auto *face = new QWidget;
    auto *layout = new QVBoxLayout(face);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(topBar);
    auto *area = new QScrollArea;
    // rebuildNow() finds the area by this name to carry the scroll position over; rename both
    // together.
    area->setObjectName(u"werewolf-scroll"_s);
    // Lets the content follow the width of the window, so texts wrap instead of calling for a
    // horizontal scroll bar.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(u"werewolfContent"_s);
    content->setStyleSheet(
        u"#werewolfContent { background: %1; }"_s.arg(Theme::background().name()));
    column = new QVBoxLayout(content);
    column->setContentsMargins(Theme::spaceL, Theme::spaceL, Theme::spaceL, Theme::spaceL);
    column->setSpacing(Theme::spaceM);
    area->setWidget(content);
    layout->addWidget(area, 1);
    return face;
}

} // namespace

// The form shows what the state holds and writes edits straight back to it. A rebuild can thus
// throw the fields away at any time without losing names, roles or the variant.
QWidget *WerewolfGameScreen::buildSetup()
{
    const auto s = _state->strings();
    QVBoxLayout *column = nullptr;
    auto *face = page(buildTopBar(s.title()), column);

    // Why the last table ended, when one did: first, where the person looks.
    if (const auto &status = _state->lanStatus()) {
        auto *line = notice(*status);
        line->setObjectName(u"werewolf-lan-status"_s);
        column->addWidget(line);
    }

    QPixmap cover(u":/assets/images/werewolf/table/werewolf_table_cover_v1.webp"_s);
    // Without the picture the form is still complete, so a cover that cannot be loaded is just
    // left out.
    if (!cover.isNull()) {
        auto *picture = new QLabel;
        picture->setObjectName(u"werewolf-cover"_s);
        const int width = 640;
        // Scales until 640 x 360 is covered and then cuts off the rest. A square cover of 1000 x
        // 1000 would become 640 x 640, of which the top 360 rows are kept; a wider one loses its
        // right side.
        picture->setPixmap(cover
                               .scaled(width, width * 9 / 16, Qt::KeepAspectRatioByExpanding,
                                       Qt::SmoothTransformation)
                               .copy(0, 0, width, width * 9 / 16));
        picture->setAlignment(Qt::AlignCenter);
        // Narrower windows show the middle of the cover instead of widening the page.
        picture->setMinimumWidth(0);
        picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        column->addWidget(picture);
    }

    QVBoxLayout *form = nullptr;
    // panel() sets form during this call, so the rows below can be added to it.
    column->addWidget(panel(form, s.hostedRound(), s.hostedRoundHint()));

    auto *variants = new QWidget;
    variants->setObjectName(u"werewolf-variant-selector"_s);
    auto *variantRow = new QHBoxLayout(variants);
    variantRow->setContentsMargins(0, 0, 0, 0);
    // A button group is exclusive by default, so checking one segment unchecks the others. The row
    // widget owns the group.
    auto *group = new QButtonGroup(variants);
    for (auto variant : {WerewolfGameVariant::werewolf, WerewolfGameVariant::mafia,
                         WerewolfGameVariant::imposter}) {
        // The filled look marks the present variant and is fixed when the button is made. A click
        // changes the state, and the rebuild that follows moves the mark.
        auto *segment = button(
            s.variantTitle(variant), u"werewolf-variant-"_s + wireName(variant), true,
            [this, variant] { _state->setVariant(variant); }, IconKind::none,
            _state->variant() == variant);
        segment->setCheckable(true);
        segment->setChecked(_state->variant() == variant);
        group->addButton(segment);
        variantRow->addWidget(segment, 1);
    }
    form->addWidget(variants);
    form->addWidget(
        text(s.variantHint(_state->variant()), TextStyle::small, Theme::secondaryText()));

    auto *stepper = new QHBoxLayout;
    stepper->addWidget(text(s.players(), TextStyle::label), 1);
    // Made without a drawn kind because the icon is put in on the next line.
    auto *minus = iconButton(IconKind::none, u"Remove"_s, [this] { _state->removeSeat(); });
    minus->setIcon(minusIcon());
    minus->setObjectName(u"werewolf-remove-seat"_s);
    // The limits come from the state, which knows the permitted numbers; the stepper just disables
    // the side that has reached its end.
    minus->setEnabled(_state->canRemoveSeat());
    auto *count = text(QString::number(_state->playerCount()), TextStyle::title);
    count->setObjectName(u"werewolf-seat-count"_s);
    count->setAlignment(Qt::AlignCenter);
    count->setMinimumWidth(32);
    auto *plus = iconButton(IconKind::add, u"Add"_s, [this] { _state->addSeat(); });
    plus->setObjectName(u"werewolf-add-seat"_s);
    plus->setEnabled(_state->canAddSeat());
    stepper->addWidget(minus);
    stepper->addWidget(count);
    stepper->addWidget(plus);
    form->addLayout(stepper);

    auto *seer = new QCheckBox(s.includeSeer(_state->variant()));
    seer->setObjectName(u"werewolf-include-seer"_s);
    // Set before the signal is connected, so showing the stored value does not write it back as an
    // edit. The doctor's box below follows the same order.
    seer->setChecked(_state->includeSeer());
    connect(seer, &QCheckBox::toggled, this, [this](bool on) { _state->setIncludeSeer(on); });
    auto *doctor = new QCheckBox(s.includeDoctor(_state->variant()));
    doctor->setObjectName(u"werewolf-include-doctor"_s);
    doctor->setChecked(_state->includeDoctor());
    connect(doctor, &QCheckBox::toggled, this, [this](bool on) { _state->setIncludeDoctor(on); });
    form->addWidget(seer);
    form->addWidget(doctor);

    // One field per seat, counted from 0 in the state and from 1 on the screen: index 0 is the
    // field "werewolf-name-1" with the label of player 1.
    for (int i = 0; i < _state->playerCount(); ++i) {
        auto *field = new QLineEdit(_state->name(i));
        field->setObjectName(u"werewolf-name-%1"_s.arg(i + 1));
        field->setMinimumHeight(32);
        // textEdited reports typing and not text set by code. The name goes to the state with each
        // edit, since the field may be gone after the next rebuild.
        connect(field, &QLineEdit::textEdited, this,
                [this, i](const QString &value) { _state->setName(i, value); });
        form->addWidget(labelled(s.playerLabel(i + 1), field));
    }
    form->addWidget(button(
        s.startRound(), u"werewolf-start-round"_s, true, [this] { _state->startGame(); },
        IconKind::play, true));

    column->addWidget(buildNearbyRoomsPanel());
    column->addStretch(1);
    return face;
}

// Lists the rooms the state has found and lets the person look again. Both the progress and the
// result of a scan come from the state, so the panel follows it through rebuilds.
QWidget *WerewolfGameScreen::buildNearbyRoomsPanel()
{
    const auto s = _state->strings();
    QVBoxLayout *layout = nullptr;
    auto *frame = panel(layout, s.nearbyLanRooms(), s.nearbyLanRoomsHint());
    const bool scanning = _state->scanningRooms();
    // Disabled while a scan runs, so a second one cannot be started on top of it; the caption and
    // the icon show the same condition. The scan is a coroutine, started here and not awaited.
    auto *scan = button(
        scanning ? s.scanningRooms() : s.scanRooms(), u"werewolf-scan-rooms-button"_s, !scanning,
        [this] { spawn(_state->scanNearbyRooms(), u"werewolf room scan"_s); },
        scanning ? IconKind::sync : IconKind::radar);
    layout->addWidget(scan);
    if (const auto &status = _state->roomScanStatus())
        layout->addWidget(notice(*status));
    for (const auto &announcement : _state->nearbyRooms()) {
        auto *row = new QWidget;
        row->setObjectName(u"werewolf-room-"_s + announcement.room.id);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, Theme::spaceXs, 0, Theme::spaceXs);
        auto *icon = new QLabel;
        icon->setPixmap(makeIcon(IconKind::group, Theme::brand(), 24).pixmap(24, 24));
        line->addWidget(icon);
        auto *texts = new QVBoxLayout;
        auto *title = new ElidedLabel;
        title->setFont(Theme::font(TextStyle::label));
        title->setFullText(s.variantTitle(announcement.room.settings.variant));
        texts->addWidget(title);
        texts->addWidget(text(s.roomSummary(int(announcement.room.capacity), announcement.hostName,
                                            int(announcement.room.playerCount),
                                            announcement.room.settings.variant),
                              TextStyle::small, Theme::secondaryText()));
        line->addLayout(texts, 1);
        // The announcement is copied into the callback, because the list it comes from may be
        // replaced by a later scan while the button is still there.
        line->addWidget(button(
            s.join(), u"werewolf-join-room-"_s + announcement.room.id, true,
            [this, announcement] { _state->joinNearbyRoom(announcement); }, IconKind::arrowBack));
        layout->addWidget(row);
    }
    return frame;
}

// Needs a session, which is used without a test. The status and the seats are shown in all phases,
// and the phase adds one panel with the steps it allows.
QWidget *WerewolfGameScreen::buildModerator()
{
    const auto s = _state->strings();
    const auto &game = _state->session()->state();
    QVBoxLayout *column = nullptr;
    auto *face = page(
        buildTopBar(s.variantTitle(game.settings.variant) + u" · "_s + s.phaseTitle(game.phase)),
        column);
    column->addWidget(buildStatusPanel());
    column->addWidget(buildPlayersPanel());
    switch (game.phase) {
    case WerewolfPhase::night:
        column->addWidget(buildNightPanel());
        break;
    case WerewolfPhase::dayDiscussion:
        column->addWidget(buildDiscussionPanel());
        break;
    case WerewolfPhase::voting:
        column->addWidget(buildVotingPanel());
        break;
    case WerewolfPhase::resolved:
        column->addWidget(buildResolvedPanel());
        break;
    }
    column->addStretch(1);
    return face;
}

QWidget *WerewolfGameScreen::buildStatusPanel()
{
    const auto s = _state->strings();
    const auto *session = _state->session();
    const auto &game = session->state();
    auto *frame = new QFrame;
    frame->setObjectName(u"werewolf-status-panel"_s);
    frame->setStyleSheet(u"#werewolf-status-panel { background: %1; border-radius: 12px; }"_s.arg(
        QColor::fromRgba(0xFF2B2520).name()));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(Theme::spaceL, Theme::spaceL, Theme::spaceL, Theme::spaceL);
    const QColor light = QColor::fromRgba(0xFFF6EFE6);
    layout->addWidget(text(s.round(game.roundNumber), TextStyle::title, light));
    // Counts living seats only. With 6 players, 2 of them wolves, and one villager eliminated,
    // alive is 5 and wolves 2, so the line gets 3 for the village side.
    int alive = 0, wolves = 0;
    for (const auto &player : game.players) {
        if (!player.alive)
            continue;
        ++alive;
        if (player.role == WerewolfRole::werewolf)
            ++wolves;
    }
    layout->addWidget(text(s.tableState(alive, game.settings.variant, alive - wolves, wolves),
                           TextStyle::body, light));
    // The session's notice and the network status are separate chips, as both can be present at
    // once.
    if (session->notice() != WerewolfNotice::none) {
        auto *label = chip(s.notice(session->notice()), QColor::fromRgba(0xFF6B5A48));
        label->setObjectName(u"werewolf-notice"_s);
        layout->addWidget(label);
    }
    if (const auto &status = _state->lanStatus()) {
        auto *label = chip(*status, QColor::fromRgba(0xFF345995));
        label->setObjectName(u"werewolf-lan-status"_s);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    // Depends on whether the game holds a result and not on the phase, so the last night can still
    // be read during the day.
    if (game.lastNightResult)
        layout->addWidget(text(s.nightResult(game), TextStyle::small, light));
    if (game.lastVoteResult)
        layout->addWidget(text(s.voteResult(game), TextStyle::small, light));
    return frame;
}

// One card per seat, for whoever runs the table. Roles stay covered in the list until the game is
// resolved; before that a role is seen through the seat's reveal button, which opens a dialog.
QWidget *WerewolfGameScreen::buildPlayersPanel()
{
    const auto s = _state->strings();
    const auto &game = _state->session()->state();
    const auto variant = game.settings.variant;
    const bool resolved = game.phase == WerewolfPhase::resolved;
    // Fetched once for the whole list instead of once per seat.
    const QStringList away = _state->awayPlayerIds();
    QVBoxLayout *layout = nullptr;
    auto *frame = panel(layout, s.roleCards());
    for (const auto &seat : game.players) {
        auto *name = new ElidedLabel;
        QFont nameFont = Theme::font(TextStyle::label);
        nameFont.setStrikeOut(!seat.alive);
        name->setFont(nameFont);
        name->setFullText(seat.name);
        // The same list is used twice: to fill the column below, and to measure how wide the
        // card's texts want to be.
        const QList<QLabel *> lines = {
            text(seat.alive ? s.alive() : s.eliminated(), TextStyle::small, Theme::secondaryText()),
            resolved
                ? text(s.roleRevealed(seat.role, variant), TextStyle::small, roleColor(seat.role))
                : text(s.roleHidden(), TextStyle::small, Theme::mutedText())};
        auto *trailing = new QWidget;
        auto *ends = new QHBoxLayout(trailing);
        ends->setContentsMargins(0, 0, 0, 0);
        if (away.contains(seat.id)) {
            auto *gone = chip(s.away(), kEliminatedGrey);
            gone->setObjectName(u"werewolf-away-"_s + seat.id);
            ends->addWidget(gone);
        }
        ends->addWidget(chip(seat.isBot ? s.botSeat() : s.humanSeat(), kDark));
        if (resolved) {
            const auto team = teamOf(seat.role);
            ends->addWidget(chip(s.team(team, variant), teamColor(team)));
        } else {
            // The seat is copied, so the dialog does not depend on the player list this loop runs
            // over. It shows the role as it was when the card was drawn.
            ends->addWidget(button(
                s.revealRole(), u"werewolf-reveal-role-"_s + seat.id, true,
                [this, seat] { showPrivateRoleDialog(seat); }, IconKind::eye));
        }
        auto *card = new QFrame;
        auto *texts = new QWidget;
        auto *column = new QVBoxLayout(texts);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        column->addWidget(name);
        for (QLabel *line : lines)
            column->addWidget(line);
        // The layout attaches itself to the card, so the pointer is not kept. The callback
        // measures the labels' full texts, because wrapping lines would accept less and the row
        // would never seem too narrow. With a name 80 wide and lines of 60 and 120 it returns 121.
        // The labels it holds belong to the same card.
        new SeatRowLayout(card, personIcon(seat.alive, seat.alive ? kDark : kEliminatedGrey), texts,
                          trailing, [name, lines] {
                              int width = name->fontMetrics().horizontalAdvance(name->fullText());
                              for (const QLabel *line : lines)
                                  width = std::max(
                                      width, line->fontMetrics().horizontalAdvance(line->text()));
                              return width + 1;
                          });
        card->setObjectName(u"werewolf-role-card-"_s + seat.id);
        // The selector repeats the seat's id, so ids must be made of characters that may stand in
        // a style sheet name; otherwise the card loses its background.
        card->setStyleSheet(
            u"#werewolf-role-card-%1 { background: %2; border-radius: 10px; }"_s.arg(
                seat.id, Theme::mutedSurface().name()));
        layout->addWidget(card);
    }
    return frame;
}

// Collects the night's choices for a table played around one device. Pickers and buttons keep the
// bare session pointer, so this panel must not outlive the session it was drawn for.
QWidget *WerewolfGameScreen::buildNightPanel()
{
    const auto s = _state->strings();
    auto *session = _state->session();
    const auto &game = session->state();
    const auto variant = game.settings.variant;
    const auto &night = game.nightActions;
    QVBoxLayout *layout = nullptr;
    auto *frame = panel(layout, s.nightActions(), s.nightActionsHint());
    // This picker has no none entry and offers the session's own list of permitted targets. It
    // stays blank until a target is chosen, and the test in its callback covers the empty case the
    // shared signature allows.
    layout->addWidget(
        labelled(s.wolfTarget(variant),
                 seatPicker(u"werewolf-target-picker"_s, session->selectableNightTargets(), {},
                            night.werewolfTargetId, [session](std::optional<QString> id) {
                                if (id)
                                    session->chooseWerewolfTarget(*id);
                            })));
    const auto living = _state->livingSeats();
    // The seer's and doctor's parts appear only while such a role is alive; without one there is
    // no choice to wait for.
    if (session->hasLivingSeer()) {
        layout->addWidget(labelled(
            s.seerTarget(variant),
            seatPicker(u"werewolf-seer-picker"_s, living, s.none(), night.seerTargetId,
                       [session](std::optional<QString> id) { session->chooseSeerTarget(id); })));
        // Skipping gives the session the same nullopt as picking the none entry. The picker reads
        // "none" both before a choice and after a skip, so the button tells the two apart: it is
        // disabled once the seer's choice is in.
        layout->addWidget(button(s.skipAction(), u"werewolf-seer-skip"_s, !night.seerSubmitted,
                                 [session] { session->chooseSeerTarget(std::nullopt); }));
    }
    if (session->hasLivingDoctor()) {
        layout->addWidget(
            labelled(s.doctorTarget(variant),
                     seatPicker(u"werewolf-doctor-picker"_s, living, s.none(),
                                night.doctorProtectedId, [session](std::optional<QString> id) {
                                    session->chooseDoctorProtection(id);
                                })));
        layout->addWidget(button(s.skipAction(), u"werewolf-doctor-skip"_s, !night.doctorSubmitted,
                                 [session] { session->chooseDoctorProtection(std::nullopt); }));
    }
    auto *actions = new QHBoxLayout;
    actions->addWidget(button(
        s.autoFill(), u"werewolf-autofill-night"_s, true,
        [session] { session->autoFillNightActions(); }, IconKind::tune));
    // The game decides when the night is complete, so the rule for it is not repeated here.
    actions->addWidget(button(
        s.resolveNight(), u"werewolf-resolve-night"_s, game.canResolveNight(),
        [session] { session->resolveNight(); }, IconKind::check, true));
    layout->addLayout(actions);
    return frame;
}

QWidget *WerewolfGameScreen::buildDiscussionPanel()
{
    const auto s = _state->strings();
    auto *session = _state->session();
    const auto &game = session->state();
    QVBoxLayout *layout = nullptr;
    auto *frame = panel(layout, s.dayDiscussion(), s.dayDiscussionHint());
    const int speakers = int(game.discussionSpeakerIds.size());
    std::optional<QString> speakerName;
    // There may be no current speaker, for instance once all have been heard, and the id is looked
    // up with a test; in either case the status is written without a name.
    if (const auto id = game.currentDiscussionSpeakerId())
        if (const auto *player = game.findPlayer(*id))
            speakerName = player->name;
    // The index is held between 0 and the number of speakers, both ends included. With 5 speakers,
    // an index of 5 stands for all heard, and a larger one is shown as 5 too.
    auto *status =
        notice(s.discussionStatus(game.discussionComplete(), speakerName,
                                  std::clamp(game.discussionSpeakerIndex, 0, speakers), speakers));
    status->setObjectName(u"werewolf-discussion-status"_s);
    layout->addWidget(status);
    auto *row = new QHBoxLayout;
    row->addWidget(button(
        s.markSpeakerHeard(), u"werewolf-mark-speaker-heard"_s, game.canAdvanceDiscussion(),
        [session] { session->markCurrentSpeakerHeard(); }, IconKind::check));
    // Ends the discussion early, so it stays available until the discussion is complete; the
    // voting button below opens at that same point.
    row->addWidget(button(s.finishDiscussion(), u"werewolf-finish-discussion"_s,
                          !game.discussionComplete(), [session] { session->finishDiscussion(); }));
    layout->addLayout(row);
    layout->addWidget(button(
        s.beginVoting(), u"werewolf-begin-voting"_s, game.discussionComplete(),
        [session] { session->beginVoting(); }, IconKind::arrowUp, true));
    return frame;
}

// The living seats serve both as voters and as targets, so a voter also finds their own name in
// the list.
QWidget *WerewolfGameScreen::buildVotingPanel()
{
    const auto s = _state->strings();
    auto *session = _state->session();
    const auto &game = session->state();
    QVBoxLayout *layout = nullptr;
    auto *frame = panel(layout, s.voting(), s.votingHint());
    const auto living = _state->livingSeats();
    for (const auto &voter : living) {
        // A seat that has not voted keeps a blank picker. There is no none entry, so a vote can be
        // changed here but not taken back.
        std::optional<QString> vote;
        if (const auto *target = game.votesByVoterId.find(voter.id))
            vote = *target;
        layout->addWidget(
            labelled(s.voterLabel(voter.name),
                     seatPicker(u"werewolf-vote-"_s + voter.id, living, {}, vote,
                                [session, voterId = voter.id](std::optional<QString> id) {
                                    if (id)
                                        session->castVote(*id, voterId);
                                })));
    }
    auto *actions = new QHBoxLayout;
    actions->addWidget(button(
        s.autoFill(), u"werewolf-autofill-votes"_s, true, [session] { session->autoFillVotes(); },
        IconKind::tune));
    actions->addWidget(button(
        s.resolveVote(), u"werewolf-resolve-vote"_s, game.canResolveVote(),
        [session] { session->resolveVote(); }, IconKind::check, true));
    layout->addLayout(actions);
    return frame;
}

QWidget *WerewolfGameScreen::buildResolvedPanel()
{
    const auto s = _state->strings();
    const auto &game = _state->session()->state();
    QVBoxLayout *layout = nullptr;
    // No heading is given, as the winner's line below takes its place.
    auto *frame = panel(layout);
    auto *row = new QHBoxLayout;
    // The emblem needs a winner; the title is given the optional itself and so has a text for the
    // case without one.
    if (game.winner)
        row->addWidget(winnerEmblem(*game.winner));
    auto *title = text(s.winner(game.winner, game.settings.variant), TextStyle::title);
    title->setObjectName(u"werewolf-winner"_s);
    // text() sets the style's normal weight, so the bold font is put on afterwards.
    title->setFont(Theme::font(TextStyle::title, QFont::Bold));
    row->addWidget(title, 1);
    layout->addLayout(row);
    layout->addWidget(button(
        s.playAgain(), u"werewolf-play-again"_s, true, [this] { _state->restartGame(); },
        IconKind::replay, true));
    return frame;
}

namespace {

// Shared by the moderator's cards and a network seat, which differ in ids and in the extra line.
// The dialog's parent is the screen and not the face, so a rebuild underneath does not take it
// away while someone is reading.
QDialog *roleDialog(QWidget *parent, const QString &id, const QString &title, const QString &hint,
                    WerewolfRole role, WerewolfGameVariant variant, const QString &extra,
                    const QString &hideId, const WerewolfStrings &s)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(id);
    // Closing deletes the dialog, whether through its button or the window frame, so callers must
    // not keep the pointer after open().
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(Theme::spaceXl, Theme::spaceXl, Theme::spaceXl, Theme::spaceL);
    layout->setSpacing(Theme::spaceM);
    layout->addWidget(text(title, TextStyle::title));
    layout->addWidget(text(hint, TextStyle::small, Theme::secondaryText()));
    auto *chips = new QHBoxLayout;
    const auto team = teamOf(role);
    auto *roleChip = chip(s.role(role, variant), roleColor(role));
    roleChip->setObjectName(u"werewolf-private-role-chip"_s);
    chips->addWidget(roleChip);
    chips->addWidget(chip(s.team(team, variant), teamColor(team)));
    chips->addStretch(1);
    layout->addLayout(chips);
    // The moderator's call passes an empty string here and gets no gap for the missing line.
    if (!extra.isEmpty())
        layout->addWidget(text(extra, TextStyle::body));
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *hide = button(
        s.hideRole(), hideId, true, [dialog] { dialog->close(); }, IconKind::block);
    row->addWidget(hide);
    layout->addLayout(row);
    dialog->setMinimumWidth(360);
    return dialog;
}

} // namespace

// open() shows the dialog modal to this window and returns at once, so the game goes on receiving
// frames behind it. The session must still exist at this point, because the variant that names the
// role is read from it.
void WerewolfGameScreen::showPrivateRoleDialog(const WerewolfPlayer &seat)
{
    const auto s = _state->strings();
    auto *dialog = roleDialog(this, u"werewolf-private-role-dialog-"_s + seat.id,
                              s.privateRevealTitle(seat.name), s.privateRevealHint(), seat.role,
                              _state->session()->state().settings.variant, QString(),
                              u"werewolf-hide-role-"_s + seat.id, s);
    dialog->open();
}

// Works from the snapshot it is given and not from the state's newest one. A snapshot without a
// role for the viewer opens nothing. If the viewer's name is not in it, the title falls back to
// the general word for players.
void WerewolfGameScreen::showPrivateLanRoleDialog(const WerewolfTableSnapshot &snapshot)
{
    if (!snapshot.viewerRole)
        return;
    const auto s = _state->strings();
    const auto name = WerewolfScreenState::snapshotPlayerName(snapshot, snapshot.viewerPlayerId)
                          .value_or(s.players());
    auto *dialog =
        roleDialog(this, u"werewolf-lan-private-role-dialog"_s, s.privateRevealTitle(name),
                   s.privateRevealHint(), *snapshot.viewerRole, snapshot.variant,
                   s.seerResult(snapshot), u"werewolf-lan-hide-private-role"_s, s);
    dialog->open();
}

// Draws a seat at another device's table. Room and snapshot may each be missing: without a
// snapshot the seat is still joining and gets a waiting panel, without a room the title and the
// host's name fall back.
QWidget *WerewolfGameScreen::buildLanClient()
{
    const auto s = _state->strings();
    const auto room = _state->activeJoinRoom();
    const auto snapshot = _state->shownSnapshot();
    QVBoxLayout *column = nullptr;
    auto *face =
        page(buildTopBar(room ? s.variantTitle(room->room.settings.variant) : s.title()), column);

    QVBoxLayout *header = nullptr;
    column->addWidget(panel(header, s.lanClientTitle()));
    const auto hostName = room ? std::optional(room->hostName) : std::nullopt;
    header->addWidget(text(snapshot ? s.lanJoined(hostName) : s.lanJoining(hostName),
                           TextStyle::body, Theme::secondaryText()));
    if (const auto &status = _state->lanStatus()) {
        auto *line = notice(*status);
        line->setObjectName(u"werewolf-lan-status"_s);
        header->addWidget(line);
    }
    // Before the first snapshot there is nothing to refresh, so the button comes with the table.
    if (snapshot)
        header->addWidget(button(
            s.refreshLanSnapshot(), u"werewolf-lan-refresh-snapshot"_s, true,
            [this] { spawn(_state->refreshLanSnapshot(), u"werewolf refresh"_s); },
            IconKind::sync));
    if (!snapshot) {
        QVBoxLayout *waiting = nullptr;
        auto *box = panel(waiting);
        auto *busy = new QProgressBar;
        // An empty range turns the bar into a busy indicator without a percentage, as there is no
        // measure of how long the host will take.
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setMaximumHeight(4);
        waiting->addWidget(busy);
        waiting->addWidget(text(s.waitingForHost(), TextStyle::body, Theme::secondaryText()));
        column->addWidget(box);
    } else {
        column->addWidget(buildLanSnapshotPanel(*snapshot));
        column->addWidget(buildLanActionPanel(*snapshot));
    }
    column->addStretch(1);
    return face;
}

// Shows what the host has sent to this seat. The viewer's own role is covered by a card until the
// game is resolved, and then stands openly as chips.
QWidget *WerewolfGameScreen::buildLanSnapshotPanel(const WerewolfTableSnapshot &snapshot)
{
    const auto s = _state->strings();
    const bool resolved = snapshot.phase == WerewolfPhase::resolved;
    const QStringList away = _state->awayPlayerIds();
    QVBoxLayout *layout = nullptr;
    auto *frame = panel(layout, s.roleCards());
    if (snapshot.viewerRole) {
        const auto role = *snapshot.viewerRole;
        if (resolved) {
            auto *chips = new QHBoxLayout;
            chips->addWidget(chip(s.role(role, snapshot.variant), roleColor(role)));
            chips->addWidget(chip(s.team(teamOf(role), snapshot.variant), teamColor(teamOf(role))));
            chips->addStretch(1);
            layout->addLayout(chips);
        } else {
            auto *card = new QFrame;
            card->setObjectName(u"werewolf-lan-private-role-card"_s);
            card->setStyleSheet(
                u"#werewolf-lan-private-role-card { background: %1; border-radius: 10px; }"_s.arg(
                    Theme::mutedSurface().name()));
            auto *row = new QHBoxLayout(card);
            auto *lock = new QLabel;
            lock->setPixmap(makeIcon(IconKind::shield, kDark, 22).pixmap(22, 22));
            row->addWidget(lock);
            // The name is missing when the snapshot has no player for the viewer; the card then
            // shows the covered-role text alone, without the dot.
            const auto own =
                WerewolfScreenState::snapshotPlayerName(snapshot, snapshot.viewerPlayerId);
            row->addWidget(
                text(own ? *own + u" · "_s + s.roleHidden() : s.roleHidden(), TextStyle::label), 1);
            // Copies the snapshot, so the dialog shows the role and the seer's result of the table
            // this card was drawn for.
            row->addWidget(button(
                s.revealRole(), u"werewolf-lan-reveal-private-role"_s, true,
                [this, snapshot] { showPrivateLanRoleDialog(snapshot); }, IconKind::eye));
            layout->addWidget(card);
        }
    }
    layout->addWidget(text(s.round(snapshot.roundNumber), TextStyle::label));
    if (resolved && snapshot.winner) {
        auto *winner = text(s.winner(snapshot.winner, snapshot.variant), TextStyle::title);
        winner->setObjectName(u"werewolf-lan-winner"_s);
        winner->setFont(Theme::font(TextStyle::display));
        layout->addWidget(winner);
    }
    for (const auto &player : snapshot.players) {
        auto *row = new QHBoxLayout;
        // Both conditions are needed: the game must be over and the host must have sent this
        // player's role, since the field is optional.
        const bool showRole = resolved && player.role;
        // Elimination comes first, so an eliminated player stays grey at the end of the game and
        // the role shows in the line of text instead.
        const QColor iconColor = !player.alive ? kEliminatedGrey
                                 : showRole    ? roleColor(*player.role)
                                               : kDark;
        row->addWidget(personIcon(player.alive, iconColor));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new ElidedLabel;
        name->setObjectName(u"werewolf-lan-player-"_s + player.id);
        name->setFont(Theme::font(TextStyle::label));
        name->setFullText(player.name);
        texts->addWidget(name);
        QString line = player.alive ? s.alive() : s.eliminated();
        if (away.contains(player.id))
            line += u" · "_s + s.away();
        if (showRole)
            line += u" · "_s + s.role(*player.role, snapshot.variant);
        texts->addWidget(text(line, TextStyle::small, Theme::secondaryText()));
        row->addLayout(texts, 1);
        layout->addLayout(row);
    }
    // While the game runs, the seer's result is shown in the private dialog and not here, where a
    // neighbour could read it from the open table.
    if (resolved && snapshot.seerResult)
        layout->addWidget(text(s.seerResult(snapshot), TextStyle::body));
    return frame;
}

// A chain of early returns, from least to most possible: no seat or role yet means waiting, the
// discussion shows its progress, a phase without an action for this role says so, and what is left
// gets its buttons.
QWidget *WerewolfGameScreen::buildLanActionPanel(const WerewolfTableSnapshot &snapshot)
{
    const auto s = _state->strings();
    QVBoxLayout *layout = nullptr;
    // Stands before the other cases, so the code that follows can count on both values being
    // present.
    if (!snapshot.viewerPlayerId || !snapshot.viewerRole) {
        auto *frame = panel(layout);
        layout->addWidget(text(s.waitingForHost(), TextStyle::body, Theme::secondaryText()));
        return frame;
    }
    if (snapshot.phase == WerewolfPhase::dayDiscussion) {
        auto *frame = panel(layout, s.phaseTitle(snapshot.phase));
        const int speakers = int(snapshot.discussionSpeakerIds.size());
        layout->addWidget(text(s.discussionStatus(
            snapshot.discussionComplete(),
            WerewolfScreenState::snapshotPlayerName(snapshot,
                                                    snapshot.currentDiscussionSpeakerId()),
            std::clamp(snapshot.discussionSpeakerIndex, 0, speakers), speakers)));
        return frame;
    }
    // The state decides whether this seat may act and how, from phase and role; the panel only
    // draws the answer. An empty result means there is nothing to do now.
    const auto type = WerewolfScreenState::actionTypeFor(snapshot);
    if (!type) {
        auto *frame = panel(layout, s.phaseTitle(snapshot.phase));
        layout->addWidget(
            text(s.noLanActionForRole(snapshot.phase), TextStyle::body, Theme::secondaryText()));
        return frame;
    }
    auto *frame = panel(layout, s.lanActionTitle(), s.lanActionHint(*type, snapshot.variant));
    // While an action still waits for the host's answer, all choices are disabled, so a second one
    // cannot be sent over it. The client binding is used without a test and must exist when this
    // panel is built.
    const bool free = !_state->clientBinding()->pendingActionId();
    // The seat's own choice stays marked: filled with a check once chosen.
    const auto chosen = _state->chosenAction();
    // Type and target must both match. A vote for a seat is therefore not marked by an earlier
    // night choice of the same seat, and a skip, which has no target, matches only its own type.
    const auto isChosen = [&](WerewolfActionIntentType sent, const std::optional<QString> &target) {
        return chosen && chosen->type == sent && chosen->targetPlayerId == target;
    };
    // Builds targets and the skip button alike, so they share the lock and the mark. The id and
    // the texts are used at once, and the callback is moved into the button.
    const auto choice = [&](const QString &label, const QString &id, bool marked,
                            std::function<void()> onClick) {
        auto *b = button(label, id, free, std::move(onClick),
                         marked ? IconKind::check : IconKind::none, marked);
        // The mark is also kept as a property, so it can be read from the button without judging
        // its colours or icon.
        b->setProperty("chosen", marked);
        return b;
    };
    // The type and the id are copied into each callback, as the target list exists only for this
    // loop.
    for (const auto &target : WerewolfScreenState::targetsFor(snapshot, *type)) {
        layout->addWidget(
            choice(target.name, u"werewolf-lan-target-"_s + target.id, isChosen(*type, target.id),
                   [this, type = *type, id = target.id] { _state->sendLanAction(type, id); }));
    }
    // Only the seer and the doctor may pass; for the other actions a target has to be chosen.
    if (*type == WerewolfActionIntentType::nightSeerTarget ||
        *type == WerewolfActionIntentType::nightDoctorProtect) {
        // On the network a skip is an intent of its own and not a target left empty, unlike the
        // moderator's calls to the session, where nullopt means skip.
        const auto skip = *type == WerewolfActionIntentType::nightSeerTarget
                              ? WerewolfActionIntentType::nightSeerSkip
                              : WerewolfActionIntentType::nightDoctorSkip;
        layout->addWidget(choice(s.skipAction(), u"werewolf-lan-skip-"_s + wireName(*type),
                                 isChosen(skip, std::nullopt),
                                 [this, skip] { _state->sendLanAction(skip, std::nullopt); }));
    }
    return frame;
}

// Any failure, from making the report to reaching the clipboard, ends in the same message, and no
// exception leaves the click handler.
void WerewolfGameScreen::copyDiagnosticsToClipboard()
{
    // The snack bar host is not owned here, so it is held through a guarded pointer and tested
    // before use; without one the copy still happens, just without a message.
    QPointer<SnackBarHost> host = SnackBarHost::of(this);
    const auto s = _state->strings();
    try {
        const auto report = _state->diagnosticsReport(QDateTime::currentDateTimeUtc());
        const auto text = QString::fromUtf8(WerewolfLanDiagnostics::reportText(report));
        auto *clipboard = QGuiApplication::clipboard();
        // Thrown to be caught below, so a missing clipboard is reported like the other failures.
        if (!clipboard)
            throw std::runtime_error("no clipboard");
        clipboard->setText(text);
        if (host && isVisible())
            host->show(s.diagnosticsCopied());
    } catch (...) {
        if (host && isVisible())
            host->show(s.diagnosticsCopyFailed());
    }
}

// Registers a factory under the game's name; the screen is made when the hub asks for it. The
// factory copies what it needs out of the context, since the callbacks live longer than that call.
void registerWerewolfGameScreen()
{
    registerGameScreen(u"werewolf"_s, [](const GameScreenContext &context, QWidget *parent) {
        auto *controller = context.controller;
        WerewolfScreenState::Inputs inputs;
        inputs.language = context.language;
        LanGameLink *link = nullptr;
        // Without a controller there is no link, identity or room to join; the screen is still
        // made, with a null link.
        if (controller) {
            link = &controller->gameLink(LanGame::werewolf);
            if (const auto &identity = controller->identity())
                inputs.identity = {identity->id, identity->name, identity->platform,
                                   identity->publicKey};
            // Keeps the bare controller pointer, so the controller must outlive the screen's
            // state.
            inputs.refreshNearbyDevices = [controller] {
                return controller->refreshNearbyDevices();
            };
            if (context.joinRoom) {
                // The room as the hub listed it; only a room rebuilt from an
                // invitation derives its token from the room id.
                WerewolfLanRoomAnnouncement announcement;
                announcement.room.id = context.joinRoom->roomId;
                announcement.roomToken =
                    !context.joinRoom->roomToken.isEmpty()
                        ? context.joinRoom->roomToken
                        : WerewolfLanProtocol::publicInviteRoomToken(context.joinRoom->roomId);
                announcement.hostDeviceId = context.joinRoom->hostDeviceId;
                announcement.room.hostDeviceId = context.joinRoom->hostDeviceId;
                if (!context.variant.isEmpty()) {
                    // An unknown name throws. It is caught here so that a room can still be
                    // joined, with the variant left at its default for the time being.
                    try {
                        announcement.room.settings.variant =
                            werewolfVariantFromWireName(context.variant);
                    } catch (const std::exception &) {
                        // The room's own frame names its variant.
                    }
                }
                // A first guess at the host's name from the devices the link knows; an
                // invitation's own name for the host replaces it below.
                if (const auto host = link->device(announcement.hostDeviceId))
                    announcement.hostName = host->name;
                if (!context.joinRoom->secret.isEmpty())
                    announcement.joinSecret = context.joinRoom->secret;
                if (const auto &invited = context.joinRoom->invited) {
                    // Rebuilt from an invitation: its host sits alone at a
                    // table of six of the variant until its own frame says more.
                    announcement.room.title = invited->title;
                    announcement.room.hostName = invited->hostName;
                    announcement.hostName = invited->hostName;
                    announcement.room.playerCount = 1;
                    announcement.room.capacity = invited->maxPlayers.value_or(8);
                    // Saved before the settings are reset to their defaults and put back
                    // afterwards; without it the reset would lose the variant read from the
                    // context.
                    const WerewolfGameVariant variant = announcement.room.settings.variant;
                    announcement.room.settings = WerewolfRoomSettings();
                    announcement.room.settings.variant = variant;
                    // Ties the provisional player id "host" to the inviting device.
                    announcement.playerDeviceIds.insert(u"host"_s, announcement.hostDeviceId);
                }
                inputs.initialJoinRoom = announcement;
            }
        }
        if (context.hostRoom) {
            // A room this device invited a group to: hosted under the
            // invitation's ids, so the invitation card finds it.
            inputs.initialHostRoomId = context.hostRoom->roomId;
            // Uses the same function as the joining side above, so both ends get the same token
            // from the same room id without exchanging it.
            inputs.initialHostRoomToken =
                WerewolfLanProtocol::publicInviteRoomToken(context.hostRoom->roomId);
            if (!context.hostRoom->secret.isEmpty())
                inputs.initialHostJoinSecret = context.hostRoom->secret;
            if (!context.hostRoomTitle.isEmpty())
                inputs.initialHostRoomTitle = context.hostRoomTitle;
        }
        if (!context.variant.isEmpty()) {
            try {
                inputs.initialVariant = werewolfVariantFromWireName(context.variant);
            } catch (const std::exception &) {
                // An unknown variant leaves the form's own choice.
            }
        }
        WerewolfGameScreen::Callbacks callbacks;
        // The names cross over here: leaving the game is the context's requestClose, while onClose
        // is its minimize. Swapping them would end the game when the person just wants it out of
        // the way.
        callbacks.onExit = context.requestClose;
        callbacks.onClose = context.minimize;
        auto *screen =
            new WerewolfGameScreen(link, std::move(inputs), std::move(callbacks), parent);
        // The screen is the context object of the connection, so frames stop arriving when it is
        // destroyed and the captured pointer is not used after that.
        if (controller) {
            QObject::connect(
                controller, &TransferAppController::werewolfFrames, screen,
                [screen](const WerewolfLanFrame &frame) { screen->state().handleLanFrame(frame); });
        }
        if (context.setChipText) {
            // Copied because the connection outlives the context this factory is called with.
            auto setChip = context.setChipText;
            QObject::connect(&screen->state(), &WerewolfScreenState::changed, screen,
                             [screen, setChip] {
                                 const auto s = screen->state().strings();
                                 // The phase of a hosted game comes first, then that of the table
                                 // this device sits at. With neither, as on the setup form, the
                                 // chip's text is cleared.
                                 if (const auto *session = screen->state().session())
                                     setChip(s.phaseTitle(session->state().phase));
                                 else if (const auto snapshot = screen->state().shownSnapshot())
                                     setChip(s.phaseTitle(snapshot->phase));
                                 else
                                     setChip(QString());
                             });
        }
        return screen;
    });
}

} // namespace vantrel
