// A host who leaves a room that other devices sit in is asked first, by every
// control that would close it; keeping the room changes nothing, confirming
// closes it for the others. A host alone and a device seated at another's
// room leave without a question. Werewolf and Drawing Telephone share the flow.
#include "application/drawingtelephone/drawing_telephone_lan_client_binding.h"
#include "domain/werewolf/werewolf_rules.h"
#include "presentation/games/drawingtelephone/drawing_telephone_game_screen.h"
#include "presentation/games/werewolf/werewolf_game_screen.h"
#include "support/await.h"
#include "support/game_frames.h"
#include "support/lan_game_bus.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// A host's room and a guest in it, each on a screen of its own. As in the
// home, a screen's exit removes it.
struct ExitRoom
{
    virtual ~ExitRoom() = default;
    // The host opens its room on a new screen; nobody has joined yet.
    virtual void open() = 0;
    // A new guest screen joins the host's room.
    virtual void join() = 0;
    virtual QWidget *host() = 0;
    virtual QWidget *guest() = 0;
    virtual bool hosting() = 0;
    // Whether the guest's screen sits in the host's room.
    virtual bool guestSeated() = 0;

    LanGameBus bus;
    LanGameBus::Peer &hostPeer = bus.addPeer(u"host"_s, u"Host"_s);
    LanGameBus::Peer &guestPeer = bus.addPeer(u"guest"_s, u"Guest"_s);
    int hostExits = 0;
    int guestExits = 0;

    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            bus.settle();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The exit of the screen `held`: counted, and the screen goes.
    template<typename Screen>
    static std::function<void()> exitOf(std::unique_ptr<Screen> &held, int &exits)
    {
        return [&held, &exits] {
            ++exits;
            if (held)
                held.release()->deleteLater();
        };
    }
};

struct WerewolfExitRoom : ExitRoom
{
    std::unique_ptr<WerewolfGameScreen> hostScreen;
    std::unique_ptr<WerewolfGameScreen> guestScreen;

    void make(std::unique_ptr<WerewolfGameScreen> &held, LanGameBus::Peer &peer, int &exits)
    {
        WerewolfScreenState::Inputs inputs;
        inputs.identity = {peer.deviceId(), peer.name(), u"linux"_s, peer.publicKey()};
        inputs.seedSource = [] { return WerewolfRules::demoSeed; };
        held = std::make_unique<WerewolfGameScreen>(
            &peer, inputs, WerewolfGameScreen::Callbacks{exitOf(held, exits), {}});
        held->resize(480, 900);
        held->show();
        QPointer<WerewolfGameScreen> shown(held.get());
        peer.onFrame = [shown](const LanGameFrame &frame) {
            if (!shown)
                return;
            WerewolfLanFrame envelope;
            static_cast<LanGameFrame &>(envelope) = frame;
            shown->state().handleLanFrame(envelope);
        };
    }
    ~WerewolfExitRoom() override
    {
        hostPeer.onFrame = nullptr;
        guestPeer.onFrame = nullptr;
    }

    void open() override
    {
        make(hostScreen, hostPeer, hostExits);
        hostScreen->state().removeSeat();
        hostScreen->state().startGame();
        settle();
    }
    void join() override
    {
        make(guestScreen, guestPeer, guestExits);
        spawn(guestScreen->state().scanNearbyRooms(), u"scan"_s);
        settle();
        ASSERT_EQ(guestScreen->state().nearbyRooms().size(), 1);
        guestScreen->state().joinNearbyRoom(guestScreen->state().nearbyRooms().first());
        settle();
    }
    QWidget *host() override { return hostScreen.get(); }
    QWidget *guest() override { return guestScreen.get(); }
    bool hosting() override { return hostScreen && hostScreen->state().hostBinding(); }
    bool guestSeated() override
    {
        return guestScreen && guestScreen->state().clientBinding() &&
               guestScreen->state().clientBinding()->isAtTable();
    }
};

struct SketchExitRoom : ExitRoom
{
    std::unique_ptr<DrawingTelephoneGameScreen> hostScreen;
    std::unique_ptr<DrawingTelephoneGameScreen> guestScreen;

    void make(std::unique_ptr<DrawingTelephoneGameScreen> &held, LanGameBus::Peer &peer, int &exits,
              std::optional<DrawingTelephoneLanRoomAnnouncement> room = std::nullopt)
    {
        DrawingTelephoneGameScreen::Model model;
        model.link = &peer;
        model.identity = DrawingTelephoneSession::Identity{peer.deviceId(), peer.name()};
        model.joinRoom = std::move(room);
        model.onExit = exitOf(held, exits);
        held = std::make_unique<DrawingTelephoneGameScreen>(std::move(model));
        held->resize(420, 900);
        held->show();
        QPointer<DrawingTelephoneGameScreen> shown(held.get());
        peer.onFrame = [shown](const LanGameFrame &frame) {
            if (shown)
                shown->session().handleFrame(frame);
        };
    }
    ~SketchExitRoom() override
    {
        hostPeer.onFrame = nullptr;
        guestPeer.onFrame = nullptr;
    }

    void open() override
    {
        make(hostScreen, hostPeer, hostExits);
        hostScreen->session().startLanRoom();
        settle();
    }
    void join() override
    {
        const auto room = await(guestPeer.fetchFrame(hostPeer.asDevice()));
        ASSERT_TRUE(room);
        DrawingTelephoneLanClientBinding reader;
        reader.handleFrame(frameFrom(hostPeer.deviceId(), *room));
        ASSERT_EQ(reader.rooms().size(), 1);
        make(guestScreen, guestPeer, guestExits, reader.rooms().first());
        settle();
    }
    QWidget *host() override { return hostScreen.get(); }
    QWidget *guest() override { return guestScreen.get(); }
    bool hosting() override { return hostScreen && hostScreen->session().isHosting(); }
    bool guestSeated() override { return guestScreen && guestScreen->session().joined(); }
};

struct ExitCase
{
    const char *name;
    std::function<std::unique_ptr<ExitRoom>()> make;
    // Every control of the host's that closes its room.
    QStringList hostCloses;
    QString guestExit;
};

const ExitCase exitCases[] = {
    {"Werewolf",
     [] { return std::make_unique<WerewolfExitRoom>(); },
     {u"werewolf-exit-button"_s, u"werewolf-new-game-button"_s},
     u"werewolf-exit-button"_s},
    {"DrawingTelephone",
     [] { return std::make_unique<SketchExitRoom>(); },
     {u"drawing-telephone-close-button"_s},
     u"drawing-telephone-close-button"_s},
};

void PrintTo(const ExitCase &c, std::ostream *out)
{
    *out << c.name;
}

QAbstractButton *shownControl(QWidget *screen, const QString &name)
{
    if (!screen)
        return nullptr;
    for (auto *button : screen->findChildren<QAbstractButton *>(name)) {
        if (button->isVisible())
            return button;
    }
    return nullptr;
}

QDialog *exitQuestion(QWidget *screen)
{
    if (!screen)
        return nullptr;
    for (auto *dialog : screen->findChildren<QDialog *>(u"game-exit-confirmation"_s)) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

void press(ExitRoom &room, QWidget *screen, const QString &name)
{
    QAbstractButton *button = shownControl(screen, name);
    ASSERT_TRUE(button) << name.toStdString();
    button->click();
    room.settle();
}

class GameExitConfirmation : public ::testing::TestWithParam<ExitCase>
{
};

} // namespace

TEST_P(GameExitConfirmation, AHostIsAskedBeforeItsRoomClosesOnTheOthers)
{
    const ExitCase &c = GetParam();
    std::unique_ptr<ExitRoom> room = c.make();
    room->open();
    ASSERT_TRUE(room->hosting());

    // Alone in the room, the host leaves without a question.
    press(*room, room->host(), c.hostCloses.first());
    EXPECT_EQ(room->hostExits, 1);
    EXPECT_FALSE(room->host());
    room->open();
    ASSERT_TRUE(room->hosting());

    // A guest leaves without a question too: it closes nothing.
    ASSERT_NO_FATAL_FAILURE(room->join());
    ASSERT_TRUE(room->guestSeated());
    press(*room, room->guest(), c.guestExit);
    EXPECT_EQ(room->guestExits, 1);
    EXPECT_FALSE(room->guest());
    EXPECT_TRUE(room->hosting());

    // With a guest in the room, every control that would close it asks;
    // keeping the room changes nothing.
    ASSERT_NO_FATAL_FAILURE(room->join());
    ASSERT_TRUE(room->guestSeated());
    for (const QString &control : c.hostCloses) {
        press(*room, room->host(), control);
        QDialog *question = exitQuestion(room->host());
        ASSERT_TRUE(question) << control.toStdString();
        const auto *text = question->findChild<QLabel *>(u"game-exit-text"_s);
        ASSERT_TRUE(text);
        EXPECT_FALSE(text->text().isEmpty());
        press(*room, question, u"game-exit-keep-playing"_s);
        EXPECT_FALSE(exitQuestion(room->host()));
        EXPECT_EQ(room->hostExits, 1) << control.toStdString();
        EXPECT_TRUE(room->hosting()) << control.toStdString();
        EXPECT_TRUE(room->guestSeated()) << control.toStdString();
    }

    // Confirmed, the room closes for the guest too.
    press(*room, room->host(), c.hostCloses.first());
    QDialog *question = exitQuestion(room->host());
    ASSERT_TRUE(question);
    press(*room, question, u"game-exit-confirm"_s);
    room->settle();
    EXPECT_EQ(room->hostExits, 2);
    EXPECT_FALSE(room->host());
    EXPECT_FALSE(room->guestSeated());
}

INSTANTIATE_TEST_SUITE_P(Games, GameExitConfirmation, ::testing::ValuesIn(exitCases),
                         [](const ::testing::TestParamInfo<ExitCase> &info) {
                             return std::string(info.param.name);
                         });
