#include "presentation/games/colorclash/color_clash_screen_rules.h"

#include "domain/colorclash/color_clash_enums.h"
#include "domain/colorclash/color_clash_lan_protocol.h"
#include "domain/gamehub/lan_game_protocol.h"

using namespace Qt::StringLiterals;

namespace vantrel::colorclash_screen {

namespace {

std::optional<QString> trimmedOrNone(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

} // namespace

bool hasExplicitHostIntent(const ColorClashLaunchInputs &inputs)
{
    return inputs.hostRoomId || inputs.hostRoomToken || inputs.hostJoinSecret ||
           inputs.hostRoomTitle;
}

bool shouldOfferModePicker(const ColorClashLaunchInputs &inputs)
{
    return !inputs.joinRoom && !hasExplicitHostIntent(inputs);
}

std::optional<ColorClashLaunchMode> initialLaunchMode(const ColorClashLaunchInputs &inputs)
{
    if (shouldOfferModePicker(inputs))
        return std::nullopt;
    if (hasExplicitHostIntent(inputs))
        return ColorClashLaunchMode::lanHost;
    return ColorClashLaunchMode::localPractice;
}

bool shouldShowModePicker(const ColorClashLaunchInputs &inputs,
                          std::optional<ColorClashLaunchMode> mode)
{
    return shouldOfferModePicker(inputs) && !mode;
}

bool shouldHost(const ColorClashLaunchInputs &inputs, std::optional<ColorClashLaunchMode> mode)
{
    if (inputs.joinRoom)
        return false;
    return hasExplicitHostIntent(inputs) || mode == ColorClashLaunchMode::lanHost;
}

bool isClient(const ColorClashLaunchInputs &inputs)
{
    return inputs.joinRoom.has_value();
}

QString initialHostRoomId(const ColorClashLaunchInputs &inputs)
{
    return trimmedOrNone(inputs.hostRoomId).value_or(ColorClashLanProtocol::defaultRoomId);
}

std::optional<QString> initialHostRoomToken(const ColorClashLaunchInputs &inputs)
{
    return trimmedOrNone(inputs.hostRoomToken);
}

std::optional<QString> initialHostJoinSecret(const ColorClashLaunchInputs &inputs)
{
    return trimmedOrNone(inputs.hostJoinSecret);
}

QString hostRoomTitle(const ColorClashLaunchInputs &inputs)
{
    return trimmedOrNone(inputs.hostRoomTitle).value_or(u"Color Clash"_s);
}

bool isLanActionStatus(ColorClashLanClientStatus status)
{
    using S = ColorClashLanClientStatus;
    switch (status) {
    case S::actionPending:
    case S::actionDuplicate:
    case S::actionRetrying:
    case S::actionRecovering:
    case S::actionTimedOut:
    case S::actionRejected:
    case S::rematchPending:
    case S::rematchTimedOut:
        return true;
    default:
        return false;
    }
}

bool isAwaitingHost(std::optional<ColorClashLanClientStatus> status)
{
    using S = ColorClashLanClientStatus;
    return status == S::actionPending || status == S::actionDuplicate ||
           status == S::actionRetrying || status == S::actionRecovering;
}

ClientFrameOutcome clientFrameOutcome(QStringView type)
{
    using S = ColorClashLanClientStatus;
    ClientFrameOutcome outcome;
    if (type == LanFrameType::joinAccepted || type == LanFrameType::snapshot) {
        outcome.status = S::joined;
    } else if (type == LanFrameType::actionAccepted) {
        outcome.status = S::joined;
        outcome.clearsPendingAction = true;
    } else if (type == LanFrameType::rematchAccepted) {
        outcome.status = S::joined;
        outcome.clearsPendingRematch = true;
    } else if (type == LanFrameType::joinRejected) {
        outcome.status = S::joinRejected;
        outcome.clearsJoinInFlight = true;
        outcome.hidesTable = true;
    } else if (type == LanFrameType::actionRejected) {
        outcome.status = S::actionRejected;
        outcome.clearsPendingAction = true;
    } else if (type == LanFrameType::rematchRejected) {
        outcome.status = S::actionRejected;
        outcome.clearsPendingRematch = true;
    } else if (type == LanFrameType::roomClosed) {
        outcome.status = S::roomClosed;
        outcome.clearsJoinInFlight = true;
        outcome.hidesTable = true;
    }
    return outcome;
}

PendingTimeoutStep pendingTimeoutStep(int attempts, bool hasBinding, bool hostKnown,
                                      bool hasFrameCopy)
{
    if (!hasBinding || !hostKnown || !hasFrameCopy)
        return PendingTimeoutStep::giveUp;
    return attempts < 2 ? PendingTimeoutStep::resend : PendingTimeoutStep::pull;
}

PulledOutcome actionAfterPull(bool pulled, bool bindingStillPending)
{
    if (pulled && !bindingStillPending)
        return {};
    if (pulled)
        return {.forget = true, .status = ColorClashLanClientStatus::joined};
    return {
        .forget = true, .status = ColorClashLanClientStatus::actionTimedOut, .timeoutSound = true};
}

PulledOutcome rematchAfterPull(bool pulled, bool recovered)
{
    if (pulled && recovered)
        return {.forget = true, .status = ColorClashLanClientStatus::joined};
    return {
        .forget = true, .status = ColorClashLanClientStatus::rematchTimedOut, .timeoutSound = true};
}

bool isPendingRematchRecovered(const std::optional<ColorClashTableSnapshot> &snapshot,
                               std::optional<int> pendingRoundNumber)
{
    if (!snapshot || !pendingRoundNumber)
        return false;
    return snapshot->roundNumber > *pendingRoundNumber ||
           snapshot->phase == ColorClashPhase::playing;
}

ColorClashActionLog newActionLogEntries(const ColorClashActionLog &previous,
                                        const ColorClashActionLog &current)
{
    for (qsizetype k = std::min(previous.size(), current.size()); k >= 1; --k) {
        bool same = true;
        for (qsizetype i = 0; i < k && same; ++i)
            same = previous[previous.size() - k + i].get() == current[i].get();
        if (same)
            return current.mid(k);
    }
    return current;
}

ColorClashSoundCue cueForAction(const ColorClashLastActionSnapshot &action,
                                const ColorClashSessionState &state)
{
    switch (action.type) {
    case ColorClashLastActionType::played:
        return state.phase == ColorClashPhase::playing && state.handCountFor(action.playerId) == 1
                   ? ColorClashSoundCue::lastCard
                   : ColorClashSoundCue::card;
    case ColorClashLastActionType::drew:
        return ColorClashSoundCue::draw;
    case ColorClashLastActionType::passed:
        return ColorClashSoundCue::pass;
    case ColorClashLastActionType::roundWon:
        return ColorClashSoundCue::roundWin;
    }
    return ColorClashSoundCue::card;
}

std::optional<QString>
lanActionSoundSignature(const std::optional<ColorClashTableSnapshot> &snapshot)
{
    if (!snapshot || !snapshot->lastAction)
        return std::nullopt;
    const ColorClashLastActionSnapshot &action = *snapshot->lastAction;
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

LanSoundStep lanSoundStep(const std::optional<ColorClashTableSnapshot> &next,
                          const std::optional<ColorClashTableSnapshot> &previous,
                          QStringView frameType, const std::optional<QString> &remembered)
{
    using Kind = LanSoundStep::Kind;
    if (frameType == LanFrameType::actionRejected || frameType == LanFrameType::rematchRejected)
        return {Kind::invalid, remembered};
    const auto signature = lanActionSoundSignature(next);
    if (!signature)
        return {Kind::clear, std::nullopt};
    if (frameType == LanFrameType::joinAccepted)
        return {Kind::remember, signature};
    const bool accepted = frameType == LanFrameType::actionAccepted;
    if (!previous && !accepted)
        return {Kind::remember, signature};
    if (signature == remembered)
        return {Kind::nothing, remembered};
    if (signature != lanActionSoundSignature(previous) || accepted)
        return {Kind::play, signature};
    return {Kind::remember, signature};
}

} // namespace vantrel::colorclash_screen
