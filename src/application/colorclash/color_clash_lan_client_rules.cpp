/*
 * Maps host frames and table snapshots to a guest's next step without keeping state of its own.
 * Sound decisions compare a text signature of the last action with the previous snapshot and with
 * the signature the caller hands back in each time.
 */
#include "application/colorclash/color_clash_lan_client_rules.h"

#include "domain/colorclash/color_clash_enums.h"
#include "domain/gamehub/lan_game_protocol.h"

namespace vantrel::colorclash_lan_client {

std::optional<ColorClashLanClientStatus> statusAfterFrame(QStringView type)
{
    using S = ColorClashLanClientStatus;
    if (type == LanFrameType::joinAccepted || type == LanFrameType::snapshot ||
        type == LanFrameType::actionAccepted || type == LanFrameType::rematchAccepted)
        return S::joined;
    if (type == LanFrameType::joinRejected)
        return S::joinRejected;
    if (type == LanFrameType::actionRejected || type == LanFrameType::rematchRejected)
        return S::actionRejected;
    if (type == LanFrameType::roomClosed)
        return S::roomClosed;
    return std::nullopt;
}

bool isPendingRematchRecovered(const std::optional<ColorClashTableSnapshot> &snapshot,
                               std::optional<int> pendingRoundNumber)
{
    if (!snapshot || !pendingRoundNumber)
        return false;
    // With round 3 pending, a snapshot of round 4 counts in any phase, and one in the playing
    // phase counts whatever its number; round 3 still in roundOver does not.
    return snapshot->roundNumber > *pendingRoundNumber ||
           snapshot->phase == ColorClashPhase::playing;
}

std::optional<QString> actionSoundSignature(const std::optional<ColorClashTableSnapshot> &snapshot)
{
    if (!snapshot || !snapshot->lastAction)
        return std::nullopt;
    const ColorClashLastActionSnapshot &action = *snapshot->lastAction;
    // An action without a card leaves both card fields empty, so the signature keeps seven parts.
    // The turn sequence tells apart two otherwise equal moves.
    const QString cardId = action.card ? QString::number(action.card->id) : QString();
    const QString cardCode = action.card ? action.card->stableCode() : QString();
    return QStringList{snapshot->roomId,
                       QString::number(snapshot->roundNumber),
                       QString::number(snapshot->turnSequence),
                       colorclash::toWire(action.type),
                       action.playerId,
                       cardId,
                       cardCode}
        .join(u'|');
}

SoundStep soundStep(const std::optional<ColorClashTableSnapshot> &next,
                    const std::optional<ColorClashTableSnapshot> &previous, QStringView frameType,
                    const std::optional<QString> &remembered)
{
    using Kind = SoundStep::Kind;
    if (frameType == LanFrameType::actionRejected || frameType == LanFrameType::rematchRejected)
        return {Kind::invalid, remembered};
    const auto signature = actionSoundSignature(next);
    if (!signature)
        return {Kind::clear, std::nullopt};
    if (frameType == LanFrameType::joinAccepted)
        return {Kind::remember, signature};
    const bool accepted = frameType == LanFrameType::actionAccepted;
    // With nothing to compare against, the move may be an old one, so it is stored silently unless
    // the host has just accepted this guest's own action.
    if (!previous && !accepted)
        return {Kind::remember, signature};
    if (signature == remembered)
        return {Kind::nothing, remembered};
    // An accepted action plays even if the previous snapshot already showed it; the check above
    // has ruled out a move that was remembered.
    if (signature != actionSoundSignature(previous) || accepted)
        return {Kind::play, signature};
    return {Kind::remember, signature};
}

} // namespace vantrel::colorclash_lan_client
