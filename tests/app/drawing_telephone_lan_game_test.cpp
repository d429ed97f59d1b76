// A Drawing Telephone round of four real controllers on this machine: one
// hosts from the hub's registry, three join the room it names, and every turn
// crosses the local HTTP service as a sealed frame. Until the reveal no
// device is shown more of the others' work than the clue of its own turn.
#include "lan_game_screen_test.h"
#include "presentation/gamehub/game_screen_registry.h"
#include "presentation/games/drawingtelephone/drawing_telephone_game_screen.h"
#include "presentation/kit/elided_label.h"
#include "presentation/kit/wrapping_label.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <array>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace vantrel {
namespace {

using test::ControllerSide;

// Returns the first button with exactly this text, or null when none is shown. Visibility is
// judged relative to the screen, so a button on a hidden page inside it does not count.
QPushButton *shownButton(QWidget &screen, const QString &text)
{
    for (auto *button : screen.findChildren<QPushButton *>()) {
        if (button->text() == text && button->isVisibleTo(&screen))
            return button;
    }
    return nullptr;
}

// Gathers the non-empty text of every visible label, which the privacy check searches for other
// players' work. A new kind of widget that shows players' text has to be added here, or that check
// would not see it.
QStringList shownTexts(QWidget &screen)
{
    QStringList texts;
    for (auto *label : screen.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&screen) && !label->text().isEmpty())
            texts << label->text();
    }
    // What players wrote stands in wrapping labels.
    for (auto *label : screen.findChildren<WrappingLabel *>()) {
        if (label->isVisibleTo(&screen) && !label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

// Holds four controllers and their screens, with index 0 as the host and 1 to 3 as the joining
// devices. An index means the same device in both arrays.
class DrawingTelephoneLanGame : public test::LanGameScreenTest
{
protected:
    std::array<ControllerSide, 4> sides;
    std::array<std::unique_ptr<DrawingTelephoneGameScreen>, 4> screens;

    void TearDown() override
    {
        // The screens were given raw pointers to the controllers in sides, so they are destroyed
        // here, before anything takes those controllers down.
        for (auto &screen : screens)
            screen.reset();
    }

    // Creates the screen through the registry's factory. Without a room it opens unjoined, as the
    // host needs; with one it joins that room. The result is null if the game is not registered or
    // the factory returns another type, so callers assert on it.
    static std::unique_ptr<DrawingTelephoneGameScreen> open(TransferAppController &controller,
                                                            std::optional<GameRoomLaunch> room)
    {
        GameScreenContext context;
        context.controller = &controller;
        context.requestClose = [] {};
        context.joinRoom = std::move(room);
        const GameScreenFactory factory = gameScreenFactory(u"drawing_telephone"_s);
        auto *widget = factory ? factory(context, nullptr) : nullptr;
        auto screen = std::unique_ptr<DrawingTelephoneGameScreen>(
            qobject_cast<DrawingTelephoneGameScreen *>(widget));
        if (screen) {
            // The screen has to be shown and given a size before simulated mouse and key events
            // can reach its widgets as a user's would.
            screen->resize(420, 900);
            screen->show();
        }
        return screen;
    }
};

// Plays the open turn the screen shows, as its user would; false when it shows none.
bool playTurn(DrawingTelephoneGameScreen &screen, const QString &text)
{
    auto *canvas = screen.findChild<SketchCanvas *>();
    if (canvas && canvas->isVisibleTo(&screen)) {
        // The stroke must be longer than the distance at which Qt takes a press for a drag. With a
        // drag distance of 10, far is 40, and the line runs from (20, 20) to (60, 20) and on to
        // (60, 60).
        const int far = QApplication::startDragDistance() + 30;
        QTest::mousePress(canvas, Qt::LeftButton, {}, {20, 20});
        QTest::mouseMove(canvas, {20 + far, 20});
        QTest::mouseMove(canvas, {20 + far, 20 + far});
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, {20 + far, 20 + far});
        QTest::mouseClick(shownButton(screen, u"Submit Drawing"_s), Qt::LeftButton);
        return true;
    }
    // At most one of the two fields belongs to the open turn, so the first visible one is filled.
    // In a drawing turn the function has returned by now and text goes unused.
    for (QPlainTextEdit *field : {screen.promptField(), screen.guessField()}) {
        if (field->isVisibleTo(&screen)) {
            field->setFocus();
            QTest::keyClicks(field, text);
            QTest::mouseClick(shownButton(screen, u"Submit"_s), Qt::LeftButton);
            return true;
        }
    }
    return false;
}

// Plays from room creation to the gallery. The host's game is the reference throughout: the joined
// devices are compared with it before each turn, and its step or phase tells when the turn is
// over.
TEST_F(DrawingTelephoneLanGame, FourDevicesPlayARoundToTheReveal)
{
    TransferAppController &hostController = sides[0].started();
    const RemoteDevice hostDevice = test::deviceOf(hostController, address);
    // Starts the three other controllers and introduces each to the host before any screen opens,
    // so that they know each other when the room is joined.
    for (std::size_t i = 1; i < sides.size(); ++i)
        introduce(hostController, sides[i].started());

    screens[0] = open(hostController, std::nullopt);
    ASSERT_TRUE(screens[0]);
    DrawingTelephoneGameScreen &host = *screens[0];
    QTest::mouseClick(host.findChild<QPushButton *>(u"drawing-telephone-create-lan-room"_s),
                      Qt::LeftButton);
    ASSERT_TRUE(host.session().isHosting());
    const auto roomFrame = host.session().currentRoomFrame();
    ASSERT_TRUE(roomFrame);
    // The room id comes from the frame the host is currently announcing, so the others join by the
    // same data that a real invitation would name.
    const GameRoomLaunch room{(*roomFrame)["roomId"].get<QString>(), hostDevice.id, QString()};

    // Devices join one at a time, and each has to be in before the next screen opens. A timeout
    // therefore names the device that failed.
    for (std::size_t i = 1; i < sides.size(); ++i) {
        screens[i] = open(*sides[i].controller, room);
        ASSERT_TRUE(screens[i]);
        DrawingTelephoneGameScreen &seat = *screens[i];
        ASSERT_TRUE(test::waitUntil([&] { return seat.session().joined(); }, 20s)) << i;
    }
    ASSERT_TRUE(test::waitUntil([&] { return host.session().lanPlayers().size() == 4; }, 20s));
    QPushButton *start = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // Looked up anew on every poll, because the button may not exist at first and may
            // still be disabled when it does.
            start = shownButton(host, u"Start Round"_s);
            return start && start->isEnabled();
        },
        20s));
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_TRUE(host.session().game());

    // Every device plays each turn it is shown; a joined device's view holds
    // no more than its own turn and that turn's clue until the reveal.
    QStringList submitted;
    // Counts the views actually examined. Devices without a snapshot are skipped, so without this
    // count the check could pass having looked at nothing.
    int privacyChecks = 0;
    const auto checkPrivacy = [&] {
        for (std::size_t i = 1; i < screens.size(); ++i) {
            DrawingTelephoneSession &seat = screens[i]->session();
            if (!seat.viewerSnapshot())
                continue;
            // A joined device must not hold the full game, only its viewer snapshot; otherwise the
            // others' work would be on the device even if no label showed it.
            EXPECT_FALSE(seat.game()) << i;
            const auto &assignment = seat.viewerSnapshot()->assignment;
            // The clue is what was submitted in the step before this one. It is empty on a chain's
            // first step, and then no earlier text at all may be shown.
            const QString clue =
                assignment && assignment->previousStep && assignment->previousStep->submission
                    ? assignment->previousStep->submission->payload
                    : QString();
            for (const QString &shown : shownTexts(*screens[i])) {
                for (const QString &text : submitted) {
                    // Only the clue itself is exempt. If it is "device 0 turn 0", a label
                    // containing "device 2 turn 0" fails, even when that text is part of a longer
                    // one.
                    EXPECT_TRUE(text == clue || !shown.contains(text))
                        << i << " " << shown.toStdString();
                }
            }
            // At most the clue's drawing.
            int sketches = 0;
            for (auto *preview : screens[i]->findChildren<SketchPreview *>())
                sketches += preview->isVisibleTo(screens[i].get()) ? 1 : 0;
            EXPECT_LE(sketches, 1) << i;
            ++privacyChecks;
        }
    };
    for (int turn = 0; host.session().game()->phase() != DrawingTelephonePhase::reveal; ++turn) {
        // Four players have at most four turns, numbered 0 to 3. The bound ends the test if the
        // reveal does not come, where the loop would otherwise run on.
        ASSERT_LT(turn, 4);
        ASSERT_TRUE(test::waitUntil(
            [&] {
                // Chain and step must both match the host's open assignment. A device still
                // showing its previous turn would otherwise be played too early, and its input
                // would go to the wrong step.
                const DrawingTelephoneGame &game = *host.session().game();
                // Every device shows the turn the host has open for it.
                for (std::size_t i = 1; i < screens.size(); ++i) {
                    const auto &shown = screens[i]->session().viewerSnapshot();
                    const auto open = drawingtelephone::openAssignmentFor(
                        game, sides[i].controller->identity()->id);
                    if (!shown || !shown->assignment || !open ||
                        shown->assignment->chainId != open->chainId ||
                        shown->assignment->stepIndex != open->stepIndex)
                        return false;
                }
                return true;
            },
            20s))
            << "turn " << turn;
        checkPrivacy();
        // Read before anyone plays, because the last submission can move the game on. Read
        // afterwards, it might already be the new step, and the wait below would look for one
        // further still.
        const int step = host.session().game()->activeStepIndex();
        for (std::size_t i = 0; i < screens.size(); ++i) {
            // Names device and turn, so each text is unique and a leak can be traced to its
            // writer. It is recorded for drawing turns too, where it is not typed anywhere.
            const QString text = u"device %1 turn %2"_s.arg(i).arg(turn);
            ASSERT_TRUE(playTurn(*screens[i], text)) << "device " << i << " turn " << turn;
            submitted << text;
        }
        ASSERT_TRUE(test::waitUntil(
            [&] {
                const DrawingTelephoneGame &game = *host.session().game();
                // The reveal is tested as well as the step, since after the last turn the phase
                // changes and the step index need not grow.
                return game.phase() == DrawingTelephonePhase::reveal ||
                       game.activeStepIndex() > step;
            },
            20s))
            << "turn " << turn;
    }
    EXPECT_GT(privacyChecks, 0);

    // The reveal reaches every device with every chain.
    for (auto &screen : screens) {
        ASSERT_TRUE(test::waitUntil(
            [&] {
                return screen->findChild<ElidedLabel *>(u"drawing-telephone-title"_s)->fullText() ==
                       u"Gallery Reveal"_s;
            },
            20s));
        // Four players make four chains, so the label of the fourth shows that the whole gallery
        // arrived, on the host and on the joined devices alike.
        EXPECT_TRUE(shownTexts(*screen).contains(u"Chain 4"_s));
    }
}

} // namespace
} // namespace vantrel
