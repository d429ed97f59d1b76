/*
 * Puts Werewolf screens through simulated presses and checks the texts, buttons and layout a
 * person would see, along with the game state behind them. For networked play a host screen and
 * its seats sit on one test bus: a press goes out as a frame, the bus delivers it, the receiving
 * screen's state handles it and faces are rebuilt. The click helper settles the bus after its
 * press, and controls are looked up again by object name because a rebuild replaces them. Tests of
 * a single screen use no bus and ask for the rebuild directly.
 */
#include "presentation/games/werewolf/werewolf_game_screen.h"

#include "domain/werewolf/werewolf_rules.h"
#include "infrastructure/assets/packaged_asset_bundle.h"
#include "platform/json.h"
#include "presentation/kit/elided_label.h"
#include "presentation/kit/snack_bar.h"
#include "support/json_text.h"
#include "support/lan_game_bus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// A device on the bus showing the Werewolf screen.
struct ScreenDevice
{
    // Joins the bus as a peer and gives the screen that peer to work through; frames the peer
    // receives go to the screen's state. The peer's name is its id in capitals, so seat0 is SEAT0.
    ScreenDevice(test::LanGameBus &bus, const QString &id, TransferLanguage language)
        : peer(bus.addPeer(id, id.toUpper()))
    {
        WerewolfScreenState::Inputs inputs;
        inputs.language = language;
        inputs.identity = {peer.deviceId(), peer.name(), u"linux"_s, peer.publicKey()};
        // A fixed seed in place of chance, so each run deals the same roles.
        inputs.seedSource = [] { return WerewolfRules::demoSeed; };
        screen = std::make_unique<WerewolfGameScreen>(&peer, inputs,
                                                      WerewolfGameScreen::Callbacks{[] {}, {}});
        screen->resize(480, 900);
        screen->show();
        // The handler holds this device's address, so a device must stay where it was built; the
        // hosted table keeps its seats behind pointers, and a growing vector moves only those.
        peer.onFrame = [this](const LanGameFrame &frame) {
            WerewolfLanFrame envelope;
            // Assigning through the base type fills only the part the envelope shares with the bus
            // frame; the envelope's own members keep their defaults.
            static_cast<LanGameFrame &>(envelope) = frame;
            screen->state().handleLanFrame(envelope);
        };
    }

    test::LanGameBus::Peer &peer;
    std::unique_ptr<WerewolfGameScreen> screen;
};

// Lets frames arrive and rebuilt faces replace the old ones.
void settle(test::LanGameBus &bus)
{
    // More than one round, because handling a frame or dropping a widget can lead to further
    // frames and rebuilds.
    for (int i = 0; i < 3; ++i) {
        bus.settle();
        // Carries out pending deleteLater calls, which otherwise wait for an event loop; until
        // then old widgets can still be found under their object names.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

template<typename W = QAbstractButton> W *control(QWidget *screen, const QString &id)
{
    // Several widgets can bear one object name, for instance a face on its way out and its
    // replacement, so the first visible one counts. The result is null when none is visible.
    for (auto *widget : screen->findChildren<W *>(id)) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

void click(test::LanGameBus &bus, QWidget *screen, const QString &id)
{
    auto *button = control(screen, id);
    // A failed assertion leaves only this helper, not the calling test, which goes on with the
    // failure recorded.
    ASSERT_TRUE(button) << id.toStdString();
    ASSERT_TRUE(button->isEnabled()) << id.toStdString();
    button->click();
    settle(bus);
}

// Every text the screen shows outside its top bar and dialogs.
QStringList shownTexts(QWidget *screen)
{
    QStringList texts;
    for (auto *label : screen->findChildren<QLabel *>()) {
        // A dialog is a child of the screen but a window of its own, which is how its labels are
        // told apart. The top bar is recognised by the label's direct parent.
        if (label->isVisible() && label->window() == screen->window() &&
            !label->parentWidget()->objectName().startsWith(u"werewolfTopBar"_s))
            texts << label->text();
    }
    for (auto *button : screen->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->window() == screen->window())
            texts << button->text();
    }
    return texts;
}

// A host screen with an imposter game of five seats, and five screens seated
// at it through a room scan.
class WerewolfHostedTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto &hostState = host.screen->state();
        hostState.setVariant(WerewolfGameVariant::imposter);
        // The form starts with six seats; this takes it to five, and has to come before the round
        // starts.
        hostState.removeSeat();
        settle(bus);
        click(bus, host.screen.get(), u"werewolf-start-round"_s);
        // Not owned: it points to the host's session, and lets tests move the game on or read its
        // true state without a press on the host's screen.
        engine = hostState.session();
        ASSERT_TRUE(engine);
        for (int i = 0; i < 5; ++i) {
            seats.push_back(
                std::make_unique<ScreenDevice>(bus, u"seat%1"_s.arg(i), TransferLanguage::english));
            auto *screen = seats.back()->screen.get();
            click(bus, screen, u"werewolf-scan-rooms-button"_s);
            click(bus, screen, u"werewolf-join-room-local-werewolf"_s);
            // The reveal button belongs to a taken seat, so its presence shows that the join went
            // through before the next device scans.
            ASSERT_TRUE(control(screen, u"werewolf-lan-reveal-private-role"_s)) << i;
        }
    }

    // First of the members, so it is destroyed last: the host and the seats hold references to its
    // peers.
    test::LanGameBus bus;
    ScreenDevice host{bus, u"host"_s, TransferLanguage::english};
    std::vector<std::unique_ptr<ScreenDevice>> seats;
    WerewolfSessionController *engine = nullptr;
};

WerewolfGameScreen *seatWith(const std::vector<std::unique_ptr<ScreenDevice>> &seats,
                             WerewolfRole role)
{
    for (const auto &seat : seats) {
        // Asks each seat for its own snapshot rather than the host's state, so a seat that has
        // none yet is passed over. For a role held by several players the first such seat is
        // returned.
        const auto snapshot = seat->screen->state().shownSnapshot();
        if (snapshot && snapshot->viewerRole == role)
            return seat->screen.get();
    }
    return nullptr;
}

} // namespace

TEST(WerewolfGameScreenTest, SetupFormFollowsTheSeatLimits)
{
    WerewolfGameScreen screen(nullptr, {}, {});
    screen.show();
    auto *minus = control<QToolButton>(&screen, u"werewolf-remove-seat"_s);
    ASSERT_TRUE(minus);
    // From six seats to five, the lower limit: the sixth name field goes and the button to remove
    // another is disabled.
    minus->click();
    screen.rebuildNow();
    EXPECT_FALSE(control<QToolButton>(&screen, u"werewolf-remove-seat"_s)->isEnabled());
    EXPECT_FALSE(control<QWidget>(&screen, u"werewolf-name-6"_s));
    EXPECT_TRUE(control<QWidget>(&screen, u"werewolf-name-5"_s));
    EXPECT_TRUE(control<QWidget>(&screen, u"werewolf-variant-selector"_s));
    EXPECT_TRUE(control(&screen, u"werewolf-scan-rooms-button"_s));
}

TEST(WerewolfGameScreenTest, ModeratorNightPickersFollowTheSeats)
{
    WerewolfGameScreen screen(nullptr, {TransferLanguage::chinese}, {});
    screen.show();
    control(&screen, u"werewolf-start-round"_s)->click();
    screen.rebuildNow();
    auto *session = screen.state().session();
    ASSERT_TRUE(session);
    auto *wolves = control<QComboBox>(&screen, u"werewolf-target-picker"_s);
    auto *seer = control<QComboBox>(&screen, u"werewolf-seer-picker"_s);
    ASSERT_TRUE(wolves && seer);
    for (int i = 0; i < wolves->count(); ++i) {
        // Each entry carries its player's id as data, so the role is looked up in the session and
        // not inferred from the shown name.
        const auto *player = session->state().findPlayer(wolves->itemData(i).toString());
        EXPECT_NE(player->role, WerewolfRole::werewolf);
    }
    // The none entry and the seats' default names read in the interface's language.
    EXPECT_EQ(seer->itemText(0), u"无"_s);
    EXPECT_EQ(seer->findData(u"player-1"_s), seer->findText(u"玩家 1"_s));
    EXPECT_EQ(seer->count(), int(session->state().players.size()) + 1);

    control(&screen, u"werewolf-seer-skip"_s)->click();
    screen.rebuildNow();
    EXPECT_FALSE(control(&screen, u"werewolf-seer-skip"_s)->isEnabled());

    // A refused step shows the notice until the next accepted one.
    session->resolveNight();
    // Only the seer's step was settled, so the session has just refused to end the night; the
    // rebuild brings the notice out.
    screen.rebuildNow();
    ASSERT_TRUE(control<QLabel>(&screen, u"werewolf-notice"_s));
    EXPECT_EQ(control<QLabel>(&screen, u"werewolf-notice"_s)->text(), u"当前不能执行该操作。"_s);
}

TEST_F(WerewolfHostedTable, NoJoinedScreenEverShowsAnotherSeatsRole)
{

    // The same variant as the table plays, since role names depend on it: the werewolf reads
    // Imposter here. With another variant's names the search below could miss a role that is
    // shown.
    const WerewolfStrings en(TransferLanguage::english);
    QStringList roleNames;
    for (auto role :
         {WerewolfRole::villager, WerewolfRole::werewolf, WerewolfRole::seer, WerewolfRole::doctor})
        roleNames << en.role(role, WerewolfGameVariant::imposter);

    int checks = 0;

    const auto checkPrivacy = [&] {
        for (auto &seat : seats) {
            const auto snapshot = seat->screen->state().shownSnapshot();
            if (!snapshot || snapshot->phase == WerewolfPhase::resolved)
                continue;
            for (const auto &shown : shownTexts(seat->screen.get())) {
                for (const auto &role : roleNames)
                    EXPECT_FALSE(shown.contains(role)) << shown.toStdString();
            }
            ++checks;
        }
    };
    const auto seatScreen = [&](WerewolfRole role) { return seatWith(seats, role); };
    checkPrivacy();

    // The own role shows only behind the reveal, in the dialog.
    auto *wolf = seatScreen(WerewolfRole::werewolf);
    auto *seer = seatScreen(WerewolfRole::seer);
    auto *doctor = seatScreen(WerewolfRole::doctor);
    ASSERT_TRUE(wolf && seer && doctor);
    click(bus, wolf, u"werewolf-lan-reveal-private-role"_s);
    auto *dialog = wolf->findChild<QDialog *>(u"werewolf-lan-private-role-dialog"_s);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel *>(u"werewolf-private-role-chip"_s)->text(), u"Imposter"_s);
    dialog->findChild<QAbstractButton *>(u"werewolf-lan-hide-private-role"_s)->click();
    settle(bus);
    EXPECT_FALSE(wolf->findChild<QDialog *>(u"werewolf-lan-private-role-dialog"_s));

    // Copied out, because the snapshot it comes from is replaced as the game goes on.
    const auto wolfId = *wolf->state().shownSnapshot()->viewerPlayerId;
    const auto victim = WerewolfScreenState::targetsFor(*wolf->state().shownSnapshot(),
                                                        WerewolfActionIntentType::nightWolfTarget)
                            .first()
                            .id;
    EXPECT_FALSE(control(wolf, u"werewolf-lan-target-"_s + wolfId));
    click(bus, wolf, u"werewolf-lan-target-"_s + victim);
    // The seer picks the wolf, so the checks that follow also cover a seat that has asked about
    // the imposter.
    click(bus, seer, u"werewolf-lan-target-"_s + wolfId);
    click(bus, doctor, u"werewolf-lan-skip-night-doctor-protect"_s);
    checkPrivacy();
    click(bus, host.screen.get(), u"werewolf-resolve-night"_s);
    checkPrivacy();
    click(bus, host.screen.get(), u"werewolf-finish-discussion"_s);
    click(bus, host.screen.get(), u"werewolf-begin-voting"_s);
    checkPrivacy();

    for (auto &seat : seats) {
        auto *screen = seat->screen.get();
        const auto snapshot = screen->state().shownSnapshot();
        ASSERT_EQ(snapshot->phase, WerewolfPhase::voting);
        // Only the living vote. With the victim out, three crew votes fall on the wolf against the
        // one it casts elsewhere, which removes it and gives the crew the win.
        if (!engine->state().findPlayer(*snapshot->viewerPlayerId)->alive)
            continue;
        QString target = wolfId;
        if (screen == wolf) {
            for (const auto &player :
                 WerewolfScreenState::targetsFor(*snapshot, WerewolfActionIntentType::castVote)) {
                if (player.id != wolfId) {
                    target = player.id;
                    break;
                }
            }
        }
        click(bus, screen, u"werewolf-lan-target-"_s + target);
    }
    checkPrivacy();
    click(bus, host.screen.get(), u"werewolf-resolve-vote"_s);

    ASSERT_EQ(engine->state().phase, WerewolfPhase::resolved);
    for (auto &seat : seats) {
        auto *label = control<QLabel>(seat->screen.get(), u"werewolf-lan-winner"_s);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), u"Crew win"_s);
    }
    EXPECT_TRUE(control<QLabel>(host.screen.get(), u"werewolf-winner"_s));
    // Five calls over five seats give 25 checks. Without this count, seats that had lost their
    // table would be skipped and the privacy checks would pass on nothing.
    EXPECT_GT(checks, 20);

    // The host's report goes to the clipboard with its notice.
    control(host.screen.get(), u"werewolf-copy-diagnostics-button"_s)->click();
    const auto report = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(report.contains(u"\"screen\": \"werewolf_game\""_s));
    EXPECT_TRUE(report.contains(u"\"screenRole\": \"host\""_s));
    EXPECT_FALSE(report.contains(u"seat0"_s));
    EXPECT_EQ(SnackBarHost::of(host.screen.get())->currentText(), u"Diagnostics copied."_s);
}

TEST_F(WerewolfHostedTable, ASeatActsOnlyOnTheTableItHasTaken)
{
    ScreenDevice *wolf = nullptr;
    for (auto &seat : seats) {
        // The device is needed, not just its screen: the frame below is made for its id and public
        // key.
        if (seat->screen.get() == seatWith(seats, WerewolfRole::werewolf))
            wolf = seat.get();
    }
    ASSERT_TRUE(wolf);
    const auto wolfId = *wolf->screen->state().shownSnapshot()->viewerPlayerId;

    // The moderator goes on to the vote while the wolf still shows its night
    // targets; the voting table reaches the wolf and, before anything else
    // runs, the wolf presses a name.
    ASSERT_TRUE(engine->autoFillNightActions());
    // These steps act on the engine with no settling of the bus in between, so the wolf's screen
    // still shows the night.
    ASSERT_TRUE(engine->resolveNight());
    ASSERT_TRUE(engine->finishDiscussion());
    ASSERT_TRUE(engine->beginVoting());
    WerewolfLanFrame voting;
    voting.senderDeviceId = host.peer.deviceId();
    voting.senderName = host.peer.name();
    voting.senderPublicKey = host.peer.publicKey();
    // A snapshot made for the wolf's own device and handed straight to its state below, so it does
    // not wait for the bus.
    voting.frame = test::overTheWire(host.screen->state().hostBinding()->snapshotFrame(
        wolf->peer.deviceId(), wolf->peer.publicKey()));
    wolf->screen->state().handleLanFrame(voting);
    QString target;
    for (const auto &player : WerewolfScreenState::targetsFor(
             *wolf->screen->state().shownSnapshot(), WerewolfActionIntentType::castVote)) {
        if (player.id != wolfId && target.isEmpty())
            target = player.id;
    }
    // Looked up before any settle, so this is the button the wolf has on screen at the very moment
    // the voting table arrives.
    auto *button = control(wolf->screen.get(), u"werewolf-lan-target-"_s + target);
    ASSERT_TRUE(button && button->isEnabled());
    button->click();
    settle(bus);

    // The press was the wolf's vote, and the host counted it.
    EXPECT_EQ(engine->state().votesByVoterId.value(wolfId).value_or(QString()), target);
    EXPECT_FALSE(wolf->screen->state().clientBinding()->lastActionRejectionReason());
}

TEST_F(WerewolfHostedTable, ASeatKeepsTheActionItChoseMarkedUntilThePhaseMovesOn)
{
    WerewolfGameScreen *wolf = seatWith(seats, WerewolfRole::werewolf);
    WerewolfGameScreen *doctor = seatWith(seats, WerewolfRole::doctor);
    ASSERT_TRUE(wolf && doctor);
    const auto marked = [](QWidget *screen) {
        QStringList ids;
        for (auto *button : screen->findChildren<QAbstractButton *>()) {
            // The mark is read from the button's chosen property; a button that never had it set
            // counts as unmarked.
            if (button->isVisible() && button->property("chosen").toBool())
                ids << button->objectName();
        }
        return ids;
    };
    EXPECT_TRUE(marked(wolf).isEmpty());

    const auto targets = WerewolfScreenState::targetsFor(*wolf->state().shownSnapshot(),
                                                         WerewolfActionIntentType::nightWolfTarget);
    // Two targets are needed, one to choose and one to change to; checked before they are indexed.
    ASSERT_GE(targets.size(), 2);
    const QString first = u"werewolf-lan-target-"_s + targets[0].id;
    const QString second = u"werewolf-lan-target-"_s + targets[1].id;
    click(bus, wolf, first);
    EXPECT_EQ(marked(wolf), QStringList{first});
    ASSERT_TRUE(wolf->state().chosenAction());
    EXPECT_TRUE(wolf->state().chosenAction()->taken);
    // A new choice moves the mark.
    click(bus, wolf, second);
    EXPECT_EQ(marked(wolf), QStringList{second});
    click(bus, doctor, u"werewolf-lan-skip-night-doctor-protect"_s);
    EXPECT_EQ(marked(doctor), QStringList{u"werewolf-lan-skip-night-doctor-protect"_s});

    // The night resolves: the next phase starts with nothing chosen.
    ASSERT_TRUE(engine->autoFillNightActions());
    // The seer had not acted, so the night can end only after the line before has filled in that
    // step.
    ASSERT_TRUE(engine->resolveNight());
    settle(bus);
    ASSERT_NE(wolf->state().shownSnapshot()->phase, WerewolfPhase::night);
    EXPECT_FALSE(wolf->state().chosenAction());
    EXPECT_TRUE(marked(wolf).isEmpty());
}

// From a desktop down to a phone's width and back, each seat card of the
// moderator's table shows its name whole; the seat chip and the reveal button
// go under the name where one row would cut it, and the card holds them.
TEST(WerewolfGameScreenTest, SeatCardsShowWholeNamesAtEveryWidth)
{
    WerewolfGameScreen screen(nullptr, {}, {});
    screen.resize(1280, 860);
    screen.show();
    control(&screen, u"werewolf-start-round"_s)->click();
    screen.rebuildNow();
    const auto cards = [&] {
        QList<QFrame *> shown;
        for (auto *card : screen.findChildren<QFrame *>()) {
            if (card->isVisible() && card->objectName().startsWith(u"werewolf-role-card-"_s))
                shown.append(card);
        }
        return shown;
    };
    ASSERT_EQ(cards().size(), 6);
    for (const int width : {1280, 360, 420, 1280}) {
        SCOPED_TRACE(width);
        screen.resize(width, 860);
        // Layouts settle through posted requests, one level at a time.
        for (QList<QRect> before, now; before.isEmpty() || now != before;) {
            // Ends when two passes give the same geometry. The first pass starts from an empty
            // list, so at least two run, and there must be cards: with none the list would stay
            // empty.
            before = now;
            QCoreApplication::processEvents();
            now.clear();
            for (auto *card : cards())
                now.append(card->geometry());
        }
        for (auto *card : cards()) {
            SCOPED_TRACE(card->objectName().toStdString());
            auto *name = card->findChild<ElidedLabel *>();
            ASSERT_TRUE(name);
            // An elided label shows a shortened text when space is short, so equality means the
            // name is whole.
            EXPECT_EQ(name->text(), name->fullText());
            QList<QWidget *> parts = {card->findChild<QPushButton *>()};
            for (auto *label : card->findChildren<QLabel *>()) {
                if (!label->text().isEmpty())
                    parts.append(label);
            }
            for (QWidget *part : parts) {
                // Parts may sit in nested widgets, so positions are taken in the card's
                // coordinates before comparing.
                const QRect box(part->mapTo(card, QPoint(0, 0)), part->size());
                EXPECT_TRUE(card->rect().contains(box));
                // A part can lie inside the card and still be squeezed; this asks for the least
                // height it needs.
                EXPECT_GE(part->height(), part->minimumSizeHint().height());
                if (part != name) {
                    EXPECT_FALSE(
                        box.intersects(QRect(name->mapTo(card, QPoint(0, 0)), name->size())));
                }
            }
        }
    }
}

// A seat whose host closes the table is back at the form: why the table ended
// shows at the top, where the person looks, on a phone and on a wide window,
// not under the form.
TEST(WerewolfGameScreenTest, ATableThatEndedIsSaidAtTheTopOfTheForm)
{
    // With the packaged cover, as the program draws the form.
    ASSERT_TRUE(registerPackagedAssetBundle(QStringLiteral(VANTREL_ASSET_BUNDLE)));
    test::LanGameBus bus;
    ScreenDevice host{bus, u"host"_s, TransferLanguage::english};
    ScreenDevice seat{bus, u"seat"_s, TransferLanguage::english};
    host.screen->state().removeSeat();
    click(bus, host.screen.get(), u"werewolf-start-round"_s);
    click(bus, seat.screen.get(), u"werewolf-scan-rooms-button"_s);
    click(bus, seat.screen.get(), u"werewolf-join-room-local-werewolf"_s);
    ASSERT_EQ(seat.screen->state().face(), WerewolfScreenState::Face::lanSeat);
    host.screen->state().resetToSetup();
    settle(bus);
    ASSERT_EQ(seat.screen->state().face(), WerewolfScreenState::Face::setup);
    for (const QSize size : {QSize(1920, 1040), QSize(1280, 800), QSize(420, 800)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        seat.screen->resize(size);
        auto *status = control<QLabel>(seat.screen.get(), u"werewolf-lan-status"_s);
        ASSERT_TRUE(status);
        // Layouts settle through posted requests, one level at a time.
        for (QRect before, now = status->geometry(); before != now || !now.isValid();) {
            // The first comparison is against an empty rectangle, so at least one pass runs; the
            // loop then ends once the geometry is valid and repeats.
            before = now;
            QCoreApplication::processEvents();
            now = status->geometry();
        }
        EXPECT_EQ(status->text(), u"Host closed this table. Join another room to continue."_s);
        auto *area = control<QScrollArea>(seat.screen.get(), u"werewolf-scroll"_s);
        ASSERT_TRUE(area);
        // Viewport and label are both mapped to the screen's coordinates, the label with the
        // current scroll position included, so containment means it is in view without scrolling.
        const QRect view(area->viewport()->mapTo(seat.screen.get(), QPoint(0, 0)),
                         area->viewport()->size());
        const QRect box(status->mapTo(seat.screen.get(), QPoint(0, 0)), status->size());
        EXPECT_TRUE(view.contains(box))
            << "at y " << box.top() << ".." << box.bottom() << " in a view to " << view.bottom();
    }
}
