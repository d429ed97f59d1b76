// The alert presenter: the packaged message sound and its fallbacks, the call
// ring on a fake clock, and the badge, with and without a native side of
// "vantrel/app_alerts".
#include "infrastructure/alerts/asset_vantrel_audio_player.h"
#include "infrastructure/alerts/platform_vantrel_alert_presenter.h"
#include "platform/errors.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/platform_channel_fixture.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Stands in for the audio plug-in and writes each call down as text in order, so a test can
// compare the whole sequence.
class RecordingPlayer : public PlatformAudioPlayer
{
public:
    QStringList calls;
    bool fails = false;

    QCoro::Task<void> stop() override
    {
        calls.append(u"stop"_s);
        co_return;
    }
    QCoro::Task<void> setVolume(double volume) override
    {
        // QString::number drops trailing zeros, so full volume is recorded as "volume 1" and not
        // "volume 1.0".
        calls.append(u"volume "_s + QString::number(volume));
        co_return;
    }
    QCoro::Task<void> playAsset(QString source) override
    {
        // Throws before recording, so a failed attempt leaves its stop and volume entries but no
        // play entry.
        if (fails)
            throw VantrelError(u"No audio output."_s);
        calls.append(u"play "_s + source);
        co_return;
    }
};

// Only the id and the direction are set; the other fields keep their defaults.
LanCallSession ringingCall(const QString &id)
{
    LanCallSession call;
    call.callId = id;
    call.direction = LanCallDirection::incoming;
    return call;
}

// A presenter with its surroundings under the test's control. The sound callback holds this, so
// the object must stay where it was built; presenter is declared last and is destroyed first,
// while the counter and clock it uses still exist.
struct Presenter
{
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<RecordingPlayer> player = std::make_shared<RecordingPlayer>();
    int beeps = 0;
    std::unique_ptr<PlatformVantrelAlertPresenter> presenter;

    Presenter()
    {
        PlatformVantrelAlertPresenter::Dependencies dependencies;
        // The real asset player is wrapped around the recording one, so the recorded calls show
        // what would reach the audio output.
        dependencies.messageSoundPlayer = std::make_unique<AssetVantrelAudioPlayer>(player);
        dependencies.clock = clock;
        dependencies.systemAlertSound = [this] { ++beeps; };
        presenter = std::make_unique<PlatformVantrelAlertPresenter>(std::move(dependencies));
    }
    void advance(std::chrono::milliseconds by) { clock->advance(by); }
};

} // namespace

TEST(AssetVantrelAudioPlayer, CutsOffTheLastSoundAndNamesTheAssetWithoutItsFolder)
{
    auto player = std::make_shared<RecordingPlayer>();
    AssetVantrelAudioPlayer sounds(player);
    // The volume is held to the range 0 to 1, so 1.7 becomes 1 and -1 becomes 0. The leading
    // "assets/" is cut off here, while the second path has none and stays as it is.
    await(sounds.playAsset(u"assets/audio/vantrel/message_in_soft.mp3"_s, 1.7));
    await(sounds.playAsset(u"audio/other.mp3"_s, -1));
    EXPECT_EQ(player->calls,
              (QStringList{u"stop"_s, u"volume 1"_s, u"play audio/vantrel/message_in_soft.mp3"_s,
                           u"stop"_s, u"volume 0"_s, u"play audio/other.mp3"_s}));
}

TEST(PlatformVantrelAlertPresenter, TheMessageSoundFallsBackToTheChannelThenTheSystemSound)
{
    Presenter alerts;
    await(alerts.presenter->playIncomingMessageSound());
    EXPECT_EQ(alerts.player->calls.last(), u"play audio/vantrel/message_in_soft.mp3");
    EXPECT_TRUE(alerts.player->calls.contains(u"volume 0.68"_s));
    EXPECT_EQ(alerts.beeps, 0);

    // With the player failing and no channel answering, the system sound is the last resort.
    alerts.player->fails = true;
    await(alerts.presenter->playIncomingMessageSound());
    EXPECT_EQ(alerts.beeps, 1);

    // The channel appears after the presenter was built and is still used, so it is looked up at
    // the time of the call. The beep count stays at 1 because an answered channel ends the search.
    PlatformChannelFixture channel(u"vantrel/app_alerts"_s);
    channel.answer(u"playMessageSound"_s, ChannelValue());
    await(alerts.presenter->playIncomingMessageSound());
    EXPECT_EQ(channel.methodsCalled(), QStringList{u"playMessageSound"_s});
    EXPECT_EQ(alerts.beeps, 1);
}

// Without a native side an incoming call rings with the system sound every 2
// seconds until the ring stops; asking again for the same call changes nothing.
TEST(PlatformVantrelAlertPresenter, TheFallbackRingBeepsEveryTwoSecondsUntilStopped)
{
    Presenter alerts;
    await(alerts.presenter->startIncomingCallAlert(ringingCall(u"call-1"_s)));
    EXPECT_EQ(alerts.beeps, 1);
    alerts.advance(1999ms);
    EXPECT_EQ(alerts.beeps, 1);
    alerts.advance(1ms);
    EXPECT_EQ(alerts.beeps, 2);
    // A restart would beep at once and give 4 after the next 2 seconds. The count of 3 and the
    // single timer show that the running ring was left alone.
    await(alerts.presenter->startIncomingCallAlert(ringingCall(u"call-1"_s)));
    alerts.advance(2s);
    EXPECT_EQ(alerts.beeps, 3);
    EXPECT_EQ(alerts.clock->activeTimers(), 1);

    // Another call's ring replaces this one.
    await(alerts.presenter->startIncomingCallAlert(ringingCall(u"call-2"_s)));
    // A new call beeps at once, without waiting for the old rhythm, and the old timer is gone: two
    // would double the beeps.
    EXPECT_EQ(alerts.beeps, 4);
    EXPECT_EQ(alerts.presenter->ringingCallId(), u"call-2");
    EXPECT_EQ(alerts.clock->activeTimers(), 1);

    await(alerts.presenter->stopIncomingCallAlert());
    EXPECT_FALSE(alerts.presenter->isRinging());
    EXPECT_FALSE(alerts.presenter->ringingCallId());
    // Ten seconds would hold five more beeps if a timer were still running.
    alerts.advance(10s);
    EXPECT_EQ(alerts.beeps, 4);
}

TEST(PlatformVantrelAlertPresenter, ANativeSideRingsStopsAndShowsTheBadge)
{
    PlatformChannelFixture channel(u"vantrel/app_alerts"_s);
    // Every method used below needs an answer; an empty value counts as success and keeps the
    // fallbacks silent.
    for (const QString &method :
         {u"initialize"_s, u"playCallSound"_s, u"stopCallSound"_s, u"setBadgeCount"_s})
        channel.answer(method, ChannelValue());
    Presenter alerts;
    await(alerts.presenter->initialize());
    await(alerts.presenter->startIncomingCallAlert(ringingCall(u"call-1"_s)));
    alerts.advance(2s);
    await(alerts.presenter->stopIncomingCallAlert());
    await(alerts.presenter->setBadgeCount(3));
    await(alerts.presenter->setBadgeCount(-4));
    // The native side took every ring, so the system sound was not used. Starting a ring first
    // sends stopCallSound, then playCallSound, and the 2 seconds on the clock bring the second
    // playCallSound.
    EXPECT_EQ(alerts.beeps, 0);
    EXPECT_EQ(
        channel.methodsCalled(),
        (QStringList{u"initialize"_s, u"stopCallSound"_s, u"playCallSound"_s, u"playCallSound"_s,
                     u"stopCallSound"_s, u"setBadgeCount"_s, u"setBadgeCount"_s}));
    const QList<ChannelValue> badges = channel.argumentsOf(u"setBadgeCount"_s);
    EXPECT_EQ(badges[0].value(u"count"_s).toInt(), 3);
    // A negative count is sent as 0.
    EXPECT_EQ(badges[1].value(u"count"_s).toInt(), 0);
}

TEST(PlatformVantrelAlertPresenter, WithoutANativeSideTheQuietMethodsDoNothing)
{
    Presenter alerts;
    await(alerts.presenter->initialize());
    // No channel fixture exists here, so these calls find no native side; an exception from any of
    // them would fail the test.
    await(alerts.presenter->setBadgeCount(2));
    await(alerts.presenter->stopIncomingCallAlert());
    EXPECT_EQ(alerts.beeps, 0);
}

TEST(PlatformVantrelAlertPresenter, ItsMessageSoundIsPackagedWhereThePlayerLooks)
{
    const PlatformVantrelAlertPresenter presenter;
    // Takes the same path as playing does: the folder prefix is cut off here, and the resource
    // root is put in front below.
    const QString source =
        AssetVantrelAudioPlayer::assetSourcePath(QString::fromUtf16(presenter.messageSoundAsset));
    QFile sound(u":/assets/"_s + source);
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly)) << source.toStdString();
    // An ID3v2 tag opens with these three letters, so the check shows the content is more than a
    // placeholder of the right name.
    const QByteArray head = sound.read(3);
    EXPECT_EQ(head, QByteArray("ID3")) << "an MP3 file with its tag";
}
