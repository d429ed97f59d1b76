/*
 * Decides which place a device gets at a hosted Guandan table and keeps the map from device to
 * participant. A join is answered as dropped, refused with a reason, or placed; only the records
 * here change, and the caller has to carry the result over to the session. The checks run in a
 * fixed order: the device's own place, room left, held-back guessers, signature, room settings,
 * password, and last the seat. Recent challenges are remembered with the devices that spent them,
 * which limits password guesses. The same map can also be filled from a host's frame and pruned
 * against a session.
 */
#include "application/guandan/guandan_lan_seats.h"

#include "application/guandan/guandan_lan_frames.h"
#include "domain/core/device_identity.h"
#include "domain/guandan/guandan_participant.h"

#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// A missing key, a value that is not a string and a blank string all come back as empty, so
// callers need only one test for them.
QString authText(const Json &object, std::string_view key)
{
    const Json *value = findKey(object, key);
    return value && value->is_string() ? fromUtf8String(value->get<std::string>()).trimmed()
                                       : QString();
}

QString normalizedJoinPassword(const QString &text)
{
    // Trimming comes first, so leading spaces do not use up the 32 characters.
    return text.trimmed().left(32);
}

} // namespace

// Makes a watcher's id from the device id, so the same device gets the same id each time. The
// second replacement is needed because a dash that was kept can stand next to a replaced run:
// "a-:b" becomes "a--b" and then "a-b". Different devices can end up alike, as "a:b" and "a.b"
// both give "spectator-a-b"; place() deals with that.
QString GuandanLanSeats::spectatorIdFor(const QString &deviceId)
{
    static const QRegularExpression outside(u"[^A-Za-z0-9_-]+"_s);
    static const QRegularExpression dashes(u"-+"_s);
    QString cleaned = deviceId;
    cleaned.replace(outside, u"-"_s);
    cleaned.replace(dashes, u"-"_s);
    return u"spectator-"_s + (cleaned.isEmpty() ? u"local"_s : cleaned);
}

// Goes through the plain comparisons first and verifies the signature last. One mismatch or
// missing value is enough for a refusal.
bool GuandanLanSeats::authIsValid(const JoinRequest &request, const QString &sessionNonce,
                                  const GuandanParticipant &requested)
{
    const Json *auth = findKey(request.frame, "auth");
    if (!auth || !auth->is_object())
        return false;
    if (authText(*auth, "algorithm") != QLatin1String(guandan_lan::authAlgorithm))
        return false;
    // Compared exactly as sent, without the trimming authText does: "a1 " does not match the
    // device "a1".
    const Json *deviceId = findKey(*auth, "deviceId");
    if (!deviceId || !deviceId->is_string() ||
        fromUtf8String(deviceId->get<std::string>()) != request.senderDeviceId)
        return false;
    const QString publicKey = authText(*auth, "publicKey");
    const QString signingKey = authText(*auth, "signingPublicKey");
    const QString nonce = authText(*auth, "sessionNonce");
    const QString signature = authText(*auth, "signature");
    if (publicKey.isEmpty() || signingKey.isEmpty() || nonce.isEmpty() || signature.isEmpty())
        return false;
    // The signed key must be the key the frame came under, and the one the
    // registry holds for a known device: a signature overheard elsewhere
    // opens nothing from another key.
    if (publicKey != request.senderPublicKey.trimmed())
        return false;
    // An absent or blank registry key skips the comparison, so a device the registry does not know
    // can still join with the keys it signed.
    if (request.registryPublicKey && !request.registryPublicKey->trimmed().isEmpty() &&
        request.registryPublicKey->trimmed() != publicKey)
        return false;
    if (request.registrySigningPublicKey &&
        !request.registrySigningPublicKey->trimmed().isEmpty() &&
        request.registrySigningPublicKey->trimmed() != signingKey)
        return false;
    if (nonce != sessionNonce)
        return false;
    // The payload is built anew from the values checked above and the requested participant, not
    // taken from the frame, so the signature has to fit what is being asked for here.
    const Json payload = guandan_lan::joinAuthPayload(request.roomId, request.senderDeviceId,
                                                      publicKey, signingKey, nonce, requested);
    return DeviceIdentity::verifyCanonicalJsonSignature(payload, signingKey, signature);
}

QString GuandanLanSeats::signedNonce(const JoinRequest &request)
{
    const Json *auth = findKey(request.frame, "auth");
    return auth && auth->is_object() ? authText(*auth, "sessionNonce") : QString();
}

bool GuandanLanSeats::tableIsFull(const JoinRequest &request, const GuandanParticipant &requested,
                                  const GuandanSessionState &state) const
{
    // A device that holds a place may always come back to it.
    if (const auto held = participantOf(request.senderDeviceId);
        held && state.participantById(*held))
        return false;
    // A request for a seat that finds none free is not refused yet: it goes on to the watcher
    // rules, since place() would let that device watch.
    if (requested.isPlayer() && guandan_lan::availablePlayerId(state))
        return false;
    if (!state.assistSettings.allowSpectators)
        return true;
    // The device's watcher is still in the session although the map has no entry for it. Taking
    // that place again adds nobody, so the limit does not apply.
    if (state.participantById(spectatorIdFor(request.senderDeviceId)))
        return false;
    qsizetype watchers = 0;
    for (const auto &participant : state.participants)
        watchers += participant.isPlayer() ? 0 : 1;
    return watchers >= guandan_lan::maxSpectators;
}

// Returns the challenge this join was signed over, or null if it has no nonce, an unlisted one, or
// one this device already spent. The pointer leads into the list, so it must be used before the
// next call changes it.
GuandanLanSeats::Challenge *GuandanLanSeats::liveChallengeFor(const JoinRequest &request,
                                                              const QString &sessionNonce)
{
    // The advertised nonce enters the list with the first join that gets this far. After a move
    // from A to B the list is B, A, and a join signed over A still counts until newer entries push
    // it out.
    if (_challenges.empty() || _challenges.front().nonce != sessionNonce) {
        _challenges.push_front({sessionNonce, {}});
        while (_challenges.size() > size_t(liveChallenges))
            _challenges.pop_back();
    }
    const QString nonce = signedNonce(request);
    for (Challenge &challenge : _challenges) {
        if (!nonce.isEmpty() && challenge.nonce == nonce)
            return challenge.spentBy.contains(request.senderDeviceId) ? nullptr : &challenge;
    }
    return nullptr;
}

LanJoinPasswordGuard::Join GuandanLanSeats::guardedJoin(const JoinRequest &request)
{
    return {request.senderDeviceId, request.senderPublicKey, request.remoteAddress,
            request.knownDevice};
}

// A device whose entry names someone no longer in the session holds no place, and goes through the
// full admission.
std::optional<GuandanParticipant> GuandanLanSeats::heldPlace(const QString &deviceId,
                                                             const GuandanParticipant &requested,
                                                             const GuandanSessionState &state) const
{
    const auto held = participantOf(deviceId);
    const auto present = held ? state.participantById(*held) : std::nullopt;
    if (!present)
        return std::nullopt;
    // A watcher asking for a seat takes one that is free, as a newcomer would.
    if (!present->isPlayer() && requested.isPlayer() && guandan_lan::availablePlayerId(state))
        return std::nullopt;
    return present;
}

GuandanLanSeats::Decision GuandanLanSeats::admit(const JoinRequest &request, const HostTable &table)
{
    // The state is read without a null test, so the caller must always pass one. It is not changed
    // here.
    const GuandanSessionState &state = *table.state;
    const Json *requestedJson = findKey(request.frame, "participant");
    if (!requestedJson || !requestedJson->is_object())
        return {.ignored = "join request without a participant"};
    const GuandanParticipant requested = GuandanParticipant::fromJson(*requestedJson);
    if (requested.id.isEmpty())
        return {.ignored = "join request without a participant"};
    const QString &device = request.senderDeviceId;
    // The device's own place again (its join sent again, or its program
    // started again): signed over a challenge still live, spent or not, it
    // spends no guess.
    if (const auto held = heldPlace(device, requested, state)) {
        // Neither the lock nor the password is looked at on this path, so a room that is locked or
        // given a new password does not turn away a device already in its place.
        if (!signedOverLiveChallenge(request, table.sessionNonce, requested))
            return {.reason = QString::fromLatin1(guandan_lan::invalidDeviceIdentity)};
        _passwordRefusedSources.remove(device);
        return {.participant = held};
    }
    const auto unavailable = QString::fromLatin1(guandan_lan::joinUnavailable);
    // Refused before any work: a join with no place to take, and a guesser
    // still held back.
    if (tableIsFull(request, requested, state))
        return {.reason = unavailable};
    const auto &settings = state.assistSettings;
    const LanJoinPasswordGuard::Join join = guardedJoin(request);
    // Gives the same reason as a full table. The signature has not been looked at yet, so no
    // challenge is spent.
    if (settings.requiresPassword && _passwordGuard.isHeld(join, table.now))
        return {.reason = unavailable};
    Challenge *challenge = liveChallengeFor(request, table.sessionNonce);
    if (!challenge || !authIsValid(request, challenge->nonce, requested))
        return {.reason = QString::fromLatin1(guandan_lan::invalidDeviceIdentity)};
    // One signed join buys one guess: the device's next attempt signs the
    // challenge advertised after this one.
    bool spent = false;
    if (settings.requiresPassword) {
        // Marked before the settings and the password are checked, so a refusal by either also
        // uses up the challenge for this device.
        challenge->spentBy.insert(device);
        // Only spending the advertised challenge calls for a new one. If N2 is advertised and the
        // join was signed over N1, N1 is spent for this device, but the caller is not asked to
        // replace N2.
        spent = challenge->nonce == table.sessionNonce;
    }

    // Read before place() writes to the map. A device that still has an entry counts as known even
    // if its participant has left the session, and passes the lock and the rule on strangers.
    const bool known = participantOf(device).has_value();
    if (!known && (settings.isLocked || !settings.allowStrangers)) {
        return {.reason = QString::fromLatin1(settings.isLocked ? guandan_lan::roomLocked
                                                                : guandan_lan::strangersNotAllowed),
                .challengeSpent = spent};
    }
    if (settings.requiresPassword) {
        const QString configured = normalizedJoinPassword(table.roomPassword);
        const Json *given = findKey(request.frame, "password");
        // With a blank configured password nothing matches, not even a blank entry: a room that
        // asks for a password but has none set refuses here.
        const bool valid =
            !configured.isEmpty() && given && given->is_string() &&
            normalizedJoinPassword(fromUtf8String(given->get<std::string>())) == configured;
        if (!valid) {
            // Remembers which source was refused, so that wasRefusedPassword can recognise that
            // copy of the program when it tries again. Without a source key there is nothing to
            // remember.
            if (request.sourceKey)
                _passwordRefusedSources.insert(device, *request.sourceKey);
            const bool noticed = _passwordGuard.recordFailure(join, table.now);
            return {.reason = QString::fromLatin1(guandan_lan::passwordIncorrect),
                    .challengeSpent = spent,
                    .guessingNoticed = noticed};
        }
        _passwordGuard.recordSuccess(join);
    }
    std::optional<QString> vacated;
    auto placed = place(device, requested, table, &vacated);
    if (!placed)
        return {.reason = unavailable, .challengeSpent = spent};
    _passwordGuard.rememberAdmitted(join);
    _passwordRefusedSources.remove(device);
    return {.participant = placed,
            .isNew = !state.participantById(placed->id),
            .challengeSpent = spent,
            .vacated = vacated};
}

bool GuandanLanSeats::signedOverLiveChallenge(const JoinRequest &request,
                                              const QString &sessionNonce,
                                              const GuandanParticipant &requested) const
{
    const QString nonce = signedNonce(request);
    // The advertised nonce is compared separately because it may not be in the list yet. An empty
    // nonce gets no further than authIsValid, which refuses it.
    const bool live = nonce == sessionNonce || std::any_of(_challenges.begin(), _challenges.end(),
                                                           [&](const Challenge &challenge) {
                                                               return challenge.nonce == nonce;
                                                           });
    return live && authIsValid(request, nonce, requested);
}

// Compares with the source of the device's latest refusal, so another copy running under the same
// device id does not match. An unknown source never matches.
bool GuandanLanSeats::wasRefusedPassword(const QString &deviceId,
                                         const std::optional<QString> &source) const
{
    return source && _passwordRefusedSources.value(deviceId) == *source;
}

// Tries for a player's seat if one was asked for, then for a watcher's place if the room allows
// it. On success the device's map entry already names the new place when this returns.
std::optional<GuandanParticipant> GuandanLanSeats::place(const QString &deviceId,
                                                         const GuandanParticipant &requested,
                                                         const HostTable &table,
                                                         std::optional<QString> *vacated)
{
    const GuandanSessionState &state = *table.state;
    // A watcher taking a free seat leaves its watcher's place.
    if (const auto held = participantOf(deviceId); held && state.participantById(*held))
        *vacated = *held;
    const bool spectatorsAllowed = state.assistSettings.allowSpectators;
    if (requested.isPlayer()) {
        if (const auto id = guandan_lan::availablePlayerId(state)) {
            remember(deviceId, *id);
            GuandanParticipant player;
            player.id = *id;
            player.displayName = requested.displayName.isEmpty()
                                     ? guandan_lan::defaultPlayerName(*id)
                                     : requested.displayName;
            return player;
        }
    }
    if (!spectatorsAllowed)
        return std::nullopt;
    // A watcher gets the id the host makes for its device, whatever it asked
    // for: a requested id could be a player's and open that player's hand.
    const QString id = spectatorIdFor(deviceId);
    // The made id could happen to be that of a player in the session, and a watcher must not take
    // it over.
    if (const auto present = state.participantById(id); present && present->isPlayer())
        return std::nullopt;
    // Two device ids can be cleaned to the same watcher id. The first holder keeps it and the
    // second device is refused.
    if (const auto holder = deviceOf(id); holder && *holder != deviceId)
        return std::nullopt;
    remember(deviceId, id);
    GuandanParticipant spectator;
    spectator.id = id;
    spectator.displayName = requested.displayName.isEmpty() ? u"游客"_s : requested.displayName;
    spectator.role = GuandanParticipantRole::spectator;
    return spectator;
}

void GuandanLanSeats::remember(const QString &deviceId, const QString &participantId)
{
    // An empty id on either side is dropped, so no entry is stored that names nobody.
    if (deviceId.isEmpty() || participantId.isEmpty())
        return;
    _participants.insert(deviceId, participantId);
}

void GuandanLanSeats::release(const QString &participantId)
{
    // Runs over the list of keys and not over the map, because forgetDevice removes entries during
    // the loop. If several devices hold the participant, all of them are forgotten.
    for (const auto &device : _participants.keys()) {
        if (*_participants.find(device) == participantId)
            forgetDevice(device);
    }
}

void GuandanLanSeats::forgetDevice(const QString &deviceId)
{
    _participants.remove(deviceId);
    _passwordRefusedSources.remove(deviceId);
}

void GuandanLanSeats::clear()
{
    _passwordGuard.startNewTable();
    _participants = {};
    _passwordRefusedSources.clear();
}

std::optional<QString> GuandanLanSeats::participantOf(const QString &deviceId) const
{
    const QString *participant = _participants.find(deviceId);
    if (!participant || participant->isEmpty())
        return std::nullopt;
    return *participant;
}

std::optional<QString> GuandanLanSeats::deviceOf(const QString &participantId) const
{
    std::optional<QString> device;
    // The loop does not stop at the first match: if two devices hold the same participant, the
    // later one in the map's order is returned.
    for (const auto &[id, participant] : _participants) {
        if (participant == participantId)
            device = id;
    }
    return device;
}

// Turns the map round for the wire: an entry from device "d1" to participant "p1" is written as
// "p1": "d1". Watchers are included as well, and entries with a blank side are left out.
Json GuandanLanSeats::playerDeviceIds() const
{
    InsertionOrderedMap<QString> inverted;
    for (const auto &[device, participant] : _participants) {
        if (!device.trimmed().isEmpty() && !participant.trimmed().isEmpty())
            inverted.insert(participant.trimmed(), device.trimmed());
    }
    Json json = Json::object();
    for (const auto &[participant, device] : inverted)
        json[toUtf8String(participant)] = device;
    return json;
}

// Reads the form playerDeviceIds writes and adds it to the map. What is there already stays unless
// the frame names the same device.
void GuandanLanSeats::learn(const Json &playerDeviceIds)
{
    if (!playerDeviceIds.is_object())
        return;
    // A table has a few places: a host's frame names no more than that, and
    // never makes this device remember more than a few tables' worth.
    int taken = 0;
    for (const auto &[participant, device] : playerDeviceIds.items()) {
        if (taken >= guandan_lan::capacity + guandan_lan::maxSpectators)
            break;
        // Entries skipped here or below do not count towards the limit, only those actually taken.
        if (!device.is_string())
            continue;
        const QString participantId = fromUtf8String(participant).trimmed();
        const QString deviceId = fromUtf8String(device.get<std::string>()).trimmed();
        if (participantId.isEmpty() || deviceId.isEmpty() || participantId.size() > maxIdLength ||
            deviceId.size() > maxIdLength)
            continue;
        // A full map turns away new devices only; a device already in it can still be given
        // another participant.
        if (!_participants.contains(deviceId) && _participants.size() >= maxAssignments)
            continue;
        remember(deviceId, participantId);
        ++taken;
    }
}

// Keeps only devices whose participant is a player in the given session; watchers go as well. It
// removes the entry directly and not through forgetDevice, so a remembered password refusal stays.
void GuandanLanSeats::pruneTo(const GuandanSessionState &state)
{
    for (const auto &device : _participants.keys()) {
        const auto participant = state.participantById(*_participants.find(device));
        if (!participant || !participant->isPlayer())
            _participants.remove(device);
    }
}

} // namespace vantrel
