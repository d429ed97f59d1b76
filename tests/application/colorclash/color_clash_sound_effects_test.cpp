/*
 * Runs the Color Clash sound effects against recording players and reads back the log of calls in
 * order. Each cue goes through the one player named color-clash-sfx as stop, volume, play, so a
 * new cue cuts off the last. Failures of a file or of the player itself must not reach the caller.
 */
#include "application/colorclash/asset_color_clash_sound_effects.h"
#include "support/await.h"
#include "support/recording_audio_players.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

using Cue = std::function<QCoro::Task<void>(ColorClashSoundEffects &)>;

TEST(ColorClashSoundEffects, EachCuePlaysItsFileOnTheOnePlayerAtTheTableVolume)
{
    const std::vector<std::pair<Cue, QString>> cues = {
        {&ColorClashSoundEffects::playCard, u"card_play_v1.wav"_s},
        {&ColorClashSoundEffects::playDraw, u"draw_card_v1.wav"_s},
        {&ColorClashSoundEffects::playPass, u"pass_turn_v1.wav"_s},
        {&ColorClashSoundEffects::playInvalid, u"invalid_move_v1.wav"_s},
        {&ColorClashSoundEffects::playLastCard, u"last_card_alert_v1.wav"_s},
        {&ColorClashSoundEffects::playRoundWin, u"round_win_v1.wav"_s},
        {&ColorClashSoundEffects::playRematch, u"rematch_ready_v1.wav"_s},
        {&ColorClashSoundEffects::playReaction, u"quick_reaction_v1.wav"_s},
        {&ColorClashSoundEffects::playNetworkRetry, u"network_retry_v1.wav"_s},
        {&ColorClashSoundEffects::playNetworkTimeout, u"network_timeout_v1.wav"_s},
    };
    for (const auto &[cue, file] : cues) {
        // Fresh players for each cue, so the log holds just that cue's three entries.
        test::RecordingAudioPlayers players;
        AssetColorClashSoundEffects effects(players.factory());
        test::await(cue(effects));
        EXPECT_EQ(*players.log,
                  (QStringList{u"color-clash-sfx: stop"_s, u"color-clash-sfx: volume 0.66"_s,
                               u"color-clash-sfx: play audio/color_clash/sfx/"_s + file}))
            << file.toStdString();
    }
}

TEST(ColorClashSoundEffects, ANewCueStopsTheOneStillSounding)
{
    test::RecordingAudioPlayers players;
    AssetColorClashSoundEffects effects(players.factory());
    // Both cues are started before either is awaited, as QCoro tasks run eagerly. The first writes
    // log entries 0 to 2, so mid(3) must hold exactly the second cue's stop, volume and play.
    auto first = effects.playCard();
    auto second = effects.playDraw();
    test::await(std::move(first));
    test::await(std::move(second));
    EXPECT_EQ(players.log->mid(3),
              (QStringList{u"color-clash-sfx: stop"_s, u"color-clash-sfx: volume 0.66"_s,
                           u"color-clash-sfx: play audio/color_clash/sfx/draw_card_v1.wav"_s}));
}

TEST(ColorClashSoundEffects, AMissingSoundOrNoPlugInCompletesQuietly)
{
    test::RecordingAudioPlayers players;
    // Only this source fails to play; the cue's task must still end without an exception.
    players.failingSources->append(u"audio/color_clash/sfx/round_win_v1.wav"_s);
    AssetColorClashSoundEffects effects(players.factory());
    EXPECT_NO_THROW(test::await(effects.playRoundWin()));

    // Without a registered plug-in every call of the player fails.
    AssetColorClashSoundEffects unavailable(
        [](const QString &) -> std::unique_ptr<PlatformAudioPlayer> {
            // The return type is spelled out because a body that only throws would be deduced as
            // void.
            throw std::runtime_error("no plug-in");
        });
    EXPECT_NO_THROW(test::await(unavailable.playCard()));
}

TEST(ColorClashSoundEffects, DisposeReleasesThePlayerAndLaterCuesAreSilent)
{
    test::RecordingAudioPlayers players;
    AssetColorClashSoundEffects effects(players.factory());
    test::await(effects.dispose());
    // Dispose ends with the release; the later cue must neither throw nor ask for a play.
    EXPECT_EQ(players.log->last(), u"color-clash-sfx: released"_s);
    test::await(effects.playCard());
    EXPECT_TRUE(players.plays().isEmpty());
}

} // namespace
