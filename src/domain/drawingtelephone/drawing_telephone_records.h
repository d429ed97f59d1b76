// The small records of a Drawing Telephone round: players, settings, what a
// player handed in, one turn on one chain, a chain, and what a player has to
// do now. All are immutable values with their JSON forms.
#pragma once

#include "domain/gamehub/game_json_fields.h"
#include "platform/json_fwd.h"

#include <QList>
#include <QString>
#include <optional>

namespace vantrel {

enum class DrawingTelephonePhase : quint8
{
    prompting,
    drawing,
    guessing,
    reveal
};
enum class DrawingTelephoneStepKind : quint8
{
    prompt,
    drawing,
    guess
};

namespace drawingtelephone {
std::span<const gamejson::EnumName<DrawingTelephonePhase>> phaseNames();
std::span<const gamejson::EnumName<DrawingTelephoneStepKind>> stepKindNames();
QString toWire(DrawingTelephonePhase phase);
QString toWire(DrawingTelephoneStepKind kind);
// Step 0 is the prompt, odd steps drawings, even steps from 2 guesses.
DrawingTelephoneStepKind kindOfStep(qsizetype stepIndex);
} // namespace drawingtelephone

struct DrawingTelephonePlayer
{
    QString id;
    QString name;

    Json toJson() const;
    static DrawingTelephonePlayer fromJson(const Json &json);
    bool operator==(const DrawingTelephonePlayer &) const = default;
};

struct DrawingTelephoneSettings
{
    int maxPromptLength = 180;
    int maxGuessLength = 160;
    int maxDrawingPayloadLength = 250000;
    bool trimText = true;

    // Every limit at least 1 (ArgumentError).
    void validate() const;
    Json toJson() const;
    // Missing or null values take the defaults; the result is validated.
    static DrawingTelephoneSettings fromJson(const Json &json);
    bool operator==(const DrawingTelephoneSettings &) const = default;
};

struct DrawingTelephoneSubmission
{
    QString playerId;
    DrawingTelephoneStepKind kind = DrawingTelephoneStepKind::prompt;
    // Empty for a step handed in for a player who was not there.
    QString payload;

    Json toJson() const;
    static DrawingTelephoneSubmission fromJson(const Json &json);
    bool operator==(const DrawingTelephoneSubmission &) const = default;
};

struct DrawingTelephoneStep
{
    QString chainId;
    int stepIndex = 0;
    DrawingTelephoneStepKind kind = DrawingTelephoneStepKind::prompt;
    QString assignedPlayerId;
    std::optional<DrawingTelephoneSubmission> submission;

    bool isComplete() const { return submission.has_value(); }
    // The submission must be the assigned player's and of the step's kind.
    DrawingTelephoneStep withSubmission(const DrawingTelephoneSubmission &handedIn) const;

    Json toJson() const;
    static DrawingTelephoneStep fromJson(const Json &json);
    bool operator==(const DrawingTelephoneStep &) const = default;
};

struct DrawingTelephoneChain
{
    QString id; // "chain-<round index>-<position>"
    QString promptOwnerPlayerId;
    QList<DrawingTelephoneStep> steps;

    // The step must carry this chain's id and the next index.
    DrawingTelephoneChain appendStep(const DrawingTelephoneStep &step) const;
    // The step at its own index is replaced.
    DrawingTelephoneChain replaceStep(const DrawingTelephoneStep &step) const;

    Json toJson() const;
    static DrawingTelephoneChain fromJson(const Json &json);
    bool operator==(const DrawingTelephoneChain &) const = default;
};

struct DrawingTelephoneAssignment
{
    QString playerId;
    QString chainId;
    int stepIndex = 0;
    DrawingTelephoneStepKind kind = DrawingTelephoneStepKind::prompt;
    DrawingTelephoneStep currentStep;
    std::optional<DrawingTelephoneStep> previousStep; // its submission is the clue

    Json toJson() const;
    bool operator==(const DrawingTelephoneAssignment &) const = default;
};

} // namespace vantrel
