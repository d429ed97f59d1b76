/*
 * Builds the panel that closes a round and paints the banner shown during a replay. The overlay
 * stores a settlement, its theme and the callbacks, and rebuild() turns them into a fresh page of
 * widgets that replaces the old one inside the scroll area. A new settlement, new callbacks or a
 * changed width each lead to rebuild(), so no widget is updated in place. The banner works the
 * other way round: it keeps the latest cue and draws its frame, text and cards in paintEvent(),
 * with the close button as its one child widget.
 */
#include "presentation/games/guandan/guandan_settlement_overlay.h"

#include "presentation/games/guandan/guandan_card_art.h"
#include "presentation/games/guandan/guandan_flow_layout.h"
#include "presentation/games/guandan/guandan_table_chrome.h"
#include "presentation/games/guandan/guandan_table_rules.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/elided_label.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace table = guandan_table;
namespace chrome = guandan_chrome;

// The values fill GuandanSettlementTheme by position, so their order must match the fields there.
// Each number is 0xAARRGGBB: the victory scrim 0x99091612 has alpha 153 of 255, which lets 40% of
// the table through. The neutral theme stands after the switch so that each path returns a theme.
// It shares the victory picture but has its own name, and badgeKey() therefore still tells the two
// apart.
GuandanSettlementTheme guandanSettlementTheme(GuandanRoundResultTone tone)
{
    // fromRgba() keeps the alpha byte; the QColor constructor that takes a QRgb would ignore it
    // and make the scrim and the borders opaque.
    const auto c = [](QRgb rgba) { return QColor::fromRgba(rgba); };
    const QString victoryBadge = u"assets/images/guandan/ui/result_victory_badge_premium_v1.webp"_s;
    switch (tone) {
    case GuandanRoundResultTone::victory:
        return {u"victory"_s,  victoryBadge,  c(0x99091612), c(0xFFFFFBEF),
                c(0xFFF1C453), c(0x55F1C453), c(0xFF14241F), c(0xFF103C32),
                c(0xFFD49A00), c(0x3320312B), c(0xFFFFF7D8), QColor(Qt::white)};
    case GuandanRoundResultTone::defeat:
        return {u"defeat"_s,   u"assets/images/guandan/ui/result_defeat_badge_premium_v1.webp"_s,
                c(0xAA050D11), c(0xFFEEF3F1),
                c(0xFF95A9A4), c(0x55345B63),
                c(0xFF192A2C), c(0xFF49615D),
                c(0xFFF2665C), c(0x5549615D),
                c(0xFFF7EFE3), c(0xFFE3E9E7)};
    case GuandanRoundResultTone::neutral:
        break;
    }
    return {u"neutral"_s,  victoryBadge,  c(0x94000000), c(0xFFFFFBF1),
            c(0xFFF1C453), c(0x33000000), c(0xFF14241F), c(0xFF103C32),
            c(0xFFF2665C), c(0x3320312B), c(0xFFFFF7D8), QColor(Qt::white)};
}

namespace {

// Writes a colour for a style sheet with its alpha as 0 to 255, so translucent theme colours
// survive: 0x99091612 becomes "rgba(9,22,18,153)".
QString rgba(const QColor &color)
{
    return u"rgba(%1,%2,%3,%4)"_s.arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// The text is forced to plain because names and labels from the game pass through here, and QLabel
// would otherwise guess the format and could render markup in them. The transparent background
// lets the fill of the panel, tile or chip show behind the words.
QLabel *label(const QString &text, qreal size, QFont::Weight weight, const QColor &color,
              QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(chrome::tableFont(size, weight));
    l->setStyleSheet(u"color: "_s + rgba(color) + u"; background: transparent"_s);
    return l;
}

// The framed avatar with the place's headgear over it.
class PlacementAvatar : public QWidget
{
public:
    PlacementAvatar(const GuandanTableRoundPlacement &p, bool marked, QWidget *parent)
        : QWidget(parent), _p(p), _marked(marked)
    {
        // The 14 extra pixels are headroom for the headgear: paintEvent() puts the 54-pixel avatar
        // box at y = 14, so it ends exactly at the widget's bottom edge, 68.
        setFixedSize(54, 54 + 14);
        setObjectName(u"guandan-settlement-avatar-image-"_s + p.playerId);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRectF box(0, 14, 54, 54);
        chrome::paintPremiumAvatar(painter, box, _p.displayName.left(1), _marked, false,
                                   _p.avatarPath);
        // Painted after the avatar so that it lies on top of the frame.
        chrome::paintHeadgear(painter, box, _p.place, 38);
    }

private:
    // Held as a copy, because apply() overwrites the stored settlement while the old page's
    // avatars still exist.
    GuandanTableRoundPlacement _p;
    bool _marked;
};

} // namespace

// Sets up only the scroll area. The panel and its buttons come with the first rebuild(), once
// there is a settlement to show.
GuandanSettlementOverlay::GuandanSettlementOverlay(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"guandan-round-settlement-overlay"_s);
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    // The viewport must not fill itself, or the table behind the translucent scrim would be
    // hidden.
    _scroll->viewport()->setAutoFillBackground(false);
}

// The buttons take their enabled state from the callbacks when they are built, so callbacks set
// after a settlement need a rebuild to show.
void GuandanSettlementOverlay::setCallbacks(Callbacks callbacks)
{
    _callbacks = std::move(callbacks);
    if (_settlement)
        rebuild();
}

void GuandanSettlementOverlay::apply(const GuandanTableRoundSettlement &settlement)
{
    // An unchanged settlement keeps the present widgets, and with them the scroll position. Before
    // the first call the optional is empty and equals no settlement, so the first one gets
    // through.
    if (_settlement == settlement)
        return;
    _settlement = settlement;
    // The theme must be set before rebuild(), which reads its colours and, through badgeKey(), its
    // name.
    _theme = guandanSettlementTheme(settlement.tone);
    rebuild();
}

QString GuandanSettlementOverlay::badgeKey() const
{
    return u"guandan-round-result-badge-"_s + _theme.name;
}

void GuandanSettlementOverlay::resizeEvent(QResizeEvent *)
{
    _scroll->setGeometry(rect());
    // Columns, margins and tile widths depend on the width alone. A change of height only needs
    // the new scroll area geometry set above.
    if (_settlement && width() != _builtForWidth)
        rebuild();
}

// Builds the whole page anew from _settlement, _theme, _callbacks and the current width; without a
// settlement it does nothing. The old page stays in the scroll area until the new one is complete.
void GuandanSettlementOverlay::rebuild()
{
    if (!_settlement)
        return;
    _builtForWidth = width();
    const GuandanTableRoundSettlement &s = *_settlement;
    const GuandanSettlementTheme &t = _theme;
    const qreal screen = width();
    const bool narrow = screen < 560;
    // The panel takes the overlay's width less the 14-pixel page margin on each side, capped at
    // the maximum; the minimum is applied last and wins over both. At a width of 400 that leaves
    // 372, unless the two limits say otherwise. The narrow layout also uses smaller inner margins,
    // 16 instead of 22.
    const int panelWidth =
        int(std::max(table::settlementPanelMinWidth(screen),
                     std::min(screen - 28, table::settlementPanelMaxWidth(screen))));

    // The page carries the scrim: the scroll area covers the whole overlay.
    auto *page = new QWidget;
    page->setObjectName(u"guandan-round-settlement-scrim"_s);
    page->setAttribute(Qt::WA_StyledBackground);
    // The selector names the object because a bare rule would be inherited by the child widgets,
    // and each would paint the scrim again. The panel and the chips below do the same.
    page->setStyleSheet(u"#guandan-round-settlement-scrim { background: "_s + rgba(t.scrim) +
                        u"; }"_s);
    auto *centre = new QVBoxLayout(page);
    centre->setContentsMargins(14, 20, 14, 20);
    centre->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    _panel = new QWidget(page);
    _panel->setObjectName(u"guandan-round-settlement-panel"_s);
    _panel->setAttribute(Qt::WA_StyledBackground);
    _panel->setFixedWidth(panelWidth);
    _panel->setStyleSheet(u"#guandan-round-settlement-panel { background: "_s + rgba(t.panel) +
                          u"; border: 1.5px solid "_s + rgba(t.accent) +
                          u"; border-radius: 20px; }"_s);
    centre->addWidget(_panel);
    auto *column = new QVBoxLayout(_panel);
    const int margin = narrow ? 16 : 22;
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(0);

    // Header.
    auto *badge = new QLabel(_panel);
    badge->setObjectName(badgeKey());
    badge->setAlignment(Qt::AlignCenter);
    // The height is fixed so that a picture that fails to load leaves an empty strip and the lines
    // below keep their place.
    badge->setFixedHeight(92);
    const QPixmap picture = guandan_art::asset(t.badge);
    if (!picture.isNull())
        badge->setPixmap(picture.scaled(230, 92, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    column->addWidget(badge);
    auto *round = label(u"第 "_s + QString::number(s.roundNumber) + u" 局结算"_s, 14, QFont::Bold,
                        t.roundLine, _panel);
    round->setAlignment(Qt::AlignCenter);
    column->addWidget(round);
    auto *headline = label(s.headline, 28, QFont::Black, t.headline, _panel);
    headline->setAlignment(Qt::AlignCenter);
    column->addWidget(headline);
    auto *result = label(s.winnerLabel + u" · "_s + s.upgradeLabel(), 15, QFont::ExtraBold,
                         t.resultLine, _panel);
    result->setObjectName(u"guandan-round-result-line"_s);
    result->setAlignment(Qt::AlignCenter);
    column->addWidget(result);
    column->addSpacing(16);

    // Stats.
    auto *stats = new QWidget(_panel);
    auto *statFlow = new GuandanFlowLayout(stats, 8, Qt::AlignHCenter);
    // Makes one chip of icon, name and value. The accessible name repeats the label's text on the
    // chip itself, so that the chip can be read as a unit: "本局" with the value "5" gives "本局 5".
    const auto addStat = [&](IconKind icon, const QString &name, const QString &value) {
        auto *chip = new QWidget(stats);
        chip->setObjectName(u"guandan-settlement-stat"_s);
        chip->setAttribute(Qt::WA_StyledBackground);
        chip->setStyleSheet(u"#guandan-settlement-stat { background: rgba(255,255,255,170);"
                            " border: 1px solid "_s +
                            rgba(t.chipBorder) + u"; border-radius: 10px; }"_s);
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 6, 10, 6);
        row->setSpacing(6);
        auto *glyph = new QLabel(chip);
        glyph->setPixmap(makeIcon(icon, t.resultLine, 16).pixmap(16, 16));
        row->addWidget(glyph);
        row->addWidget(label(name + u" "_s + value, 13, QFont::ExtraBold, t.headline, chip));
        chip->setAccessibleName(name + u" "_s + value);
        statFlow->addWidget(chip);
    };
    addStat(IconKind::note, u"本局"_s, s.levelLabel);
    addStat(IconKind::arrowUp, u"下局"_s, s.nextLevelLabel);
    // One chip for each team, after the level of this round and of the next; the icon tells the
    // local team from the other.
    for (const GuandanTeamLevelHud &team : s.teamLevels)
        addStat(team.isLocalTeam ? IconKind::group : IconKind::shield, team.teamLabel,
                u"打 "_s + team.levelLabel);
    column->addWidget(stats);
    column->addSpacing(16);

    // Placement grid.
    const qreal gridWidth = panelWidth - 2 * margin;
    _columns = table::settlementGridColumns(gridWidth);
    const int tileWidth = int(table::settlementTileWidth(gridWidth));
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    for (int i = 0; i < s.placements.size(); ++i) {
        const GuandanTableRoundPlacement &p = s.placements.at(i);
        auto *tile = new QWidget(_panel);
        tile->setObjectName(u"guandan-settlement-tile-"_s + p.playerId);
        tile->setAttribute(Qt::WA_StyledBackground);
        tile->setFixedWidth(tileWidth);
        // Fill and border tell two separate things: the fill marks the winning team, the border
        // the local player. A local player who lost gets the other team's fill with the accent
        // border.
        tile->setStyleSheet(
            u"#"_s + tile->objectName() + u" { background: "_s +
            rgba(p.isWinningTeam ? t.winningTile : t.otherTile) + u"; border: 1.5px solid "_s +
            rgba(p.isLocal ? t.accent : t.chipBorder) + u"; border-radius: 12px; }"_s);
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(8, 6, 8, 8);
        row->setSpacing(8);
        row->addWidget(new PlacementAvatar(p, p.isLocal || p.isWinningTeam, tile));
        auto *lines = new QVBoxLayout;
        lines->setSpacing(2);
        auto *placeRow = new QHBoxLayout;
        placeRow->setSpacing(4);
        // The place once: as its gold chip, or without a place as the word in
        // the team's colour (the tile's colour tells the winning team too).
        if (p.place > 0) {
            auto *chip = new chrome::Chip(chrome::Chip::Style::placement, tile);
            chip->setText(p.placeLabel);
            placeRow->addWidget(chip);
        } else {
            placeRow->addWidget(label(p.placeLabel, 13, QFont::Black,
                                      p.isWinningTeam ? chrome::green() : chrome::red(), tile));
        }
        // The stretch takes up the rest of the row, so the place stays at the left at its own
        // width.
        placeRow->addStretch(1);
        lines->addLayout(placeRow);
        auto *name = new ElidedLabel(tile);
        name->setFullText(p.displayName);
        name->setFont(chrome::tableFont(14, QFont::Bold));
        name->setStyleSheet(u"color: "_s + rgba(t.headline) + u"; background: transparent"_s);
        lines->addWidget(name);
        lines->addWidget(label(p.teamLabel, 12, QFont::Medium, t.roundLine, tile));
        row->addLayout(lines, 1);
        // Fills row by row in the order of the placements. With two columns, the fourth one (i =
        // 3) lands in row 1, column 1.
        grid->addWidget(tile, i / _columns, i % _columns);
    }
    column->addLayout(grid);
    column->addSpacing(18);

    // Actions.
    auto *actions = new QWidget(_panel);
    auto *actionFlow = new GuandanFlowLayout(actions, 8, Qt::AlignHCenter);
    _review = makePushButton(u"回看本局"_s, IconKind::replay, SceneButtonStyle::outlined, actions);
    _review->setObjectName(u"guandan-round-settlement-review-button"_s);
    // A missing callback greys its button out. The click handler looks up the callback in
    // _callbacks when it runs and tests it again, since calling an empty std::function throws.
    _review->setEnabled(bool(_callbacks.showLatestRoundArchive));
    connect(_review, &QPushButton::clicked, this, [this] {
        if (_callbacks.showLatestRoundArchive)
            _callbacks.showLatestRoundArchive();
    });
    _next = makePushButton(u"开始下一局"_s, IconKind::play, SceneButtonStyle::filled, actions);
    _next->setObjectName(u"guandan-round-settlement-next-button"_s);
    // After the final round there is no next one, so this button stays off even with its callback
    // set. The end button below has no such condition.
    _next->setEnabled(bool(_callbacks.startNextRound) && !s.isFinalRound);
    connect(_next, &QPushButton::clicked, this, [this] {
        if (_callbacks.startNextRound)
            _callbacks.startNextRound();
    });
    _end = makePushButton(u"结束牌局"_s, IconKind::close, SceneButtonStyle::text, actions);
    _end->setObjectName(u"guandan-round-settlement-end-button"_s);
    _end->setEnabled(bool(_callbacks.endGame));
    connect(_end, &QPushButton::clicked, this, [this] {
        if (_callbacks.endGame)
            _callbacks.endGame();
    });
    for (QPushButton *button : {_review, _next, _end})
        actionFlow->addWidget(button);
    column->addWidget(actions);

    // takeWidget() hands the old page back to the caller, which then has to delete it; on the
    // first build it returns null, which delete ignores. _panel and the three button pointers
    // already refer to the new page here. setWidget() then gives the scroll area ownership of that
    // page, which was created without a parent.
    delete _scroll->takeWidget();
    _scroll->setWidget(page);
    update();
}

GuandanReplayBanner::GuandanReplayBanner(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"guandan-round-replay-cue"_s);
    setFixedHeight(62);
    auto *close = chrome::iconButton(IconKind::close, u"退出回放"_s,
                                     u"guandan-round-replay-close-button"_s, false, this);
    // Looks up _onClose at the click, so the handler may be set or replaced after construction.
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (_onClose)
            _onClose();
    });
    _close = close;
}

// The two lines are painted, not held in labels, so the accessible name is set here to give their
// full text, without the shortening that paintEvent() may apply.
void GuandanReplayBanner::apply(const GuandanRoundReplayCue &cue)
{
    _cue = cue;
    setAccessibleName(firstLine() + u" "_s + secondLine());
    update();
}

// Step 5 of 40 in round 3 reads "第 3 局回放 5/40".
QString GuandanReplayBanner::firstLine() const
{
    return u"第 "_s + QString::number(_cue.roundNumber) + u" 局回放 "_s +
           QString::number(_cue.step) + u"/"_s + QString::number(_cue.stepCount);
}

QString GuandanReplayBanner::secondLine() const
{
    // Without a subtitle the separator goes too, so the line never ends in a loose dot.
    return _cue.subtitle.isEmpty() ? _cue.title : _cue.title + u" · "_s + _cue.subtitle;
}

// Zero without cards; paintEvent() then also drops the gap beside them and gives the room to the
// text.
int GuandanReplayBanner::miniCardsWidth() const
{
    return _cue.cards.isEmpty() ? 0 : int(table::replayMiniCardsWidth(_cue.cards.size()));
}

void GuandanReplayBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves a pixel for the border and three at the bottom for the shadow, which is the
    // same box moved down by 2. At a height of 62 the box runs from y = 1 to 59.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(box.translated(0, 2), 14, 14);
    painter.setPen(QPen(chrome::gold(), 1.5));
    painter.setBrush(chrome::paper());
    painter.drawRoundedRect(box, 14, 14);
    paintIcon(painter, _cue.isPlaying ? IconKind::pause : IconKind::replay,
              QRectF(14, box.center().y() - 12, 24, 24), chrome::darkGreen());
    const qreal cardsWidth = miniCardsWidth();
    // The right side is measured leftwards from the close button. In a banner 620 wide with a
    // 40-pixel button, closeLeft is 568. Without cards the text ends at 562 and has 514 pixels;
    // with a cardsWidth of 76 it ends at 476 and has 428.
    const qreal closeLeft = width() - 12 - _close->width();
    _close->move(int(closeLeft), int(box.center().y() - _close->height() / 2));
    const qreal textLeft = 48;
    const qreal textRight = closeLeft - (cardsWidth > 0 ? cardsWidth + 10 : 0) - 6;
    // On a very narrow banner the text's right end can fall left of its start; the clamp keeps the
    // width from going negative.
    const qreal textWidth = std::max(0.0, textRight - textLeft);
    painter.setPen(chrome::ink());
    // Set before the text is drawn, because the elision below measures with the painter's current
    // font.
    painter.setFont(chrome::tableFont(14, QFont::Black));
    painter.drawText(
        QRectF(textLeft, box.top() + 8, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(painter.font()).elidedText(firstLine(), Qt::ElideRight, int(textWidth)));
    painter.setPen(chrome::alpha(chrome::ink(), 0.7));
    painter.setFont(chrome::tableFont(12, QFont::Medium));
    painter.drawText(
        QRectF(textLeft, box.top() + 30, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(painter.font()).elidedText(secondLine(), Qt::ElideRight, int(textWidth)));
    // Mini cards: 24 × 34, 13 apart, the rank's wire name only.
    const qreal x0 = closeLeft - 10 - cardsWidth;
    const qreal y0 = box.center().y() - 17;
    // At most five cards are drawn. Each later card covers the one before except for its left 13
    // pixels, where the rank stands; the fifth starts at 52 and ends at 76.
    for (int i = 0; i < std::min<int>(_cue.cards.size(), 5); ++i) {
        const GuandanCard &c = _cue.cards.at(i);
        const QRectF card(x0 + i * 13, y0, 24, 34);
        painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(card, 4, 4);
        // The joker test comes first, so a joker's suit has no say in its colour. The pen changes
        // only after the card's outline is drawn, since it colours the rank as well.
        painter.setPen(c.isJoker()
                           ? QColor::fromRgba(0xFFD49A00)
                           : (c.suit == GuandanSuit::hearts || c.suit == GuandanSuit::diamonds
                                  ? QColor::fromRgba(0xFFD71920)
                                  : QColor::fromRgba(0xFF111111)));
        painter.setFont(chrome::tableFont(10, QFont::Bold));
        painter.drawText(card.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop, toWire(c.rank));
    }
}

} // namespace vantrel
