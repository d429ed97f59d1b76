// A Guandan session screen on one device with a fake clock and sounds that
// record the file names they play, for the tests of the screen's parts.
#pragma once

#include "presentation/games/guandan/guandan_session_game_screen.h"
#include "support/fake_clock.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace vantrel::test {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Records the file names played, in one list across the sounds a screen makes.
class RecordingSounds : public GuandanSoundEffects
{
public:
    RecordingSounds(GuandanSoundMuteMode mode, std::shared_ptr<QStringList> played)
        : GuandanSoundEffects(u"zh-CN"_s, mode), _played(std::move(played))
    {
    }
    QCoro::Task<void> playAsset(QString assetPath) override
    {
        if (!isDisposed() && shouldPlayAsset(assetPath))
            _played->append(assetPath.section(u'/', -1));
        co_return;
    }
    QCoro::Task<void> playCardSelect() override { co_return; }
    QCoro::Task<void> dispose() override
    {
        markDisposed();
        co_return;
    }

private:
    std::shared_ptr<QStringList> _played;
};

// "player-n" named "Pn", on the n-th seat from north, in the given team.
inline GuandanParticipant seatedPlayer(int n, const QString &team)
{
    GuandanParticipant p;
    p.id = u"player-"_s + QString::number(n);
    p.displayName = u"P"_s + QString::number(n);
    p.seat = guandanSeats[size_t(n - 1)];
    p.teamId = team;
    return p;
}

class GuandanSessionScreenTest : public ::testing::Test
{
protected:
    GuandanSessionScreenTest()
    {
        GuandanSessionScreenServices services;
        services.clock = clock;
        services.makeSounds = [this](GuandanSoundMuteMode mode) {
            ++soundsMade;
            return std::make_shared<RecordingSounds>(mode, played);
        };
        services.dealSeeds = GuandanSessionController::derivedDealSeeds();
        services.groupCall = GuandanGroupCallAccess{[this] { return call; },
                                                    [this](bool muted) { mutes.append(muted); },
                                                    [this] { ++leaves; }};
        GuandanSessionScreenInputs inputs;
        // The tables' own language, whatever the test machine's locale.
        inputs.language = TransferLanguage::chinese;
        inputs.onRoomActivityChanged = [this](bool active) { roomActive = active; };
        screen = std::make_unique<GuandanSessionGameScreen>(std::move(inputs), services);
        screen->resize(1280, 800);
        screen->show();
    }

    // The screen goes first: closing it reads the call below.
    ~GuandanSessionScreenTest() override { screen.reset(); }

    const GuandanSessionState &state() const { return screen->controller().state(); }

    // Lets the screen react to every controller change queued so far.
    void settle()
    {
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void openTableWithRobots(int robots)
    {
        screen->showCreateRoomSettings();
        ASSERT_NE(screen->createRoomSheet(), nullptr);
        screen->createRoomSheet()->setRobotCount(robots);
        screen->createRoomSheet()->confirm();
        settle();
    }

    // Robot turns run until it is the local player's turn to play.
    bool runUntilLocalTurn()
    {
        for (int i = 0; i < 400; ++i) {
            if (state().phase == GuandanGamePhase::playing &&
                state().currentTurnPlayerId == state().localPlayerId)
                return true;
            clock->advance(3s);
            settle();
        }
        return false;
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<QStringList> played = std::make_shared<QStringList>();
    int soundsMade = 0;
    std::unique_ptr<GuandanSessionGameScreen> screen;
    std::optional<bool> roomActive;
    // The table's voice call as the screen sees it, and what was asked of it.
    std::optional<LanGroupCallSession> call;
    QList<bool> mutes;
    int leaves = 0;
};

} // namespace vantrel::test
