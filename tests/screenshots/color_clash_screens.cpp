// The Color Clash screen: mode picker, practice table, a hosted table with a
// reaction, the round-over overlay, a joined screen waiting for its host, and
// the rules and settings sheets.
#include "application/gamehub/lan_game_link.h"
#include "presentation/games/colorclash/color_clash_game_screen.h"
#include "presentation/games/colorclash/color_clash_sheets.h"
#include "presentation/texts/color_clash_strings.h"
#include "screenshot_registry.h"

using namespace Qt::StringLiterals;

namespace vantrel::screenshots {

namespace {

// A network where the host is listed but never answers.
class SilentHostLink : public LanGameLink
{
public:
    // The id "host" is the one waiting puts into hostDeviceId, so the room's host can be found in
    // this list. Change both together.
    QList<RemoteDevice> devices() const override
    {
        RemoteDevice host;
        host.id = u"host"_s;
        host.name = u"Desk"_s;
        host.publicKey = u"key-host"_s;
        return {host};
    }
    // Completes at once and drops the frame, so a sender sees neither an error nor a reply.
    QCoro::Task<void> sendFrame(RemoteDevice, Json) override { co_return; }
    // An empty optional means no frame has come. A joined screen therefore gets no table from this
    // link.
    QCoro::Task<std::optional<Json>> fetchFrame(RemoteDevice) override { co_return std::nullopt; }
    void setSnapshotProvider(SnapshotProvider) override {}
};

// The common start for the game screens here. The link is left at its default; hosting and waiting
// set it on their own copy.
ColorClashScreenDependencies offlineDeps()
{
    ColorClashScreenDependencies deps;
    deps.seeds = ColorClashSessionController::documentedSeeds();
    return deps;
}

// The local seat and the robots take turns until `moves` moves were made or
// the round is over.
void playOn(ColorClashSessionController &engine, int moves)
{
    // The limit counts passes of the loop, and a pass spent on the robots uses one up. With moves
    // = 3 and the local seat first, the passes can be a card, the robots, then another card. With
    // 0 the table stays as dealt.
    for (int i = 0; i < moves && engine.state().phase == ColorClashPhase::playing; ++i) {
        if (!engine.state().isLocalTurn()) {
            engine.resumeRobots();
            continue;
        }
        // Takes the first playable card and names green every time, so this seat adds no chance of
        // its own to the game. Without a playable card it draws, which also uses up a pass.
        const auto playable = engine.state().playableLocalCards();
        if (playable.isEmpty())
            engine.drawCard();
        else
            engine.playCard(playable.first().id, ColorClashColor::green);
    }
}

QWidget *picker(const ScreenshotContext &c)
{
    // With no host title, no room to join and no startLocalPractice, the screen stays at the mode
    // picker.
    return new ColorClashGameScreen(c.language, {}, offlineDeps(), [] {});
}

QWidget *practice(const ScreenshotContext &c, int moves, bool react)
{
    auto *screen = new ColorClashGameScreen(c.language, {}, offlineDeps(), [] {});
    screen->startLocalPractice();
    playOn(screen->engine(), moves);
    // Runs after the moves. playOn hands green to the engine itself, so choosing yellow here does
    // not change the cards already played.
    if (react) {
        screen->sendQuickReaction(u"nice"_s);
        screen->selectPrismColor(ColorClashColor::yellow);
    }
    return screen;
}

// Play goes on until the last card played had an effect (a reverse, a skip,
// a draw penalty), which the line under the turn then tells in a sentence.
QWidget *afterEffect(const ScreenshotContext &c)
{
    auto *screen = new ColorClashGameScreen(c.language, {}, offlineDeps(), [] {});
    screen->startLocalPractice();
    // The log is checked before each pass, so the loop stops while the card with the effect is
    // still the last entry. The bound of 400 ends the search if no such card comes up, and the
    // screen is then returned as it stands.
    for (int move = 0; move < 400; ++move) {
        const auto &log = screen->engine().state().actionLog;
        // isEmpty comes first because last() is not allowed on an empty log, as it may be before
        // the first move.
        if (!log.isEmpty() && log.last()->type == ColorClashLastActionType::played &&
            log.last()->effect)
            break;
        playOn(screen->engine(), 1);
    }
    return screen;
}

SilentHostLink &silentLink()
{
    // Screens keep using the link through a raw pointer after their builder has returned. A
    // function static is created on first use and lives until the program ends.
    static SilentHostLink link;
    return link;
}

QWidget *hosting(const ScreenshotContext &c)
{
    ColorClashScreenDependencies deps = offlineDeps();
    deps.link = &silentLink();
    deps.localDeviceId = u"desk"_s;
    // With an hour between room adverts, none is repeated while the picture is taken.
    deps.timing.advertPeriod = std::chrono::hours(1);
    auto *screen =
        new ColorClashGameScreen(c.language, {.hostRoomTitle = u"Friday cards"_s}, deps, [] {});
    // No startLocalPractice here: the room title in the options is what opens the table, so the
    // engine is ready to play on.
    playOn(screen->engine(), 5);
    screen->sendQuickReaction(u"last-card"_s);
    return screen;
}

QWidget *roundOver(const ScreenshotContext &c)
{
    auto *screen = new ColorClashGameScreen(c.language, {}, offlineDeps(), [] {});
    screen->startLocalPractice();
    // 2000 is a ceiling, not a target: playOn leaves its loop as soon as the phase is no longer
    // playing.
    playOn(screen->engine(), 2000);
    return screen;
}

QWidget *waiting(const ScreenshotContext &c)
{
    ColorClashScreenDependencies deps = offlineDeps();
    deps.link = &silentLink();
    deps.localDeviceId = u"phone"_s;
    ColorClashLanRoomAnnouncement room;
    room.room.id = u"local-color-clash"_s;
    room.roomToken = u"tok"_s;
    // Names the one device silentLink lists. Since fetchFrame returns nothing, the screen stays
    // waiting for this host.
    room.hostDeviceId = u"host"_s;
    room.hostName = u"Desk"_s;
    return new ColorClashGameScreen(c.language, {.joinRoom = room}, deps, [] {});
}

QWidget *helpSheet(const ScreenshotContext &c)
{
    // Without a parent the sheet belongs to whoever receives the returned pointer.
    return new ColorClashHelpSheet(ColorClashStrings(c.language), nullptr);
}

QWidget *settingsSheet(const ScreenshotContext &c)
{
    return new ColorClashSettingsSheet(ColorClashStrings(c.language), ColorClashRoomSettings{},
                                       nullptr);
}

QList<ScreenshotCase> colorClashCases()
{
    // Builders that take only the context go in by name. practice needs two more arguments, so
    // small lambdas supply them: 0 moves for a fresh table, 3 moves and a reaction for one in
    // play.
    return {
        {u"color-clash-mode-picker"_s, {420, 1100}, 720, picker, {}},
        {u"color-clash-practice"_s,
         {420, 1100},
         860,
         [](const ScreenshotContext &c) { return practice(c, 0, false); },
         {}},
        {u"color-clash-practice-moves"_s,
         {420, 1100},
         860,
         [](const ScreenshotContext &c) { return practice(c, 3, true); },
         {}},
        {u"color-clash-practice-effect"_s, {360, 1100}, 860, afterEffect, {}},
        {u"color-clash-hosting"_s, {700, 1400}, 860, hosting, {}},
        {u"color-clash-round-over"_s, {420, 1100}, 860, roundOver, {}},
        {u"color-clash-joining"_s, {420, 1100}, 640, waiting, {}},
        {u"color-clash-help-sheet"_s, {560}, 700, helpSheet, {}},
        {u"color-clash-settings-sheet"_s, {520}, 0, settingsSheet, {}},
    };
}

} // namespace

VANTREL_SCREENSHOTS(colorClashCases);

} // namespace vantrel::screenshots
