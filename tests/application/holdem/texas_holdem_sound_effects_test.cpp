/*
 * Checks which audio files the poker sounds play, on which channel and how loudly, using recording
 * players that log calls instead of making sound. Effects, voice, accent and music each have their
 * own channel, so starting a sound interrupts only its own kind. A play call logs stop, volume and
 * play in that order, and the volume is the channel's level times the master volume of 0.72. The
 * first test covers the mapping from language tags to voice folders.
 */
#include "application/holdem/asset_texas_holdem_sound_effects.h"
#include "application/holdem/texas_holdem_audio_assets.h"
#include "support/await.h"
#include "support/recording_audio_players.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

TEST(TexasHoldemAudioAssets, VoiceLocaleOfALanguageTag)
{
    // Case and the choice of "_" or "-" do not matter. Traditional Chinese needs the Hant script
    // or exactly the region TW, HK or MO, so "zh-TW-x" falls to zh-Hans, as do plain "zh" and
    // languages without a voice, such as French.
    const std::vector<std::pair<QString, QString>> cases = {
        {u"zh_TW"_s, u"zh-Hant"_s}, {u"zh-Hant-HK"_s, u"zh-Hant"_s}, {u"ZH-MO"_s, u"zh-Hant"_s},
        {u"zh-hk"_s, u"zh-Hant"_s}, {u"zh-CN"_s, u"zh-Hans"_s},      {u"zh"_s, u"zh-Hans"_s},
        {u"fr-FR"_s, u"zh-Hans"_s}, {u""_s, u"zh-Hans"_s},           {u"en-GB"_s, u"en"_s},
        {u"ko_KR"_s, u"ko"_s},      {u"ja-JP"_s, u"ja"_s},           {u"zh-TW-x"_s, u"zh-Hans"_s},
    };
    for (const auto &[tag, locale] : cases)
        EXPECT_EQ(TexasHoldemAudioAssets::supportedVoiceLocale(tag), locale) << tag.toStdString();
    // These paths begin with "assets/", while the sources handed to the players, seen in the logs
    // below, begin with "audio/".
    EXPECT_EQ(TexasHoldemAudioAssets::voiceAssetFor(u"voice_flop"_s, u"ja-JP"_s),
              u"assets/audio/texas_holdem/voice/ja/default/voice_flop.mp3"_s);
    EXPECT_EQ(TexasHoldemAudioAssets::voiceAllInAsset(u"en_US"_s),
              u"assets/audio/texas_holdem/voice/en/default/voice_all_in.mp3"_s);
}

TEST(TexasHoldemSoundEffects, EffectsShareOneChannelAtTheMasterVolume)
{
    struct Case
    {
        std::function<QCoro::Task<void>(TexasHoldemSoundEffects &)> play;
        QString file;
    };
    // Collecting coins has no file of its own: a small win reuses the chip sound and a big one the
    // big-win celebration.
    const std::vector<Case> cases = {
        {[](auto &e) { return e.playDeal(); }, u"sfx/deal_hole_card_v01.mp3"_s},
        {[](auto &e) { return e.playChipPlace(); }, u"sfx/chip_place_small_v01.mp3"_s},
        {[](auto &e) { return e.playWin(false); }, u"sfx/celebration_win_v01.mp3"_s},
        {[](auto &e) { return e.playWin(true); }, u"sfx/celebration_big_win_v01.mp3"_s},
        {[](auto &e) { return e.playLoss(); }, u"sfx/loss_stinger_v01.mp3"_s},
        {[](auto &e) { return e.playCoinCollect(false); }, u"sfx/chip_place_small_v01.mp3"_s},
        {[](auto &e) { return e.playCoinCollect(true); }, u"sfx/celebration_big_win_v01.mp3"_s},
    };
    // Each case gets new players, so the exact comparison sees one effect and nothing left from
    // the case before.
    for (const Case &item : cases) {
        test::RecordingAudioPlayers players;
        AssetTexasHoldemSoundEffects effects(players.factory());
        test::await(item.play(effects));
        EXPECT_EQ(*players.log,
                  (QStringList{u"texas-holdem-sfx: stop"_s, u"texas-holdem-sfx: volume 0.72"_s,
                               u"texas-holdem-sfx: play audio/texas_holdem/"_s + item.file}))
            << item.file.toStdString();
    }
}

TEST(TexasHoldemSoundEffects, AllInSoundsAccentVoiceAndEffectTogether)
{
    test::RecordingAudioPlayers players;
    AssetTexasHoldemSoundEffects effects(players.factory());
    test::await(effects.playAllIn(u"ko_KR"_s));
    // Three channels play for one call, so no part cuts another off. The order of the list is part
    // of the check.
    EXPECT_EQ(
        players.plays(),
        (QStringList{u"texas-holdem-accent: audio/texas_holdem/music/all_in_tension_loop_v01.mp3"_s,
                     u"texas-holdem-voice: audio/texas_holdem/voice/ko/default/voice_all_in.mp3"_s,
                     u"texas-holdem-sfx: audio/texas_holdem/sfx/action_all_in_v01.mp3"_s}));
    // QString::number keeps up to six significant digits, so the logged text is 0.4176 here and
    // 0.6624 for the voice.
    EXPECT_TRUE(
        players.log->contains(u"texas-holdem-accent: volume "_s + QString::number(0.58 * 0.72)));
    EXPECT_TRUE(
        players.log->contains(u"texas-holdem-voice: volume "_s + QString::number(0.92 * 0.72)));
    // The accent, a loop file, plays once.
    EXPECT_FALSE(players.log->contains(u"texas-holdem-accent: loop"_s));
}

TEST(TexasHoldemSoundEffects, ASecondVoiceStopsOnlyTheVoiceChannelWhileMusicLoops)
{
    test::RecordingAudioPlayers players;
    AssetTexasHoldemSoundEffects effects(players.factory());
    test::await(effects.playTableMusic());
    test::await(effects.playVoice(u"voice_flop"_s, u"zh-Hans"_s));
    // Clearing the log leaves only what the second voice causes. The exact match then proves that
    // the music channel received no call.
    players.log->clear();
    test::await(effects.playVoice(u"voice_turn"_s, u"zh_TW"_s));
    EXPECT_EQ(
        *players.log,
        (QStringList{
            u"texas-holdem-voice: stop"_s,
            u"texas-holdem-voice: volume "_s + QString::number(0.92 * 0.72),
            u"texas-holdem-voice: play audio/texas_holdem/voice/zh-Hant/default/voice_turn.mp3"_s}));

    // A second recorder shows the music from its first call: looping is set before the source
    // starts. Its volume is 0.42 * 0.72 = 0.3024.
    test::RecordingAudioPlayers music;
    AssetTexasHoldemSoundEffects table(music.factory());
    test::await(table.playTableMusic());
    EXPECT_EQ(*music.log,
              (QStringList{
                  u"texas-holdem-music: loop"_s, u"texas-holdem-music: stop"_s,
                  u"texas-holdem-music: volume "_s + QString::number(0.42 * 0.72),
                  u"texas-holdem-music: play audio/texas_holdem/music/table_bgm_loop_v01.mp3"_s}));
}

TEST(TexasHoldemSoundEffects, DisposeReleasesTheFourChannelsInOrderAndFailuresAreQuiet)
{
    test::RecordingAudioPlayers players;
    // The recorder fails for this one file. playLoss() must swallow that failure, and dispose()
    // must still release all four channels, though only the effects channel was used.
    players.failingSources->append(u"audio/texas_holdem/sfx/loss_stinger_v01.mp3"_s);
    AssetTexasHoldemSoundEffects effects(players.factory());
    EXPECT_NO_THROW(test::await(effects.playLoss()));
    players.log->clear();
    test::await(effects.dispose());
    EXPECT_EQ(*players.log,
              (QStringList{u"texas-holdem-sfx: released"_s, u"texas-holdem-voice: released"_s,
                           u"texas-holdem-accent: released"_s, u"texas-holdem-music: released"_s}));
}

} // namespace
