/*
 * Turns one table event into a timed list of sound assets and starts them. timedAssetsForEvent
 * first asks for a layered sequence and falls back to the single asset of assetForEvent, so an
 * event with neither is silent. Voice lines depend on the context passed along with the event,
 * which picks the acting player's pack, and on the locale tag. playForEvent then awaits the
 * zero-delay steps and puts the others on timers, handing each path to the virtual playAsset.
 */
#include "application/guandan/guandan_sound_effects.h"

#include "application/guandan/guandan_banter_phrases.h"
#include "domain/guandan/guandan_game_events.h"
#include "platform/async.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace vantrel {

namespace {

using Steps = QList<GuandanTimedAudioAsset>;

GuandanTimedAudioAsset effectAt(const char *name, int delayMs)
{
    return {GuandanAudioAssets::effect(QLatin1String(name)), delayMs};
}

// The voice at 0 and the base moved back to make room for it.
Steps withVoiceCallout(const QString &voice, const Steps &base)
{
    // The shift applies to every base step, the one at 0 included, so only the voice starts at
    // once. A four-card bomb with effects at 0, 260 and 460 becomes the voice at 0 and effects at
    // 240, 500 and 700.
    Steps steps{{voice, 0}};
    for (const GuandanTimedAudioAsset &item : base)
        steps.append({item.assetPath, item.delayMs + GuandanSoundEffects::voiceCalloutShiftMs});
    return steps;
}

Steps withOptionalVoice(const std::optional<QString> &voice, const Steps &base)
{
    // Without a voice the base keeps its own delays, so the sequence does not open with a 240 ms
    // gap.
    return voice ? withVoiceCallout(*voice, base) : base;
}

GuandanVoicePack packAtPosition(quint64 position)
{
    // The remainder wraps round the pack list, so any position is valid as long as the list is not
    // empty.
    return guandanVoicePacks[position % guandanVoicePacks.size()];
}

GuandanVoicePack fallbackVoicePack(const QString &playerId)
{
    // Ids that end in a number take the packs in turn: a trailing 1 gives position 0, a trailing 2
    // position 1. A trailing 0, or a number too large for 64 bits, fails the check below and the
    // id is hashed instead.
    static const QRegularExpression trailingDigits(QStringLiteral("(\\d+)$"));
    const auto match = trailingDigits.match(playerId);
    if (match.hasMatch()) {
        bool ok = false;
        const qulonglong n = match.captured(1).toULongLong(&ok);
        if (ok && n > 0)
            return packAtPosition(n - 1);
    }
    // Unlike qHash with its per-process seed, this hash gives an id the same pack in every run.
    // The masks keep it within 31 bits at each step, so the multiplication cannot overflow: "ab"
    // gives 97 * 31 + 98 = 3105.
    quint64 hash = 0;
    for (const QChar unit : playerId)
        hash = ((hash * 31 + unit.unicode()) & 0xFFFFFFFFu) & 0x7FFFFFFFu;
    return packAtPosition(hash);
}

GuandanVoicePack seatVoicePack(GuandanSeat seat)
{
    switch (seat) {
    case GuandanSeat::south:
        return GuandanVoicePack::vivi;
    case GuandanSeat::east:
        return GuandanVoicePack::sunnyYouth;
    case GuandanSeat::north:
        return GuandanVoicePack::softFriend;
    case GuandanSeat::west:
        return GuandanVoicePack::lateNightPodcast;
    }
    // Reached only by a value outside the four seats; each enumerator returns above.
    return GuandanVoicePack::vivi;
}

// A rank named by the play wins over its cards. Without one, all cards must share a rank: two
// sevens give seven, while a seven with a two gives nullopt, as does a play without cards. Pairs
// and triples then go without their voice line.
std::optional<QString> primaryRankWireName(const GuandanPlayEvent &play)
{
    if (play.primaryRank)
        return toWire(*play.primaryRank);
    if (play.cards.isEmpty())
        return std::nullopt;
    const GuandanRank first = play.cards.first().rank;
    for (const GuandanCard &card : play.cards) {
        if (card.rank != first)
            return std::nullopt;
    }
    return toWire(first);
}

const char *bombImpact(qsizetype cardCount)
{
    // Tested from the largest count down. Eight and more share one sound, and every count below
    // five gets the four-card one.
    if (cardCount >= 8)
        return "bomb_eight_impact_table_breaker";
    if (cardCount == 7)
        return "bomb_seven_impact_chained_heavy";
    if (cardCount == 6)
        return "missile_impact_heavy_table";
    if (cardCount == 5)
        return "bomb_five_impact_heavy";
    return "bomb_four_impact_compact";
}

} // namespace

GuandanVoicePack GuandanSoundContext::voicePackForPlayer(const QString &playerId) const
{
    // Three sources in falling priority: the pack chosen for the player, the pack of the player's
    // seat, and last the one derived from the id.
    const auto chosen = voicePacksByPlayerId.constFind(playerId);
    if (chosen != voicePacksByPlayerId.constEnd())
        return *chosen;
    for (const GuandanParticipant &participant : participants) {
        if (participant.id != playerId)
            continue;
        if (participant.seat)
            return seatVoicePack(*participant.seat);
        // The player was found but has no seat, so looking further is pointless and the id
        // decides.
        break;
    }
    return fallbackVoicePack(playerId);
}

GuandanSoundEffects::GuandanSoundEffects(QString localeTag, GuandanSoundMuteMode muteMode,
                                         QObject *parent)
    : QObject(parent), _localeTag(std::move(localeTag)), _muteMode(muteMode)
{
}

bool GuandanSoundEffects::isVoiceAsset(const QString &assetPath)
{
    // The folder is tested first, then the bare file name, so a rank callout counts as voice even
    // when it lies outside the voice folders.
    if (assetPath.contains(u"/voice/") || assetPath.contains(u"/voice_banter/"))
        return true;
    const QString name = assetPath.section(u'/', -1);
    return name.startsWith(u"voice_") || name.startsWith(u"rank_");
}

bool GuandanSoundEffects::shouldPlayAsset(const QString &assetPath) const
{
    // This is a pure test of the path against the mode. The sequences are built and scheduled in
    // full whatever the mode is, with their delays unchanged by muting.
    switch (_muteMode) {
    case GuandanSoundMuteMode::none:
        return true;
    case GuandanSoundMuteMode::voice:
        return !isVoiceAsset(assetPath);
    case GuandanSoundMuteMode::effects:
        return isVoiceAsset(assetPath);
    case GuandanSoundMuteMode::all:
        return false;
    }
    return true;
}

QCoro::Task<void> GuandanSoundEffects::playForEvent(GuandanEventPtr event,
                                                    GuandanSoundContext context)
{
    if (!event)
        co_return;
    // The list is complete before the first suspension. Event and context are taken by value, so
    // the coroutine keeps its own copies while it is suspended; the object itself may be destroyed
    // meanwhile, which is what the QPointer detects.
    const Steps steps = timedAssetsForEvent(*event, context);
    QPointer<GuandanSoundEffects> self(this);
    for (const GuandanTimedAudioAsset &item : steps) {
        // Checked before each step, since the object may have gone during the previous await and
        // both branches below use it.
        if (!self)
            co_return;
        // Awaiting keeps zero-delay steps in list order. Timers for later steps are armed only
        // after these awaits, and their delays count from that moment.
        if (item.delayMs == 0) {
            co_await playAsset(item.assetPath);
            continue;
        }
        // A weak reference: the step does nothing once its player is gone.
        QTimer::singleShot(item.delayMs, Qt::PreciseTimer, this, [self, path = item.assetPath] {
            if (self && !self->isDisposed())
                spawn(self->playAsset(path), QStringLiteral("Guandan sound"));
        });
    }
}

QList<GuandanTimedAudioAsset>
GuandanSoundEffects::timedAssetsForEvent(const GuandanGameEvent &event,
                                         const GuandanSoundContext &context) const
{
    // The sequence takes precedence, so deals, scores, tributes and returns get their layered
    // version here and never reach assetForEvent. A play reaches it only when playSequence does
    // not know its pattern, as with a single.
    if (auto sequence = timedSequenceForEvent(event, context))
        return *sequence;
    if (auto asset = assetForEvent(event, context))
        return {{*asset, 0}};
    return {};
}

std::optional<QList<GuandanTimedAudioAsset>>
GuandanSoundEffects::playSequence(const GuandanPlayEvent &play,
                                  const GuandanSoundContext &context) const
{
    // The pack belongs to the player who made the play, not to the person listening.
    const GuandanVoicePack pack = context.voicePackForPlayer(play.playerId);
    auto voice = [&](const char *key) {
        return GuandanAudioAssets::voicePhraseAsset(pack, QLatin1String(key), _localeTag);
    };
    const QString &pattern = play.pattern;
    // The delays here and below are written as if no voice were spoken; withVoiceCallout adds 240
    // to each. The landing at 1360 is therefore heard at 1600.
    if (pattern == u"joker_bomb") {
        return withVoiceCallout(
            voice("joker_bomb"),
            {effectAt("joker_bomb_royal_charge", 0), effectAt("missile_launch", 160),
             effectAt("missile_fly", 330), effectAt("joker_bomb_dive_scream", 610),
             effectAt("missile_impact_atomic_mushroom", 980),
             effectAt("joker_bomb_mushroom_rise", 1120), effectAt("landing_joker_bomb", 1360)});
    }
    if (pattern == u"bomb") {
        // The size of a bomb decides both its voice line and its effects. Any count below five
        // falls through to the four-card version.
        const qsizetype count = play.cards.size();
        if (count >= 8)
            return withVoiceCallout(voice("bomb_eight"),
                                    {effectAt("missile_launch", 0), effectAt("missile_fly", 130),
                                     effectAt("missile_airbrake", 560),
                                     effectAt("bomb_eight_impact_table_breaker", 760),
                                     effectAt("landing_bomb", 1040)});
        if (count == 7)
            return withVoiceCallout(voice("bomb_seven"),
                                    {effectAt("missile_launch", 0), effectAt("missile_fly", 150),
                                     effectAt("bomb_seven_impact_chained_heavy", 720),
                                     effectAt("landing_bomb", 960)});
        if (count == 6)
            return withVoiceCallout(voice("bomb_six"),
                                    {effectAt("missile_launch", 0), effectAt("missile_fly", 160),
                                     effectAt("missile_airbrake", 650),
                                     effectAt("missile_impact_heavy_table", 820),
                                     effectAt("landing_bomb", 1020)});
        if (count == 5)
            return withVoiceCallout(voice("bomb_five"), {effectAt("bomb_throw_medium", 0),
                                                         effectAt("bomb_five_impact_heavy", 300),
                                                         effectAt("landing_bomb", 520)});
        return withVoiceCallout(voice("bomb_four"), {effectAt("bomb_throw_light", 0),
                                                     effectAt("bomb_four_impact_compact", 260),
                                                     effectAt("landing_bomb", 460)});
    }
    if (pattern == u"straight_flush")
        return withVoiceCallout(voice("straight_flush"),
                                {effectAt("straight_flush_precision_sweep", 0),
                                 effectAt("landing_straight_flush", 260)});
    // Only pairs and triples name their rank aloud, so it is worked out after the bombs and the
    // straight flush have returned.
    const auto rank = primaryRankWireName(play);
    if (pattern == u"pair") {
        // The voice is missing when the rank is unclear or when no asset is found for it; the
        // effects then start at 0 instead of 240.
        const auto pairVoice =
            rank ? GuandanAudioAssets::voicePairAssetFor(*rank, pack, _localeTag) : std::nullopt;
        return withOptionalVoice(pairVoice, {effectAt("pair", 0), effectAt("landing_normal", 120)});
    }
    if (pattern == u"triple") {
        const auto tripleVoice =
            rank ? GuandanAudioAssets::voiceTripleAssetFor(*rank, pack, _localeTag) : std::nullopt;
        return withOptionalVoice(tripleVoice,
                                 {effectAt("triple", 0), effectAt("landing_normal", 140)});
    }
    if (pattern == u"full_house")
        return withVoiceCallout(voice("full_house"),
                                {effectAt("full_house", 0), effectAt("landing_normal", 160)});
    if (pattern == u"straight")
        return withVoiceCallout(voice("straight"),
                                {effectAt("straight", 0), effectAt("landing_normal", 160)});
    // These two patterns have no voice line, so their first effect keeps delay 0 and is awaited at
    // once.
    if (pattern == u"pair_straight")
        return Steps{effectAt("pair_straight", 0), effectAt("landing_normal", 180)};
    if (pattern == u"triple_straight")
        return Steps{effectAt("triple_straight", 0), effectAt("landing_normal", 200)};
    // A single, or a pattern not listed above, has no sequence; the caller turns to assetForEvent.
    return std::nullopt;
}

std::optional<QList<GuandanTimedAudioAsset>>
GuandanSoundEffects::timedSequenceForEvent(const GuandanGameEvent &event,
                                           const GuandanSoundContext &context) const
{
    // Places the rank callout between the steps and the tail. When the locale has no callout for
    // the rank, that one step is left out and the others keep their delays.
    auto withRankCallout = [&](Steps steps, GuandanRank rank, int delayMs, Steps tail) {
        if (const auto callout = GuandanAudioAssets::rankAssetFor(toWire(rank), _localeTag))
            steps.append({*callout, delayMs});
        return steps + tail;
    };
    // The level rank is spoken at 420, after the level_current cue at 220 and before the dealing
    // sound at 680.
    if (const auto *deal = event.as<GuandanDealEvent>())
        return withRankCallout({effectAt("round_start", 0), effectAt("level_current", 220)},
                               deal->levelRank, 420, {effectAt("deal", 680)});
    // The result is passed on even when it is nullopt, which sends the play to the single-asset
    // fallback.
    if (const auto *play = event.as<GuandanPlayEvent>())
        return playSequence(*play, context);
    if (event.as<GuandanTributeEvent>())
        return Steps{effectAt("tribute", 0), effectAt("tribute_complete", 260)};
    if (event.as<GuandanReturnEvent>())
        return Steps{effectAt("return", 0), effectAt("return_complete", 260)};
    // The rank announced is the one for the next round, not the one just played.
    if (const auto *score = event.as<GuandanScoreEvent>())
        return withRankCallout(
            {effectAt("score", 0), effectAt("result_stinger", 220), effectAt("level_advance", 520)},
            score->nextLevelRank, 760, {});
    return std::nullopt;
}

std::optional<QString> GuandanSoundEffects::assetForEvent(const GuandanGameEvent &event,
                                                          const GuandanSoundContext &context) const
{
    auto effect = [](const char *name) -> std::optional<QString> {
        return GuandanAudioAssets::effect(QLatin1String(name));
    };
    // There is no default, so a compiler that warns about unhandled enumerators can point out a
    // new event type here. Every case returns except play, which leaves the switch to be sorted by
    // pattern below.
    switch (event.type()) {
    case GuandanGameEventType::roomCreated:
        return effect("room_created");
    case GuandanGameEventType::playerJoined:
        return effect("player_joined");
    case GuandanGameEventType::playerLeft:
        return effect("player_left");
    case GuandanGameEventType::seatChanged:
        return effect("seat_change");
    case GuandanGameEventType::teamsAssigned:
        return effect("team_assigned");
    case GuandanGameEventType::playerReady:
        return effect(event.as<GuandanPlayerReadyEvent>()->isReady ? "ready" : "ui_toggle");
    case GuandanGameEventType::handVisibility:
        return effect("ui_toggle");
    // Reached only when assetForEvent is called directly, since timedAssetsForEvent takes the
    // sequence for a deal; the same holds for score, cardReturn and tribute.
    case GuandanGameEventType::deal:
        return effect("deal");
    case GuandanGameEventType::snapshot:
        return effect("sync_restored");
    case GuandanGameEventType::score:
        return effect("score");
    case GuandanGameEventType::cardReturn:
        return effect("return");
    case GuandanGameEventType::tribute:
        return effect("tribute");
    case GuandanGameEventType::pass: {
        const auto *pass = event.as<GuandanPassEvent>();
        return GuandanAudioAssets::voicePhraseAsset(context.voicePackForPlayer(pass->playerId),
                                                    QStringLiteral("pass"), _localeTag);
    }
    case GuandanGameEventType::banter: {
        const auto *banter = event.as<GuandanBanterEvent>();
        // The phrase id comes with the event, so it must be a known phrase before an asset path is
        // built from it. An unknown one stays silent.
        if (!isGuandanBanterPhraseId(banter->phraseId))
            return std::nullopt;
        return GuandanAudioAssets::banterVoiceAsset(context.voicePackForPlayer(banter->playerId),
                                                    banter->phraseId, _localeTag);
    }
    case GuandanGameEventType::play:
        break;
    case GuandanGameEventType::dealSeedCommit:
    case GuandanGameEventType::dealSeedReveal:
    case GuandanGameEventType::roomSettingsChanged:
        return std::nullopt;
    }
    const auto *play = event.as<GuandanPlayEvent>();
    const QString &pattern = play->pattern;
    if (pattern == u"single") {
        // Tries the rank in the player's own voice, then the general rank callout, then the plain
        // effect. Only one of them sounds. A play called single that does not hold exactly one
        // card goes straight to the effect.
        if (play->cards.size() == 1) {
            const QString rank =
                primaryRankWireName(*play).value_or(toWire(play->cards.first().rank));
            const GuandanVoicePack pack = context.voicePackForPlayer(play->playerId);
            if (auto voice = GuandanAudioAssets::voiceRankAssetFor(rank, pack, _localeTag))
                return voice;
            if (auto callout = GuandanAudioAssets::rankAssetFor(rank, _localeTag))
                return callout;
        }
        return effect("single");
    }
    // The bombs, the straight flush and the patterns in the list below already have sequences, so
    // these single sounds serve direct callers of assetForEvent.
    if (pattern == u"bomb")
        return effect(bombImpact(play->cards.size()));
    if (pattern == u"straight_flush")
        return effect("straight_flush_precision_sweep");
    if (pattern == u"joker_bomb")
        return effect("missile_impact_atomic_mushroom");
    // For these patterns the effect carries the same name as the pattern.
    for (const char *plain :
         {"pair", "triple", "full_house", "straight", "pair_straight", "triple_straight"}) {
        if (pattern == QLatin1String(plain))
            return effect(plain);
    }
    return std::nullopt;
}

} // namespace vantrel
