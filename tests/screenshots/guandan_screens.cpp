// The Guandan table: the lobby, the phone player upright and in landscape
// with a full hand and a trick on the table, the tablet table display, and
// the round's settlement in each of its three themes.
#include "presentation/games/guandan/guandan_game_screen.h"
#include "screenshot_registry.h"

using namespace Qt::StringLiterals;

namespace vantrel::screenshots {

namespace {

// The deck has to be given for the second copy of a card, or both copies would be equal in suit,
// rank and deck.
GuandanCard card(GuandanSuit suit, GuandanRank rank, int deck = 0)
{
    return GuandanCard{suit, rank, deck};
}

// Fills in what the four seats have in common. The local, turn and robot marks keep their
// defaults, and the callers set them on the players they apply to.
GuandanPlayerHud player(const QString &id, const QString &name, GuandanSeat seat,
                        const QString &seatLabel, int cards)
{
    GuandanPlayerHud p;
    p.id = id;
    p.name = name;
    p.seat = seat;
    p.seatLabel = seatLabel;
    // Any seat label other than the opponents' one counts as the own team, so the partner and the
    // local player both get the team's label without a case of their own.
    p.teamLabel = seatLabel == u"对手"_s ? u"对手"_s : u"本队"_s;
    p.cardsLeft = cards;
    p.isReady = true;
    return p;
}

// A full deal of 27 cards, a quarter of two 54-card packs, and the same number that playingTable()
// gives as the local player's count. The order is part of the data: jokers, then the sevens
// because the table plays level 7, then ace down to two. Callers pick cards by index, so inserting
// or moving one changes their selection.
QList<GuandanCard> fullHand()
{
    using S = GuandanSuit;
    using R = GuandanRank;
    return {card(S::joker, R::bigJoker),  card(S::joker, R::smallJoker), card(S::hearts, R::seven),
            card(S::spades, R::seven),    card(S::hearts, R::ace),       card(S::clubs, R::ace),
            card(S::diamonds, R::ace, 1), card(S::spades, R::king),      card(S::hearts, R::king),
            card(S::clubs, R::queen),     card(S::diamonds, R::queen),   card(S::spades, R::jack),
            card(S::hearts, R::ten),      card(S::hearts, R::ten, 1),    card(S::clubs, R::ten),
            card(S::spades, R::nine),     card(S::diamonds, R::eight),   card(S::clubs, R::eight),
            card(S::spades, R::six),      card(S::hearts, R::five),      card(S::clubs, R::five),
            card(S::diamonds, R::four),   card(S::spades, R::four),      card(S::hearts, R::three),
            card(S::clubs, R::three),     card(S::diamonds, R::two),     card(S::spades, R::two)};
}

// A table in play: the local player south, on turn, three cards selected,
// the west player holding the trick with a pair straight.
GuandanGameSnapshot playingTable()
{
    // The other tables in these cases, apart from the lobby, start from this snapshot and change
    // what differs. A new value set here therefore shows up in the waiting, watched and settled
    // pictures as well, unless they reset it.
    GuandanGameSnapshot s;
    s.title = u"周五晚上的掼蛋局"_s;
    s.roomId = u"GD-4821"_s;
    s.phaseLabel = u"对局中"_s;
    s.levelLabel = u"打 7"_s;
    s.localPlayerId = u"player-3"_s;
    s.hostName = u"林晓"_s;
    s.tableDisplayConnected = true;
    s.notice = u"西家出了连对，轮到你出牌"_s;
    s.allowHints = true;
    s.allowCardCounting = true;
    GuandanPlayerHud north = player(u"player-1"_s, u"林晓"_s, GuandanSeat::north, u"队友"_s, 19);
    // Two cards left against the 27 of the local player: the seats cover a nearly empty hand as
    // well as a full one.
    GuandanPlayerHud east = player(u"player-2"_s, u"机器人阿东"_s, GuandanSeat::east, u"对手"_s, 2);
    east.isRobot = true;
    GuandanPlayerHud me = player(u"player-3"_s, u"我"_s, GuandanSeat::south, u"我"_s, 27);
    me.isLocal = true;
    me.isCurrentTurn = true;
    GuandanPlayerHud west = player(u"player-4"_s, u"周末"_s, GuandanSeat::west, u"对手"_s, 12);
    west.actionLabel = u"连对"_s;
    // Three pairs in sequence, four to six. The spade six is from deck 1 because the local hand
    // already holds the one from deck 0, and a card must not be in two places.
    west.cards = {card(GuandanSuit::hearts, GuandanRank::four),
                  card(GuandanSuit::clubs, GuandanRank::four),
                  card(GuandanSuit::spades, GuandanRank::five),
                  card(GuandanSuit::diamonds, GuandanRank::five),
                  card(GuandanSuit::hearts, GuandanRank::six),
                  card(GuandanSuit::spades, GuandanRank::six, 1)};
    // Copied from the west player after the cards are set, so that the seat and the last trick
    // agree.
    s.lastTrickCards = west.cards;
    // The order matters to waitingTable(), which frees the east seat by removing index 1.
    s.players = {north, east, me, west};
    s.hand = fullHand();
    // Indexes 12 to 14 are the three tens of the hand: hearts from deck 0, hearts from deck 1 and
    // clubs. The selection is kept as card ids, so it has to name cards that are in s.hand.
    s.selectedCardIds = {fullHand().at(12).id(), fullHand().at(13).id(), fullHand().at(14).id()};
    s.teamLevels = {{u"我方"_s, u"7"_s, true}, {u"对方"_s, u"10"_s, false}};
    // The counts fit the rest of the table: fours, fives and sixes each include at least the pair
    // lying in the west trick, and the one small joker played plus the one in hand make the two of
    // a double pack.
    s.playedRankCounts = {{GuandanRank::three, 2},     {GuandanRank::four, 3},
                          {GuandanRank::five, 2},      {GuandanRank::six, 2},
                          {GuandanRank::ten, 1},       {GuandanRank::king, 4},
                          {GuandanRank::smallJoker, 1}};
    return s;
}

// Turns the table in play back into one before the deal. Everything that speaks of a running round
// has to be cleared, both on the snapshot and on each player, or the waiting picture would show
// leftover cards, labels or a turn.
GuandanGameSnapshot waitingTable()
{
    GuandanGameSnapshot s = playingTable();
    s.phaseLabel = u"等待入座"_s;
    s.notice = u"等待玩家入座并准备"_s;
    s.hand.clear();
    s.lastTrickCards.clear();
    s.selectedCardIds.clear();
    s.playedRankCounts.clear();
    // Frees the east seat, leaving three players. The remaining ones move up, so from here on
    // index 1 is the local player and no longer east.
    s.players.removeAt(1);
    for (GuandanPlayerHud &p : s.players) {
        p.cards.clear();
        p.actionLabel.clear();
        p.cardsLeft = 0;
        p.isCurrentTurn = false;
        // The local player is the one not yet ready; the others already are, which matches a
        // notice that waits for players to get ready.
        p.isReady = !p.isLocal;
    }
    return s;
}

// The table in play seen by a watcher: no hand, every seat where it is, the
// south player at the bottom, the west player handed to the host's robot.
GuandanGameSnapshot watchedTable()
{
    // The local id belongs to none of the four players, so no seat may stay marked as local. The
    // trick and the turn mark on the south player are kept, since a watcher follows the same play.
    GuandanGameSnapshot s = playingTable();
    s.localPlayerId = u"spectator-tv"_s;
    s.notice = u"西家出了连对，轮到南家出牌"_s;
    // Hand and selection go together: selected ids without their cards would point at nothing.
    s.hand.clear();
    s.selectedCardIds.clear();
    for (GuandanPlayerHud &p : s.players) {
        p.isLocal = false;
        // The south player is called 'me' in the base table, which makes no sense to a watcher, so
        // the seat gets a proper name.
        if (p.id == u"player-3"_s)
            p.name = u"阿南"_s;
        // Assigned to every player in turn, which leaves it true for player-4 alone.
        p.isDelegated = p.id == u"player-4"_s;
    }
    return s;
}

// A table waiting for its deal seen by a watcher: a seat free, the
// players ready, the watcher's own line under the table.
GuandanGameSnapshot watchedWaitingTable()
{
    // The waiting table has no hand or selection left, so what remains is to swap the local
    // player's view for the watcher's.
    GuandanGameSnapshot s = waitingTable();
    s.localPlayerId = u"spectator-tv"_s;
    s.watching = true;
    s.notice = u"游客观战中，打牌人允许后才显示对应手牌"_s;
    for (GuandanPlayerHud &p : s.players) {
        // Has to come before isLocal is cleared further down, because that mark is what finds the
        // player to rename.
        if (p.isLocal)
            p.name = u"阿南"_s;
        // A watcher sees the teams by their seats.
        p.seatLabel =
            p.seat == GuandanSeat::east || p.seat == GuandanSeat::west ? u"东西"_s : u"南北"_s;
        p.isLocal = false;
        // Overrides the waiting table, where the local player was not ready.
        p.isReady = true;
    }
    return s;
}

// Lays a finished round over the table in play, whose hand and last trick stay in the snapshot.
// The finishing order is the same for every tone; what changes is the headline, the winner, the
// steps and the winner marks.
GuandanGameSnapshot settledTable(GuandanRoundResultTone tone)
{
    GuandanGameSnapshot s = playingTable();
    s.phaseLabel = u"结算"_s;
    GuandanTableRoundSettlement r;
    r.roundNumber = 3;
    r.tone = tone;
    r.headline = tone == GuandanRoundResultTone::victory  ? u"本局获胜"_s
                 : tone == GuandanRoundResultTone::defeat ? u"本局失利"_s
                                                          : u"本局结束"_s;
    r.winnerLabel = tone == GuandanRoundResultTone::defeat ? u"对方"_s : u"我方"_s;
    r.levelLabel = u"打 7"_s;
    r.nextLevelLabel = u"打 10"_s;
    // Three steps take the own team from level 7 to level 10, the next level named above. A
    // neutral round counts none.
    r.upgradeSteps = tone == GuandanRoundResultTone::neutral ? 0 : 3;
    // A neutral result counts as won here, in line with the winner label above. For a defeat the
    // marks flip: the first two rows, the own team, get false and the two opponents true.
    const bool weWon = tone != GuandanRoundResultTone::defeat;
    r.placements = {{u"player-3"_s, u"我"_s, u"头游"_s, u"本队"_s, 1, true, weWon, {}},
                    {u"player-1"_s, u"林晓"_s, u"二游"_s, u"本队"_s, 2, false, weWon, {}},
                    {u"player-4"_s, u"周末"_s, u"三游"_s, u"对手"_s, 3, false, !weWon, {}},
                    {u"player-2"_s, u"机器人阿东"_s, u"末游"_s, u"对手"_s, 4, false, !weWon, {}}};
    r.teamLevels = {{u"我方"_s, u"10"_s, true}, {u"对方"_s, u"10"_s, false}};
    // The settlement is assigned once it is complete, because later changes to r would not reach
    // the snapshot.
    s.settlement = r;
    return s;
}

// One room for each state a visitor can meet: open with three of four seats taken, password needed
// with two of four, and full with four of four. The rooms are filled by position, so a field added
// to GuandanLobbyRoom in the middle would shift the values after it.
GuandanGameSnapshot lobbyTables()
{
    GuandanGameSnapshot s;
    GuandanLobbyRoom a{u"r1"_s,     u"周五晚上的掼蛋局"_s,
                       u"林晓"_s,   u"打 7"_s,
                       u"可加入"_s, 3,
                       4,           true,
                       true,        true,
                       false,       1,
                       {}};
    GuandanLobbyRoom b{u"r2"_s, u"公司午休桌"_s, u"老王"_s, u"打 2"_s, u"需密码"_s, 2, 4,
                       false,   false,           false,     true,      0,           {}};
    GuandanLobbyRoom c{u"r3"_s, u"一楼大厅"_s, u"小周"_s, u"打 A"_s, u"满员"_s, 4, 4,
                       true,    false,         true,      false,     2,         {}};
    s.nearbyRooms = {a, b, c};
    return s;
}

// Gives the screens callbacks that exist but do nothing, so a screen that checks for one finds it
// set, and a picture starts no action. The effect cases pass an empty set instead.
GuandanGameScreenCallbacks allCallbacks()
{
    GuandanGameScreenCallbacks c;
    c.onCreateRoom = [] {};
    c.onJoinLocalSeat = [](const GuandanLobbyRoom &) {};
    c.onLeaveLocalRoom = [] {};
    c.onMarkReady = [] {};
    c.onPlayCards = [](const QList<GuandanCard> &) {};
    c.onPass = [] {};
    c.onHint = [] {};
    c.onChangeSeat = [](GuandanSeat) {};
    c.onOpenEffectsDebug = [] {};
    c.onMinimize = [] {};
    c.onShowLatestRoundArchive = [] {};
    c.onStartNextRound = [] {};
    c.onEndGame = [] {};
    c.onClearRoundReplay = [] {};
    return c;
}

// Takes the snapshot as a function, so each view gets a freshly built one and the case stores no
// table data of its own.
ScreenshotCase guandanCase(const QString &name, QList<int> widths, int height,
                           std::function<GuandanGameSnapshot()> snapshot,
                           GuandanGameSurface surface)
{
    ScreenshotCase c;
    c.name = name;
    c.widths = std::move(widths);
    c.height = height;
    c.languageNeutral = true;
    c.build = [snapshot, surface](const ScreenshotContext &) -> QWidget * {
        return new GuandanGameScreen(snapshot(), surface, allCallbacks());
    };
    // These screens show a still state with no effect to hold, so there is nothing to prepare
    // before the picture.
    c.ready = [](QWidget *) { return true; };
    return c;
}

QList<ScreenshotCase> guandanCases()
{
    using Surface = GuandanGameSurface;
    // The lobby widths 839 and 840 lie one pixel apart, so a layout that changes between them
    // shows as a difference between two pictures. The phone sizes 390 by 844 and 844 by 390 are
    // one screen turned on its side.
    return {
        guandanCase(u"guandan-lobby"_s, {390, 839, 840, 1280}, 900, lobbyTables, Surface::lobby),
        guandanCase(
            u"guandan-lobby-empty"_s, {840}, 700, [] { return GuandanGameSnapshot{}; },
            Surface::lobby),
        guandanCase(u"guandan-phone-upright"_s, {390}, 844, playingTable, Surface::phonePlayer),
        guandanCase(u"guandan-phone-upright-waiting"_s, {390}, 844, waitingTable,
                    Surface::phonePlayer),
        guandanCase(u"guandan-landscape-phone"_s, {844}, 390, playingTable, Surface::phonePlayer),
        guandanCase(u"guandan-landscape"_s, {1280}, 720, playingTable, Surface::phonePlayer),
        guandanCase(u"guandan-landscape-hd"_s, {1920}, 1080, playingTable, Surface::phonePlayer),
        guandanCase(u"guandan-landscape-waiting"_s, {1280}, 720, waitingTable,
                    Surface::phonePlayer),
        guandanCase(u"guandan-landscape-watching"_s, {1280}, 720, watchedTable,
                    Surface::phonePlayer),
        guandanCase(u"guandan-phone-upright-watching-waiting"_s, {420}, 800, watchedWaitingTable,
                    Surface::phonePlayer),
        guandanCase(u"guandan-landscape-watching-waiting"_s, {1280}, 720, watchedWaitingTable,
                    Surface::phonePlayer),
        guandanCase(u"guandan-tablet"_s, {1280}, 800, playingTable, Surface::tabletTable),
        guandanCase(u"guandan-tablet-large"_s, {2560}, 1600, playingTable, Surface::tabletTable),
        guandanCase(
            u"guandan-settlement-victory"_s, {390, 1280}, 800,
            [] { return settledTable(GuandanRoundResultTone::victory); }, Surface::tabletTable),
        guandanCase(
            u"guandan-settlement-defeat"_s, {559, 1280}, 800,
            [] { return settledTable(GuandanRoundResultTone::defeat); }, Surface::phonePlayer),
        guandanCase(
            u"guandan-settlement-neutral"_s, {1280}, 800,
            [] {
                // This case needs more than settledTable() gives: a settlement with a replay
                // running over it. The cue borrows the last trick from the snapshot, so the
                // replayed move shows the same pair sequence that the west player laid.
                GuandanGameSnapshot s = settledTable(GuandanRoundResultTone::neutral);
                s.replayCue = GuandanRoundReplayCue{
                    3, 7, 41, u"西家出牌"_s, u"连对"_s, s.lastTrickCards, true};
                return s;
            },
            Surface::tabletTable),
    };
}

} // namespace

// The list above is the whole of what gets registered from here; a snapshot function that no case
// names yields no picture.
VANTREL_SCREENSHOTS(guandanCases);

} // namespace vantrel::screenshots
