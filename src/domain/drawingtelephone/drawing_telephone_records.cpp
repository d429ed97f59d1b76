/*
 * Gives the round's records their JSON forms and the checks made when a step or chain changes.
 * Reading goes from the outside in, a chain reading its steps and a step its submission, and the
 * first bad field throws. withSubmission, appendStep and replaceStep check their argument and
 * return a changed copy, so a submission reaches a chain through withSubmission on the step and
 * then replaceStep on the chain.
 */
#include "domain/drawingtelephone/drawing_telephone_records.h"

#include "domain/drawingtelephone/drawing_telephone_json.h"
#include "platform/json.h"

#include <algorithm>

namespace vantrel {

using namespace drawingtelephone;

namespace {

constexpr gamejson::EnumName<DrawingTelephonePhase> phases[] = {
    {DrawingTelephonePhase::prompting, u"prompting"},
    {DrawingTelephonePhase::drawing, u"drawing"},
    {DrawingTelephonePhase::guessing, u"guessing"},
    {DrawingTelephonePhase::reveal, u"reveal"},
};
// Used both ways: toWire finds the text for a kind and kindField the kind for a text. The match is
// exact, so "Prompt" is refused, and renaming a text makes JSON written with the old one
// unreadable.
constexpr gamejson::EnumName<DrawingTelephoneStepKind> kinds[] = {
    {DrawingTelephoneStepKind::prompt, u"prompt"},
    {DrawingTelephoneStepKind::drawing, u"drawing"},
    {DrawingTelephoneStepKind::guess, u"guess"},
};

// Clamps before narrowing, because a plain cast could turn a huge limit into a small one:
// 4294967297 would wrap to 1 but becomes 2147483647 here. A very negative number stays negative,
// so validate() still refuses it.
int limitOf(const Json &json, std::string_view key, int fallback)
{
    // Anything past an int is far beyond any limit that makes sense.
    return int(std::clamp<qint64>(intOr(json, key, fallback), std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

DrawingTelephoneStepKind kindField(const Json &json)
{
    return enumValue(stepKindNames(), requiredText(json, "kind"), "kind");
}

} // namespace

namespace drawingtelephone {

std::span<const gamejson::EnumName<DrawingTelephonePhase>> phaseNames()
{
    return phases;
}
std::span<const gamejson::EnumName<DrawingTelephoneStepKind>> stepKindNames()
{
    return kinds;
}
QString toWire(DrawingTelephonePhase phase)
{
    return gamejson::enumName(phaseNames(), phase);
}
QString toWire(DrawingTelephoneStepKind kind)
{
    return gamejson::enumName(stepKindNames(), kind);
}

// Step 0 needs its own case, since by parity alone it would be a guess. Indexes 0 to 4 give
// prompt, drawing, guess, drawing, guess.
DrawingTelephoneStepKind kindOfStep(qsizetype stepIndex)
{
    if (stepIndex == 0)
        return DrawingTelephoneStepKind::prompt;
    return stepIndex % 2 == 1 ? DrawingTelephoneStepKind::drawing : DrawingTelephoneStepKind::guess;
}

} // namespace drawingtelephone

Json DrawingTelephonePlayer::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name;
    return json;
}

DrawingTelephonePlayer DrawingTelephonePlayer::fromJson(const Json &json)
{
    // The values are matched to the members by position, so the order here must follow the order
    // of declaration. Braces evaluate left to right, so a missing id is reported before a missing
    // name.
    return {requiredText(json, "id"), requiredText(json, "name")};
}

void DrawingTelephoneSettings::validate() const
{
    if (maxPromptLength < 1)
        throw ArgumentError(QStringLiteral("Prompt length limit must be positive."));
    if (maxGuessLength < 1)
        throw ArgumentError(QStringLiteral("Guess length limit must be positive."));
    if (maxDrawingPayloadLength < 1)
        throw ArgumentError(QStringLiteral("Drawing payload length limit must be positive."));
}

Json DrawingTelephoneSettings::toJson() const
{
    Json json = Json::object();
    json["maxPromptLength"] = maxPromptLength;
    json["maxGuessLength"] = maxGuessLength;
    json["maxDrawingPayloadLength"] = maxDrawingPayloadLength;
    json["trimText"] = trimText;
    return json;
}

// The fallbacks repeat the member defaults in the header. Change both together, or settings read
// from an empty object will differ from default-constructed ones.
DrawingTelephoneSettings DrawingTelephoneSettings::fromJson(const Json &json)
{
    DrawingTelephoneSettings settings;
    settings.maxPromptLength = limitOf(json, "maxPromptLength", 180);
    settings.maxGuessLength = limitOf(json, "maxGuessLength", 160);
    settings.maxDrawingPayloadLength = limitOf(json, "maxDrawingPayloadLength", 250000);
    settings.trimText = boolOr(json, "trimText", true);
    settings.validate();
    return settings;
}

Json DrawingTelephoneSubmission::toJson() const
{
    Json json = Json::object();
    json["playerId"] = playerId;
    json["kind"] = drawingtelephone::toWire(kind);
    json["payload"] = payload;
    return json;
}

DrawingTelephoneSubmission DrawingTelephoneSubmission::fromJson(const Json &json)
{
    DrawingTelephoneSubmission submission;
    submission.playerId = requiredText(json, "playerId");
    submission.kind = kindField(json);
    // Only the type is tested, so the empty payload of a step handed in for an absent player reads
    // back.
    submission.payload = requiredText(json, "payload");
    return submission;
}

// Compares the player first, then the kind. A submission the step already holds is replaced
// without an error.
DrawingTelephoneStep
DrawingTelephoneStep::withSubmission(const DrawingTelephoneSubmission &handedIn) const
{
    if (handedIn.playerId != assignedPlayerId)
        throw ArgumentError(QStringLiteral("Submission player does not match assigned player."));
    if (handedIn.kind != kind)
        throw ArgumentError(QStringLiteral("Submission kind does not match assigned step."));
    DrawingTelephoneStep step = *this;
    step.submission = handedIn;
    return step;
}

Json DrawingTelephoneStep::toJson() const
{
    Json json = Json::object();
    json["chainId"] = chainId;
    json["stepIndex"] = stepIndex;
    json["kind"] = drawingtelephone::toWire(kind);
    json["assignedPlayerId"] = assignedPlayerId;
    // An open step has no submission key at all, and that absence is what makes it open again when
    // read.
    if (submission)
        json["submission"] = submission->toJson();
    return json;
}

DrawingTelephoneStep DrawingTelephoneStep::fromJson(const Json &json)
{
    DrawingTelephoneStep step;
    step.chainId = requiredText(json, "chainId");
    // Every negative index becomes -1, so it stays out of range after narrowing and replaceStep
    // refuses it. A plain cast would turn -4294967296 into 0, a valid index.
    step.stepIndex = int(
        std::clamp<qint64>(requiredInt(json, "stepIndex"), -1, std::numeric_limits<int>::max()));
    step.kind = kindField(json);
    step.assignedPlayerId = requiredText(json, "assignedPlayerId");
    // Looked up first because requiredObject would refuse an open step. A submission that is there
    // but is not an object still fails.
    if (gamejson::fieldValue(json, "submission")) {
        step.submission =
            DrawingTelephoneSubmission::fromJson(requiredObject(json, "submission", "submission"));
    }
    return step;
}

DrawingTelephoneChain DrawingTelephoneChain::appendStep(const DrawingTelephoneStep &step) const
{
    if (step.chainId != id)
        throw ArgumentError(QStringLiteral("Step belongs to a different chain."));
    // Keeps each appended step's index equal to its position in the list, which replaceStep relies
    // on. A chain of two steps accepts only index 2.
    if (step.stepIndex != steps.size())
        throw ArgumentError(QStringLiteral("Next step index must follow the current chain."));
    DrawingTelephoneChain chain = *this;
    chain.steps.append(step);
    return chain;
}

DrawingTelephoneChain DrawingTelephoneChain::replaceStep(const DrawingTelephoneStep &step) const
{
    if (step.chainId != id)
        throw ArgumentError(QStringLiteral("Step belongs to a different chain."));
    // Must come before the list is indexed below. A chain of three steps accepts 0 to 2, and an
    // empty chain accepts nothing.
    if (step.stepIndex < 0 || step.stepIndex >= steps.size()) {
        throw ArgumentError(QStringLiteral("Index out of range for stepIndex: ") +
                            QString::number(step.stepIndex) + u'.');
    }
    DrawingTelephoneChain chain = *this;
    // Writing through the copy detaches Qt's shared list, so this chain keeps its old step.
    chain.steps[step.stepIndex] = step;
    return chain;
}

Json DrawingTelephoneChain::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["promptOwnerPlayerId"] = promptOwnerPlayerId;
    // Starts as an array so that a chain without steps writes [] and not null, which
    // requiredObjectList would refuse on reading.
    Json list = Json::array();
    for (const DrawingTelephoneStep &step : steps)
        list.push_back(step.toJson());
    json["steps"] = std::move(list);
    return json;
}

DrawingTelephoneChain DrawingTelephoneChain::fromJson(const Json &json)
{
    DrawingTelephoneChain chain;
    chain.id = requiredText(json, "id");
    chain.promptOwnerPlayerId = requiredText(json, "promptOwnerPlayerId");
    for (const Json &step : requiredObjectList(json, "steps", "step"))
        chain.steps.append(DrawingTelephoneStep::fromJson(step));
    return chain;
}

// Both steps are written whole, so the previous step's payload travels inside the assignment and
// its receiver needs no chain to find the clue.
Json DrawingTelephoneAssignment::toJson() const
{
    Json json = Json::object();
    json["playerId"] = playerId;
    json["chainId"] = chainId;
    json["stepIndex"] = stepIndex;
    json["kind"] = drawingtelephone::toWire(kind);
    json["currentStep"] = currentStep.toJson();
    if (previousStep)
        json["previousStep"] = previousStep->toJson();
    return json;
}

} // namespace vantrel
