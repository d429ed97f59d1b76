// Every path the games' sound players can build names a packed asset, and the
// built-in game catalog lists the five games as the hub expects them.
#include "application/colorclash/asset_color_clash_sound_effects.h"
#include "application/guandan/guandan_audio_assets.h"
#include "application/guandan/guandan_banter_phrases.h"
#include "application/holdem/texas_holdem_audio_assets.h"
#include "infrastructure/assets/packaged_asset_bundle.h"
#include "platform/json.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// Both tests read Qt resources under ":/", so the bundle is registered once for the suite, before
// either of them runs.
class PackagedGameAssets : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(registerPackagedAssetBundle(QStringLiteral(VANTREL_ASSET_BUNDLE)));
    }

    // The path as the audio plug-in is given it, under the resources' root.
    static bool packed(const QString &assetPath)
    {
        // The prefix is required as well as the file: "assets/x.mp3" is looked up as
        // ":/assets/x.mp3", while a path that already starts with ":/" or "/" is refused even if
        // its file exists. A directory does not count as packed.
        return assetPath.startsWith(u"assets/"_s) && QFileInfo(u":/"_s + assetPath).isFile();
    }
};

TEST_F(PackagedGameAssets, EveryPathOfTheSoundPlayersIsPacked)
{
    QStringList paths = AssetColorClashSoundEffects::cueAssets();
    paths += TexasHoldemAudioAssets::effectAssets();
    for (const QString &locale : TexasHoldemAudioAssets::voiceLocales()) {
        for (const QString &phrase : TexasHoldemAudioAssets::voicePhrases())
            paths.append(TexasHoldemAudioAssets::voiceAssetFor(phrase, locale));
    }
    paths += GuandanAudioAssets::fixedAssets();
    for (const QString &tag : {u"zh-Hans"_s, u"en"_s}) {
        for (const QString &rank : GuandanAudioAssets::rankWireLabels()) {
            // Dereferenced without a check, so each wire label must have a rank asset for both
            // tags. The same holds for the voiced rank below.
            paths.append(*GuandanAudioAssets::rankAssetFor(rank, tag));
            for (const GuandanVoicePack pack : guandanVoicePacks) {
                paths.append(*GuandanAudioAssets::voiceRankAssetFor(rank, pack, tag));
                // Pairs and triples may have no asset, as with the jokers, so an empty result is
                // skipped and not counted as a missing file.
                if (auto pair = GuandanAudioAssets::voicePairAssetFor(rank, pack, tag))
                    paths.append(*pair);
                if (auto triple = GuandanAudioAssets::voiceTripleAssetFor(rank, pack, tag))
                    paths.append(*triple);
            }
        }
        for (const GuandanVoicePack pack : guandanVoicePacks) {
            for (const QString &key : GuandanAudioAssets::voiceLineKeys())
                paths.append(GuandanAudioAssets::voicePhraseAsset(pack, key, tag));
            for (const GuandanBanterPhrase &phrase : guandanBanterPhrases())
                paths.append(GuandanAudioAssets::banterVoiceAsset(pack, phrase.id, tag));
        }
    }
    // More than one of the lookups above may give the same path; the total is of distinct paths.
    // It comes to 48 + 109 + 872 = 1029, so a new phrase, pack or language has to change the sum
    // too.
    paths.removeDuplicates();
    // 10 + 8 + 30 effects and Hold'em voices, 70 + 9 + 30 fixed Guandan files,
    // 2 languages x 4 packs x (53 voice lines + 56 banter lines).
    EXPECT_EQ(paths.size(), 10 + 8 + 30 + 70 + 9 + 30 + 2 * 4 * (53 + 56));
    // The count alone would pass with wrong names, so each path is looked up, and every missing
    // one is reported in a single run.
    for (const QString &path : paths)
        EXPECT_TRUE(packed(path)) << path.toStdString();
}

TEST_F(PackagedGameAssets, TheBuiltInCatalogListsTheFiveGamesRunnableWithTheirCovers)
{
    QFile file(u":/assets/game_catalog/local_catalog.json"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Malformed JSON throws here, and at() throws on an absent key, so either ends the test as a
    // failure.
    const Json catalog = Json::parse(file.readAll().toStdString());
    QStringList ids;
    for (const Json &package : catalog.at("packages")) {
        const QString id = QString::fromStdString(package.at("id").get<std::string>());
        ids.append(id);
        EXPECT_EQ(package.at("runtime"), "nativeBuiltIn") << id.toStdString();
        EXPECT_FALSE(package.contains("packageFormat")) << "bundled is written by omission";
        EXPECT_EQ(package.at("reviewStatus"), "approved") << id.toStdString();
        // A signature of nothing but spaces counts as empty.
        EXPECT_FALSE(
            QString::fromStdString(package.at("signature").get<std::string>()).trimmed().isEmpty());
        EXPECT_FALSE(package.contains("availableRegions")) << "available everywhere";
        EXPECT_TRUE(packed(QString::fromStdString(package.at("coverAsset").get<std::string>())))
            << id.toStdString();
    }
    // Compares the whole list, so a changed order, a repeated id or a sixth game fails as well as
    // a missing one.
    EXPECT_EQ(ids, (QStringList{u"guandan"_s, u"texas_holdem"_s, u"color_clash"_s,
                                u"drawing_telephone"_s, u"werewolf"_s}));
}

} // namespace
