/*
 * Builds the asset paths of the game's sounds from ranks, voice packs and locale tags, and lists
 * the names and paths that are known beforehand. The rank table feeds both the lookups and the
 * lists, so a rank added there shows up in each. Voice lines go through packLine(), with the
 * locale choosing between the default folder and the English one. Nothing here looks at the disk:
 * a path is only as good as the name passed in, and an unknown rank gives nullopt.
 */
#include "application/guandan/guandan_audio_assets.h"

#include <QRegularExpression>

namespace vantrel {

namespace {

const QString root = QStringLiteral("assets/audio/guandan/");

// Pairs the label a rank is looked up by with the word its files are named after.
struct RankEntry
{
    const char *wire;
    const char *name;
};
// The order carries meaning: the two jokers must stay last, because plainRankCount cuts the table
// by index, and the label and key lists come out in this order.
constexpr std::array<RankEntry, 15> ranks = {{{"2", "two"},
                                              {"3", "three"},
                                              {"4", "four"},
                                              {"5", "five"},
                                              {"6", "six"},
                                              {"7", "seven"},
                                              {"8", "eight"},
                                              {"9", "nine"},
                                              {"10", "ten"},
                                              {"J", "jack"},
                                              {"Q", "queen"},
                                              {"K", "king"},
                                              {"A", "ace"},
                                              {"SJ", "small_joker"},
                                              {"BJ", "big_joker"}}};
// Indexes 0 to 12 run from "2" to "A"; 13 and 14 are the jokers, which have no pair or triple
// line.
constexpr int plainRankCount = 13;

// Matches the whole label with its case, so "10" is found at index 8 while "j" or an empty string
// is not found.
std::optional<int> rankIndex(const QString &rank)
{
    for (int i = 0; i < int(ranks.size()); ++i) {
        if (rank == QLatin1String(ranks[i].wire))
            return i;
    }
    return std::nullopt;
}

// Looks only at the language part and ignores its case: "EN_us" splits to "EN" and counts as
// English. An empty tag splits to one empty part, so first() is still valid and the answer is no.
bool isEnglish(const QString &localeTag)
{
    static const QRegularExpression separators(QStringLiteral("[-_]"));
    return localeTag.split(separators).first().toLower() == u"en";
}

// Puts the prefix before the rank's word: "pair_" with "10" asks voicePhraseAsset() for
// "pair_ten". "SJ" sits at index 13, past the plain ranks, and gives nullopt just as an unknown
// label does.
std::optional<QString> plainRankLine(const char *prefix, const QString &rank, GuandanVoicePack pack,
                                     const QString &localeTag)
{
    const auto index = rankIndex(rank);
    if (!index || *index >= plainRankCount)
        return std::nullopt;
    return GuandanAudioAssets::voicePhraseAsset(
        pack, QLatin1String(prefix) + QLatin1String(ranks[*index].name), localeTag);
}

// One line of a pack: folder + pack id + "/" + name + ".mp3".
QString packLine(const char *folder, GuandanVoicePack pack, const QString &name)
{
    // The folder brings its own closing slash. "voice/" with the vivi pack and "rank_ace" gives
    // assets/audio/guandan/voice/vivi/rank_ace.mp3.
    return root + QLatin1String(folder) + guandanVoicePackId(pack) + u'/' + name +
           QStringLiteral(".mp3");
}

// Keys of the spoken patterns that do not depend on a rank. Each is part of a file name in every
// pack, so renaming one here means renaming those files too.
const char *const patternKeys[] = {
    "full_house", "straight", "pair_straight", "triple_straight", "straight_flush", "bomb_four",
    "bomb_five",  "bomb_six", "bomb_seven",    "bomb_eight",      "joker_bomb"};

// File names without folder or extension, which fixedAssets() passes through effect().
// "card_select" yields the same path as AssetGuandanSoundEffects::cardSelectAsset, so the two must
// change together. effect() itself does not check a name against this list.
const char *const effectNames[] = {"room_created",
                                   "player_joined",
                                   "player_left",
                                   "seat_change",
                                   "team_assigned",
                                   "ready",
                                   "ui_toggle",
                                   "round_start",
                                   "level_current",
                                   "deal",
                                   "single",
                                   "pair",
                                   "triple",
                                   "full_house",
                                   "straight",
                                   "pair_straight",
                                   "triple_straight",
                                   "bomb_throw_light",
                                   "bomb_throw_medium",
                                   "bomb_four_impact_compact",
                                   "bomb_five_impact_heavy",
                                   "bomb_seven_impact_chained_heavy",
                                   "bomb_eight_impact_table_breaker",
                                   "missile_launch",
                                   "missile_fly",
                                   "missile_airbrake",
                                   "missile_impact_heavy_table",
                                   "missile_impact_atomic_mushroom",
                                   "joker_bomb_royal_charge",
                                   "joker_bomb_dive_scream",
                                   "joker_bomb_mushroom_rise",
                                   "straight_flush_precision_sweep",
                                   "landing_normal",
                                   "landing_bomb",
                                   "landing_straight_flush",
                                   "landing_joker_bomb",
                                   "tribute",
                                   "tribute_complete",
                                   "return",
                                   "return_complete",
                                   "score",
                                   "result_stinger",
                                   "level_advance",
                                   "sync_restored",
                                   "card_select",
                                   "turn_start_self",
                                   "turn_start_partner",
                                   "turn_start_opponent",
                                   "placement_first",
                                   "placement_second",
                                   "placement_third",
                                   "placement_last",
                                   "round_win",
                                   "round_lose",
                                   "game_over",
                                   "low_card_one",
                                   "low_card_two",
                                   "tribute_required",
                                   "return_required",
                                   "catch_wind",
                                   "wildcard_transform",
                                   "wildcard_lock",
                                   "timer_timeout",
                                   "auto_play_on",
                                   "auto_play_off",
                                   "hint_show",
                                   "invalid_play",
                                   "cannot_beat",
                                   "empty_selection",
                                   "pass"};

// These clips lie straight under the root as voice_<key>.m4a, outside the folders of the packs.
const char *const previewVoices[] = {"pair",       "straight",   "straight_flush",
                                     "bomb_four",  "bomb_five",  "bomb_six",
                                     "bomb_seven", "bomb_eight", "joker_bomb"};

} // namespace

// The id doubles as the pack's folder name and as the text guandanVoicePackFromId() reads back, so
// changing one moves the files and stops the old id from being recognised.
QString guandanVoicePackId(GuandanVoicePack pack)
{
    switch (pack) {
    case GuandanVoicePack::vivi:
        return QStringLiteral("vivi");
    case GuandanVoicePack::sunnyYouth:
        return QStringLiteral("sunny_youth");
    case GuandanVoicePack::softFriend:
        return QStringLiteral("soft_friend");
    case GuandanVoicePack::lateNightPodcast:
        return QStringLiteral("late_night_podcast");
    }
    // Reached only by a value outside the named packs, for instance a cast integer. With no
    // default case, a compiler can still warn when a new pack is left out of the switch.
    return QStringLiteral("vivi");
}

// Compares with the ids guandanVoicePackId() gives, so the two directions cannot drift apart. A
// pack must be in guandanVoicePacks to be found. An unknown id gives nullopt, not the vivi
// fallback, which leaves the choice to the caller.
std::optional<GuandanVoicePack> guandanVoicePackFromId(QStringView id)
{
    for (GuandanVoicePack pack : guandanVoicePacks) {
        if (guandanVoicePackId(pack) == id)
            return pack;
    }
    return std::nullopt;
}

QString GuandanAudioAssets::effect(const QString &name)
{
    return root + name + QStringLiteral(".mp3");
}

// Covers the jokers too: "BJ" gives "big_joker".
std::optional<QString> GuandanAudioAssets::rankName(const QString &rank)
{
    const auto index = rankIndex(rank);
    if (!index)
        return std::nullopt;
    return QLatin1String(ranks[*index].name);
}

// The spoken rank outside any pack. The two sets differ in folder and in extension: "K" with
// "en-AU" gives rank/en/rank_king.mp3 under the root, while "zh-CN" gives rank_king.m4a directly
// in it.
std::optional<QString> GuandanAudioAssets::rankAssetFor(const QString &rank,
                                                        const QString &localeTag)
{
    const auto name = rankName(rank);
    if (!name)
        return std::nullopt;
    // Keys match exactly (no case folding): "EN" finds no English set.
    auto englishKey = [](const QString &key) {
        return key == u"en" || key == u"en-US" || key == u"en-GB";
    };
    static const QRegularExpression separators(QStringLiteral("[-_]"));
    // The first part is tried as well, so a tag such as "en-AU" or "en_US", absent from the exact
    // keys, still finds the English set.
    const bool english = englishKey(localeTag) || englishKey(localeTag.split(separators).first());
    if (english)
        return root + QStringLiteral("rank/en/rank_") + *name + QStringLiteral(".mp3");
    return root + QStringLiteral("rank_") + *name + QStringLiteral(".m4a");
}

// Unlike pairs and triples, a single joker has a line: "SJ" asks for "rank_small_joker".
std::optional<QString> GuandanAudioAssets::voiceRankAssetFor(const QString &rank,
                                                             GuandanVoicePack pack,
                                                             const QString &localeTag)
{
    const auto name = rankName(rank);
    if (!name)
        return std::nullopt;
    return voicePhraseAsset(pack, QStringLiteral("rank_") + *name, localeTag);
}

// Gives nullopt for a joker as well as for an unknown rank, so a caller needs an answer for a pair
// of jokers.
std::optional<QString> GuandanAudioAssets::voicePairAssetFor(const QString &rank,
                                                             GuandanVoicePack pack,
                                                             const QString &localeTag)
{
    return plainRankLine("pair_", rank, pack, localeTag);
}

// Follows the same rule as pairs: "A" asks for "triple_ace", and a joker gives nullopt.
std::optional<QString> GuandanAudioAssets::voiceTripleAssetFor(const QString &rank,
                                                               GuandanVoicePack pack,
                                                               const QString &localeTag)
{
    return plainRankLine("triple_", rank, pack, localeTag);
}

// The key goes into the path unchecked; voiceLineKeys() lists the ones the packs are expected to
// have. Any locale that is not English uses the default folder.
QString GuandanAudioAssets::voicePhraseAsset(GuandanVoicePack pack, const QString &key,
                                             const QString &localeTag)
{
    if (isEnglish(localeTag))
        return englishVoicePhraseAsset(pack, key);
    return packLine("voice/", pack, key);
}

QString GuandanAudioAssets::englishVoicePhraseAsset(GuandanVoicePack pack, const QString &key)
{
    return packLine("voice/en/", pack, key);
}

// Banter has its own folder tree, split by locale like the phrases. Its ids come from the caller
// and appear in neither voiceLineKeys() nor fixedAssets().
QString GuandanAudioAssets::banterVoiceAsset(GuandanVoicePack pack, const QString &phraseId,
                                             const QString &localeTag)
{
    if (isEnglish(localeTag))
        return englishBanterVoiceAsset(pack, phraseId);
    return packLine("voice_banter/", pack, phraseId);
}

QString GuandanAudioAssets::englishBanterVoiceAsset(GuandanVoicePack pack, const QString &phraseId)
{
    return packLine("voice_banter/en/", pack, phraseId);
}

// Runs from "2" to "BJ" in table order; each label is one that rankName() accepts.
QStringList GuandanAudioAssets::rankWireLabels()
{
    QStringList labels;
    for (const RankEntry &rank : ranks)
        labels.append(QLatin1String(rank.wire));
    return labels;
}

// Gives keys for voicePhraseAsset(), not paths, since the pack and locale are still open. They add
// up to 53: 15 ranks, 13 pairs, 13 triples, 11 patterns and the pass.
QStringList GuandanAudioAssets::voiceLineKeys()
{
    QStringList keys;
    for (const RankEntry &rank : ranks)
        keys.append(QStringLiteral("rank_") + QLatin1String(rank.name));
    for (const char *prefix : {"pair_", "triple_"}) {
        // Stops before the jokers, in step with plainRankLine(), which never asks for such a line.
        for (int i = 0; i < plainRankCount; ++i)
            keys.append(QLatin1String(prefix) + QLatin1String(ranks[i].name));
    }
    for (const char *key : patternKeys)
        keys.append(QLatin1String(key));
    keys.append(QStringLiteral("pass"));
    return keys;
}

// Lists full paths that depend on no voice pack; the lines of the packs have to be built from
// voiceLineKeys().
QStringList GuandanAudioAssets::fixedAssets()
{
    QStringList assets;
    for (const char *name : effectNames)
        assets.append(effect(QLatin1String(name)));
    for (const char *key : previewVoices)
        assets.append(root + QStringLiteral("voice_") + QLatin1String(key) +
                      QStringLiteral(".m4a"));
    // Each rank adds both locale variants. These paths are spelled out here a second time, so they
    // must stay equal to what rankAssetFor() returns, down to the .m4a and .mp3 endings.
    for (const RankEntry &rank : ranks) {
        assets.append(root + QStringLiteral("rank_") + QLatin1String(rank.name) +
                      QStringLiteral(".m4a"));
        assets.append(root + QStringLiteral("rank/en/rank_") + QLatin1String(rank.name) +
                      QStringLiteral(".mp3"));
    }
    return assets;
}

} // namespace vantrel
