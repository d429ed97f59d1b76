/*
 * Shows the game to one player in one of two stacked layouts: an upright page with top bar,
 * scrolling seat preview and hand dock, or the landscape table. The snapshot, selection, cues and
 * accessories are stored first, and chooseLayout() then picks the layout from the widget's size
 * and fills the one in front from that stored state. The layout behind gets no snapshot or cues
 * until a switch brings it forward. Taps go the other way, through the callbacks in _actions,
 * which may be empty and are tested before a direct call.
 */
#include "presentation/games/guandan/guandan_phone_player.h"

#include "presentation/games/guandan/guandan_card_art.h"
#include "presentation/games/guandan/guandan_flow_layout.h"
#include "presentation/games/guandan/guandan_hand_view.h"
#include "presentation/games/guandan/guandan_landscape_table.h"
#include "presentation/games/guandan/guandan_surface_effects.h"
#include "presentation/games/guandan/guandan_table_chrome.h"
#include "presentation/games/guandan/guandan_table_rules.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace table = guandan_table;
namespace chrome = guandan_chrome;

// One seat of the phone preview: badge, timer, name and one line.
class GuandanPhoneSeatTile : public QWidget
{
public:
    // The timer is a real child widget, placed by hand in resizeEvent(); the rest of the tile is
    // painted, so there is no layout. It stays hidden until setPlayer() reports this player's
    // turn.
    explicit GuandanPhoneSeatTile(QWidget *parent) : QWidget(parent)
    {
        setMinimumHeight(62);
        _timer = new chrome::TurnTimerBadge(34, this);
        _timer->hide();
    }

    std::function<void(GuandanSeat)> onChoose;

    void setPlayer(const GuandanPlayerHud &player, int seconds, bool seatAction)
    {
        // A place just won brings its headgear in.
        if (player.place.value_or(0) > 0 && player.place != _player.place) {
            // start() does nothing on a running animation, so it is stopped first to play again
            // from 0. A change from no place to 2 gets here; the same place sent again, or a place
            // that is cleared, does not.
            _headgearEntry->stop();
            _headgearEntry->start();
        }
        // The place check above needs the old player, while name() and line() below read the new
        // one, so the assignment has to stay between them.
        _player = player;
        // Without a seat-change callback no choice is set, and the tile then has no hand cursor
        // and ignores taps. The same value picks the object name, tooltip and gold outline.
        _choice = seatAction ? table::seatChoiceFor(player) : std::nullopt;
        setObjectName(_choice ? u"guandan-phone-seat-"_s + toWire(*_choice)
                              : u"guandan-mini-tile-"_s + player.id);
        setToolTip(_choice ? u"选择座位"_s : QString());
        setCursor(_choice ? Qt::PointingHandCursor : Qt::ArrowCursor);
        _timer->setVisible(player.isCurrentTurn);
        _timer->setObjectName(u"guandan-turn-timer-pig-"_s + player.id);
        _timer->setSeconds(seconds);
        setAccessibleName(name() + u" "_s + line());
        update();
    }
    const GuandanPlayerHud &player() const { return _player; }
    bool isTappable() const { return _choice.has_value(); }
    // The local player's name may already be "我".
    QString name() const
    {
        const bool marked = _player.isLocal && _player.name != u"我"_s;
        return _player.name + (marked ? u"（我）"_s : QString());
    }
    QString line() const
    {
        // When there is a place label, paintEvent() draws it as a chip and leaves this line out,
        // so the fallback serves the accessible name and shownLine().
        const QString text = table::phoneSeatLine(_player, _choice.has_value());
        return text.isEmpty() ? _player.placeLabel : text;
    }
    // The line as drawn: a size smaller where the tile is short of room, and
    // cut short only where even that does not fit.
    QString shownLine() const
    {
        // Box and font are worked out anew on each call, since both depend on the tile's current
        // width and on whether it is the player's turn.
        const QRectF box = textBox();
        const QFontMetrics metrics(lineFont());
        return metrics.elidedText(line(), Qt::ElideRight, int(box.width()));
    }

protected:
    // The timer's position depends on the tile's height alone, so moving it on a resize is enough;
    // setPlayer() changes only its visibility, name and seconds.
    void resizeEvent(QResizeEvent *) override { _timer->move(timerBox().topLeft()); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Qt sends the release to the tile where the press began, even after the pointer has left
        // it. The rect test therefore lets a player slide off the tile to cancel.
        if (_choice && rect().contains(event->position().toPoint()) && onChoose)
            onChoose(*_choice);
    }
    void paintEvent(QPaintEvent *) override
    {
        // Painted back to front: tile, badge, headgear, then text. The timer is a child widget, so
        // it lands on top of all of this.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool highlighted = _choice || _player.isLocal;
        painter.setPen(
            QPen(highlighted ? chrome::alpha(chrome::gold(), 0.8) : chrome::alpha(Qt::white, 0.14),
                 highlighted ? 1.5 : 1));
        painter.setBrush(highlighted ? chrome::alpha(chrome::green(), 0.22)
                                     : chrome::alpha(Qt::white, 0.08));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        // Seat badge: the picture or the seat label, red while acting or local.
        const QRectF badge(10, (height() - 34) / 2.0, 34, 34);
        painter.setPen(QPen(chrome::alpha(Qt::white, 0.3), 1));
        painter.setBrush(_player.isCurrentTurn || _player.isLocal ? chrome::red()
                                                                  : chrome::darkGreen());
        painter.drawRoundedRect(badge, 8, 8);
        const QString path = _player.avatarPath.value_or(QString()).trimmed();
        // A path that loads no picture gives a null pixmap, just as an empty path does, and both
        // fall back to the seat label.
        const QPixmap picture = path.isEmpty() ? QPixmap() : QPixmap(path);
        if (!picture.isNull()) {
            painter.drawPixmap(badge.toRect(), picture);
        } else {
            painter.setPen(Qt::white);
            painter.setFont(chrome::tableFont(11, QFont::Black));
            painter.drawText(badge, Qt::AlignCenter, _player.seatLabel);
        }
        // Outside the animation the entry is fixed at 1.0, the animation's end value.
        // currentValue() is not read then, because a stopped animation could have left it part of
        // the way.
        const qreal entry = _headgearEntry->state() == QAbstractAnimation::Running
                                ? _headgearEntry->currentValue().toReal()
                                : 1.0;
        chrome::paintHeadgear(painter, badge, _player.place, 28, entry);
        const QRectF text = textBox();
        const qreal left = text.left();
        const qreal width = text.width();
        painter.setPen(Qt::white);
        painter.setFont(chrome::tableFont(14, QFont::Bold));
        painter.drawText(
            QRectF(left, height() / 2.0 - 20, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(painter.font()).elidedText(name(), Qt::ElideRight, int(width)));
        const QRectF lineBox(left, height() / 2.0 + 1, width, 18);
        if (!_player.placeLabel.isEmpty()) {
            painter.setFont(chrome::tableFont(10, QFont::Black));
            // The chip is as wide as its text plus 6 on either side, and it takes the place of the
            // status line.
            const qreal w =
                QFontMetricsF(painter.font()).horizontalAdvance(_player.placeLabel) + 12;
            const QRectF chip(left, lineBox.top(), w, 17);
            painter.setPen(QPen(chrome::alpha(Qt::white, 0.72), 1));
            painter.setBrush(chrome::alpha(chrome::gold(), 0.92));
            painter.drawRoundedRect(chip, 8.5, 8.5);
            painter.setPen(chrome::ink());
            painter.drawText(chip, Qt::AlignCenter, _player.placeLabel);
        } else {
            painter.setPen(chrome::alpha(Qt::white, 0.75));
            painter.setFont(lineFont());
            painter.drawText(lineBox, Qt::AlignLeft | Qt::AlignVCenter, shownLine());
        }
    }

private:
    // The turn timer sits over the seat badge's lower right corner, as on
    // the landscape seats: beside it, it would leave a narrow tile's text
    // too little room.
    QRect timerBox() const { return QRect(10 + 34 - 16, (height() - 34) / 2 + 8, 34, 34); }
    // Off turn the text starts at 52: margin 10, badge 34, gap 8. On turn the timer covers 28 to
    // 61, since QRect::right() is the last pixel inside, so the text starts at 61 + 1 + 6 = 68. A
    // tile 160 wide thus leaves 100 or 84 for text after the right margin of 8, and the width
    // stops at zero on a very narrow tile.
    QRectF textBox() const
    {
        const qreal left = _player.isCurrentTurn ? timerBox().right() + 1 + 6 : 10 + 34 + 8;
        return QRectF(left, 0, std::max(0.0, width() - left - 8), height());
    }
    // Measures the uncut line at size 12 and drops to 10 when it is wider than the text box. It
    // must measure line() and not shownLine(), which calls this method and would recurse.
    QFont lineFont() const
    {
        const QFont regular = chrome::tableFont(12, QFont::DemiBold);
        if (QFontMetrics(regular).horizontalAdvance(line()) <= textBox().width())
            return regular;
        return chrome::tableFont(10, QFont::DemiBold);
    }

    GuandanPlayerHud _player;
    std::optional<GuandanSeat> _choice;
    chrome::TurnTimerBadge *_timer;
    // Created by the member initializer, so it exists before the first setPlayer() uses it. The
    // QWidget base is already built at that point and can serve as the animation's parent.
    QVariantAnimation *_headgearEntry = makeHeadgearEntry();

    QVariantAnimation *makeHeadgearEntry()
    {
        auto *animation = new QVariantAnimation(this);
        animation->setObjectName(u"guandan-placement-headgear-entry"_s);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setDuration(520);
        // OutBack runs past its end value before settling, so paintHeadgear() briefly gets an
        // entry above 1.0.
        animation->setEasingCurve(QEasingCurve::OutBack);
        connect(animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
        return animation;
    }
};

// The last play as 54 × 78 faces side by side, or "暂无出牌".
class GuandanCardStrip : public QWidget
{
public:
    explicit GuandanCardStrip(QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"guandan-last-trick-cards"_s);
        setFixedHeight(86);
    }
    void setCards(const QList<GuandanCard> &cards)
    {
        _cards = cards;
        // Each card takes a step of 62, a face of 54 and a gap of 8, so five cards need 310. As a
        // minimum width this makes the surrounding scroll area scroll sideways when the strip does
        // not fit.
        setMinimumWidth(cards.isEmpty() ? 0 : int(cards.size()) * 62);
        setAccessibleName(cards.isEmpty() ? u"暂无出牌"_s : QString());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (_cards.isEmpty()) {
            painter.setPen(chrome::alpha(chrome::ink(), 0.6));
            painter.setFont(chrome::tableFont(13, QFont::DemiBold));
            painter.drawText(rect(), Qt::AlignCenter, u"暂无出牌"_s);
            return;
        }
        // The pixmap is moved back by the shadow margin, so that the face and not its shadow
        // starts at 62 * i + 2 across and 4 down.
        const qreal m = guandan_art::shadowMargin;
        for (int i = 0; i < _cards.size(); ++i)
            painter.drawPixmap(
                QPointF(i * 62 + 2 - m, 4 - m),
                guandan_art::card(_cards.at(i), QSizeF(54, 78), devicePixelRatioF(), false));
    }

private:
    QList<GuandanCard> _cards;
};

namespace {

QLabel *textLabel(const QString &style, qreal size, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // By default QLabel guesses whether a text is rich text. Plain text shows a title containing
    // markup characters as it was written.
    label->setTextFormat(Qt::PlainText);
    label->setFont(chrome::tableFont(size, weight));
    label->setStyleSheet(style);
    return label;
}

} // namespace

// Builds both layouts once and connects the buttons; what depends on the game is filled in later
// by applyUpright() or by the landscape table.
GuandanPhonePlayer::GuandanPhonePlayer(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"guandan-phone-player"_s);
    _stack = new QStackedLayout(this);
    _stack->setStackingMode(QStackedLayout::StackOne);
    _table = new GuandanLandscapeTable(this);
    _upright = new QWidget(this);
    _stack->addWidget(_upright);
    _stack->addWidget(_table);
    // The screen's size picks the layout: neither may hold it wider or taller.
    _upright->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    _table->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    auto *column = new QVBoxLayout(_upright);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // 1. Top bar.
    auto *bar = new QWidget(_upright);
    auto *barRow = new QHBoxLayout(bar);
    _barRow = barRow;
    barRow->setContentsMargins(8, 6, 8, 6);
    barRow->setSpacing(4);
    auto *back = chrome::iconButton(IconKind::chevronLeft, u"返回"_s,
                                    u"guandan-phone-back-button"_s, false, bar);
    // The handlers look into _actions at the moment of the click, so setActions() can replace the
    // callbacks without connecting anything again.
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (_actions.leave)
            _actions.leave();
    });
    barRow->addWidget(back);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    _title = textLabel(u"color: #14241F"_s, 18, QFont::Black, bar);
    _subtitle = textLabel(u"color: rgba(20,36,31,166)"_s, 12, QFont::Medium, bar);
    titles->addWidget(_title);
    titles->addWidget(_subtitle);
    barRow->addLayout(titles, 1);
    auto *effects = chrome::iconButton(IconKind::tune, u"特效音效调试"_s,
                                       u"guandan-phone-effects-button"_s, false, bar);
    connect(effects, &QAbstractButton::clicked, this, [this] {
        if (_actions.openEffectsDebug)
            _actions.openEffectsDebug();
    });
    _effectsButton = effects;
    barRow->addWidget(effects);
    auto *tablet = chrome::iconButton(IconKind::desktop, u"桌面"_s, u"guandan-phone-table-button"_s,
                                      false, bar);
    connect(tablet, &QAbstractButton::clicked, this, [this] {
        if (_actions.setSurface)
            _actions.setSurface(GuandanGameSurface::tabletTable);
    });
    barRow->addWidget(tablet);
    column->addWidget(bar);
    _topBand = new QWidget(_upright);
    _topBand->setObjectName(u"guandan-phone-top-band"_s);
    _topBand->setFixedHeight(0);
    column->addWidget(_topBand);

    // 2. Scrolling body.
    auto *scroll = new QScrollArea(_upright);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scroll area, viewport and body could each paint a background of their own. All three are
    // kept clear so that the paper drawn by paintEvent() shows behind the content.
    scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(14, 4, 14, 10);
    bodyColumn->setSpacing(10);

    auto *preview = new QWidget(body);
    preview->setObjectName(u"guandan-phone-table-preview"_s);
    preview->setAttribute(Qt::WA_StyledBackground);
    // The rule is tied to the object name; a bare style would also reach the chips and tiles
    // inside the panel.
    preview->setStyleSheet(u"#guandan-phone-table-preview { background: #174D3E;"
                           " border-radius: 14px; }"_s);
    auto *previewColumn = new QVBoxLayout(preview);
    previewColumn->setContentsMargins(12, 12, 12, 12);
    previewColumn->setSpacing(10);
    _chipRow = new QWidget(preview);
    auto *flow = new GuandanFlowLayout(_chipRow, 6);
    // applyUpright() addresses the chips by index: 0 room, 1 host, 2 own seat, 3 players seated, 4
    // players ready, 5 shared table. Changing the order here means changing it there.
    for (int i = 0; i < 6; ++i) {
        auto *chip = new chrome::Chip(
            i == 1 ? chrome::Chip::Style::host : chrome::Chip::Style::metric, _chipRow);
        flow->addWidget(chip);
        _chips.append(chip);
    }
    _chips[0]->setIcon(IconKind::note);
    _chips[1]->setIcon(IconKind::verifiedUser);
    _chips[1]->setMaximumTextWidth(180);
    previewColumn->addWidget(_chipRow);
    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    for (int i = 0; i < 4; ++i) {
        auto *tile = new GuandanPhoneSeatTile(preview);
        tile->onChoose = [this](GuandanSeat seat) {
            if (_actions.changeSeat)
                _actions.changeSeat(seat);
        };
        // Tiles run in reading order, two to a row. applyUpright() fills them as north, east,
        // south, west, so south, with index 2, lands in row 1, column 0.
        grid->addWidget(tile, i / 2, i % 2);
        _tiles.append(tile);
    }
    previewColumn->addLayout(grid);
    bodyColumn->addWidget(preview);
    // Created after the chips and tiles and put in no layout, so it stacks above them without
    // taking up room in the panel.
    _effects = new GuandanPlayerSurfaceEffectView(preview);

    _notice = new chrome::NoticeStrip(body);
    bodyColumn->addWidget(_notice);
    _centerReady = new chrome::AssetActionButton(u"guandan-ready-button"_s, body);
    _centerReady->setLook(u"准备"_s, false, true, QSize(184, 64), 26);
    _centerReady->hide();
    bodyColumn->addWidget(_centerReady, 0, Qt::AlignHCenter);
    _counter = new chrome::PlayedCardCounter(false, body);
    bodyColumn->addWidget(_counter, 0, Qt::AlignRight);
    _accessorySlot = new QWidget(body);
    // Given the slot as its parent, the layout installs itself there and belongs to it, so no
    // pointer is kept; later code reaches it through layout().
    new QVBoxLayout(_accessorySlot);
    _accessorySlot->layout()->setContentsMargins(0, 0, 0, 0);
    _accessorySlot->hide();
    bodyColumn->addWidget(_accessorySlot);
    auto *heading = textLabel(u"color: #103C32"_s, 14, QFont::Black, body);
    heading->setText(u"上轮牌型"_s);
    bodyColumn->addWidget(heading);
    auto *trickScroll = new QScrollArea(body);
    trickScroll->setFixedHeight(90);
    trickScroll->setFrameShape(QFrame::NoFrame);
    trickScroll->setWidgetResizable(true);
    trickScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    trickScroll->setStyleSheet(u"QScrollArea { background: rgba(255,255,255,150);"
                               " border-radius: 10px; }"_s);
    _lastTrick = new GuandanCardStrip(trickScroll);
    trickScroll->setWidget(_lastTrick);
    bodyColumn->addWidget(trickScroll);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    // setWidget fills the body with the window colour; the paper shows through.
    body->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    // The bottom accessory (the delegation notice) stands between the body
    // and the dock rather than over them: it never hides a seat, a heading
    // or a button.
    _bottomRow = new QHBoxLayout;
    _bottomRow->setContentsMargins(16, 0, 16, 0);
    column->addLayout(_bottomRow);

    // 3. Hand dock.
    auto *dock = new QWidget(_upright);
    _handDock = dock;
    dock->setObjectName(u"guandan-phone-hand-dock"_s);
    dock->setAttribute(Qt::WA_StyledBackground);
    dock->setStyleSheet(u"#guandan-phone-hand-dock { background: rgba(255,255,255,200);"
                        " border-top: 1px solid rgba(32,49,43,40); }"_s);
    auto *dockColumn = new QVBoxLayout(dock);
    dockColumn->setContentsMargins(8, 8, 8, 8);
    dockColumn->setSpacing(6);
    _hand = new GuandanHandView(dock);
    _hand->setFixedHeight(164);
    _hand->setCallbacks(handCallbacksFor(_actions));
    dockColumn->addWidget(_hand);
    _actionArea = new QWidget(dock);
    // The middle column takes the spare width, which keeps the count and the pass button at the
    // left edge and the hint and play buttons at the right.
    auto *actions = new QGridLayout(_actionArea);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(6);
    _selectedCounter = new chrome::Chip(chrome::Chip::Style::selected, _actionArea);
    actions->addWidget(_selectedCounter, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    _pass = new chrome::AssetActionButton(u"guandan-pass-action-button"_s, _actionArea);
    _pass->setLook(u"不要"_s, true, false);
    actions->addWidget(_pass, 1, 0, Qt::AlignLeft | Qt::AlignBottom);
    _hint = new chrome::AssetActionButton(u"guandan-hint-action-button"_s, _actionArea);
    _hint->setLook(u"提示"_s, true, false);
    actions->addWidget(_hint, 0, 2, Qt::AlignRight);
    _primary = new chrome::AssetActionButton(u"guandan-primary-action-button"_s, _actionArea);
    actions->addWidget(_primary, 1, 2, Qt::AlignRight);
    actions->setColumnStretch(1, 1);
    dockColumn->addWidget(_actionArea);
    // Shares its object name with the centred ready button. applyUpright() shows at most one of
    // the two, so a lookup by name has to consider visibility.
    _dockReady = new chrome::AssetActionButton(u"guandan-ready-button"_s, dock);
    dockColumn->addWidget(_dockReady, 0, Qt::AlignHCenter);
    column->addWidget(dock);
}

GuandanPhonePlayer::~GuandanPhonePlayer() = default;

// The landscape table gets its copy at once. Upright buttons fed through setAction() keep the old
// callbacks until applyUpright() next runs, so set the actions before applying a snapshot.
void GuandanPhonePlayer::setActions(GuandanSurfaceActions actions)
{
    _actions = std::move(actions);
    _table->setActions(_actions);
}

void GuandanPhonePlayer::setAccessories(const GuandanAccessories &accessories)
{
    _accessories = accessories;
    _topBand->setFixedHeight(accessories.uprightTopBand);
    // The right margin grows by the width of the window's own controls: a corner of 100 gives 108,
    // which keeps the last button clear of them.
    _barRow->setContentsMargins(8, 6, 8 + accessories.topRightCorner, 6);
    // Both layouts show the same accessory widgets, and a widget can have only one parent. They go
    // to the layout in front, and chooseLayout() moves them when the other one takes over.
    if (_landscape) {
        _table->setAccessories(accessories);
    } else {
        if (accessories.game)
            _accessorySlot->layout()->addWidget(accessories.game);
        if (accessories.bottom)
            _bottomRow->addWidget(accessories.bottom, 0, Qt::AlignHCenter);
    }
    chooseLayout();
}

// Gives one line per tile in the order north, east, south, west, shortened as drawn, so the result
// can change with the width.
QStringList GuandanPhonePlayer::seatLines() const
{
    QStringList lines;
    for (const GuandanPhoneSeatTile *tile : _tiles)
        lines.append(tile->shownLine());
    return lines;
}

QStringList GuandanPhonePlayer::previewChips() const
{
    QStringList texts;
    for (const chrome::Chip *chip : _chips) {
        // isHidden() is true only for a chip that was itself hidden, so the list is also right
        // while the page is not on screen.
        if (!chip->isHidden())
            texts.append(chip->text());
    }
    return texts;
}

// Snapshot and selection are kept because a resize can bring up the other layout, which must then
// be filled without waiting for new data.
void GuandanPhonePlayer::apply(const GuandanGameSnapshot &snapshot, const QSet<QString> &selected)
{
    _snapshot = snapshot;
    _selected = selected;
    chooseLayout();
}

// Updates the effects without refilling labels or hand, and stores both cues for a later switch.
// The upright effect view also receives the stored snapshot, so when both change, call apply()
// first.
void GuandanPhonePlayer::setCues(const std::optional<GuandanVisualEffectCue> &visual,
                                 const std::optional<GuandanInteractionEffectCue> &interaction)
{
    _visualCue = visual;
    _interactionCue = interaction;
    if (_landscape)
        _table->setCues(visual, interaction);
    else
        _effects->apply(_snapshot, visual, interaction);
}

void GuandanPhonePlayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _ground = QPixmap();
    chooseLayout();
}

void GuandanPhonePlayer::paintEvent(QPaintEvent *)
{
    if (_landscape)
        return;
    // The paper is kept as a pixmap and reused for repaints. The comparison is in logical units,
    // because on a dense screen the pixmap has more pixels than the widget's size() says.
    if (_ground.isNull() || _ground.deviceIndependentSize().toSize() != size())
        _ground = guandan_art::paperGround(size(), devicePixelRatioF());
    QPainter(this).drawPixmap(0, 0, _ground);
}

// Every apply(), resize and change of accessories ends here. It is safe to repeat: the layout is
// filled again each time, but the accessories move only when the orientation changes.
void GuandanPhonePlayer::chooseLayout()
{
    const bool landscape = table::usesLandscapeTable(QSizeF(size()));
    if (landscape != _landscape) {
        _landscape = landscape;
        // The landscape table starts with its counter hidden every time.
        _table->resetCounter();
        if (landscape) {
            _table->setAccessories(_accessories);
        } else {
            if (_accessories.game)
                _accessorySlot->layout()->addWidget(_accessories.game);
            if (_accessories.bottom)
                _bottomRow->addWidget(_accessories.bottom, 0, Qt::AlignHCenter);
        }
    }
    _stack->setCurrentWidget(landscape ? static_cast<QWidget *>(_table) : _upright);
    if (landscape) {
        _table->apply(_snapshot, _selected);
        // The stored cues are sent again on every pass, so the receiver can get the same cue
        // several times, for instance while the window is being resized.
        _table->setCues(_visualCue, _interactionCue);
    } else {
        applyUpright();
        _effects->apply(_snapshot, _visualCue, _interactionCue);
    }
}

// Refills the upright page from the stored snapshot, selection, actions and accessories. It keeps
// no record of the last pass; what has to notice a change, such as a seat tile's place, compares
// for itself.
void GuandanPhonePlayer::applyUpright()
{
    const GuandanGameSnapshot &s = _snapshot;
    const GuandanPlayerHud me = s.me();
    _title->setText(s.title);
    _subtitle->setText(s.levelLabel + u" · "_s + s.phaseLabel);
    _effectsButton->setVisible(bool(_actions.openEffectsDebug));

    // A host name of nothing but spaces counts as none and hides the chip.
    const QString host = s.hostName.trimmed();
    _chips[0]->setText(s.roomId);
    _chips[1]->setText(u"房主 "_s + host);
    _chips[1]->setVisible(!host.isEmpty());
    // Readiness is news only until the deal.
    const bool gathering = s.isBeforeDeal();
    // A watcher holds no seat and gets no readiness of its own.
    _chips[2]->setText(
        s.watching ? u"观战中"_s
                   : me.seatLabel + u"座"_s +
                         (gathering ? (me.isReady ? u" · 已准备"_s : u" · 未准备"_s) : QString()));
    _chips[3]->setText(s.seatedPlayerCount() < 4
                           ? u"等待 "_s + QString::number(s.missingPlayerCount()) + u" 人"_s
                           : u"四人已齐"_s);
    _chips[4]->setText(u"准备 "_s + QString::number(s.readyPlayerCount()) + u"/4"_s);
    _chips[4]->setVisible(gathering);
    _chips[5]->setText(s.tableDisplayConnected ? u"桌面已连"_s : u"未连桌面"_s);
    // Showing or hiding a chip can change how many lines the flow layout needs, so the row asks
    // for its height to be worked out again.
    _chipRow->updateGeometry();

    const GuandanSeat seats[] = {GuandanSeat::north, GuandanSeat::east, GuandanSeat::south,
                                 GuandanSeat::west};
    for (int i = 0; i < 4; ++i)
        _tiles[i]->setPlayer(table::phonePlayerForSeat(s, seats[i]), s.remainingSeconds,
                             bool(_actions.changeSeat));

    _notice->setNotice(s.notice, s.remainingSeconds);
    _counter->setVisible(s.allowCardCounting);
    _counter->setRows(s.playedRankCounts, 156);
    // A hidden slot takes no spacing in the column, so without a game accessory there is no gap.
    _accessorySlot->setVisible(_accessories.game != nullptr);
    _lastTrick->setCards(s.lastTrickCards);

    // An empty hand leaves no empty box in the dock.
    _hand->setVisible(!s.hand.isEmpty());
    _hand->apply({s.hand, me.cardsLeft, s.levelRank(), _selected,
                  GuandanHandView::Arrangement::scrollingGroups, qreal(width())});
    const int count = int(_selected.size());
    const bool passAllowed = table::canPass(s);
    const bool showActions = s.shouldShowLocalActions();
    _actionArea->setVisible(showActions);
    _actionArea->setFixedHeight(passAllowed && s.allowHints ? 86 : 42);
    _selectedCounter->setText(u"已选 "_s + QString::number(count));
    _pass->setVisible(passAllowed);
    _pass->setAction(_actions.pass);
    // A hint needs both the right to pass and a table that allows hints; when passing is not
    // allowed the two buttons disappear together.
    _hint->setVisible(passAllowed && s.allowHints);
    _hint->setAction(_actions.hint);
    _primary->setLook(s.effectivePrimaryActionLabel(), true, true);
    // With nothing selected, or while no local actions are shown, the button gets an empty
    // callback, so no play can be sent from it.
    _primary->setAction(showActions && count > 0 ? _actions.playSelected : nullptr);

    const bool centered = table::shouldShowCenteredReadyButton(s);
    // The dock button covers the time before the deal when the centred one is not used. A watcher
    // does not get it, having no seat to be ready in.
    _dockReady->setVisible(gathering && !centered && !s.watching);
    if (me.isReady) {
        _dockReady->setLook(u"已准备"_s, true, false);
        // Once the player is ready the button stays as a status, and clearing its action keeps a
        // second tap from reporting readiness again.
        _dockReady->setAction(nullptr);
    } else {
        _dockReady->setLook(u"准备"_s, false, true);
        _dockReady->setAction(_actions.markReady);
    }
    // In the body's column under the notice: it covers no line of the table.
    _centerReady->setVisible(centered);
    if (centered)
        _centerReady->setAction(_actions.markReady);
    if (QWidget *bottom = _accessories.bottom) {
        // QSize::isEmpty() is true when either side is zero or less. A hint of 300 by 40 gets 6
        // above and below, while an accessory with nothing to show adds no strip between body and
        // dock.
        const int gap = bottom->sizeHint().isEmpty() ? 0 : 6;
        _bottomRow->setContentsMargins(16, gap, 16, gap);
        // Qt hides a widget when its parent changes, so an accessory that has just moved into this
        // row is shown explicitly.
        bottom->show();
    }
}

} // namespace vantrel
