// The Guandan table at the peak of each of its effects: the six play
// landings, a tribute card in flight and the place badges on their way, on
// the tablet table and on the player's upright and landscape tables; and the
// effects preview page in both of its modes.
#include "presentation/games/guandan/guandan_effect_items.h"
#include "presentation/games/guandan/guandan_effects_preview.h"
#include "presentation/games/guandan/guandan_game_screen.h"
#include "presentation/games/guandan/guandan_landscape_table.h"
#include "presentation/games/guandan/guandan_phone_player.h"
#include "presentation/games/guandan/guandan_surface_effects.h"
#include "presentation/games/guandan/guandan_tablet_table.h"
#include "screenshot_registry.h"

using namespace Qt::StringLiterals;

namespace vantrel::screenshots {

namespace {

using S = GuandanSuit;
using R = GuandanRank;
using Kind = GuandanVisualEffectKind;

// The deck index tells twin cards apart: with two packs in play the same suit and rank can occur
// twice, and the default of 0 does for a hand without twins.
GuandanCard effectCard(S suit, R rank, int deck = 0)
{
    return GuandanCard{suit, rank, deck};
}

// Builds a same-rank set by walking the four suits in turn and moving to the next deck after each
// full walk. Six kings are hearts, diamonds, spades and clubs of deck 0, then hearts and diamonds
// of deck 1 (4 / 4 = 1, 5 / 4 = 1). Up to eight cards this stays within two decks; a ninth would
// get deck 2.
QList<GuandanCard> ofRank(R rank, int count)
{
    static constexpr S suits[] = {S::hearts, S::diamonds, S::spades, S::clubs};
    QList<GuandanCard> cards;
    for (int i = 0; i < count; ++i)
        cards.append(effectCard(suits[i % 4], rank, i / 4));
    return cards;
}

// Builds the table the effects are drawn over. The trick goes to the east player, because the play
// cues in effectCases() name that same player as their source. With placed set, the hands are
// empty and each seat has a finishing place instead; those cases pass an empty trick and label.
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
    // The array holds plain char16_t pointers so that it can be a simple constant table, hence the
    // conversion to QString here. The south seat alone becomes the local player, which has to
    // agree with localPlayerId above, player-3.
    for (const auto &seat : seats) {
        GuandanPlayerHud p;
        p.id = QString::fromUtf16(seat.id);
        p.name = QString::fromUtf16(seat.name);
        p.seat = seat.seat;
        // A player with a finishing place has no cards left, so the seat counts give way to zero
        // when places are shown.
        p.cardsLeft = placed ? 0 : seat.cards;
        p.isReady = true;
        p.isLocal = seat.seat == GuandanSeat::south;
        s.players.append(p);
    }
    // Index 1 is player-2 at east, by the order of the seats array. Reordering that array would
    // part the shown trick from the cue that animates it.
    s.players[1].cards = trick;
    s.players[1].actionLabel = label;
    s.lastTrickCards = trick;
    // Places follow the order of the list, not any play: north is first, east second, south third
    // and west fourth.
    if (placed) {
        for (int i = 0; i < 4; ++i)
            s.players[i].place = i + 1;
    }
    return s;
}

// Holds every effect of the surface on show at its busiest moment.
void holdAt(GuandanGameScreen *screen, qreal peak)
{
    // One hold serves both surfaces, since each of them offers the same three kinds of item. Every
    // item gets the same peak, so a case needs no word about which of them carries its effect.
    const auto hold = [peak](GuandanTrickLandingItem *landing, GuandanInteractionFlightItem *flight,
                             const QList<GuandanPlacementBadgeItem *> &badges) {
        landing->showFrame(peak);
        flight->showFrame(peak);
        for (GuandanPlacementBadgeItem *badge : badges)
            badge->showFrame(peak);
    };
    // The tablet table is the one surface told apart here. Any other value goes down the phone
    // path below, so a case has to use either tabletTable or phonePlayer.
    if (screen->surface() == GuandanGameSurface::tabletTable) {
        GuandanTabletStage *stage = screen->tabletTable()->stage();
        hold(stage->landing(), stage->interactionFlight(), stage->placementBadges());
        return;
    }
    GuandanPhonePlayer *phone = screen->phonePlayer();
    // The phone player is asked for its orientation at the moment of the hold, because its upright
    // and landscape tables own separate effect items. Holding the items of the table not in use
    // would leave the visible ones untouched.
    const GuandanPlayerSurfaceEffects &effects = phone->isLandscape()
                                                     ? phone->landscapeTable()->effects()
                                                     : phone->uprightEffects()->effects();
    hold(effects.landing(), effects.interactionFlight(), effects.placementBadges());
}

// Ties one snapshot, its cues and the moment to hold into a case. The two cues are independent: a
// play passes the visual one, a tribute the interaction one, and the placement cases pass neither,
// as the places in their snapshot are all they have to show. Without further arguments the case is
// a tablet table at 1280 by 800.
ScreenshotCase effectCase(const QString &name, GuandanGameSnapshot snapshot,
                          std::optional<GuandanVisualEffectCue> visual,
                          std::optional<GuandanInteractionEffectCue> interaction, qreal peak,
                          GuandanGameSurface surface = GuandanGameSurface::tabletTable,
                          QList<int> widths = {1280}, int height = 800)
{
    ScreenshotCase c;
    c.name = name;
    c.widths = std::move(widths);
    c.height = height;
    c.languageNeutral = true;
    // Everything is captured by copy because the case keeps this function after effectCase() has
    // returned. The widths were moved away above, which does no harm here since the function does
    // not use them.
    c.build = [=](const ScreenshotContext &) -> QWidget * {
        auto *screen = new GuandanGameScreen(snapshot, surface, {});
        screen->setEffectCues(visual, interaction);
        return screen;
    };
    // The effect is held from here and not from build, so build returns a screen with its cues set
    // and the frame is chosen afterwards. The cast relies on build returning a GuandanGameScreen.
    c.ready = [peak](QWidget *view) {
        holdAt(static_cast<GuandanGameScreen *>(view), peak);
        return true;
    };
    return c;
}

// The preview page with the joker bomb replayed, held at its impact; and
// its catalogue with the six-card burst half way.
ScreenshotCase previewCase(bool catalog, QList<int> widths)
{
    ScreenshotCase c;
    c.name = catalog ? u"guandan-effects-catalog"_s : u"guandan-effects-preview"_s;
    c.widths = std::move(widths);
    c.height = 800;
    c.languageNeutral = true;
    c.build = [](const ScreenshotContext &) -> QWidget * {
        // Silent: a screenshot plays no sound.
        return new GuandanEffectsPreview({}, [](const QString &, double) { return nullptr; });
    };
    c.ready = [catalog](QWidget *view) {
        auto *page = static_cast<GuandanEffectsPreview *>(view);
        // The effect is started while the page's counter is still zero, so a later call does not
        // start it again once the counter has moved on. The frame below is set on every call.
        if (page->counter() == 0) {
            if (catalog) {
                // The mode is switched before the effect is played, so that it plays on the
                // catalogue and not on the table page.
                page->setMode(GuandanEffectsPreview::Mode::catalog);
                // Picked by position, the fifth entry of the list. Reordering the list changes
                // what this picture shows, and a list of fewer than five entries would break it.
                page->playVisual(guandan_debug::visualEffects()[4]);
            } else {
                // Also picked by position: an effect added at the end of the list would take the
                // place of this one.
                page->playTableEffect(GuandanEffectsPreview::tableEffects().last());
            }
        }
        // The two modes draw on different stages, so each is held through its own: the catalogue's
        // directly, the table's through the landing item of its tablet stage.
        if (catalog)
            page->stage()->showFrame(0.45);
        else
            page->table()->tabletTable()->stage()->landing()->showFrame(0.5);
        return true;
    };
    return c;
}

QList<ScreenshotCase> effectCases()
{
    // Makes the cue for a play by player-2, the player to whom effectTable() gives the trick. The
    // target is left empty unless a case names the player being hit, as the bombs of four do with
    // player-4.
    const auto play = [](const QString &id, const QList<GuandanCard> &cards, Kind kind,
                         std::optional<QString> target = {}) {
        return GuandanVisualEffectCue{id, u"player-2"_s, cards, kind, target};
    };
    // Five cards in sequence, nine to king, and all spades: both properties are needed for the
    // straight flush the cue announces.
    const QList<GuandanCard> straight = {
        effectCard(S::spades, R::nine), effectCard(S::spades, R::ten),
        effectCard(S::spades, R::jack), effectCard(S::spades, R::queen),
        effectCard(S::spades, R::king)};
    // All four jokers of a double pack, small and big from each deck; the deck index keeps the
    // second pair distinct from the first.
    const QList<GuandanCard> jokers = {
        effectCard(S::joker, R::smallJoker), effectCard(S::joker, R::bigJoker),
        effectCard(S::joker, R::smallJoker, 1), effectCard(S::joker, R::bigJoker, 1)};
    const QList<GuandanCard> pair = {effectCard(S::hearts, R::eight),
                                     effectCard(S::clubs, R::eight)};
    // Each play passes the same cards to the table and to its cue, so the picture lands the trick
    // that the seat shows. The last plain number is the share of the effect at which it is held,
    // from 0.35 for the normal play to 0.62 for the straight flush. Tributes fly from player-4 to
    // the local player-3, and their table keeps an ordinary pair.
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
                                               effectCard(S::hearts, R::ace),
                                               GuandanInteractionEffectKind::tribute},
                   0.5),
        effectCase(u"guandan-effect-placement"_s, effectTable({}, {}, true), std::nullopt,
                   std::nullopt, 0.6),
        effectCase(u"guandan-effect-phone-bomb-four"_s,
                   effectTable(ofRank(R::ten, 4), u"炸弹"_s, false),
                   play(u"p-four"_s, ofRank(R::ten, 4), Kind::bombFour, u"player-4"_s),
                   std::nullopt, 0.5, GuandanGameSurface::phonePlayer, {390}, 844),
        effectCase(u"guandan-effect-phone-tribute"_s, effectTable(pair, u"对子"_s, false),
                   std::nullopt,
                   GuandanInteractionEffectCue{u"t2"_s, u"player-4"_s, u"player-3"_s,
                                               effectCard(S::hearts, R::ace),
                                               GuandanInteractionEffectKind::tribute},
                   0.5, GuandanGameSurface::phonePlayer, {390}, 844),
        effectCase(u"guandan-effect-landscape-joker-bomb"_s, effectTable(jokers, u"王炸"_s, false),
                   play(u"l-joker"_s, jokers, Kind::jokerBomb), std::nullopt, 0.5,
                   GuandanGameSurface::phonePlayer, {1280}, 720),
        effectCase(u"guandan-effect-landscape-straight-flush"_s,
                   effectTable(straight, u"同花顺"_s, false),
                   play(u"l-sf"_s, straight, Kind::straightFlush), std::nullopt, 0.62,
                   GuandanGameSurface::phonePlayer, {1280}, 720),
        effectCase(u"guandan-effect-landscape-placement"_s, effectTable({}, {}, true), std::nullopt,
                   std::nullopt, 0.6, GuandanGameSurface::phonePlayer, {1280}, 720),
        previewCase(false, {1280}),
        previewCase(true, {1280, 900}),
    };
}

} // namespace

// Registers the list function, not single cases, so a new picture is added by extending the list
// above.
VANTREL_SCREENSHOTS(effectCases);

} // namespace vantrel::screenshots
