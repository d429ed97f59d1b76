/*
 * Pins down how a rank, phrase key, voice pack and language tag become the path of a Guandan sound
 * file, and how the banter phrases are grouped. Voice and banter paths put the pack after an
 * optional "en" folder, while rank callouts have no pack and follow their own rule for tags. Input
 * that names no known rank or pack gives an empty optional, not a fallback path.
 */
#include "application/guandan/guandan_audio_assets.h"
#include "application/guandan/guandan_banter_phrases.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

TEST(GuandanAudioAssets, VoiceAndBanterLinesByPackAndLanguage)
{
    using P = GuandanVoicePack;
    // With no tag given, the path has no language folder, the same form that "zh" gets.
    EXPECT_EQ(GuandanAudioAssets::voicePhraseAsset(P::vivi, u"rank_ace"_s),
              u"assets/audio/guandan/voice/vivi/rank_ace.mp3"_s);
    // Case, separator and region make no difference here: all four tags lead to the "en" folder.
    for (const QString &tag : {u"en_US"_s, u"EN"_s, u"en"_s, u"En-gb"_s})
        EXPECT_EQ(GuandanAudioAssets::voicePhraseAsset(P::sunnyYouth, u"pass"_s, tag),
                  u"assets/audio/guandan/voice/en/sunny_youth/pass.mp3"_s)
            << tag.toStdString();
    // Starting with the letters "en" is not enough; "eng" is another language and gets the path
    // without the folder.
    EXPECT_EQ(GuandanAudioAssets::voicePhraseAsset(P::sunnyYouth, u"pass"_s, u"eng"_s),
              u"assets/audio/guandan/voice/sunny_youth/pass.mp3"_s);
    EXPECT_EQ(GuandanAudioAssets::banterVoiceAsset(P::softFriend, u"win_luck"_s, u"zh"_s),
              u"assets/audio/guandan/voice_banter/soft_friend/win_luck.mp3"_s);
    EXPECT_EQ(GuandanAudioAssets::banterVoiceAsset(P::lateNightPodcast, u"win_luck"_s, u"en-AU"_s),
              u"assets/audio/guandan/voice_banter/en/late_night_podcast/win_luck.mp3"_s);
}

TEST(GuandanAudioAssets, RankCalloutsMatchLocaleKeysWithoutFoldingCase)
{
    // Unlike the voice lines, rank callouts heed case: "en_GB" finds the English mp3, but "EN" and
    // "EN-us" fall back to the m4a, as do languages without a set of their own.
    const std::vector<std::pair<QString, QString>> cases = {
        {u"en-AU"_s, u"assets/audio/guandan/rank/en/rank_queen.mp3"_s},
        {u"en_GB"_s, u"assets/audio/guandan/rank/en/rank_queen.mp3"_s},
        {u"en-US"_s, u"assets/audio/guandan/rank/en/rank_queen.mp3"_s},
        {u"EN"_s, u"assets/audio/guandan/rank_queen.m4a"_s},
        {u"EN-us"_s, u"assets/audio/guandan/rank_queen.m4a"_s},
        {u"fr"_s, u"assets/audio/guandan/rank_queen.m4a"_s},
        {u"zh-Hant"_s, u"assets/audio/guandan/rank_queen.m4a"_s},
    };
    for (const auto &[tag, path] : cases)
        EXPECT_EQ(GuandanAudioAssets::rankAssetFor(u"Q"_s, tag), path) << tag.toStdString();
    EXPECT_EQ(GuandanAudioAssets::rankAssetFor(u"1"_s, u"zh"_s), std::nullopt);
    // Rank labels heed case too: "Q" has a callout and "q" has none.
    EXPECT_EQ(GuandanAudioAssets::rankAssetFor(u"q"_s, u"zh"_s), std::nullopt);
}

TEST(GuandanAudioAssets, JokersHaveSingleCalloutsButNoPairOrTriple)
{
    using P = GuandanVoicePack;
    // "X" is no rank at all, and gives the same empty result as the two jokers.
    for (const QString &rank : {u"SJ"_s, u"BJ"_s, u"X"_s}) {
        EXPECT_EQ(GuandanAudioAssets::voicePairAssetFor(rank, P::vivi, u"zh"_s), std::nullopt);
        EXPECT_EQ(GuandanAudioAssets::voiceTripleAssetFor(rank, P::vivi, u"zh"_s), std::nullopt);
    }
    EXPECT_EQ(GuandanAudioAssets::voiceRankAssetFor(u"BJ"_s, P::vivi, u"zh"_s),
              u"assets/audio/guandan/voice/vivi/rank_big_joker.mp3"_s);
    EXPECT_EQ(GuandanAudioAssets::voiceRankAssetFor(u"SJ"_s, P::vivi, u"en"_s),
              u"assets/audio/guandan/voice/en/vivi/rank_small_joker.mp3"_s);
    EXPECT_EQ(GuandanAudioAssets::voicePairAssetFor(u"10"_s, P::softFriend, u"zh"_s),
              u"assets/audio/guandan/voice/soft_friend/pair_ten.mp3"_s);
    EXPECT_EQ(GuandanAudioAssets::voiceTripleAssetFor(u"A"_s, P::softFriend, u"en"_s),
              u"assets/audio/guandan/voice/en/soft_friend/triple_ace.mp3"_s);
    // Ranks go by their wire label, so the jack can't be asked for as "11", though "10" is a
    // label.
    EXPECT_EQ(GuandanAudioAssets::voiceRankAssetFor(u"11"_s, P::vivi, u"zh"_s), std::nullopt);
}

TEST(GuandanAudioAssets, VoicePackIdsRoundTrip)
{
    for (const GuandanVoicePack pack : guandanVoicePacks)
        EXPECT_EQ(guandanVoicePackFromId(guandanVoicePackId(pack)), pack);
    // Ids are matched with their case, so a capital letter makes the id unknown.
    EXPECT_EQ(guandanVoicePackFromId(u"Vivi"), std::nullopt);
}

TEST(GuandanBanterPhrases, EightPhrasesPerCategoryInCategoryOrder)
{
    const auto &phrases = guandanBanterPhrases();
    ASSERT_EQ(phrases.size(), 56);
    // Phrases lie in blocks of eight, so i / 8 is the category's index: phrase 17 belongs to
    // category 2, and the last, 55, to category 6. The size check above must come first, as it
    // keeps that index within seven categories.
    for (int i = 0; i < phrases.size(); ++i)
        EXPECT_EQ(phrases[i].category, guandanBanterCategories[std::size_t(i / 8)]) << i;
    for (const QString &id : {u"anti_tribute_reborn"_s, u"anti_tribute_spine"_s}) {
        const auto it = std::find_if(phrases.begin(), phrases.end(),
                                     [&](const auto &phrase) { return phrase.id == id; });
        // Stops the test before an end iterator would be dereferenced below.
        ASSERT_NE(it, phrases.end());
        EXPECT_EQ(it->category, GuandanBanterCategory::tribute);
    }
    EXPECT_TRUE(isGuandanBanterPhraseId(u"slow_turtle"_s));
    EXPECT_FALSE(isGuandanBanterPhraseId(u"slow_snail"_s));
    EXPECT_EQ(guandanBanterCategoryLabel(GuandanBanterCategory::lowCount), u"报牌"_s);
}

} // namespace
