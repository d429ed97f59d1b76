// The Guandan session screen on one device against three robots, through a
// round: the new-table sheet, the deal, a trick in play, a delegated turn,
// the tribute of the next round and the settlement.
#include "presentation/games/guandan/guandan_session_game_screen.h"
#include "screenshot_registry.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace vantrel::screenshots {

namespace {

enum class Stage
{
    sheet,
    soundMode,
    deal,
    play,
    delegated,
    tribute,
    settlement
};

void settle()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

// One action of whoever the table waits for, as the robots would play it.
bool step(GuandanSessionController &table)
{
    const auto &state = table.state();
    const QString local = *state.localPlayerId;
    for (const auto &player : state.players()) {
        const auto hand = state.handsByPlayerId.valueOr(player.id, {});
        if (state.pendingReturnTargetsByPlayerId.contains(player.id)) {
            if (player.id == local)
                table.returnLocalCard(*table.preferredReturnCard(hand));
            else
                table.returnCardForPlayer(*table.preferredReturnCard(hand), player.id);
            return true;
        }
        if (state.pendingTributeTargetsByPlayerId.contains(player.id)) {
            if (player.id == local)
                table.tributeLocalCard(*table.highestTributeCard(hand));
            else
                table.tributeCardForPlayer(*table.highestTributeCard(hand), player.id);
            return true;
        }
    }
    if (state.phase != GuandanGamePhase::playing || !state.currentTurnPlayerId)
        return false;
    const QString id = *state.currentTurnPlayerId;
    const auto cards = table.recommendedPlayCardsForPlayer(id);
    if (cards && id == local)
        table.playLocalCards(*cards);
    else if (cards)
        table.playCardsForPlayer(*cards, id);
    else if (id == local)
        table.passLocalTurn();
    else
        table.passTurnForPlayer(id);
    return true;
}

QWidget *sessionAt(Stage stage)
{
    GuandanSessionScreenServices services;
    services.dealSeeds = GuandanSessionController::derivedDealSeeds();
    // Robots never act on their own here: the pictures show fixed moments.
    services.robotTurnDelay = [] { return std::chrono::hours(1); };
    auto *screen = new GuandanSessionGameScreen({}, services);
    if (stage == Stage::soundMode) {
        screen->createLocalRoom(u"周五晚上的掼蛋局"_s);
        screen->setSoundMuteMode(GuandanSoundMuteMode::voice);
        screen->showSoundMuteModePicker();
        return screen;
    }
    if (stage == Stage::sheet) {
        screen->showCreateRoomSettings();
        screen->createRoomSheet()->setRobotCount(3);
        return screen;
    }
    // A fixed room id: the same deal in every picture.
    GuandanRoomAssistSettings settings;
    settings.robotCount = 3;
    screen->createLocalRoom(u"周五晚上的掼蛋局"_s, settings, QString(), u"GD-4821"_s);
    settle();
    screen->markLocalReadyIfJoined();
    settle();
    auto &table = screen->controller();
    if (stage == Stage::play || stage == Stage::delegated) {
        for (int i = 0; i < 6 && step(table); ++i)
            settle();
    }
    if (stage == Stage::delegated)
        screen->toggleLocalDelegation();
    if (stage == Stage::settlement || stage == Stage::tribute) {
        while (table.state().phase != GuandanGamePhase::scoring && step(table))
            settle();
    }
    if (stage == Stage::tribute) {
        screen->startNextRoundFromSettlement();
        settle();
    }
    settle();
    return screen;
}

ScreenshotCase sessionCase(const QString &name, QList<int> widths, int height, Stage stage)
{
    ScreenshotCase c;
    c.name = name;
    c.widths = std::move(widths);
    c.height = height;
    c.languageNeutral = true;
    c.build = [stage](const ScreenshotContext &) { return sessionAt(stage); };
    c.ready = [](QWidget *) { return true; };
    return c;
}

QList<ScreenshotCase> sessionCases()
{
    return {
        sessionCase(u"guandan-session-new-table"_s, {390, 1280}, 800, Stage::sheet),
        sessionCase(u"guandan-session-sound-mode"_s, {390}, 844, Stage::soundMode),
        sessionCase(u"guandan-session-deal"_s, {1280}, 720, Stage::deal),
        sessionCase(u"guandan-session-play"_s, {390, 1280}, 720, Stage::play),
        sessionCase(u"guandan-session-delegated"_s, {390, 1280}, 720, Stage::delegated),
        sessionCase(u"guandan-session-tribute"_s, {1280}, 720, Stage::tribute),
        sessionCase(u"guandan-session-settlement"_s, {1280}, 720, Stage::settlement),
    };
}

} // namespace

VANTREL_SCREENSHOTS(sessionCases);

} // namespace vantrel::screenshots
