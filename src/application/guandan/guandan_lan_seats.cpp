#include "application/guandan/guandan_lan_seats.h"

#include "application/guandan/guandan_lan_frames.h"
#include "domain/core/device_identity.h"
#include "domain/guandan/guandan_participant.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

QString authText(const Json &object, std::string_view key)
{
    const Json *value = findKey(object, key);
    return value && value->is_string() ? fromUtf8String(value->get<std::string>()).trimmed()
                                       : QString();
}

QString normalizedJoinPassword(const QString &text)
{
    return text.trimmed().left(32);
}

} // namespace

QString GuandanLanSeats::spectatorIdFor(const QString &deviceId)
{
    static const QRegularExpression outside(u"[^A-Za-z0-9_-]+"_s);
    static const QRegularExpression dashes(u"-+"_s);
    QString cleaned = deviceId;
    cleaned.replace(outside, u"-"_s);
    cleaned.replace(dashes, u"-"_s);
    return u"spectator-"_s + (cleaned.isEmpty() ? u"local"_s : cleaned);
}

bool GuandanLanSeats::authIsValid(const JoinRequest &request, const QString &sessionNonce,
                                  const GuandanParticipant &requested)
{
    const Json *auth = findKey(request.frame, "auth");
    if (!auth || !auth->is_object())
        return false;
    if (authText(*auth, "algorithm") != QLatin1String(guandan_lan::authAlgorithm))
        return false;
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
    if (request.registryPublicKey && !request.registryPublicKey->trimmed().isEmpty() &&
        request.registryPublicKey->trimmed() != publicKey)
        return false;
    if (request.registrySigningPublicKey &&
        !request.registrySigningPublicKey->trimmed().isEmpty() &&
        request.registrySigningPublicKey->trimmed() != signingKey)
        return false;
    if (nonce != sessionNonce)
        return false;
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
    if (abandonedSeat(request.senderDeviceId, state))
        return false;
    if (requested.isPlayer() && guandan_lan::availablePlayerId(state))
        return false;
    if (!state.assistSettings.allowSpectators)
        return true;
    if (state.participantById(spectatorIdFor(request.senderDeviceId)))
        return false;
    qsizetype watchers = 0;
    for (const auto &participant : state.participants)
        watchers += participant.isPlayer() ? 0 : 1;
    return watchers >= guandan_lan::maxSpectators;
}

GuandanLanSeats::Challenge *GuandanLanSeats::liveChallengeFor(const JoinRequest &request,
                                                              const QString &sessionNonce)
{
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

GuandanLanSeats::Decision GuandanLanSeats::admit(const JoinRequest &request, const HostTable &table)
{
    const GuandanSessionState &state = *table.state;
    const Json *requestedJson = findKey(request.frame, "participant");
    if (!requestedJson || !requestedJson->is_object())
        return {.ignored = true};
    const GuandanParticipant requested = GuandanParticipant::fromJson(*requestedJson);
    if (requested.id.isEmpty())
        return {.ignored = true};
    const QString &device = request.senderDeviceId;
    const auto unavailable = QString::fromLatin1(guandan_lan::joinUnavailable);
    // Refused before any work: a join with no place to take, and a guesser
    // still held back.
    if (tableIsFull(request, requested, state))
        return {.reason = unavailable};
    const auto &settings = state.assistSettings;
    const LanJoinPasswordGuard::Join join = guardedJoin(request);
    if (settings.requiresPassword && _passwordGuard.isHeld(join, table.now))
        return {.reason = unavailable};
    Challenge *challenge = liveChallengeFor(request, table.sessionNonce);
    if (!challenge || !authIsValid(request, challenge->nonce, requested))
        return {.reason = QString::fromLatin1(guandan_lan::invalidDeviceIdentity)};
    // One signed join buys one guess: the device's next attempt signs the
    // challenge advertised after this one.
    bool spent = false;
    if (settings.requiresPassword) {
        challenge->spentBy.insert(device);
        spent = challenge->nonce == table.sessionNonce;
    }

    const auto held = participantOf(device);
    const auto abandoned = held ? std::nullopt : abandonedSeat(device, state);
    const bool known = held.has_value() || abandoned.has_value();
    if (!known && (settings.isLocked || !settings.allowStrangers)) {
        return {.reason = QString::fromLatin1(settings.isLocked ? guandan_lan::roomLocked
                                                                : guandan_lan::strangersNotAllowed),
                .challengeSpent = spent};
    }
    if (settings.requiresPassword) {
        const QString configured = normalizedJoinPassword(table.roomPassword);
        const Json *given = findKey(request.frame, "password");
        const bool valid =
            !configured.isEmpty() && given && given->is_string() &&
            normalizedJoinPassword(fromUtf8String(given->get<std::string>())) == configured;
        if (!valid) {
            if (request.sourceKey)
                _passwordRefusedSources.insert(device, *request.sourceKey);
            const bool noticed = _passwordGuard.recordFailure(join, table.now);
            return {.reason = QString::fromLatin1(guandan_lan::passwordIncorrect),
                    .challengeSpent = spent,
                    .guessingNoticed = noticed};
        }
        _passwordGuard.recordSuccess(join);
    }
    // The copy that holds the place went silent: this copy of the device
    // (its program started again) takes it over.
    const bool allowRebind = (settings.requiresPassword && request.sourceKey &&
                              _passwordRefusedSources.value(device) == *request.sourceKey) ||
                             (table.holderSilent && table.holderSilent(device));
    if (hasConflict(device, request.sourceKey, allowRebind, state)) {
        // The password was right: the same signed join may be taken once the
        // holder's fate is known.
        if (settings.requiresPassword)
            challenge->spentBy.remove(device);
        return {.reason = QString::fromLatin1(guandan_lan::duplicateDeviceIdentity),
                .contested = true};
    }
    std::optional<QString> vacated;
    auto placed = place(device, requested, request.sourceKey, allowRebind, table, &vacated);
    if (!placed)
        return {.reason = unavailable, .challengeSpent = spent};
    _keys.insert(device, request.senderPublicKey.trimmed());
    _passwordGuard.rememberAdmitted(join);
    _passwordRefusedSources.remove(device);
    _abandoned.remove(device);
    return {.participant = placed,
            .isNew = !state.participantById(placed->id),
            .challengeSpent = spent,
            .reclaimed = abandoned && placed->id == abandoned->id,
            .vacated = vacated};
}

std::optional<GuandanParticipant> GuandanLanSeats::place(const QString &deviceId,
                                                         const GuandanParticipant &requested,
                                                         const std::optional<QString> &sourceKey,
                                                         bool allowRebind, const HostTable &table,
                                                         std::optional<QString> *vacated)
{
    const GuandanSessionState &state = *table.state;
    if (const auto held = participantOf(deviceId)) {
        if (const auto present = state.participantById(*held)) {
            if (hasConflict(deviceId, sourceKey, allowRebind, state))
                return std::nullopt;
            // A watcher asking for a seat takes one that is free.
            const bool seatFree = !present->isPlayer() && requested.isPlayer() &&
                                  guandan_lan::availablePlayerId(state);
            if (!seatFree) {
                remember(deviceId, *held, sourceKey);
                return present;
            }
            *vacated = *held;
        }
    }
    if (const auto seat = abandonedSeat(deviceId, state)) {
        remember(deviceId, seat->id, sourceKey);
        return seat;
    }
    const bool spectatorsAllowed = state.assistSettings.allowSpectators;
    if (requested.isPlayer()) {
        if (const auto id = guandan_lan::availablePlayerId(state)) {
            remember(deviceId, *id, sourceKey);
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
    if (const auto present = state.participantById(id); present && present->isPlayer())
        return std::nullopt;
    if (const auto holder = deviceOf(id); holder && *holder != deviceId)
        return std::nullopt;
    remember(deviceId, id, sourceKey);
    GuandanParticipant spectator;
    spectator.id = id;
    spectator.displayName = requested.displayName.isEmpty() ? u"游客"_s : requested.displayName;
    spectator.role = GuandanParticipantRole::spectator;
    return spectator;
}

bool GuandanLanSeats::hasConflict(const QString &deviceId, const std::optional<QString> &sourceKey,
                                  bool allowRebind, const GuandanSessionState &state) const
{
    if (deviceId.isEmpty() || !sourceKey || sourceKey->trimmed().isEmpty())
        return false;
    const auto held = participantOf(deviceId);
    if (!held || !state.participantById(*held))
        return false;
    const QString previous = _sources.value(deviceId);
    if (previous.isEmpty() || allowRebind)
        return false;
    return guandan_lan::sourceKeysConflict(previous, *sourceKey);
}

void GuandanLanSeats::remember(const QString &deviceId, const QString &participantId,
                               const std::optional<QString> &sourceKey,
                               const std::optional<QString> &publicKey)
{
    if (deviceId.isEmpty() || participantId.isEmpty())
        return;
    _participants.insert(deviceId, participantId);
    if (sourceKey && !sourceKey->trimmed().isEmpty())
        _sources.insert(deviceId, sourceKey->trimmed());
    if (publicKey && !publicKey->trimmed().isEmpty())
        _keys.insert(deviceId, publicKey->trimmed());
}

void GuandanLanSeats::release(const QString &participantId)
{
    for (const auto &device : _participants.keys()) {
        if (*_participants.find(device) == participantId)
            forgetDevice(device);
    }
}

void GuandanLanSeats::forgetDevice(const QString &deviceId)
{
    _participants.remove(deviceId);
    _heardAt.remove(deviceId);
    _sources.remove(deviceId);
    _keys.remove(deviceId);
    _passwordRefusedSources.remove(deviceId);
}

void GuandanLanSeats::abandon(const QString &deviceId)
{
    if (const auto participant = participantOf(deviceId))
        _abandoned.insert(deviceId, *participant);
    forgetDevice(deviceId);
}

std::optional<GuandanParticipant>
GuandanLanSeats::abandonedSeat(const QString &deviceId, const GuandanSessionState &state) const
{
    const auto at = _abandoned.constFind(deviceId);
    if (at == _abandoned.constEnd())
        return std::nullopt;
    const auto player = state.participantById(*at);
    // Nobody else holds it: the robot plays it.
    if (!player || !player->isPlayer() || deviceOf(*at))
        return std::nullopt;
    return player;
}

void GuandanLanSeats::noteHeard(const QString &deviceId, const QDateTime &now)
{
    if (_participants.contains(deviceId))
        _heardAt.insert(deviceId, now);
}

bool GuandanLanSeats::isSilent(const QString &deviceId, const QDateTime &now,
                               std::chrono::milliseconds limit) const
{
    const auto at = _heardAt.constFind(deviceId);
    return at != _heardAt.constEnd() && participantOf(deviceId) &&
           at->msecsTo(now) > qint64(limit.count());
}

std::optional<QString> GuandanLanSeats::sourceOf(const QString &deviceId) const
{
    const auto at = _sources.constFind(deviceId);
    return at == _sources.constEnd() ? std::nullopt : std::optional<QString>(*at);
}

QStringList GuandanLanSeats::awayPlayerIds(const GuandanSessionState &state) const
{
    QStringList away;
    for (auto at = _abandoned.cbegin(); at != _abandoned.cend(); ++at) {
        if (abandonedSeat(at.key(), state) && !away.contains(*at))
            away.append(*at);
    }
    away.sort();
    return away;
}

void GuandanLanSeats::clear()
{
    _passwordGuard.startNewTable();
    _abandoned.clear();
    _heardAt.clear();
    _participants = {};
    _sources.clear();
    _keys.clear();
    _passwordRefusedSources.clear();
}

std::optional<QString> GuandanLanSeats::participantOf(const QString &deviceId) const
{
    const QString *participant = _participants.find(deviceId);
    if (!participant || participant->isEmpty())
        return std::nullopt;
    return *participant;
}

std::optional<QString> GuandanLanSeats::keyOf(const QString &deviceId) const
{
    const auto at = _keys.constFind(deviceId);
    return at == _keys.constEnd() ? std::nullopt : std::optional<QString>(*at);
}

std::optional<QString> GuandanLanSeats::deviceOf(const QString &participantId) const
{
    std::optional<QString> device;
    for (const auto &[id, participant] : _participants) {
        if (participant == participantId)
            device = id;
    }
    return device;
}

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
        if (!device.is_string())
            continue;
        const QString participantId = fromUtf8String(participant).trimmed();
        const QString deviceId = fromUtf8String(device.get<std::string>()).trimmed();
        if (participantId.isEmpty() || deviceId.isEmpty() || participantId.size() > maxIdLength ||
            deviceId.size() > maxIdLength)
            continue;
        if (!_participants.contains(deviceId) && _participants.size() >= maxAssignments)
            continue;
        remember(deviceId, participantId, std::nullopt);
        ++taken;
    }
}

void GuandanLanSeats::pruneTo(const GuandanSessionState &state)
{
    for (const auto &device : _participants.keys()) {
        const auto participant = state.participantById(*_participants.find(device));
        if (!participant || !participant->isPlayer())
            _participants.remove(device);
    }
    for (const auto &device : _sources.keys()) {
        if (!_participants.contains(device))
            _sources.remove(device);
    }
}

} // namespace vantrel
