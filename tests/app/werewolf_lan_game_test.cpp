// A Werewolf game moderated on one real controller with five others seated,
// every frame crossing the local HTTP service: the screens open through the
// hub's registry, the seats find the room by a scan, and the game is played
// to a win by clicking. No seat ever shows another's role before the end.
#include "app/vantrel_home.h"
#include "lan_game_screen_test.h"
#include "presentation/gamehub/game_screen_registry.h"
#include "presentation/gamehub/game_window.h"
#include "presentation/games/werewolf/werewolf_game_screen.h"
#include "presentation/kit/elided_label.h"

#include <QAbstractButton>
#include <QLabel>
#include <array>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace vantrel {
namespace {

using test::ControllerSide;

// Takes the first visible widget with that object name and returns null when none shows. Hidden
// widgets are passed over, because a screen may hold a widget that is not on view and a test must
// act on what a user could see.
template<typename W = QAbstractButton> W *control(QWidget *screen, const QString &id)
{
    for (auto *widget : screen->findChildren<W *>(id)) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

// Waits for the control to show enabled (frames arrive over the network), then clicks it.
void click(QWidget *screen, const QString &id)
{
    QAbstractButton *button = nullptr;
    // The lookup runs again on each poll, so a button that appears or is enabled later is still
    // found. ASSERT_TRUE returns from this helper alone; the calling test goes on after a failed
    // click.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            button = control(screen, id);
            return button && button->isEnabled();
        },
        20s))
        << id.toStdString();
    button->click();
}

// Scans until the host's room is listed, then joins it. A scan's pull can
// time out on the way to the host on a loaded machine; as a user would, the
// seat scans again.
void joinByScan(WerewolfGameScreen *screen)
{
    QAbstractButton *join = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            join = control(screen, u"werewolf-join-room-local-werewolf"_s);
            // The join button is looked for before the scan button, so a room already listed is
            // joined without another scan.
            if (join && join->isEnabled())
                return true;
            // A scan is started only when its button is enabled. The poll then returns false, so
            // the listing is looked for on a later round and not right after the click.
            if (auto *scan = control(screen, u"werewolf-scan-rooms-button"_s);
                scan && scan->isEnabled())
                scan->click();
            return false;
        },
        60s))
        << screen->state().roomScanStatus().value_or(QString()).toStdString();
    // join was set by the poll that succeeded, so it is not null here.
    join->click();
}

// Every text the screen shows outside its top bar and dialogs.
QStringList shownTexts(QWidget *screen)
{
    QStringList texts;
    for (auto *label : screen->findChildren<QLabel *>()) {
        // The window comparison leaves out dialogs, which are windows of their own. The parent can
        // be read without a null check, since findChildren returns descendants of the screen. The
        // top bar is recognised by the label's direct parent only.
        if (label->isVisible() && label->window() == screen->window() &&
            !label->parentWidget()->objectName().startsWith(u"werewolfTopBar"_s))
            texts << label->text();
    }
    for (auto *button : screen->findChildren<QAbstractButton *>()) {
        // Buttons get no top bar filter, so their texts are collected from there too.
        if (button->isVisible() && button->window() == screen->window())
            texts << button->text();
    }
    return texts;
}

// Holds one host controller and five seat controllers with the screens opened on them. A screen
// works on a controller it does not own, so the controllers must outlive the screens.
class WerewolfLanGame : public test::LanGameScreenTest
{
protected:
    ControllerSide hostSide;
    std::array<ControllerSide, 5> seatSides;
    std::unique_ptr<WerewolfGameScreen> host;
    std::vector<std::unique_ptr<WerewolfGameScreen>> seats;

    void TearDown() override
    {
        // The screens go first, while the controllers they point to still exist as members of the
        // fixture.
        seats.clear();
        host.reset();
    }

    // Opens the screen by its registry id, as the hub does. The result is null when no factory is
    // registered or the widget is of another type, so callers assert on it before use.
    static std::unique_ptr<WerewolfGameScreen> open(TransferAppController &controller)
    {
        GameScreenContext context;
        context.controller = &controller;
        context.requestClose = [] {};
        const GameScreenFactory factory = gameScreenFactory(u"werewolf"_s);
        auto *widget = factory ? factory(context, nullptr) : nullptr;
        auto screen =
            std::unique_ptr<WerewolfGameScreen>(qobject_cast<WerewolfGameScreen *>(widget));
        if (screen) {
            screen->resize(480, 900);
            // The screen has to be shown, because control() finds visible widgets only and would
            // otherwise return null for each button.
            screen->show();
        }
        return screen;
    }
};

TEST_F(WerewolfLanGame, AModeratedGameOfFiveSeatsIsPlayedToAWin)
{
    TransferAppController &hostController = hostSide.started();
    // Each seat's controller is started and introduced to the host before a screen opens, so the
    // later scans have a known device to ask.
    for (ControllerSide &side : seatSides)
        introduce(hostController, side.started());

    host = open(hostController);
    ASSERT_TRUE(host);
    WerewolfScreenState &hostState = host->state();
    // Variant and seats are set before the start is clicked. The role names and the winner text
    // checked below belong to this same variant.
    hostState.setVariant(WerewolfGameVariant::imposter);
    hostState.removeSeat();
    click(host.get(), u"werewolf-start-round"_s);
    // The session appears some time after the click. The engine pointer taken from it is borrowed
    // and serves to compare the seats with the host's own state.
    ASSERT_TRUE(test::waitUntil([&] { return hostState.session() != nullptr; }, 20s));
    auto *engine = hostState.session();

    // The role names are built from the same string table the screens use, in English and for the
    // imposter variant. Another variant here would make the privacy check look for words no seat
    // would show.
    const WerewolfStrings en(TransferLanguage::english);
    QStringList roleNames;
    for (auto role :
         {WerewolfRole::villager, WerewolfRole::werewolf, WerewolfRole::seer, WerewolfRole::doctor})
        roleNames << en.role(role, WerewolfGameVariant::imposter);

    // The seats join one after another: the next screen opens only once the one before shows its
    // button for revealing the private role.
    for (std::size_t i = 0; i < seatSides.size(); ++i) {
        seats.push_back(open(*seatSides[i].controller));
        ASSERT_TRUE(seats.back());
        WerewolfGameScreen *screen = seats.back().get();
        joinByScan(screen);
        ASSERT_TRUE(test::waitUntil(
            [&] { return control(screen, u"werewolf-lan-reveal-private-role"_s) != nullptr; }, 20s))
            << i;
    }
    // seatScreen() matches on viewerRole, so a role must have reached all five seats before the
    // players are looked up.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return std::all_of(seats.begin(), seats.end(), [](const auto &seat) {
                return seat->state().shownSnapshot().has_value() &&
                       seat->state().shownSnapshot()->viewerRole.has_value();
            });
        },
        20s));

    // Counts the seats really inspected, so that a check which skipped them cannot pass unnoticed.
    int checks = 0;
    // The reveal button is not clicked in this test, so even a seat's own role must stay off its
    // screen. Resolved seats are skipped, since roles may be shown at the end.
    const auto checkPrivacy = [&] {
        for (auto &seat : seats) {
            const auto snapshot = seat->state().shownSnapshot();
            if (!snapshot || snapshot->phase == WerewolfPhase::resolved)
                continue;
            for (const auto &shown : shownTexts(seat.get())) {
                // A substring match also catches a role name inside a longer sentence.
                for (const auto &role : roleNames)
                    EXPECT_FALSE(shown.contains(role)) << shown.toStdString();
            }
            ++checks;
        }
    };
    // Returns the first seat whose own snapshot names the role, or null when there is none.
    const auto seatScreen = [&](WerewolfRole role) -> WerewolfGameScreen * {
        for (auto &seat : seats) {
            const auto snapshot = seat->state().shownSnapshot();
            if (snapshot && snapshot->viewerRole == role)
                return seat.get();
        }
        return nullptr;
    };
    // Seats follow the host with a delay, so this polls their snapshots for up to 20 seconds and
    // leaves the assertion to the caller.
    const auto allInPhase = [&](WerewolfPhase phase) {
        return test::waitUntil(
            [&] {
                return std::all_of(seats.begin(), seats.end(), [&](const auto &seat) {
                    const auto snapshot = seat->state().shownSnapshot();
                    return snapshot && snapshot->phase == phase;
                });
            },
            20s);
    };
    checkPrivacy();

    auto *wolf = seatScreen(WerewolfRole::werewolf);
    auto *seer = seatScreen(WerewolfRole::seer);
    auto *doctor = seatScreen(WerewolfRole::doctor);
    ASSERT_TRUE(wolf && seer && doctor);
    const auto wolfId = *wolf->state().shownSnapshot()->viewerPlayerId;
    // The victim is the first target the rules offer the wolf, so it may be a villager, the seer
    // or the doctor.
    const auto victim = WerewolfScreenState::targetsFor(*wolf->state().shownSnapshot(),
                                                        WerewolfActionIntentType::nightWolfTarget)
                            .first()
                            .id;
    // A target button's object name ends in the player id. As click() waits for an enabled button,
    // no separate wait is needed between the night actions.
    click(wolf, u"werewolf-lan-target-"_s + victim);
    click(seer, u"werewolf-lan-target-"_s + wolfId);
    // The doctor protects nobody, so the wolf's choice is not undone.
    click(doctor, u"werewolf-lan-skip-night-doctor-protect"_s);
    checkPrivacy();
    click(host.get(), u"werewolf-resolve-night"_s);
    click(host.get(), u"werewolf-finish-discussion"_s);
    click(host.get(), u"werewolf-begin-voting"_s);
    // The votes below are chosen from the seats' snapshots, so all of them must have reached the
    // voting phase first.
    ASSERT_TRUE(allInPhase(WerewolfPhase::voting));
    checkPrivacy();

    // Every living seat votes at once: the wolf for a villager, the others
    // for the wolf. Each vote reaches the host's count.
    int votes = 0;
    for (auto &seat : seats) {
        const auto snapshot = seat->state().shownSnapshot();
        // The host's engine decides who is alive. With one of five dead, four seats vote: three
        // for the wolf and the wolf for somebody else.
        if (!engine->state().findPlayer(*snapshot->viewerPlayerId)->alive)
            continue;
        QString target = wolfId;
        if (seat.get() == wolf) {
            for (const auto &player :
                 WerewolfScreenState::targetsFor(*snapshot, WerewolfActionIntentType::castVote)) {
                // The wolf's own id is passed over, so its vote cannot add to the count against
                // itself.
                if (player.id != wolfId) {
                    target = player.id;
                    break;
                }
            }
        }
        click(seat.get(), u"werewolf-lan-target-"_s + target);
        ++votes;
    }
    // The votes cross the network, so the host must hold all of them before the vote is resolved;
    // resolving earlier would count fewer.
    ASSERT_TRUE(
        test::waitUntil([&] { return int(engine->state().votesByVoterId.size()) == votes; }, 20s))
        << engine->state().votesByVoterId.size() << " of " << votes;
    checkPrivacy();
    click(host.get(), u"werewolf-resolve-vote"_s);

    // The host's phase is read straight after the click, without waiting, while the seats get time
    // for the frame to arrive.
    ASSERT_EQ(engine->state().phase, WerewolfPhase::resolved);
    ASSERT_TRUE(allInPhase(WerewolfPhase::resolved));
    for (auto &seat : seats) {
        QLabel *label = nullptr;
        // The assignment is also the condition: the label is kept once found, and a null keeps the
        // poll going.
        ASSERT_TRUE(test::waitUntil(
            [&] { return (label = control<QLabel>(seat.get(), u"werewolf-lan-winner"_s)); }, 20s));
        EXPECT_EQ(label->text(), u"Crew win"_s);
    }
    // Four privacy checks over five seats make 20 when none is skipped, so at least 11 inspections
    // must have taken place.
    EXPECT_GT(checks, 10);
}

} // namespace
} // namespace vantrel

// A second device finds a Mafia table in its Game Center and joins it from
// there: the host seats it (the join carries the room's own token) and the
// seat is titled by the room's variant.
TEST_F(WerewolfLanGame, ATableJoinedFromTheGameCenterSeatsTheDeviceUnderItsVariant)
{
    TransferAppController &hostController = hostSide.started();
    TransferAppController &seatController = seatSides[0].started();
    introduce(hostController, seatController);
    host = open(hostController);
    ASSERT_TRUE(host);
    host->state().setVariant(WerewolfGameVariant::mafia);
    click(host.get(), u"werewolf-start-round"_s);
    // The binding is needed at the end to ask the host which player the device was given.
    ASSERT_TRUE(test::waitUntil([&] { return host->state().hostBinding() != nullptr; }, 20s));

    VantrelHome::Inputs inputs;
    inputs.controller = &seatController;
    VantrelHome home(inputs);
    home.resize(1280, 860);
    home.show();
    home.openGameHome();
    std::optional<NearbyGameRoomSummary> listed;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // The summary is copied out of the list, so it stays valid after a later refresh. A
            // refresh is asked for only when none is running, otherwise each poll would start
            // another.
            for (const auto &room : home.rooms().nearbyRoomSummaries(LanGame::werewolf, {}))
                listed = room;
            // A pull can time out on a loaded machine: the user refreshes.
            if (!listed && !home.rooms().isRefreshing(LanGame::werewolf))
                home.refreshGameHome();
            return listed.has_value();
        },
        60s));
    EXPECT_EQ(listed->title, u"Mafia"_s);

    home.joinGameHomeRoom(*listed);
    // The game window is expected as soon as the join call returns; being seated takes a network
    // round trip and is waited for below.
    ASSERT_TRUE(home.gameWindow(LanGame::werewolf));
    auto *seat = qobject_cast<WerewolfGameScreen *>(home.gameWindow(LanGame::werewolf)->screen());
    ASSERT_TRUE(seat);
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const auto snapshot = seat->state().shownSnapshot();
            return snapshot && snapshot->viewerPlayerId.has_value();
        },
        30s))
        << seat->state().lanStatus().value_or(QString()).toStdString();
    // The seat's snapshot shows its own view of the join; this confirms that the host holds the
    // same device under a player.
    EXPECT_TRUE(host->state().hostBinding()->playerIdForDevice(seatController.identity()->id));
    auto *title = control<ElidedLabel>(seat, u"werewolf-title"_s);
    ASSERT_TRUE(title);
    // The full text is compared because the label may shorten what it displays when space is
    // tight.
    EXPECT_EQ(title->fullText(), u"Mafia"_s);
}
