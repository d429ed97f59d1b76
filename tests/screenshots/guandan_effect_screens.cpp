// The Guandan tablet table at the peak of each of its effects: the six play
// landings, a tribute card in flight and the place badges on their way.
#include "presentation/games/guandan/guandan_effect_items.h"
#include "presentation/games/guandan/guandan_effects_preview.h"
#include "presentation/games/guandan/guandan_game_screen.h"
#include "presentation/games/guandan/guandan_tablet_table.h"
#include "screenshot_registry.h"

using namespace Qt::StringLiterals;

namespace vantrel::screenshots {

namespace {

using S = GuandanSuit;
using R = GuandanRank;
using Kind = GuandanVisualEffectKind;

GuandanCard card(S suit, R rank, int deck = 0)
{
    return GuandanCard{suit, rank, deck};
}

QList<GuandanCard> ofRank(R rank, int count)
{
    static constexpr S suits[] = {S::hearts, S::diamonds, S::spades, S::clubs};
    QList<GuandanCard> cards;
    for (int i = 0; i < count; ++i)
        cards.append(card(suits[i % 4], rank, i / 4));
    return cards;
}

GuandanGameSnapshot effectTable(const QList<GuandanCard> &trick, const QString &label, bool placed)
{
    GuandanGameSnapshot s;
    s.title = u"周五晚上的掼蛋局"_s;
    s.roomId = u"GD-4821"_s;
    s.phaseLabel = u"对局中"_s;
    s.levelLabel = u"打 7"_s;
    s.localPlayerId = u"player-3"_s;
    s.tableDisplayConnected = true;
    s.notice = u"东家出牌"_s;
    const struct
    {
        const char16_t *id;
        const char16_t *name;
        GuandanSeat seat;
        int cards;
    } seats[] = {{u"player-1", u"玩家1", GuandanSeat::north, 12},
                 {u"player-2", u"玩家2", GuandanSeat::east, 17},
                 {u"player-3", u"我", GuandanSeat::south, 14},
                 {u"player-4", u"玩家4", GuandanSeat::west, 16}};
    for (const auto &seat : seats) {
        GuandanPlayerHud p;
        p.id = QString::fromUtf16(seat.id);
        p.name = QString::fromUtf16(seat.name);
        p.seat = seat.seat;
        p.cardsLeft = placed ? 0 : seat.cards;
        p.isReady = true;
        p.isLocal = seat.seat == GuandanSeat::south;
        s.players.append(p);
    }
    s.players[1].cards = trick;
    s.players[1].actionLabel = label;
    s.lastTrickCards = trick;
    if (placed) {
        for (int i = 0; i < 4; ++i)
            s.players[i].place = i + 1;
    }
    return s;
}

ScreenshotCase effectCase(const QString &name, GuandanGameSnapshot snapshot,
                          std::optional<GuandanVisualEffectCue> visual,
                          std::optional<GuandanInteractionEffectCue> interaction, qreal peak)
{
    ScreenshotCase c;
    c.name = name;
    c.widths = {1280};
    c.height = 800;
    c.languageNeutral = true;
    c.build = [=](const ScreenshotContext &) -> QWidget * {
        auto *screen = new GuandanGameScreen(snapshot, GuandanGameSurface::tabletTable, {});
        screen->setEffectCues(visual, interaction);
        return screen;
    };
    // Hold every effect at its busiest moment.
    c.ready = [peak](QWidget *view) {
        GuandanTabletStage *stage = static_cast<GuandanGameScreen *>(view)->tabletTable()->stage();
        stage->landing()->showFrame(peak);
        stage->interactionFlight()->showFrame(peak);
        for (GuandanPlacementBadgeItem *badge : stage->placementBadges())
            badge->showFrame(peak);
        return true;
    };
    return c;
}

// The preview page with the joker bomb replayed, held at its impact.
ScreenshotCase previewCase()
{
    ScreenshotCase c;
    c.name = u"guandan-effects-preview"_s;
    c.widths = {1280};
    c.height = 800;
    c.languageNeutral = true;
    c.build = [](const ScreenshotContext &) -> QWidget * {
        auto *page = new GuandanEffectsPreview;
        page->playTableEffect(GuandanEffectsPreview::tableEffects().last());
        return page;
    };
    c.ready = [](QWidget *view) {
        static_cast<GuandanEffectsPreview *>(view)
            ->table()
            ->tabletTable()
            ->stage()
            ->landing()
            ->showFrame(0.5);
        return true;
    };
    return c;
}

QList<ScreenshotCase> effectCases()
{
    const auto play = [](const QString &id, const QList<GuandanCard> &cards, Kind kind,
                         std::optional<QString> target = {}) {
        return GuandanVisualEffectCue{id, u"player-2"_s, cards, kind, target};
    };
    const QList<GuandanCard> straight = {card(S::spades, R::nine), card(S::spades, R::ten),
                                         card(S::spades, R::jack), card(S::spades, R::queen),
                                         card(S::spades, R::king)};
    const QList<GuandanCard> jokers = {card(S::joker, R::smallJoker), card(S::joker, R::bigJoker),
                                       card(S::joker, R::smallJoker, 1),
                                       card(S::joker, R::bigJoker, 1)};
    const QList<GuandanCard> pair = {card(S::hearts, R::eight), card(S::clubs, R::eight)};
    return {
        effectCase(u"guandan-effect-normal"_s, effectTable(pair, u"对子"_s, false),
                   play(u"e-normal"_s, pair, Kind::normal), std::nullopt, 0.35),
        effectCase(u"guandan-effect-bomb-four"_s, effectTable(ofRank(R::ten, 4), u"炸弹"_s, false),
                   play(u"e-four"_s, ofRank(R::ten, 4), Kind::bombFour, u"player-4"_s),
                   std::nullopt, 0.52),
        effectCase(u"guandan-effect-bomb-five"_s,
                   effectTable(ofRank(R::queen, 5), u"炸弹"_s, false),
                   play(u"e-five"_s, ofRank(R::queen, 5), Kind::bombFive), std::nullopt, 0.52),
        effectCase(u"guandan-effect-bomb-six"_s, effectTable(ofRank(R::king, 6), u"炸弹"_s, false),
                   play(u"e-six"_s, ofRank(R::king, 6), Kind::bombSixPlus), std::nullopt, 0.5),
        effectCase(u"guandan-effect-straight-flush"_s, effectTable(straight, u"同花顺"_s, false),
                   play(u"e-sf"_s, straight, Kind::straightFlush), std::nullopt, 0.62),
        effectCase(u"guandan-effect-joker-bomb"_s, effectTable(jokers, u"王炸"_s, false),
                   play(u"e-joker"_s, jokers, Kind::jokerBomb), std::nullopt, 0.5),
        effectCase(u"guandan-effect-tribute"_s, effectTable(pair, u"对子"_s, false), std::nullopt,
                   GuandanInteractionEffectCue{u"t1"_s, u"player-4"_s, u"player-3"_s,
                                               card(S::hearts, R::ace),
                                               GuandanInteractionEffectKind::tribute},
                   0.5),
        effectCase(u"guandan-effect-placement"_s, effectTable({}, {}, true), std::nullopt,
                   std::nullopt, 0.6),
        previewCase(),
    };
}

} // namespace

VANTREL_SCREENSHOTS(effectCases);

} // namespace vantrel::screenshots
