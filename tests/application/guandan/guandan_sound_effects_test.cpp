/*
 * Checks which sounds a table event produces, who voices them and when they play. Small builders
 * make events that have been through JSON, and a shared four-seat context says where the players
 * sit. The first tests compare computed schedules, voice packs and mute rules without playing
 * anything. The later ones play through recording players that log what they are told, so they
 * depend on real delays: awaiting a play call covers the first step, and the rest must be waited
 * for.
 */
#include "application/guandan/asset_guandan_sound_effects.h"
#include "domain/guandan/guandan_game_events.h"
#include "guandan_test_tables.h"
#include "platform/json.h"
#include "support/await.h"
#include "support/recording_audio_players.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Folder prefix of the sound assets. The cases prepend it to build full paths, and describe()
// strips it to keep expected lists short.
const QString root = u"assets/audio/guandan/"_s;

// Events reach the sound layer as the network delivers them: written and read.
GuandanEventPtr viaJson(const GuandanEventPtr &event)
{
    // The object handed to the sound layer is the parsed copy, so a field that toJson or fromJson
    // drops would show up here as a wrong sound.
    return GuandanGameEvent::fromJson(Json::parse(compactJson(event->toJson()).toStdString()));
}

// The pattern is free text and is not checked against the cards. That lets the cases send an
// unknown pattern such as "rocket", or a "single" holding two cards. Without a primaryRank the
// rank in a voice line has to come from the cards.
GuandanEventPtr play(const QString &player, const char *pattern, const char *cards,
                     std::optional<GuandanRank> primaryRank = std::nullopt)
{
    auto event = gdEvent<GuandanPlayEvent>(u"e1"_s, player);
    event->playerId = player;
    event->pattern = QString::fromUtf8(pattern);
    event->cards = gdCards(cards);
    event->primaryRank = primaryRank;
    return viaJson(event);
}

// The player needs no seat in the context, which is how the cases reach the fallback rules for
// picking a voice.
GuandanEventPtr pass(const QString &player)
{
    auto event = gdEvent<GuandanPassEvent>(u"e1"_s, player);
    event->playerId = player;
    return viaJson(event);
}

// Sets the level and leaves the hands empty, since the expected deal sounds differ by level and
// language alone.
GuandanEventPtr deal(GuandanRank level)
{
    auto event = gdEvent<GuandanDealEvent>(u"e1"_s, u"s"_s);
    event->levelRank = level;
    return viaJson(event);
}

// The phrase id is passed through as given, so a case can also send one that has no sound, like
// "win_big".
GuandanEventPtr banter(const QString &player, const QString &phrase)
{
    auto event = gdEvent<GuandanBanterEvent>(u"e1"_s, player);
    event->playerId = player;
    event->phraseId = phrase;
    return viaJson(event);
}

// The empty second part means nobody has chosen a voice pack, so a seated player's voice follows
// from the seat: north softFriend, east sunnyYouth, south vivi, west lateNightPodcast.
GuandanSoundContext seated()
{
    return {{gdPlayer(u"n"_s, GuandanSeat::north), gdPlayer(u"e"_s, GuandanSeat::east),
             gdPlayer(u"s"_s, GuandanSeat::south), gdPlayer(u"w"_s, GuandanSeat::west)},
            {}};
}

// Turns a schedule into lines such as "pair.mp3 @240", so one list comparison checks the files,
// their order and their delays in milliseconds, and a failure prints readably.
QStringList describe(const QList<GuandanTimedAudioAsset> &steps)
{
    QStringList out;
    for (const auto &step : steps)
        out.append(QString(step.assetPath).remove(root) + u" @"_s + QString::number(step.delayMs));
    return out;
}

TEST(GuandanSoundEffects, TimedSequencesOfEvents)
{
    struct Case
    {
        const char *name;
        GuandanEventPtr event;
        QString localeTag;
        // Written the way describe() formats steps. An empty list means the event must make no
        // sound.
        QStringList expected;
    };
    // A voice line takes the slot at 0 and pushes the effects back by 240 ms. A pair of fives
    // gives the voice at 0, pair.mp3 at 240 and the landing at 360; a pair with no voice line
    // gives the same two effects at 0 and 120. English tags are matched whatever their case or
    // separator: both "en_GB" and "EN-us" lead to the "en" folders.
    const std::vector<Case> cases = {
        {"joker bomb by the east seat",
         play(u"e"_s, "joker_bomb", "sj bj sj' bj'"),
         u"zh-Hans"_s,
         {u"voice/sunny_youth/joker_bomb.mp3 @0"_s, u"joker_bomb_royal_charge.mp3 @240"_s,
          u"missile_launch.mp3 @400"_s, u"missile_fly.mp3 @570"_s,
          u"joker_bomb_dive_scream.mp3 @850"_s, u"missile_impact_atomic_mushroom.mp3 @1220"_s,
          u"joker_bomb_mushroom_rise.mp3 @1360"_s, u"landing_joker_bomb.mp3 @1600"_s}},
        {"ten-card bomb takes the eight-card row",
         play(u"n"_s, "bomb", "H5 H5' S5 S5' C5 C5' D5 D5' H5 S5"),
         u"zh"_s,
         {u"voice/soft_friend/bomb_eight.mp3 @0"_s, u"missile_launch.mp3 @240"_s,
          u"missile_fly.mp3 @370"_s, u"missile_airbrake.mp3 @800"_s,
          u"bomb_eight_impact_table_breaker.mp3 @1000"_s, u"landing_bomb.mp3 @1280"_s}},
        {"six-card bomb",
         play(u"s"_s, "bomb", "H5 H5' S5 S5' C5 C5'"),
         u"zh"_s,
         {u"voice/vivi/bomb_six.mp3 @0"_s, u"missile_launch.mp3 @240"_s, u"missile_fly.mp3 @400"_s,
          u"missile_airbrake.mp3 @890"_s, u"missile_impact_heavy_table.mp3 @1060"_s,
          u"landing_bomb.mp3 @1260"_s}},
        {"four-card bomb in English",
         play(u"w"_s, "bomb", "H5 H5' S5 S5'"),
         u"en_GB"_s,
         {u"voice/en/late_night_podcast/bomb_four.mp3 @0"_s, u"bomb_throw_light.mp3 @240"_s,
          u"bomb_four_impact_compact.mp3 @500"_s, u"landing_bomb.mp3 @700"_s}},
        {"pair of mixed ranks has no voice",
         play(u"s"_s, "pair", "H5 S6"),
         u"zh"_s,
         {u"pair.mp3 @0"_s, u"landing_normal.mp3 @120"_s}},
        {"pair with a rank is called",
         play(u"s"_s, "pair", "H5 S5"),
         u"zh"_s,
         {u"voice/vivi/pair_five.mp3 @0"_s, u"pair.mp3 @240"_s, u"landing_normal.mp3 @360"_s}},
        {"triple named by its primary rank",
         play(u"s"_s, "triple", "H9 S9 HK", GuandanRank::nine),
         u"zh"_s,
         {u"voice/vivi/triple_nine.mp3 @0"_s, u"triple.mp3 @240"_s, u"landing_normal.mp3 @380"_s}},
        {"pair of jokers has no voice line",
         play(u"s"_s, "pair", "bj bj'"),
         u"zh"_s,
         {u"pair.mp3 @0"_s, u"landing_normal.mp3 @120"_s}},
        {"pair straight",
         play(u"s"_s, "pair_straight", "H5 S5 H6 S6 H7 S7"),
         u"zh"_s,
         {u"pair_straight.mp3 @0"_s, u"landing_normal.mp3 @180"_s}},
        {"straight",
         play(u"n"_s, "straight", "H5 S6 H7 S8 H9"),
         u"zh"_s,
         {u"voice/soft_friend/straight.mp3 @0"_s, u"straight.mp3 @240"_s,
          u"landing_normal.mp3 @400"_s}},
        {"single of two cards", play(u"s"_s, "single", "H5 S6"), u"zh"_s, {u"single.mp3 @0"_s}},
        {"single big joker by the west seat",
         play(u"w"_s, "single", "bj"),
         u"zh-Hans"_s,
         {u"voice/late_night_podcast/rank_big_joker.mp3 @0"_s}},
        {"unknown pattern", play(u"s"_s, "rocket", "H5"), u"zh"_s, {}},
        {"deal calls the level",
         deal(GuandanRank::jack),
         u"zh"_s,
         {u"round_start.mp3 @0"_s, u"level_current.mp3 @220"_s, u"rank_jack.m4a @420"_s,
          u"deal.mp3 @680"_s}},
        {"deal in English",
         deal(GuandanRank::two),
         u"en_GB"_s,
         {u"round_start.mp3 @0"_s, u"level_current.mp3 @220"_s, u"rank/en/rank_two.mp3 @420"_s,
          u"deal.mp3 @680"_s}},
        {"pass of an unseated numbered player",
         pass(u"player-3"_s),
         u"zh"_s,
         {u"voice/soft_friend/pass.mp3 @0"_s}},
        {"pass of player-0 falls to the hash",
         pass(u"player-0"_s),
         u"zh"_s,
         {u"voice/vivi/pass.mp3 @0"_s}},
        {"pass of a named player falls to the hash",
         pass(u"bob"_s),
         u"EN-us"_s,
         {u"voice/en/sunny_youth/pass.mp3 @0"_s}},
        {"banter in the speaker's pack",
         banter(u"n"_s, u"win_luck"_s),
         u"zh"_s,
         {u"voice_banter/soft_friend/win_luck.mp3 @0"_s}},
        {"banter outside the table", banter(u"n"_s, u"win_big"_s), u"zh"_s, {}},
        {"deal-seed commit",
         viaJson(gdEvent<GuandanDealSeedCommitEvent>(u"e1"_s, u"s"_s)),
         u"zh"_s,
         {}},
    };
    for (const Case &item : cases) {
        // A fresh object per case, because the locale is fixed at construction. The recorder is a
        // throwaway since only the computed schedule is examined.
        AssetGuandanSoundEffects effects(item.localeTag, GuandanSoundMuteMode::none, 0.78,
                                         RecordingAudioPlayers().factory());
        EXPECT_EQ(describe(effects.timedAssetsForEvent(*item.event, seated())), item.expected)
            << item.name;
    }
}

// Pins the order of the rules: a chosen pack, then the seat, then the number ending the id, then a
// hash of the id. With numbers, player-5 gives (5 - 1) mod 4 = 0, vivi, and player-2 gives 1,
// sunnyYouth. Changing the hash or the order of the packs would change the voices that players
// without a seat are heard with.
TEST(GuandanSoundEffects, VoicePackOfAPlayer)
{
    GuandanSoundContext context = seated();
    // Has no seat but is a participant, so being listed at the table is not enough to skip the
    // number rule.
    context.participants.append(gdPlayer(u"guest-7"_s, std::nullopt));
    context.voicePacksByPlayerId.insert(u"n"_s, GuandanVoicePack::lateNightPodcast);
    const std::vector<std::pair<QString, GuandanVoicePack>> cases = {
        {u"n"_s, GuandanVoicePack::lateNightPodcast}, // chosen beats the seat
        {u"e"_s, GuandanVoicePack::sunnyYouth},
        {u"s"_s, GuandanVoicePack::vivi},
        {u"w"_s, GuandanVoicePack::lateNightPodcast},
        {u"guest-7"_s, GuandanVoicePack::softFriend}, // unseated: (7 - 1) mod 4
        {u"player-5"_s, GuandanVoicePack::vivi},
        {u"player-2"_s, GuandanVoicePack::sunnyYouth},
        {u"player-99999999999999999999999"_s, GuandanVoicePack::sunnyYouth}, // too long: the hash
        {u"robot-x"_s, GuandanVoicePack::sunnyYouth},
    };
    for (const auto &[id, pack] : cases)
        EXPECT_EQ(context.voicePackForPlayer(id), pack) << id.toStdString();
}

// Voice and effects split the assets in two: a path allowed under one of these mute modes is
// refused under the other. No mute allows both kinds and a full mute refuses both.
TEST(GuandanSoundEffects, MuteModesSplitVoiceFromEffects)
{
    struct Case
    {
        QString path;
        bool voice;
    };
    // The kind is judged by where the name stands under the guandan folder. Names starting with
    // "voice" or "rank" there count as voice, both as folders and as plain files, while "voice_x"
    // in another folder does not.
    const std::vector<Case> cases = {
        {root + u"card_select.mp3"_s, false},
        {root + u"voice/vivi/pass.mp3"_s, true},
        {root + u"voice_banter/en/vivi/win_luck.mp3"_s, true},
        {root + u"rank_two.m4a"_s, true},
        {root + u"voice_pair.m4a"_s, true},
        {root + u"rank/en/rank_two.mp3"_s, true},
        {root + u"bomb_four_impact_compact.mp3"_s, false},
        {u"assets/voice_x/deal.mp3"_s, false},
    };
    for (const Case &item : cases) {
        EXPECT_EQ(GuandanSoundEffects::isVoiceAsset(item.path), item.voice)
            << item.path.toStdString();
        // The mute mode is a constructor argument here, so each question gets its own object.
        const auto allows = [&](GuandanSoundMuteMode mode) {
            return AssetGuandanSoundEffects(u"zh"_s, mode, 0.78, RecordingAudioPlayers().factory())
                .shouldPlayAsset(item.path);
        };
        EXPECT_TRUE(allows(GuandanSoundMuteMode::none));
        EXPECT_EQ(allows(GuandanSoundMuteMode::voice), !item.voice);
        EXPECT_EQ(allows(GuandanSoundMuteMode::effects), item.voice);
        EXPECT_FALSE(allows(GuandanSoundMuteMode::all));
    }
}

// Covers three playback rules: muting leaves the timing of the other steps alone, a muted step
// uses up no player, and the pool is used in turn.
TEST(GuandanSoundEffects, PlayedSequenceKeepsMutedSlotsAndRotatesThePool)
{
    RecordingAudioPlayers players;
    AssetGuandanSoundEffects effects(u"zh"_s, GuandanSoundMuteMode::voice, 0.78, players.factory());
    // The muted voice keeps its slot: the straight's effects still come at 240 and 400.
    await(effects.playForEvent(play(u"n"_s, "straight", "H5 S6 H7 S8 H9"), seated()));
    // The await ends with the muted first step, while the effects are still waiting for their
    // delays.
    EXPECT_TRUE(players.plays().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return players.plays().size() == 2; }));
    // The first audible effect gets guandan-sfx-0, which shows that the silent voice step did not
    // advance the pool.
    EXPECT_EQ(players.plays(), (QStringList{u"guandan-sfx-0: audio/guandan/straight.mp3"_s,
                                            u"guandan-sfx-1: audio/guandan/landing_normal.mp3"_s}));

    RecordingAudioPlayers calls;
    AssetGuandanSoundEffects effectsMuted(u"zh"_s, GuandanSoundMuteMode::effects, 0.78,
                                          calls.factory());
    // A deal schedules round_start, level_current, the rank and deal.mp3. With effects muted the
    // rank at 420 ms is the first to be heard, so level_current at 220 counts as an effect
    // although it announces the level.
    await(effectsMuted.playForEvent(deal(GuandanRank::ace), seated()));
    ASSERT_TRUE(waitUntil([&] { return !calls.plays().isEmpty(); }));
    EXPECT_EQ(calls.plays(), QStringList{u"guandan-sfx-0: audio/guandan/rank_ace.m4a"_s});

    RecordingAudioPlayers pool;
    AssetGuandanSoundEffects table(u"zh"_s, GuandanSoundMuteMode::none, 0.78, pool.factory());
    // Five plays over four players: the fifth must come round to guandan-sfx-0.
    for (int i = 0; i < 5; ++i)
        await(table.playAsset(root + u"deal.mp3"_s));
    QStringList used;
    // Keeps the part before the first colon, which is the name of the player.
    for (const QString &line : pool.plays())
        used.append(line.section(u':', 0, 0));
    EXPECT_EQ(used, (QStringList{u"guandan-sfx-0"_s, u"guandan-sfx-1"_s, u"guandan-sfx-2"_s,
                                 u"guandan-sfx-3"_s, u"guandan-sfx-0"_s}));
}

TEST(GuandanSoundEffects, CardSelectUsesItsOwnPlayerAtAQuieterVolume)
{
    RecordingAudioPlayers players;
    // The volume 1.5 is above the range and must be held at 1.0. Muting voice leaves card
    // selection audible because it is an effect.
    AssetGuandanSoundEffects effects(u"zh"_s, GuandanSoundMuteMode::voice, 1.5, players.factory());
    EXPECT_EQ(effects.volume(), 1.0);
    await(effects.playCardSelect());
    // Compares the last three log entries, so earlier ones do not matter. The order is part of the
    // check: stop, then volume, then play. At full volume the card sound is set to 0.72.
    EXPECT_EQ(players.log->mid(players.log->size() - 3),
              (QStringList{u"guandan-card-select: stop"_s, u"guandan-card-select: volume 0.72"_s,
                           u"guandan-card-select: play audio/guandan/card_select.mp3"_s}));

    RecordingAudioPlayers muted;
    AssetGuandanSoundEffects quiet(u"zh"_s, GuandanSoundMuteMode::effects, 0.78, muted.factory());
    await(quiet.playCardSelect());
    EXPECT_TRUE(muted.plays().isEmpty());
}

// Two ways to end a sequence early: dispose() on an object that stays alive, and destruction
// without dispose(). In both, the steps at 240 and 360 ms are still pending and must neither play
// nor touch the object that is gone.
TEST(GuandanSoundEffects, DelayedStepsDoNothingOnceThePlayerIsDisposedOrGone)
{
    RecordingAudioPlayers players;
    // Players are given paths without the leading "assets/", so the failing source has to be
    // written that way to match.
    players.failingSources->append(u"audio/guandan/voice/vivi/pair_five.mp3"_s);
    auto effects = std::make_unique<AssetGuandanSoundEffects>(u"zh"_s, GuandanSoundMuteMode::none,
                                                              0.78, players.factory());
    // A failing first step is swallowed; the later steps are already scheduled.
    EXPECT_NO_THROW(await(effects->playForEvent(play(u"s"_s, "pair", "H5 S5"), seated())));
    await(effects->dispose());
    // Disposing releases the four pool players in order and then the card-select player, and
    // nothing may be logged after that.
    EXPECT_EQ(players.log->mid(players.log->size() - 5),
              (QStringList{u"guandan-sfx-0: released"_s, u"guandan-sfx-1: released"_s,
                           u"guandan-sfx-2: released"_s, u"guandan-sfx-3: released"_s,
                           u"guandan-card-select: released"_s}));

    RecordingAudioPlayers second;
    auto gone = std::make_unique<AssetGuandanSoundEffects>(u"zh"_s, GuandanSoundMuteMode::none,
                                                           0.78, second.factory());
    await(gone->playForEvent(play(u"s"_s, "pair", "H5 S5"), seated()));
    // Destroys the object just after its voice step, while its two effects are still scheduled.
    gone.reset();

    // A sequence started last ends last: once its final step has played, the
    // steps of the two sequences above have come due.
    RecordingAudioPlayers witness;
    AssetGuandanSoundEffects later(u"zh"_s, GuandanSoundMuteMode::none, 0.78, witness.factory());
    await(later.playForEvent(play(u"s"_s, "pair", "H5 S5"), seated()));
    // Three plays are the whole sequence: the voice at 0, the pair at 240 and the landing at 360.
    // Checking earlier would let a late step of the other two sequences go unnoticed.
    ASSERT_TRUE(waitUntil([&] { return witness.plays().size() == 3; }));
    // Stays empty because the voice step failed and the two effects came due after the disposal.
    EXPECT_TRUE(players.plays().isEmpty());
    EXPECT_EQ(second.plays(),
              QStringList{u"guandan-sfx-0: audio/guandan/voice/vivi/pair_five.mp3"_s});
}

} // namespace
