#include "presentation/games/drawingtelephone/drawing_telephone_session.h"

#include "application/gamehub/lan_frame_diagnostics.h"
#include "application/gamehub/lan_frame_outbox.h"
#include "application/gamehub/lan_game_link.h"
#include "domain/drawingtelephone/drawing_telephone_json.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "platform/secure_random.h"

#include <QDateTime>
#include <QPointer>
#include <algorithm>
#include <chrono>

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

using gamejson::frameText;

const QString roomClosedNotice = u"The host closed this room."_s;
const QString unreachableText = u"Host is no longer reachable."_s;
const QString tooFewLanPlayers = u"At least three LAN players are required."_s;

QString failureText(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const VantrelError *>(&error))
        return own->displayText();
    return QString::fromUtf8(error.what());
}

// The text of a refusal: the failure's display form.
template<typename Call> std::optional<QString> refusalOf(Call call)
{
    try {
        call();
    } catch (const std::exception &error) {
        return failureText(error);
    }
    return std::nullopt;
}

DrawingTelephoneStepKind stepKindNamed(const Json &object, std::string_view key)
{
    const auto text = frameText(object, key);
    if (!text)
        throw FormatError(u"Expected string field "_s + gamejson::keyText(key) + u'.');
    return drawingtelephone::enumValue(drawingtelephone::stepKindNames(), *text, "step kind");
}

QString textOrEmpty(const Json &object, std::string_view key)
{
    return readOptionalString(object, key).value_or(QString());
}

} // namespace

QString DrawingTelephoneViewerAssignment::key() const
{
    return chainId + u':' + QString::number(stepIndex) + u':' + drawingtelephone::toWire(kind);
}

QString DrawingTelephoneViewerSnapshot::playerName(const QString &playerId) const
{
    for (const DrawingTelephonePlayer &player : players) {
        if (player.id == playerId)
            return player.name;
    }
    return playerId;
}

Json DrawingTelephoneViewerSnapshot::toJsonFor(const DrawingTelephoneGame &game,
                                               const QString &viewerPlayerId)
{
    const bool reveal = game.phase() == DrawingTelephonePhase::reveal;
    Json players = Json::array();
    for (const DrawingTelephonePlayer &player : game.players())
        players.push_back(Json::object({{"id", player.id}, {"name", player.name}}));
    Json json = Json::object();
    json["version"] = 1;
    json["phase"] = drawingtelephone::toWire(game.phase());
    json["roundIndex"] = game.roundIndex();
    json["activeStepIndex"] = game.activeStepIndex();
    json["pendingCount"] = reveal ? 0 : DrawingTelephoneSession::pendingCount(game);
    json["players"] = std::move(players);
    json["viewerPlayerId"] = viewerPlayerId;
    if (const auto assignment = DrawingTelephoneSession::openAssignmentFor(game, viewerPlayerId))
        json["assignment"] = assignment->toJson();
    if (reveal)
        json["fullGame"] = game.toJson();
    return json;
}

std::tuple<int, int, bool, int> DrawingTelephoneViewerSnapshot::progress() const
{
    return {roundIndex, activeStepIndex, phase == DrawingTelephonePhase::reveal, -pendingCount};
}

DrawingTelephoneViewerSnapshot DrawingTelephoneViewerSnapshot::fromJson(const Json &json)
{
    requireObject(json, "snapshot");
    DrawingTelephoneViewerSnapshot snapshot;
    if (const Json *full = findKey(json, "fullGame"); full && full->is_object())
        snapshot.fullGame = DrawingTelephoneGame::fromJson(*full);
    const auto phase = frameText(json, "phase");
    if (!phase)
        throw FormatError(u"Expected string field \"phase\"."_s);
    snapshot.phase = drawingtelephone::enumValue(drawingtelephone::phaseNames(), *phase, "phase");
    // Bounded: they only order the host's snapshots.
    for (const auto &[key, field] : {std::pair("roundIndex", &snapshot.roundIndex),
                                     std::pair("activeStepIndex", &snapshot.activeStepIndex)}) {
        if (const Json *value = findKey(json, key); value && value->is_number_integer())
            *field = int(std::clamp<qint64>(value->get<qint64>(), 0, 1000));
    }
    if (const Json *pending = findKey(json, "pendingCount");
        pending && pending->is_number_integer()) {
        // Bounded by the largest room; a wild count is not shown.
        snapshot.pendingCount =
            int(std::clamp<qint64>(pending->get<qint64>(), 0, DrawingTelephoneSession::maxPlayers));
    }
    if (const Json *players = findKey(json, "players"); players && players->is_array()) {
        for (const Json &item : *players) {
            if (item.is_object())
                snapshot.players.append({drawingtelephone::requiredText(item, "id"),
                                         drawingtelephone::requiredText(item, "name")});
        }
        if (snapshot.players.size() > DrawingTelephoneSession::maxPlayers)
            throw FormatError(u"Too many players in the snapshot."_s);
    } else if (snapshot.fullGame) {
        snapshot.players = snapshot.fullGame->players();
    }
    if (const Json *assignment = findKey(json, "assignment");
        assignment && assignment->is_object()) {
        DrawingTelephoneViewerAssignment own;
        own.playerId = textOrEmpty(*assignment, "playerId");
        own.chainId = textOrEmpty(*assignment, "chainId");
        if (const Json *index = findKey(*assignment, "stepIndex");
            index && index->is_number_integer())
            own.stepIndex = int(std::clamp<qint64>(index->get<qint64>(), 0, 1000));
        own.kind = stepKindNamed(*assignment, "kind");
        if (const Json *previous = findKey(*assignment, "previousStep");
            previous && previous->is_object())
            own.previousStep = DrawingTelephoneStep::fromJson(*previous);
        snapshot.assignment = std::move(own);
    }
    readOptionalString(json, "viewerPlayerId");
    return snapshot;
}

DrawingTelephoneSession::DrawingTelephoneSession(LanGameLink *link,
                                                 std::optional<Identity> identity, QObject *parent)
    : QObject(parent), _link(link), _identity(std::move(identity)), _joinInstance(randomHex(4))
{
    now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    for (int i = 0; i < maxPlayers; ++i)
        _setupNames[i] = u"Player "_s + QString::number(i + 1);
    _roomTimer.setInterval(std::chrono::seconds(2));
    connect(&_roomTimer, &QTimer::timeout, this, &DrawingTelephoneSession::broadcastRoomFrame);
    if (_link) {
        _outbox = std::make_unique<LanFrameOutbox>(
            _link, [this](const QString &deviceId) { return _host && _host->hasJoined(deviceId); });
        _outbox->setDeliveryHook([this](const QString &deviceId, bool delivered) {
            // A device that cannot be reached is left out of the next round.
            if (delivered || !_host || !_host->hasJoined(deviceId) ||
                _unreachable.contains(deviceId))
                return;
            _unreachable.insert(deviceId);
            notify();
        });
    }
}

DrawingTelephoneSession::~DrawingTelephoneSession()
{
    // The screen that listens is already going away.
    blockSignals(true);
    closeLanRoom();
}

// ---- setup -------------------------------------------------------------

void DrawingTelephoneSession::setSetupName(int index, const QString &name)
{
    if (index < 0 || index >= maxPlayers)
        return;
    _setupNames[index] = name;
}

bool DrawingTelephoneSession::canRemovePlayer() const
{
    return _mode == LaunchMode::localPassAndPlay && _playerCount > minPlayers;
}

bool DrawingTelephoneSession::canAddPlayer() const
{
    return _mode == LaunchMode::localPassAndPlay && _playerCount < maxPlayers;
}

void DrawingTelephoneSession::removePlayer()
{
    if (!canRemovePlayer())
        return;
    --_playerCount;
    notify();
}

void DrawingTelephoneSession::addPlayer()
{
    if (!canAddPlayer())
        return;
    ++_playerCount;
    notify();
}

bool DrawingTelephoneSession::canStartRound() const
{
    if (_mode == LaunchMode::localPassAndPlay)
        return true;
    return _mode == LaunchMode::lanHost && _host &&
           _host->joinedNamesByDeviceId().size() >= minPlayers;
}

QList<DrawingTelephonePlayer> DrawingTelephoneSession::localPlayers() const
{
    QList<DrawingTelephonePlayer> players;
    for (int i = 0; i < _playerCount; ++i) {
        const QString name = _setupNames[i].trimmed();
        players.append({u"player-"_s + QString::number(i),
                        name.isEmpty() ? u"Player "_s + QString::number(i + 1) : name});
    }
    return players;
}

QList<DrawingTelephonePlayer> DrawingTelephoneSession::lanPlayers() const
{
    QList<DrawingTelephonePlayer> players;
    if (_host) {
        for (const auto &[device, name] : _host->joinedNamesByDeviceId())
            players.append({device, name});
    }
    return players;
}

bool DrawingTelephoneSession::hostsOtherDevices() const
{
    if (!_host || !_identity)
        return false;
    for (const auto &[device, name] : _host->joinedNamesByDeviceId()) {
        if (device != _identity->id)
            return true;
    }
    return false;
}

void DrawingTelephoneSession::syncLanPlayersToSetup()
{
    if (!_host || _host->joinedNamesByDeviceId().isEmpty())
        return;
    const auto &joined = _host->joinedNamesByDeviceId();
    _playerCount = int(std::clamp<qsizetype>(joined.size(), 1, maxPlayers));
    for (int i = 0; i < _playerCount; ++i)
        _setupNames[i] = joined[i].second;
}

// ---- queries -----------------------------------------------------------

std::optional<DrawingTelephoneAssignment>
DrawingTelephoneSession::openAssignmentFor(const DrawingTelephoneGame &game,
                                           const QString &playerId)
{
    if (playerId.isEmpty() || game.phase() == DrawingTelephonePhase::reveal)
        return std::nullopt;
    try {
        auto assignment = game.currentAssignmentForPlayer(playerId);
        if (assignment && !assignment->currentStep.isComplete())
            return assignment;
    } catch (const std::exception &) {
        // Not a player of this round.
    }
    return std::nullopt;
}

int DrawingTelephoneSession::pendingCount(const DrawingTelephoneGame &game)
{
    if (game.phase() == DrawingTelephonePhase::reveal)
        return 0;
    int count = 0;
    for (const DrawingTelephoneChain &chain : game.chains()) {
        if (!chain.steps.isEmpty() && !chain.steps.last().isComplete())
            ++count;
    }
    return count;
}

std::optional<DrawingTelephoneAssignment> DrawingTelephoneSession::shownAssignment() const
{
    if (!_game)
        return std::nullopt;
    if (_mode == LaunchMode::localPassAndPlay) {
        for (const DrawingTelephonePlayer &player : _game->players()) {
            if (auto assignment = openAssignmentFor(*_game, player.id))
                return assignment;
        }
        return std::nullopt;
    }
    const QString own = _lanPlayerId.value_or(_identity ? _identity->id : QString());
    return openAssignmentFor(*_game, own);
}

QString DrawingTelephoneSession::playerName(const QString &playerId) const
{
    if (_game) {
        for (const DrawingTelephonePlayer &player : _game->players()) {
            if (player.id == playerId)
                return player.name;
        }
    }
    return playerId;
}

std::optional<Json> DrawingTelephoneSession::currentRoomFrame() const
{
    if (!_host || !_identity)
        return std::nullopt;
    const QString &name = _identity->name;
    const QString title =
        !_roomTitle.trimmed().isEmpty()
            ? _roomTitle
            : (name.trimmed().isEmpty() ? u"Host"_s : name) + u"'s Drawing Telephone"_s;
    return _host->roomFrame(_identity->id, name, title);
}

// ---- local play and rounds ---------------------------------------------

void DrawingTelephoneSession::clearTurnInputs()
{
    Q_EMIT turnInputsCleared();
}

void DrawingTelephoneSession::setError(const QString &text)
{
    _error = text;
    notify();
}

void DrawingTelephoneSession::startLocalPassAndPlay()
{
    _mode = LaunchMode::localPassAndPlay;
    notify();
}

void DrawingTelephoneSession::startGame()
{
    const bool hosting = _mode == LaunchMode::lanHost && _host;
    try {
        const QList<DrawingTelephonePlayer> players = hosting ? lanPlayers() : localPlayers();
        if (hosting && players.size() < minPlayers)
            throw StateError(tooFewLanPlayers);
        _game = DrawingTelephoneGame::createNewGame(players, now());
    } catch (const std::exception &error) {
        setError(failureText(error));
        return;
    }
    _lanPlayerId = hosting ? std::optional<QString>(_identity->id) : std::nullopt;
    _error.reset();
    if (hosting)
        _notice = u"Round started."_s;
    clearTurnInputs();
    notify();
    if (hosting)
        broadcastGameFrame(u"start-round");
}

QList<DrawingTelephonePlayer> DrawingTelephoneSession::presentPlayers() const
{
    QList<DrawingTelephonePlayer> present;
    for (const DrawingTelephonePlayer &player : lanPlayers()) {
        if (!_unreachable.contains(player.id))
            present.append(player);
    }
    return present;
}

void DrawingTelephoneSession::newRound()
{
    if (_mode == LaunchMode::lanClient) {
        const auto host = knownHostDeviceId();
        if (!_link || !_identity || !_client || !host) {
            setError(unreachableText);
            return;
        }
        QPointer<DrawingTelephoneSession> self(this);
        auto request = [](QPointer<DrawingTelephoneSession> self, LanGameLink *link,
                          RemoteDevice device, Json frame) -> QCoro::Task<void> {
            try {
                co_await link->sendFrame(std::move(device), std::move(frame));
            } catch (const std::exception &error) {
                if (self)
                    self->setError(u"New round request failed: "_s + failureText(error));
            }
        };
        const auto device = _link->device(*host);
        spawn(request(self, _link, *device, _client->newRoundRequestFrame(_identity->id)),
              u"drawing telephone new round"_s);
        return;
    }
    if (!_game)
        return;
    const bool hosting = _mode == LaunchMode::lanHost && _host;
    try {
        if (hosting) {
            // Players who left or can no longer be reached would hold every
            // step of the next round open: deal it to the devices present.
            const QList<DrawingTelephonePlayer> present = presentPlayers();
            QSet<QString> presentIds;
            QSet<QString> playingIds;
            for (const DrawingTelephonePlayer &player : present)
                presentIds.insert(player.id);
            for (const DrawingTelephonePlayer &player : _game->players())
                playingIds.insert(player.id);
            if (presentIds == playingIds)
                _game = _game->newRound(now());
            else if (present.size() < minPlayers)
                throw StateError(tooFewLanPlayers);
            else
                _game = DrawingTelephoneGame::createNewGame(present, now(), _game->settings(),
                                                            _game->roundIndex() + 1);
        } else {
            _game = _game->newRound(now());
        }
    } catch (const std::exception &error) {
        setError(failureText(error));
        return;
    }
    _error.reset();
    if (hosting)
        _notice = u"New round started."_s;
    clearTurnInputs();
    notify();
    if (hosting)
        broadcastGameFrame(u"new-round");
}

bool DrawingTelephoneSession::submit(const DrawingTelephoneAssignment &assignment,
                                     const QString &payload)
{
    if (!_game)
        return false;
    try {
        DrawingTelephoneGame next = *_game;
        switch (assignment.kind) {
        case DrawingTelephoneStepKind::prompt:
            next = next.submitPrompt(assignment.chainId, assignment.playerId, payload);
            break;
        case DrawingTelephoneStepKind::drawing:
            next = next.submitDrawing(assignment.chainId, assignment.playerId, payload);
            break;
        case DrawingTelephoneStepKind::guess:
            next = next.submitGuess(assignment.chainId, assignment.playerId, payload);
            break;
        }
        _game = next.advanceIfReady();
    } catch (const std::exception &error) {
        setError(failureText(error));
        return false;
    }
    _error.reset();
    const bool hosting = _mode == LaunchMode::lanHost && _host;
    if (hosting)
        _notice = u"Submission accepted."_s;
    clearTurnInputs();
    notify();
    if (hosting)
        broadcastGameFrame(u"snapshot");
    return true;
}

// ---- hosting -------------------------------------------------------------

void DrawingTelephoneSession::startLanRoom()
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    startLanRoom(u"drawing-"_s + QString::number(micros), QString());
}

void DrawingTelephoneSession::startLanRoom(const QString &roomId, const QString &title)
{
    if (!canHost() || roomId.trimmed().isEmpty())
        return;
    const QString hostName = _identity->name.trimmed().isEmpty() ? u"Host"_s : _identity->name;
    _host = std::make_unique<DrawingTelephoneLanHostBinding>(roomId);
    _roomTitle = title;
    _host->rememberHost(_identity->id, hostName);
    _mode = LaunchMode::lanHost;
    _client.reset();
    _shownRoom.reset();
    _joined = true;
    _lanPlayerId = _identity->id;
    _notice = u"LAN room open · Drawing Telephone"_s;
    _setupNames[0] = hostName;
    syncLanPlayersToSetup();
    if (onRoomActivity)
        onRoomActivity(true);
    QPointer<DrawingTelephoneSession> self(this);
    _link->setSnapshotProvider([self](const QString &, const QString &) -> std::optional<Json> {
        return self ? self->currentRoomFrame() : std::nullopt;
    });
    notify();
    broadcastRoomFrame();
    _roomTimer.start();
}

void DrawingTelephoneSession::closeLanRoom()
{
    if (_host && _link) {
        const Json closed = _host->roomClosedFrame();
        // Sent on their own, not through the outbox: it goes with this
        // screen, and the devices around still have to hear of the closing.
        QList<RemoteDevice> atTable, others;
        for (const RemoteDevice &device : _link->devices())
            (_host->hasJoined(device.id) ? atTable : others).append(device);
        spawn(LanFrameOutbox::pushEach(*_link, atTable, closed, atTable.size()),
              u"drawing telephone room closed"_s);
        spawn(LanFrameOutbox::pushEach(*_link, others, closed), u"drawing telephone room closed"_s);
    }
    if (_host) {
        if (_link)
            _link->setSnapshotProvider({});
        if (onRoomActivity)
            onRoomActivity(false);
    }
    _roomTimer.stop();
    _host.reset();
}

void DrawingTelephoneSession::send(const QString &deviceId, Json frame)
{
    if (!_link)
        return;
    if (const auto device = _link->device(deviceId))
        _outbox->push(*device, std::move(frame));
}

void DrawingTelephoneSession::broadcastRoomFrame()
{
    const auto frame = currentRoomFrame();
    if (!_link || !frame)
        return;
    _outbox->advertise(_link->devices(), [&](const RemoteDevice &) { return frame; });
}

void DrawingTelephoneSession::broadcastGameFrame(const char16_t *type)
{
    if (!_link || !_host || !_game)
        return;
    const QStringView kind(type);
    // A copy: the joined list is the host's own.
    const auto joined = _host->joinedNamesByDeviceId();
    for (const auto &[deviceId, name] : joined) {
        if (!_link->device(deviceId))
            continue;
        const Json snapshot = DrawingTelephoneViewerSnapshot::toJsonFor(*_game, deviceId);
        if (kind == u"start-round")
            send(deviceId, _host->startRoundFrame(snapshot));
        else if (kind == u"new-round")
            send(deviceId, _host->newRoundFrame(snapshot));
        else
            send(deviceId, _host->snapshotFrame(snapshot));
    }
}

QString DrawingTelephoneSession::senderName(const LanGameFrame &envelope) const
{
    if (_host) {
        for (const auto &[device, name] : _host->joinedNamesByDeviceId()) {
            if (device == envelope.senderDeviceId)
                return name;
        }
    }
    return envelope.senderName;
}

void DrawingTelephoneSession::handleFrame(const LanGameFrame &envelope)
{
    try {
        if (!_link ||
            !LanGameProtocol::isTrustedSender(envelope, _link->device(envelope.senderDeviceId),
                                              _identity ? _identity->id : QString()))
            return;
        const Json &frame = envelope.frame;
        if (!frame.is_object() || !LanGameProtocol::isCurrentProtocolFrame(frame) ||
            frameText(frame, "packageId") != DrawingTelephoneLanHostBinding::packageId)
            return;
        if (const Json *type = findKey(frame, "type"); type && !type->is_string())
            return;
        if (_unreachable.remove(envelope.senderDeviceId))
            notify();
        if (_host)
            handleHostFrame(envelope);
        else if (_client)
            handleClientFrame(envelope);
    } catch (const std::exception &error) {
        logDroppedLanFrame("drawing telephone", envelope, error);
    }
}

void DrawingTelephoneSession::handleHostFrame(const LanGameFrame &envelope)
{
    const Json &frame = envelope.frame;
    if (!LanGameProtocol::isFrameForRoom(frame, _host->roomId(), _host->roomToken()))
        return;
    const QString &sender = envelope.senderDeviceId;
    const auto claimed = gamejson::cleanString(gamejson::fieldValue(frame, "deviceId"));
    if (LanGameProtocol::hasType(frame, LanFrameType::joinRequest)) {
        if (_game) {
            send(sender,
                 _host->actionRejectedFrame(u"join-request"_s, sender, u"round-in-progress"_s));
            return;
        }
        if (claimed && *claimed != sender)
            return;
        const QString name = gamejson::cleanString(gamejson::fieldValue(frame, "playerName"))
                                 .value_or(envelope.senderName);
        if (_host->acceptJoin(sender, name)) {
            send(sender, _host->joinAcceptedFrame(sender, frameText(frame, "requestId")));
            _notice = name + u" joined."_s;
        } else {
            _notice = u"Room is full."_s;
        }
        syncLanPlayersToSetup();
        notify();
        broadcastRoomFrame();
        return;
    }
    // Everything else comes only from a device at the table: a known device
    // that never joined moves nothing here.
    if (!_host->hasJoined(sender))
        return;
    if (LanGameProtocol::hasType(frame, LanFrameType::leaveRequest)) {
        if (claimed && *claimed != sender)
            return;
        const QString name = senderName(envelope);
        _host->leave(sender);
        _notice = name + u" left."_s;
        syncLanPlayersToSetup();
        notify();
        broadcastRoomFrame();
    } else if (LanGameProtocol::hasType(frame, u"submit-step")) {
        handleHostSubmitStep(envelope);
    } else if (LanGameProtocol::hasType(frame, u"new-round")) {
        if (_game && _game->phase() == DrawingTelephonePhase::reveal)
            newRound();
    }
}

DrawingTelephoneGame DrawingTelephoneSession::applySubmission(const Json &frame) const
{
    const QString playerId = *frameText(frame, "playerId");
    const QString chainId = *frameText(frame, "chainId");
    const QString payload = *frameText(frame, "payload");
    const int stepIndex = int(frame["stepIndex"].get<qint64>());
    const auto kindName = *frameText(frame, "kind");
    std::optional<DrawingTelephoneStepKind> kind;
    for (const auto &entry : drawingtelephone::stepKindNames()) {
        if (QStringView(entry.name) == kindName)
            kind = entry.value;
    }
    if (!kind)
        throw StateError(u"No element"_s);
    const auto assignment = _game->currentAssignmentForPlayer(playerId);
    if (!assignment || assignment->chainId != chainId || assignment->stepIndex != stepIndex ||
        assignment->kind != *kind)
        throw StateError(u"stale-assignment"_s);
    switch (*kind) {
    case DrawingTelephoneStepKind::prompt:
        return _game->submitPrompt(chainId, playerId, payload).advanceIfReady();
    case DrawingTelephoneStepKind::drawing:
        return _game->submitDrawing(chainId, playerId, payload).advanceIfReady();
    case DrawingTelephoneStepKind::guess:
        break;
    }
    return _game->submitGuess(chainId, playerId, payload).advanceIfReady();
}

void DrawingTelephoneSession::handleHostSubmitStep(const LanGameFrame &envelope)
{
    if (!_game)
        return;
    const Json &frame = envelope.frame;
    const QString &sender = envelope.senderDeviceId;
    std::optional<QString> refusal;
    std::optional<DrawingTelephoneGame> next;
    const bool wellFormed = frameText(frame, "playerId") == sender &&
                            frameText(frame, "deviceId") == sender && frameText(frame, "chainId") &&
                            frameText(frame, "kind") && frameText(frame, "payload") &&
                            findKey(frame, "stepIndex") && frame["stepIndex"].is_number_integer();
    if (!wellFormed)
        refusal = FormatError(u"invalid-submit-step"_s).displayText();
    else
        refusal = refusalOf([&] { next = applySubmission(frame); });
    if (refusal) {
        send(sender, _host->actionRejectedFrame(u"submit-step"_s, sender, *refusal));
        return;
    }
    _game = std::move(next);
    _notice = senderName(envelope) + u" submitted."_s;
    notify();
    send(sender, _host->actionAcceptedFrame(
                     sender, DrawingTelephoneViewerSnapshot::toJsonFor(*_game, sender)));
    broadcastGameFrame(u"snapshot");
}

// ---- joined to another device's room -----------------------------------

std::optional<QString> DrawingTelephoneSession::knownHostDeviceId() const
{
    if (!_link || !_client || !_client->joinedHostDeviceId())
        return std::nullopt;
    const QString &host = *_client->joinedHostDeviceId();
    if (!_link->device(host))
        return std::nullopt;
    return host;
}

void DrawingTelephoneSession::joinLanRoom(const DrawingTelephoneLanRoomAnnouncement &announcement)
{
    _mode = LaunchMode::lanClient;
    _shownRoom = announcement;
    if (!canHost()) {
        _notice = u"LAN is still getting ready. Return to Vantrel first."_s;
        notify();
        return;
    }
    _client = std::make_unique<DrawingTelephoneLanClientBinding>(_joinInstance, _nextJoinNumber);
    _hostProgress.reset();
    Json request = _client->joinRequestFrame(announcement, _identity->id, _identity->name);
    _nextJoinNumber = _client->nextJoinNumber();
    _host.reset();
    _joined = false;
    _lanPlayerId = _identity->id;
    _notice = u"Joining "_s + announcement.room.title + u"..."_s;
    const auto device = _link->device(announcement.hostDeviceId);
    if (!device) {
        _notice = unreachableText;
        notify();
        return;
    }
    notify();
    QPointer<DrawingTelephoneSession> self(this);
    auto join = [](QPointer<DrawingTelephoneSession> self, LanGameLink *link, RemoteDevice host,
                   Json frame) -> QCoro::Task<void> {
        try {
            co_await link->sendFrame(std::move(host), std::move(frame));
            if (self) {
                self->_notice = u"Join request sent."_s;
                self->notify();
            }
        } catch (const std::exception &error) {
            if (self) {
                self->_notice = u"Join request failed: "_s + failureText(error);
                self->notify();
            }
        }
    };
    spawn(join(self, _link, *device, std::move(request)), u"drawing telephone join"_s);
}

void DrawingTelephoneSession::leaveLanRoom()
{
    if (_identity && _client) {
        if (const auto host = knownHostDeviceId()) {
            const Json leave = _client->leaveRequestFrame(_identity->id);
            auto push = [](LanGameLink *link, RemoteDevice target, Json body) -> QCoro::Task<void> {
                try {
                    co_await link->sendFrame(std::move(target), std::move(body));
                } catch (const std::exception &) {
                    // The host notices when the device stops answering.
                }
            };
            spawn(push(_link, *_link->device(*host), leave), u"drawing telephone leave"_s);
        }
    }
    _mode = LaunchMode::none;
    _client.reset();
    _shownRoom.reset();
    _lanPlayerId.reset();
    _game.reset();
    _viewerSnapshot.reset();
    _hostProgress.reset();
    _notice.reset();
    _error.reset();
    _joined = false;
    _awaitingHost = false;
    notify();
}

void DrawingTelephoneSession::sendViewerSubmission(
    const DrawingTelephoneViewerAssignment &assignment, const QString &payload)
{
    if (!_link || !_identity || !_client || !_client->joinedHostDeviceId()) {
        setError(u"LAN host is not available."_s);
        return;
    }
    const auto host = knownHostDeviceId();
    if (!host) {
        setError(unreachableText);
        return;
    }
    _awaitingHost = true;
    _error.reset();
    _notice.reset();
    notify();
    const Json frame = _client->submitStepFrame(assignment.chainId, _identity->id,
                                                drawingtelephone::toWire(assignment.kind), payload,
                                                assignment.playerId, assignment.stepIndex);
    QPointer<DrawingTelephoneSession> self(this);
    auto push = [](QPointer<DrawingTelephoneSession> self, LanGameLink *link, RemoteDevice target,
                   Json body) -> QCoro::Task<void> {
        try {
            co_await link->sendFrame(std::move(target), std::move(body));
        } catch (const std::exception &error) {
            if (self) {
                self->_awaitingHost = false;
                self->setError(u"LAN submit failed: "_s + failureText(error));
            }
        }
    };
    spawn(push(self, _link, *_link->device(*host), frame), u"drawing telephone submit"_s);
}

void DrawingTelephoneSession::handleClientFrame(const LanGameFrame &envelope)
{
    const bool hadRoom = _client->joinedRoomId().has_value();
    const bool concerned = _client->handleFrame(envelope);
    handleClientGameFrame(envelope);
    if (!concerned)
        return;
    const Json &frame = envelope.frame;
    if (LanGameProtocol::hasType(frame, LanFrameType::joinAccepted)) {
        _joined = true;
        _notice = u"Joined. Waiting for the host to start."_s;
    } else if (LanGameProtocol::hasType(frame, LanFrameType::roomClosed)) {
        if (hadRoom && !_client->joinedRoomId()) {
            _joined = false;
            _notice = roomClosedNotice;
        }
    } else if (LanGameProtocol::hasType(frame, LanFrameType::room)) {
        const QString roomId =
            _client->joinedRoomId().value_or(frameText(frame, "roomId").value_or(QString()));
        for (const DrawingTelephoneLanRoomAnnouncement &room : _client->rooms()) {
            if (room.room.id == roomId)
                _shownRoom = room;
        }
    }
    notify();
}

void DrawingTelephoneSession::handleClientGameFrame(const LanGameFrame &envelope)
{
    const Json &frame = envelope.frame;
    if (!_client->joinedRoomId() || !_client->joinedRoomToken() || !_client->joinedHostDeviceId() ||
        frameText(frame, "roomId") != *_client->joinedRoomId() ||
        frameText(frame, "roomToken") != *_client->joinedRoomToken() ||
        envelope.senderDeviceId != *_client->joinedHostDeviceId())
        return;
    const QString type = frameText(frame, "type").value_or(QString());
    static const QStringList snapshotTypes = {u"snapshot"_s, u"start-round"_s, u"advance-round"_s,
                                              u"new-round"_s, u"action-accepted"_s};
    if (type == u"action-rejected") {
        _awaitingHost = false;
        _error =
            u"Host rejected the action: "_s + frameText(frame, "reasonCode").value_or(QString());
        notify();
        return;
    }
    if (!snapshotTypes.contains(type))
        return;
    const Json *document = gamejson::fieldValue(frame, "snapshot");
    if (!document)
        document = gamejson::fieldValue(frame, "game");
    if (!document || !document->is_object())
        return;
    DrawingTelephoneViewerSnapshot snapshot = DrawingTelephoneViewerSnapshot::fromJson(*document);
    // The host's frames travel apart and may land out of order: an older
    // table must not take back a turn already handed in, or the reveal.
    if (_hostProgress && snapshot.progress() < *_hostProgress)
        return;
    _hostProgress = snapshot.progress();
    const auto keyOf = [](const std::optional<DrawingTelephoneViewerSnapshot> &held) {
        return held && held->assignment ? std::optional<QString>(held->assignment->key())
                                        : std::nullopt;
    };
    const bool clearInputs = _awaitingHost || keyOf(snapshot) != keyOf(_viewerSnapshot) ||
                             type == u"start-round" || type == u"new-round";
    _game = snapshot.fullGame;
    if (snapshot.fullGame)
        _viewerSnapshot.reset();
    else
        _viewerSnapshot = std::move(snapshot);
    _lanPlayerId = _identity ? std::optional<QString>(_identity->id) : std::nullopt;
    _joined = true;
    _awaitingHost = false;
    if (type == u"start-round")
        _notice = u"Round started."_s;
    else if (type == u"new-round")
        _notice = u"New round started."_s;
    else if (type == u"action-accepted")
        _notice = u"Submission accepted."_s;
    else
        _notice.reset();
    _error.reset();
    if (clearInputs)
        clearTurnInputs();
    notify();
}

} // namespace vantrel
