/*
 * Holds one round of Drawing Telephone as a value whose moves return a new game and leave the old
 * one as it was. Each player starts a chain, and with each step the chains pass on by one player,
 * so everyone works on exactly one chain at a time. A submission fills the last step of a chain;
 * when all last steps are filled, advance appends the next step to every chain, or opens the
 * reveal once there are as many steps as players. Submitting does not advance by itself: the
 * caller follows it with advanceIfReady. New states pass through the constructor, which checks all
 * rules.
 */
#include "domain/drawingtelephone/drawing_telephone_game.h"

#include "domain/drawingtelephone/drawing_telephone_json.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "platform/text_format.h"

#include <QSet>
#include <algorithm>

namespace vantrel {

using namespace drawingtelephone;

namespace {

// A family emoji joined by zero-width joiners takes 11 UTF-16 units; no
// character people type takes more than this.
constexpr int maxUnitsPerCharacter = 16;

// Never returns, so the checks that call it need no else branch. The text is read as Latin-1, so
// rules have to be worded in those characters.
[[noreturn]] void broken(const char *rule)
{
    throw ArgumentError(QString::fromLatin1(rule));
}

// The reveal has no step kind and gives nothing, which is how submit knows that the round is over.
// With no default branch, compilers can warn when a new phase is not handled.
std::optional<DrawingTelephoneStepKind> kindOfPhase(DrawingTelephonePhase phase)
{
    switch (phase) {
    case DrawingTelephonePhase::prompting:
        return DrawingTelephoneStepKind::prompt;
    case DrawingTelephonePhase::drawing:
        return DrawingTelephoneStepKind::drawing;
    case DrawingTelephonePhase::guessing:
        return DrawingTelephoneStepKind::guess;
    case DrawingTelephonePhase::reveal:
        break;
    }
    return std::nullopt;
}

// The phase that belongs to a step index. It never gives reveal, since that phase follows from the
// number of steps and is set by advance.
DrawingTelephonePhase phaseOfStep(qsizetype stepIndex)
{
    switch (kindOfStep(stepIndex)) {
    case DrawingTelephoneStepKind::prompt:
        return DrawingTelephonePhase::prompting;
    case DrawingTelephoneStepKind::drawing:
        return DrawingTelephonePhase::drawing;
    case DrawingTelephoneStepKind::guess:
        break;
    }
    return DrawingTelephonePhase::guessing;
}

} // namespace

DrawingTelephoneGame::DrawingTelephoneGame(QList<DrawingTelephoneChain> chains,
                                           DrawingTelephonePhase phase,
                                           QList<DrawingTelephonePlayer> players, int roundIndex,
                                           std::optional<qint64> seed,
                                           DrawingTelephoneSettings settings)
    : _phase(phase), _settings(settings), _players(std::move(players)), _chains(std::move(chains)),
      _seed(seed), _roundIndex(roundIndex)
{
    // Runs on games that are new, changed or read from JSON alike, so a state that breaks a rule
    // ends in an ArgumentError instead of an object.
    validate();
}

// Follows the FNV-1a pattern, but takes a whole UTF-16 unit per round instead of a byte. The
// product wraps at 32 bits by design of unsigned arithmetic. The same text gives the same number
// in each run, unlike qHash with its per-process seed; changing anything here changes the player
// order that a seed stands for.
quint32 DrawingTelephoneGame::stableHash(const QString &text)
{
    quint32 hash = 2166136261u;
    for (const QChar unit : text) {
        hash ^= unit.unicode();
        hash *= 16777619u;
    }
    return hash;
}

// Orders players by a hash of seed, id and name, such as "7:p1:Ann", and not by drawing random
// numbers. The result depends on the seed and the players alone, not on the order they come in,
// but a changed name can move a player.
QList<DrawingTelephonePlayer>
DrawingTelephoneGame::seededOrder(const QList<DrawingTelephonePlayer> &players, qint64 seed)
{
    QList<std::pair<quint32, DrawingTelephonePlayer>> keyed;
    keyed.reserve(players.size());
    const QString prefix = QString::number(seed) + u':';
    for (const DrawingTelephonePlayer &player : players)
        keyed.append({stableHash(prefix + player.id + u':' + player.name), player});
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first < b.first;
        // Equal hashes are settled by the id, compared by code unit and not by locale. Ids are
        // unique, so no two players tie, and it does no harm that std::sort leaves the order of
        // equal elements open.
        return QStringView(a.second.id).compare(QStringView(b.second.id)) < 0;
    });
    QList<DrawingTelephonePlayer> ordered;
    ordered.reserve(keyed.size());
    for (const auto &[key, player] : keyed)
        ordered.append(player);
    return ordered;
}

void DrawingTelephoneGame::validatePlayers(const QList<DrawingTelephonePlayer> &players)
{
    // The lower bound also keeps the player count above zero, which the rotation's modulo relies
    // on.
    if (players.size() < 3 || players.size() > 8)
        broken("Drawing Telephone supports 3 to 8 players.");
    QSet<QString> seen;
    for (const DrawingTelephonePlayer &player : players) {
        if (player.id.trimmed().isEmpty())
            broken("Player id must not be empty.");
        if (player.name.trimmed().isEmpty())
            broken("Player name must not be empty.");
        // Ids are compared as they are, untrimmed, so two that differ only in spaces count as
        // different players.
        if (seen.contains(player.id))
            broken("Player ids must be unique.");
        seen.insert(player.id);
    }
}

// Checks from the outside in: settings, players, chains, steps, then the phase. The order matters,
// as later checks build on earlier ones; for example, taking the first chain needs the chain count
// to equal the player count, which is at least 3.
void DrawingTelephoneGame::validate() const
{
    _settings.validate();
    validatePlayers(_players);
    const qsizetype n = _players.size();
    QSet<QString> playerIds;
    for (const DrawingTelephonePlayer &player : _players)
        playerIds.insert(player.id);
    if (_chains.size() != n)
        broken("There must be one chain for each player.");
    QSet<QString> chainIds;
    for (qsizetype i = 0; i < n; ++i) {
        const DrawingTelephoneChain &chain = _chains[i];
        if (chainIds.contains(chain.id))
            broken("Chain ids must be unique.");
        chainIds.insert(chain.id);
        if (!playerIds.contains(chain.promptOwnerPlayerId))
            broken("Chain prompt owner must be an active player.");
        if (chain.promptOwnerPlayerId != _players[i].id)
            broken("Chain order must match player order.");
        if (chain.steps.isEmpty())
            broken("Chains must include at least one step.");
        if (chain.steps.size() != _chains.first().steps.size())
            broken("All chains must be on the same step.");
        for (qsizetype j = 0; j < chain.steps.size(); ++j) {
            const DrawingTelephoneStep &step = chain.steps[j];
            if (step.chainId != chain.id)
                broken("Step chain id must match its chain.");
            if (step.stepIndex != j)
                broken("Step indexes must be contiguous.");
            if (!playerIds.contains(step.assignedPlayerId))
                broken("Step assignee must be an active player.");
            // Chain i starts with player i and moves on by one player per step. With 4 players,
            // step 3 of chain 2 belongs to player (2 + 3) % 4 = 1. For a given step index the
            // chains therefore go to different players, and nobody is left without one.
            if (step.assignedPlayerId != _players[(i + j) % n].id)
                broken("Step assignee does not match chain rotation.");
            if (step.kind != kindOfStep(j))
                broken("Step kind does not match its turn index.");
            if (step.submission && (step.submission->playerId != step.assignedPlayerId ||
                                    step.submission->kind != step.kind))
                broken("Step submission does not match its assignment.");
        }
    }
    const qsizetype last = _chains.first().steps.size() - 1;
    // All chains have the same length by now, so the last index of the first one is the active
    // step for all. Reveal is left out here because it has no step kind of its own.
    if (_phase != DrawingTelephonePhase::reveal && _phase != phaseOfStep(last))
        broken("Phase does not match the active step kind.");
    for (const DrawingTelephoneChain &chain : _chains) {
        for (qsizetype j = 0; j < chain.steps.size(); ++j) {
            // Only the active step may still be open, and in the reveal not even that one.
            const bool mustBeComplete = j < last || _phase == DrawingTelephonePhase::reveal;
            if (mustBeComplete && !chain.steps[j].isComplete())
                broken("Prior chain steps must be complete.");
        }
    }
    if (_phase == DrawingTelephonePhase::reveal) {
        for (const DrawingTelephoneChain &chain : _chains) {
            if (chain.steps.size() != n)
                broken("Reveal requires a step from every player.");
        }
    }
}

DrawingTelephoneGame
DrawingTelephoneGame::createNewGame(const QList<DrawingTelephonePlayer> &players, qint64 seed,
                                    const DrawingTelephoneSettings &settings, int roundIndex)
{
    // Settings and players are checked here before any ordering or chain building, although the
    // constructor checks them once more.
    settings.validate();
    validatePlayers(players);
    const QList<DrawingTelephonePlayer> ordered = seededOrder(players, seed);
    QList<DrawingTelephoneChain> chains;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        DrawingTelephoneChain chain;
        // The id joins the round and the position, as in "chain-2-0", so chains of different
        // rounds do not share an id.
        chain.id =
            QStringLiteral("chain-") + QString::number(roundIndex) + u'-' + QString::number(i);
        chain.promptOwnerPlayerId = ordered[i].id;
        // The first step is the prompt and belongs to the owner of the chain, which is the
        // rotation at step 0. It starts without a submission.
        chain.steps.append({chain.id, 0, DrawingTelephoneStepKind::prompt, ordered[i].id, {}});
        chains.append(std::move(chain));
    }
    return DrawingTelephoneGame(std::move(chains), DrawingTelephonePhase::prompting, ordered,
                                roundIndex, seed, settings);
}

// Deals the same players again under a new seed, with the round number one higher. It does not ask
// whether the current round has finished.
DrawingTelephoneGame DrawingTelephoneGame::newRound(qint64 seed) const
{
    return createNewGame(_players, seed, _settings, _roundIndex + 1);
}

// A missing argument keeps the present value; players, round index, seed and settings are carried
// over. The result is validated again, so chains and phase that depend on each other have to be
// passed in one call.
DrawingTelephoneGame
DrawingTelephoneGame::copyWith(std::optional<QList<DrawingTelephoneChain>> chains,
                               std::optional<DrawingTelephonePhase> phase) const
{
    return DrawingTelephoneGame(chains ? std::move(*chains) : _chains, phase.value_or(_phase),
                                _players, _roundIndex, _seed, _settings);
}

// Gives back the text to store, trimmed only when the settings say so; with trimming off, a text
// of nothing but spaces is not empty and passes.
QString DrawingTelephoneGame::normalizeText(const QString &text, int limit,
                                            const QString &label) const
{
    const QString value = _settings.trimText ? text.trimmed() : text;
    if (value.isEmpty())
        throw ArgumentError(label + QStringLiteral(" must not be empty."));
    // Characters as people see them: an emoji counts once. A character made
    // of ever more combining marks still has a bound.
    if (visibleCharacterCount(value) > limit || value.size() > limit * maxUnitsPerCharacter) {
        throw ArgumentError(label + QStringLiteral(" exceeds ") + QString::number(limit) +
                            QStringLiteral(" characters."));
    }
    return value;
}

DrawingTelephoneGame DrawingTelephoneGame::submitPrompt(const QString &chainId,
                                                        const QString &playerId,
                                                        const QString &prompt) const
{
    // The text is checked before the phase and the assignment, so an empty prompt is reported as
    // such even when prompts are no longer taken.
    const QString text = normalizeText(prompt, _settings.maxPromptLength, QStringLiteral("prompt"));
    return submit(chainId, DrawingTelephoneStepKind::prompt, text, playerId);
}

DrawingTelephoneGame DrawingTelephoneGame::submitDrawing(const QString &chainId,
                                                         const QString &playerId,
                                                         const QString &payload) const
{
    // Drawings are trimmed whatever the text settings say, and their length counts UTF-16 units,
    // not visible characters, because the payload is data and not something people read.
    const QString drawing = payload.trimmed();
    const QString label = QStringLiteral("drawing payload");
    if (drawing.isEmpty())
        throw ArgumentError(label + QStringLiteral(" must not be empty."));
    if (drawing.size() > _settings.maxDrawingPayloadLength) {
        throw ArgumentError(label + QStringLiteral(" exceeds ") +
                            QString::number(_settings.maxDrawingPayloadLength) +
                            QStringLiteral(" characters."));
    }
    return submit(chainId, DrawingTelephoneStepKind::drawing, drawing, playerId);
}

DrawingTelephoneGame DrawingTelephoneGame::submitGuess(const QString &chainId,
                                                       const QString &playerId,
                                                       const QString &guess) const
{
    const QString text = normalizeText(guess, _settings.maxGuessLength, QStringLiteral("guess"));
    return submit(chainId, DrawingTelephoneStepKind::guess, text, playerId);
}

// Picks the method for the kind, so that the checks of that kind apply. The guess is handled after
// the switch, which leaves no path without a return value.
DrawingTelephoneGame DrawingTelephoneGame::submitStep(DrawingTelephoneStepKind kind,
                                                      const QString &chainId,
                                                      const QString &playerId,
                                                      const QString &payload) const
{
    switch (kind) {
    case DrawingTelephoneStepKind::prompt:
        return submitPrompt(chainId, playerId, payload);
    case DrawingTelephoneStepKind::drawing:
        return submitDrawing(chainId, playerId, payload);
    case DrawingTelephoneStepKind::guess:
        break;
    }
    return submitGuess(chainId, playerId, payload);
}

// Fills the open step of a player with an empty payload. It does nothing in the reveal or when the
// step is complete, so it can be called more than once. Outside the reveal an unknown player still
// raises an error.
DrawingTelephoneGame DrawingTelephoneGame::handInEmpty(const QString &playerId) const
{
    if (_phase == DrawingTelephonePhase::reveal)
        return *this;
    const auto assignment = currentAssignmentForPlayer(playerId);
    if (!assignment || assignment->currentStep.isComplete())
        return *this;
    // Goes straight to submit, because the methods for the single kinds refuse an empty text.
    return submit(assignment->chainId, assignment->kind, QString(), playerId);
}

// The common end of all submissions. It checks that the phase takes this kind, that the player
// holds this chain and that the step is still open, and then returns a game with the step filled.
// The payload is not checked here; that is up to the callers.
DrawingTelephoneGame DrawingTelephoneGame::submit(const QString &chainId,
                                                  DrawingTelephoneStepKind kind,
                                                  const QString &payload,
                                                  const QString &playerId) const
{
    const auto phaseKind = kindOfPhase(_phase);
    if (!phaseKind)
        throw StateError(QStringLiteral("Cannot submit after reveal."));
    if (*phaseKind != kind) {
        throw StateError(QStringLiteral("Cannot submit ") + drawingtelephone::toWire(kind) +
                         QStringLiteral(" during ") + drawingtelephone::toWire(_phase) +
                         QStringLiteral(" phase."));
    }
    const auto assignment = currentAssignmentForPlayer(playerId);
    // The assignment has a value here: an unknown player throws, and only the reveal, refused
    // above, gives nothing.
    if (assignment->chainId != chainId) {
        throw ArgumentError(QStringLiteral("Player ") + quoted(playerId) +
                            QStringLiteral(" is not assigned to chain ") + quoted(chainId) + u'.');
    }
    if (assignment->currentStep.isComplete())
        throw StateError(QStringLiteral("Assignment is already complete."));
    const auto chain =
        std::find_if(_chains.cbegin(), _chains.cend(),
                     [&](const DrawingTelephoneChain &c) { return c.id == chainId; });
    if (chain == _chains.cend())
        throw ArgumentError(QStringLiteral("Unknown chain ") + quoted(chainId) + u'.');
    const DrawingTelephoneStep step =
        assignment->currentStep.withSubmission({playerId, kind, payload});
    QList<DrawingTelephoneChain> chains = _chains;
    // The iterator points into this game's own list, and its distance from the start is the index
    // in the copy. Only the copy is written to, so this game keeps its old chain.
    chains[chain - _chains.cbegin()] = chain->replaceStep(step);
    // The phase stays as it is even when this was the last open step.
    return copyWith(std::move(chains), std::nullopt);
}

// Chains are kept at equal length, so the first one speaks for all: with three steps each, the
// active index is 2.
int DrawingTelephoneGame::activeStepIndex() const
{
    return _chains.isEmpty() ? 0 : int(_chains.first().steps.size() - 1);
}

bool DrawingTelephoneGame::isActiveRoundComplete() const
{
    if (_phase == DrawingTelephonePhase::reveal)
        return true;
    // Only the last steps are looked at, as validate has already required the earlier ones to be
    // complete.
    return std::all_of(_chains.cbegin(), _chains.cend(), [](const DrawingTelephoneChain &chain) {
        return chain.steps.last().isComplete();
    });
}

// Returns a reference into this game, so the caller must not keep it longer than the game itself.
const QList<DrawingTelephoneChain> &DrawingTelephoneGame::revealedChains() const
{
    if (_phase != DrawingTelephonePhase::reveal)
        throw StateError(QStringLiteral("Chains are only revealed during the reveal phase."));
    return _chains;
}

// The form for callers who do not know whether the round is ready: where advance would throw, it
// returns an unchanged copy.
DrawingTelephoneGame DrawingTelephoneGame::advanceIfReady() const
{
    if (_phase != DrawingTelephonePhase::reveal && isActiveRoundComplete())
        return advance();
    return *this;
}

DrawingTelephoneGame DrawingTelephoneGame::advance() const
{
    if (_phase == DrawingTelephonePhase::reveal)
        throw StateError(QStringLiteral("The round is already in reveal."));
    if (!isActiveRoundComplete())
        throw StateError(QStringLiteral("All active assignments must be complete to advance."));
    const qsizetype n = _players.size();
    const int next = activeStepIndex() + 1;
    // Step indexes start at 0, so with 3 players the steps are 0, 1 and 2, and a next index of 3
    // means that each player has worked on each chain once. The chains stay as they are and only
    // the phase changes.
    if (next >= n)
        return copyWith(std::nullopt, DrawingTelephonePhase::reveal);
    QList<DrawingTelephoneChain> chains;
    for (qsizetype i = 0; i < _chains.size(); ++i) {
        const DrawingTelephoneChain &chain = _chains[i];
        // Uses the same rotation that validate checks; the two formulas have to change together.
        // With 3 players, step 1 of chain 2 goes to player (2 + 1) % 3 = 0.
        chains.append(chain.appendStep(
            {chain.id, next, kindOfStep(next), _players[(i + next) % n].id, std::nullopt}));
    }
    // Longer chains and their phase go in together, since validate compares the phase with the
    // last step.
    return copyWith(std::move(chains), phaseOfStep(next));
}

// Finds the chain whose last step belongs to the player. An unknown id is an error in all phases,
// while a known player gets nothing in the reveal, so callers have to allow for an empty result.
std::optional<DrawingTelephoneAssignment>
DrawingTelephoneGame::currentAssignmentForPlayer(const QString &playerId) const
{
    const bool known =
        std::any_of(_players.cbegin(), _players.cend(),
                    [&](const DrawingTelephonePlayer &p) { return p.id == playerId; });
    if (!known)
        throw ArgumentError(QStringLiteral("Unknown player ") + quoted(playerId) + u'.');
    if (_phase == DrawingTelephonePhase::reveal)
        return std::nullopt;
    for (const DrawingTelephoneChain &chain : _chains) {
        const DrawingTelephoneStep &last = chain.steps.last();
        if (last.assignedPlayerId != playerId)
            continue;
        DrawingTelephoneAssignment assignment;
        assignment.playerId = playerId;
        assignment.chainId = chain.id;
        assignment.stepIndex = last.stepIndex;
        assignment.kind = last.kind;
        assignment.currentStep = last;
        // The step before the active one is what the player has to react to; a prompt has none, so
        // previousStep is left unset.
        if (chain.steps.size() > 1)
            assignment.previousStep = chain.steps[chain.steps.size() - 2];
        return assignment;
    }
    // The rotation gives each player a last step in some chain, so this is reached only if that
    // rule no longer holds.
    throw StateError(QStringLiteral("No active assignment found for player ") + quoted(playerId) +
                     u'.');
}

// Players and chains are written in their present order, which has to survive storage: on reading,
// validate matches chain i with player i.
Json DrawingTelephoneGame::toJson() const
{
    Json json = Json::object();
    json["phase"] = drawingtelephone::toWire(_phase);
    json["settings"] = _settings.toJson();
    Json players = Json::array();
    for (const DrawingTelephonePlayer &player : _players)
        players.push_back(player.toJson());
    json["players"] = std::move(players);
    Json chains = Json::array();
    for (const DrawingTelephoneChain &chain : _chains)
        chains.push_back(chain.toJson());
    json["chains"] = std::move(chains);
    // A game without a seed leaves the key out, and reading takes a missing seed as none.
    if (_seed)
        json["seed"] = *_seed;
    json["roundIndex"] = _roundIndex;
    return json;
}

// Reads the parts and leaves the rules that tie them together to the constructor, so a stored game
// with, say, a wrong assignee is refused with an ArgumentError.
DrawingTelephoneGame DrawingTelephoneGame::fromJson(const Json &json)
{
    const DrawingTelephonePhase phase =
        enumValue(phaseNames(), requiredText(json, "phase"), "phase");
    const DrawingTelephoneSettings settings =
        DrawingTelephoneSettings::fromJson(requiredObject(json, "settings", "settings"));
    QList<DrawingTelephonePlayer> players;
    for (const Json &player : requiredObjectList(json, "players", "player"))
        players.append(DrawingTelephonePlayer::fromJson(player));
    QList<DrawingTelephoneChain> chains;
    for (const Json &chain : requiredObjectList(json, "chains", "chain"))
        chains.append(DrawingTelephoneChain::fromJson(chain));
    const auto seed = optionalInt(json, "seed");
    const qint64 round = intOr(json, "roundIndex", 0);
    // The round is read as 64 bits and held within the range of int instead of wrapping:
    // 5000000000 becomes 2147483647. A missing one counts as 0.
    return DrawingTelephoneGame(std::move(chains), phase, std::move(players),
                                int(std::clamp<qint64>(round, std::numeric_limits<int>::min(),
                                                       std::numeric_limits<int>::max())),
                                seed, settings);
}

} // namespace vantrel
