// The Hold'em table: two, three (one seat away), six and ten seats during a
// hand, a showdown with side pots on the host's table and the same hand as a
// joined device sees it.
// The betting controls follow the locale of the place they sit in, so each
// interface language shows its own variant; one case shows Traditional Chinese.
#include "application/holdem/texas_holdem_session_controller.h"
#include "domain/holdem/texas_holdem_action_intent.h"
#include "domain/holdem/texas_holdem_rules.h"
#include "platform/json.h"
#include "presentation/games/holdem/holdem_table_view.h"
#include "screenshot_registry.h"

using namespace Qt::StringLiterals;

namespace vantrel::screenshots {

namespace {

// Builds Hold'em table widgets for the screenshots by playing hands through the session controller
// instead of filling in seats and pots by hand. session() seats the players, and midHand() or
// showdownTable() then drives the betting through actAs() until the wanted moment. The result
// reaches the widget through a view model, or as a snapshot that has been through JSON. settled()
// serves as the readiness test and ends the animations before the picture is taken.
const QStringList roster{u"You"_s, u"Ming"_s, u"Kai"_s, u"Nora"_s, u"Ada"_s,
                         u"Ben"_s, u"Cy"_s,   u"Dee"_s, u"Eli"_s,  u"Fox"_s};

// Seat i becomes "player-<i+1>", and that id also keys its stack, so both must be built from the
// same index. Names come from the roster, which allows at most ten stacks.
TexasHoldemSessionController session(const std::vector<qint64> &stacks)
{
    std::vector<TexasHoldemParticipant> participants;
    QHash<QString, qint64> starting;
    for (int i = 0; i < int(stacks.size()); ++i) {
        const QString id = u"player-%1"_s.arg(i + 1);
        participants.push_back({u"participant-%1"_s.arg(i + 1), id, roster[i], i});
        starting.insert(id, stacks[std::size_t(i)]);
    }
    // The last argument is one less than the number of seats, capped at 7: two stacks give 1, six
    // give 5 and ten give 7.
    return TexasHoldemSessionController(participants, starting, 10, 20,
                                        std::min(int(stacks.size()) - 1, 7));
}

// Acts for whichever seat is on turn, so callers choose only the action. Some seat must be on
// turn, which both betting loops test before they call this.
void actAs(TexasHoldemSessionController &table, TexasHoldemActionType type,
           std::optional<qint64> target = std::nullopt)
{
    const TexasHoldemHandState &hand = *table.currentHand();
    const QString actor = hand.seats[std::size_t(*hand.currentTurnIndex)].player.id;
    table.applyIntent({actor, type, target});
}

// Everyone calls round by round until "player-1" is to act on the flop;
// with `folds`, the first seats to act after the raise fold instead. The
// `away` seats are shown played by the robot while their devices are away.
HoldemTableView *midHand(const ScreenshotContext &context, int seats, int folds = 0,
                         const QStringList &away = {})
{
    TexasHoldemSessionController table = session(std::vector<qint64>(std::size_t(seats), 1000));
    table.startHand(2026);
    int guard = 0;
    // Ends after 40 actions at the latest, so a hand that never brings "player-1" to the flop
    // still gives a picture.
    while (guard++ < 40) {
        const TexasHoldemHandState &hand = *table.currentHand();
        if (!hand.currentTurnIndex)
            break;
        const bool local =
            hand.seats[std::size_t(*hand.currentTurnIndex)].player.id == u"player-1"_s;
        if (local && hand.street == TexasHoldemStreet::flop)
            break;
        // With three or more seats, 2 % seats is 2, so the seat at index 2 raises whenever it acts
        // preflop; with two seats nobody raises. In the fold branch the countdown stands last, so
        // "player-1" and the raiser use up no fold: folds = 2 goes to 1, then 0, and later seats
        // call or check.
        if (hand.street == TexasHoldemStreet::preflop && *hand.currentTurnIndex == 2 % seats &&
            seats > 2)
            actAs(table, TexasHoldemActionType::raise, 60);
        else if (folds > 0 && !local && hand.street == TexasHoldemStreet::preflop && folds--)
            actAs(table, TexasHoldemActionType::fold);
        else
            actAs(table, hand.callAmountFor(*hand.currentTurnIndex) > 0
                             ? TexasHoldemActionType::call
                             : TexasHoldemActionType::check);
    }
    auto *view = new HoldemTableView;
    view->setLocale(QLocale(transferLanguageCode(context.language)));
    HoldemTableViewModel model;
    model.table.state = *table.currentHand();
    model.table.localPlayerId = u"player-1"_s;
    // This only marks the seats in the view model. The loop above played them like the others.
    model.table.awayPlayerIds = away;
    model.handNumber = table.handNumber();
    model.actionFeed = table.actionFeed();
    model.offerResetHand = true;
    view->apply(model);
    return view;
}

// Four stacks all in preflop: a main pot and two side pots, settled.
TexasHoldemSessionController showdownTable()
{
    // The stacks give a main pot of 4 x 150 = 600, a side pot of 3 x 250 = 750 and another of 2 x
    // 500 = 1000. The last 600 of the largest stack is matched by nobody.
    TexasHoldemSessionController table = session({150, 400, 900, 1500});
    table.startHand(2027);
    int guard = 0;
    // The turn is tested first because actAs() needs a seat to act; the guard allows ten actions
    // at most.
    while (table.currentHand()->currentTurnIndex && guard++ < 10)
        actAs(table, TexasHoldemActionType::allIn);
    return table;
}

// Unlike clientShowdown(), this does not settle the hand: it works out the showdown from the
// finished hand with the rules and puts the result into the model itself.
HoldemTableView *hostShowdown(const ScreenshotContext &context)
{
    TexasHoldemSessionController table = showdownTable();
    const TexasHoldemHandState hand = *table.currentHand();
    auto *view = new HoldemTableView;
    view->setLocale(QLocale(transferLanguageCode(context.language)));
    HoldemTableViewModel model;
    model.table.state = hand;
    model.table.localPlayerId = u"player-1"_s;
    model.table.showdown = TexasHoldemRules::showdown(hand);
    // Reads the showdown stored one line earlier, so the two assignments must keep this order.
    model.table.winningHandCards = holdemWinningHandCardsFromShowdown(model.table.showdown, hand);
    model.handNumber = table.handNumber();
    model.actionFeed = table.actionFeed();
    model.offerNextHand = true;
    model.offerResetHand = true;
    view->apply(model);
    return view;
}

HoldemTableView *clientShowdown(const ScreenshotContext &context, const QString &locale)
{
    TexasHoldemSessionController table = showdownTable();
    // Settling comes before the snapshot, so the snapshot is taken from the settled table.
    table.settleCurrentHand();
    // Writing the snapshot out as JSON text and parsing it again means the view shows only what
    // survives that trip, as seen by "player-3".
    const auto snapshot = TexasHoldemTableSnapshot::fromJson(
        Json::parse(table.snapshotFor(u"player-3"_s).toJson().dump()));
    auto *view = new HoldemTableView;
    // An empty locale falls back to the language of the current run; the Traditional Chinese case
    // passes its own and so ignores it.
    view->setLocale(QLocale(locale.isEmpty() ? transferLanguageCode(context.language) : locale));
    view->setSnapshot(snapshot, u"player-3"_s);
    return view;
}

// Returns true at the first call, but acts on the view each time it is polled. The cast holds
// because each builder in this list returns a HoldemTableView.
bool settled(QWidget *view)
{
    static_cast<HoldemTableView *>(view)->table()->finishAnimations();
    return true;
}

QList<ScreenshotCase> holdemCases()
{
    const QList<int> widths{1280, 430};
    return {
        {u"holdem_table_2_seats"_s, widths, 860,
         [](const ScreenshotContext &c) { return midHand(c, 2); }, settled},
        {u"holdem_table_6_seats"_s, widths, 860,
         [](const ScreenshotContext &c) { return midHand(c, 6); }, settled},
        {u"holdem_table_6_seats_folds"_s, widths, 860,
         [](const ScreenshotContext &c) { return midHand(c, 6, 2); }, settled},
        {u"holdem_table_3_seats_away"_s, widths, 720,
         [](const ScreenshotContext &c) { return midHand(c, 3, 0, {u"player-3"_s}); }, settled},
        {u"holdem_table_10_seats"_s,
         {1920, 430},
         1000,
         [](const ScreenshotContext &c) { return midHand(c, 10); },
         settled},
        {u"holdem_showdown_side_pots"_s, widths, 860, hostShowdown, settled},
        {u"holdem_snapshot_showdown"_s, widths, 860,
         [](const ScreenshotContext &c) { return clientShowdown(c, {}); }, settled},
        {u"holdem_snapshot_showdown_zh_hant"_s,
         {1280},
         860,
         [](const ScreenshotContext &c) { return clientShowdown(c, u"zh_TW"_s); },
         settled},
    };
}

} // namespace

VANTREL_SCREENSHOTS(holdemCases);

} // namespace vantrel::screenshots
