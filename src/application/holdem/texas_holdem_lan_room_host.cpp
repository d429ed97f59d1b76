/*
 * Runs a hosted table from lobby to last hand, joining the network side of its base class to a
 * session and a binding it owns. While in the lobby, a change of seats, stacks or blinds builds a
 * new session and carries seats, keys and token over. startTable fixes the line-up and deals;
 * later changes no longer rebuild. Joins pass the password guard and then take a seat through the
 * binding, while seat frames go through the binding to the session. Moves that succeed end in
 * tableMoved, which lets the robots play before the new state is pushed. The binding refers to the
 * session, so it must be destroyed first.
 */
#include "application/holdem/texas_holdem_lan_room_host.h"

#include "application/gamehub/lan_game_link.h"
#include "application/holdem/texas_holdem_robot_turns.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <QSet>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Also the upper limit of the table: lobbySeatCapacity clamps to it, which keeps each index into
// the roster in range.
constexpr int rosterSize = 10;
constexpr int minSeats = 2;
// Without robots a table needs this many seated devices to deal.
constexpr int playersToDeal = 2;
// Answers kept per seated device for repeated action ids; older ones go first.
constexpr int storedAnswersPerDevice = 64;

struct RosterEntry
{
    const char16_t *participantId;
    const char16_t *playerId;
    const char16_t *name;
};

// The order matters: a table takes its seats from the front, and an entry's index is its seat
// position. The first entry must stay player-1, the seat the host takes.
constexpr std::array<RosterEntry, rosterSize> roster = {{
    {u"participant-player-1", u"player-1", u"You"},
    {u"participant-player-2", u"player-2", u"Ming"},
    {u"participant-player-3", u"player-3", u"Kai"},
    {u"participant-player-4", u"player-4", u"Nora"},
    {u"participant-player-5", u"player-5", u"Ada"},
    {u"participant-player-6", u"player-6", u"Ben"},
    {u"participant-player-7", u"player-7", u"Cy"},
    {u"participant-player-8", u"player-8", u"Dee"},
    {u"participant-player-9", u"player-9", u"Eli"},
    {u"participant-player-10", u"player-10", u"Fox"},
}};

// An unknown id gives -1, which lobbySeatCapacity turns into 0 by adding one, so it never raises
// the capacity.
int rosterIndexOf(const QString &playerId)
{
    for (int i = 0; i < rosterSize; ++i) {
        if (playerId == QStringView(roster[std::size_t(i)].playerId))
            return i;
    }
    return -1;
}

// A present key that is not text makes the frame malformed.
std::optional<QString> optionalFrameText(const Json &frame, std::string_view key)
{
    const Json *value = gamejson::fieldValue(frame, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw FormatError(u"Expected text field "_s + gamejson::keyText(key) + u'.');
    return gamejson::frameText(frame, key);
}

} // namespace

const QString TexasHoldemLanRoomHost::defaultTableName = u"附近德州扑克"_s;
const QString TexasHoldemLanRoomHost::hostPlayerId = u"player-1"_s;

// The session and binding must exist before the host's seat can be bound, as bindOwnSeat uses the
// binding without a check.
TexasHoldemLanRoomHost::TexasHoldemLanRoomHost(LanGameLink &link, Options options, QObject *parent)
    : LanRoomHost(link, std::move(options), "texas holdem", parent), _link(link)
{
    rebuildSession(true);
    bindOwnSeat();
    connect(this, &LanRoomHost::seatsChanged, this, &TexasHoldemLanRoomHost::changed);
}

TexasHoldemLanRoomHost::~TexasHoldemLanRoomHost()
{
    // The binding refers to the session.
    _binding.reset();
}

// --- Lobby ---------------------------------------------------------------

QString TexasHoldemLanRoomHost::effectiveTableName() const
{
    const QString name = _settings.tableName.trimmed();
    return name.isEmpty() ? defaultTableName : name;
}

// Counts the host's own seat as well once it is bound; robots hold no device and are not counted.
int TexasHoldemLanRoomHost::joinedPlayerCount() const
{
    return int(_binding->playerIdsByDeviceId().playerIds().size());
}

// Takes the largest of the chosen count, the number of players and the highest held seat. With 4
// seats chosen and player-6 held the result is 6, not 4. The binding is still null when the
// constructor builds the first session, so that case counts as no players.
int TexasHoldemLanRoomHost::lobbySeatCapacity() const
{
    const QSet<QString> players =
        _binding ? _binding->playerIdsByDeviceId().playerIds() : QSet<QString>{};
    int highestSeat = 0;
    for (const QString &player : players)
        highestSeat = std::max(highestSeat, rosterIndexOf(player) + 1);
    // A seat held by a device stays inside the table, so a smaller seat count
    // never strands a device that joined a higher seat.
    const int capacity =
        std::max({_settings.seatCount, int(std::max<qsizetype>(1, players.size())), highestSeat});
    return std::clamp(capacity, minSeats, rosterSize);
}

// Seats without a device are left out only when both the argument and the robot setting say so.
// The roster index is kept as the position, so with only player-1 and player-3 held the
// participants stand at 0 and 2, with a gap.
std::vector<TexasHoldemParticipant>
TexasHoldemLanRoomHost::participantsFor(bool includeEmptySeats) const
{
    const int capacity = lobbySeatCapacity();
    std::vector<TexasHoldemParticipant> participants;
    for (int i = 0; i < capacity; ++i) {
        const RosterEntry &entry = roster[std::size_t(i)];
        const QString playerId = QString::fromUtf16(entry.playerId);
        if (!includeEmptySeats && !_settings.fillEmptySeatsWithBots &&
            !(_binding && _binding->playerIdsByDeviceId().deviceFor(playerId)))
            continue;
        participants.push_back(
            {QString::fromUtf16(entry.participantId), playerId, QString::fromUtf16(entry.name), i});
    }
    return participants;
}

// Each participant gets the full starting stack, so this belongs before the first deal only; the
// callers check that the table has not started. The new binding starts without handled ids.
void TexasHoldemLanRoomHost::rebuildSession(bool includeEmptySeats)
{
    std::optional<LanSeatMap> previousSeats;
    std::optional<QString> previousToken;
    InsertionOrderedMap<QString> previousKeys;
    // Copied by value, because the old binding is destroyed before the new one is made.
    if (_binding) {
        previousSeats = _binding->playerIdsByDeviceId();
        previousToken = _binding->roomToken();
        previousKeys = _binding->publicKeysByDeviceId();
    }
    const std::vector<TexasHoldemParticipant> participants = participantsFor(includeEmptySeats);
    QHash<QString, qint64> stacks;
    for (const auto &participant : participants)
        stacks.insert(participant.playerId, _settings.startingStack);
    // An index into the participants, not a seat position: 4 participants give 3, and 10 give 7.
    const int firstDealer = std::min(int(participants.size()) - 1, 7);
    // Built in a local first, so if the constructor throws, the old session and binding are still
    // in place.
    auto session = std::make_unique<TexasHoldemSessionController>(
        participants, stacks, _settings.smallBlind, _settings.bigBlind, firstDealer);
    const QStringList available = session->availablePlayerIds();
    QList<LanSeatMap::Entry> kept;
    InsertionOrderedMap<QString> keptKeys;
    if (previousSeats) {
        // Devices whose player is not available in the new session lose their seat, and their key
        // is dropped with it.
        for (const auto &entry : previousSeats->entries()) {
            if (!available.contains(entry.playerId))
                continue;
            kept.append(entry);
            if (const auto key = previousKeys.value(entry.deviceId))
                keptKeys.insert(entry.deviceId, *key);
        }
    }
    // The binding refers to the session: the old binding goes before its session.
    _binding.reset();
    _session = std::move(session);
    // Handing the old token on keeps the frames of joined devices matching this room. On the first
    // build there is none, so the binding draws one.
    _binding = std::make_unique<TexasHoldemLanHostBinding>(*_session, LanSeatMap(kept),
                                                           previousToken, std::move(keptKeys));
}

// A host without a device id gets no seat and runs the table only. Call it after each
// rebuildSession, as it writes to the current binding.
void TexasHoldemLanRoomHost::bindOwnSeat()
{
    const auto &id = options().hostDeviceId;
    if (!id || id->trimmed().isEmpty())
        return;
    _binding->bindDeviceToPlayer(*id, hostPlayerId, options().hostPublicKey);
}

// Once the table has started the setting is stored but the running session is left as it is.
// Announce when the change shows in the room frame: the seat count does, as capacity, but stacks
// and blinds do not.
void TexasHoldemLanRoomHost::lobbyChanged(bool announceNow)
{
    Q_EMIT lobbyEdited();
    if (!_tableStarted) {
        rebuildSession(true);
        bindOwnSeat();
    }
    if (announceNow)
        announce();
    Q_EMIT changed();
}

// The session knows nothing of the name, so nothing is rebuilt; the announcement carries the
// title.
void TexasHoldemLanRoomHost::setTableName(const QString &text)
{
    _settings.tableName = text;
    Q_EMIT lobbyEdited();
    announce();
    Q_EMIT changed();
}

void TexasHoldemLanRoomHost::setSeatCount(int count)
{
    _settings.seatCount = count;
    lobbyChanged(true);
}

void TexasHoldemLanRoomHost::setStartingStack(qint64 stack)
{
    _settings.startingStack = stack;
    lobbyChanged(false);
}

// Raises the big blind to at least twice the small one and never lowers it. A small blind of 50
// turns a big blind of 20 into 100, while one of 5 leaves 100 alone.
void TexasHoldemLanRoomHost::setSmallBlind(qint64 blind)
{
    _settings.smallBlind = blind;
    _settings.bigBlind = std::max(_settings.bigBlind, blind * 2);
    lobbyChanged(false);
}

void TexasHoldemLanRoomHost::setBigBlind(qint64 blind)
{
    _settings.bigBlind = blind;
    lobbyChanged(false);
}

void TexasHoldemLanRoomHost::setFillEmptySeatsWithBots(bool on)
{
    _settings.fillEmptySeatsWithBots = on;
    lobbyChanged(false);
}

// Switching it off forgets the password, so after switching it on again startTable asks for a new
// one.
void TexasHoldemLanRoomHost::setRequirePassword(bool on)
{
    _settings.requirePassword = on;
    if (!on)
        _settings.roomPassword.clear();
    Q_EMIT lobbyEdited();
    announce();
    Q_EMIT changed();
}

void TexasHoldemLanRoomHost::setRoomPassword(const QString &text)
{
    // Passwords are compared trimmed, so adding a space at the end is no new secret and the guard
    // keeps its state.
    if (text.trimmed() != _settings.roomPassword.trimmed())
        _passwordGuard.startNewSecret();
    _settings.roomPassword = text;
    Q_EMIT lobbyEdited();
    Q_EMIT changed();
}

// Returns what the host must still settle, or nothing when the table runs or was already running.
// Neither refusal touches the session, so the host can correct the setting and call again.
std::optional<TexasHoldemNotice> TexasHoldemLanRoomHost::startTable()
{
    if (_tableStarted)
        return std::nullopt;
    // Bound before the count, so the host is one of the two players needed. It also keeps the
    // host's seat when the rebuild below takes only held seats.
    bindOwnSeat();
    if (_settings.requirePassword && _settings.roomPassword.trimmed().isEmpty())
        return TexasHoldemNotice::passwordNeeded;
    if (!_settings.fillEmptySeatsWithBots && joinedPlayerCount() < playersToDeal)
        return TexasHoldemNotice::twoPlayersNeeded;
    // With robots every seat is dealt in. Without them only seats held by a device are, so a later
    // newcomer fits in only where someone has left.
    rebuildSession(_settings.fillEmptySeatsWithBots);
    bindOwnSeat();
    // Set before runRobots, which does nothing while the table has not started.
    _tableStarted = true;
    _session->startHand();
    runRobots();
    announce();
    scheduleSnapshotPush();
    Q_EMIT tableChanged();
    Q_EMIT changed();
    return std::nullopt;
}

// --- The table -----------------------------------------------------------

QStringList TexasHoldemLanRoomHost::seatedDeviceIds() const
{
    QStringList devices;
    for (const auto &seat : _binding->playerIdsByDeviceId().entries())
        devices.append(seat.deviceId);
    return devices;
}

bool TexasHoldemLanRoomHost::holdsSeat(const QString &deviceId) const
{
    return _binding->playerIdsByDeviceId().playerFor(deviceId).has_value();
}

// True for a seat nobody holds and for one whose device is away. It is asked through the current
// binding and not stored, so a seat changes between person and robot as devices come and go.
bool TexasHoldemLanRoomHost::canAutoActForPlayer(const QString &playerId) const
{
    const auto device = _binding->playerIdsByDeviceId().deviceFor(playerId);
    return !device || isAway(*device);
}

// An away device that holds no seat is skipped, so the list may be shorter than awayDeviceIds.
QStringList TexasHoldemLanRoomHost::awayPlayerIds() const
{
    QStringList players;
    for (const QString &device : awayDeviceIds()) {
        if (const auto player = _binding->playerIdsByDeviceId().playerFor(device))
            players.append(*player);
    }
    return players;
}

bool TexasHoldemLanRoomHost::isTableOver() const
{
    return _tableStarted && _session->tableComplete();
}

Json TexasHoldemLanRoomHost::roomFrame() const
{
    return _binding->roomFrame(options().hostDeviceId.value_or(QString()), options().hostName,
                               _settings.requirePassword, effectiveTableName());
}

Json TexasHoldemLanRoomHost::snapshotFrameFor(const QString &deviceId) const
{
    // Before the first deal a seat has nothing but the room to see.
    if (!_session->currentHand())
        return roomFrame();
    // The away list is set even when it is empty, so a snapshot frame from here has the field in
    // each case.
    Json frame = _binding->snapshotFrame(deviceId);
    frame["awayPlayerIds"] = Json::array();
    for (const QString &player : awayPlayerIds())
        frame["awayPlayerIds"].push_back(player);
    return frame;
}

void TexasHoldemLanRoomHost::ownTableChanged()
{
    scheduleSnapshotPush();
    Q_EMIT changed();
}

// seatedDeviceIds returns its own list, so seats can be released while looping over it. The host's
// device is passed over and keeps its seat.
void TexasHoldemLanRoomHost::releaseOtherSeats()
{
    for (const QString &device : seatedDeviceIds()) {
        if (device == options().hostDeviceId)
            continue;
        releaseSeat(device);
        seatLeft(device);
    }
    Q_EMIT changed();
}

void TexasHoldemLanRoomHost::runRobots()
{
    if (!_tableStarted)
        return;
    playHoldemRobotTurns(*_session,
                         [this](const QString &playerId) { return canAutoActForPlayer(playerId); });
}

// To be called after each change that may pass the turn on. The robots go first, so the pushed
// snapshot shows the table after their moves and not a state in between.
void TexasHoldemLanRoomHost::tableMoved()
{
    runRobots();
    Q_EMIT tableChanged();
    scheduleSnapshotPush();
    Q_EMIT changed();
}

// Nothing is awaited before the start, between turns or at a seat without a device, which a robot
// plays. The marker joins hand number and feed length: "3/12" is hand 3 with 12 entries, and one
// more action makes it "3/13".
std::optional<LanRoomHost::AwaitedTurn> TexasHoldemLanRoomHost::awaitedTurn() const
{
    const auto &hand = _session->currentHand();
    if (!_tableStarted || !hand || !hand->currentTurnIndex)
        return std::nullopt;
    const QString &player = hand->seats.at(std::size_t(*hand->currentTurnIndex)).player.id;
    const auto device = _binding->playerIdsByDeviceId().deviceFor(player);
    if (!device)
        return std::nullopt;
    // Every action adds to the hand's feed, so the marker moves with each.
    return AwaitedTurn{*device, QString::number(_session->handNumber()) + u'/' +
                                    QString::number(_session->actionFeed().size())};
}

// False means that no move was made, so nothing is pushed or signalled.
bool TexasHoldemLanRoomHost::playStoodTurn(const QString &deviceId)
{
    // The robot's rule never folds, so the seat stays in the hand.
    const auto player = _binding->playerIdsByDeviceId().playerFor(deviceId);
    if (!_tableStarted || !player || !playHoldemRobotTurn(*_session, *player))
        return false;
    tableMoved();
    return true;
}

void TexasHoldemLanRoomHost::seatWentAway(const QString &deviceId)
{
    Q_UNUSED(deviceId);
    // The robot plays the seat's turns; its cards and chips stay its own.
    tableMoved();
}

void TexasHoldemLanRoomHost::seatCameBack(const QString &deviceId)
{
    Q_UNUSED(deviceId);
    // Every seat sees it back, the returning one included.
    scheduleSnapshotPush();
    Q_EMIT tableChanged();
    Q_EMIT changed();
}

// --- Joins ---------------------------------------------------------------

LanJoinPasswordGuard::Join
TexasHoldemLanRoomHost::guardedJoin(const TexasHoldemLanFrame &envelope) const
{
    const QString key = envelope.senderPublicKey.value_or(QString()).trimmed();
    return {envelope.senderDeviceId, key, envelope.remoteAddress,
            _link.isKnownDevice(envelope.senderDeviceId, key)};
}

// Nothing means the password was right and the join may go on. A null Json ends the join without a
// reason, and a rejection frame carries one. The order counts: a repeated envelope is dropped
// before it can be counted as another guess, and a held sender is refused before the password is
// compared, so even the right one does not help during a hold.
std::optional<Json> TexasHoldemLanRoomHost::passwordRefusal(const TexasHoldemLanFrame &envelope)
{
    // One sealed join is one guess: the same envelope again is not looked at.
    if (envelope.envelopeNonce && !_passwordGuard.spendEnvelope(*envelope.envelopeNonce))
        return Json();
    const LanJoinPasswordGuard::Join join = guardedJoin(envelope);
    const QDateTime now = clock().now();
    if (_passwordGuard.isHeld(join, now))
        return _binding->joinRejectedFrame(u"join_unavailable"_s);
    const auto given = optionalFrameText(envelope.frame, "password");
    const QString expected = _settings.roomPassword.trimmed();
    // With no password set while one is required, no guess can match, so an empty text does not
    // open the room. A missing password counts as a failed try like a wrong one.
    if (!expected.isEmpty() && given && given->trimmed() == expected) {
        _passwordGuard.recordSuccess(join);
        return std::nullopt;
    }
    // The guard decides when the failures are worth telling the host; a single wrong guess need
    // not raise the notice.
    if (_passwordGuard.recordFailure(join, now))
        Q_EMIT noticed({TexasHoldemNotice::passwordGuessing, {}});
    return _binding->joinRejectedFrame(u"password_incorrect"_s);
}

// Each check may end the join: wrong room, finished table, password, then seat. The seat comes
// last, so a refused device never occupies one. With robots, a newcomer during play takes over a
// seat that a robot was playing.
Json TexasHoldemLanRoomHost::joinResponseFrameFor(const LanGameFrame &received)
{
    const TexasHoldemLanFrame envelope = lanFrameAs<TexasHoldemLanFrame>(received);
    if (!_binding->isFrameForRoom(envelope.frame))
        return Json();
    const QString &device = envelope.senderDeviceId;
    // Nobody takes a seat at a table that is over (a robot's seat would hand
    // the newcomer every chip); a device already seated keeps its seat.
    if (isTableOver() && !holdsSeat(device))
        return _binding->joinRejectedFrame(QString::fromUtf16(LanRejectionReason::tableFull));
    // A device back at the seat it holds is known by the key it took the
    // seat with: it gives no password again.
    const bool holdsByKey =
        holdsSeat(device) && joinedKeyOf(device) == gamejson::cleanString(envelope.senderPublicKey);
    if (_settings.requirePassword && !holdsByKey) {
        if (auto refusal = passwordRefusal(envelope))
            return std::move(*refusal);
    }
    const auto seat = _binding->bindDeviceToOpenSeat(device, envelope.senderPublicKey);
    // Also reached when the device's seat is held under a different key; the sender gets the same
    // answer as for a full table.
    if (!seat)
        return _binding->joinRejectedFrame(QString::fromUtf16(LanRejectionReason::tableFull));
    // Only after a seat was given, so a join that passed the password but found the table full is
    // not remembered as admitted.
    _passwordGuard.rememberAdmitted(guardedJoin(envelope));
    // The others hear the new count once the answer is on its way.
    QMetaObject::invokeMethod(
        this, [this] { announce(); }, Qt::QueuedConnection);
    return _binding->joinAcceptedFrame(device, *seat);
}

// Only words the refusal; no seat or key changes here.
Json TexasHoldemLanRoomHost::seatHeldElsewhereFrameFor(const LanGameFrame &envelope)
{
    if (!_binding->isFrameForRoom(envelope.frame))
        return Json();
    return _binding->joinRejectedFrame(
        QString::fromUtf16(LanRejectionReason::duplicateDeviceIdentity));
}

// --- Seat frames ---------------------------------------------------------

void TexasHoldemLanRoomHost::handleSeatFrame(const LanGameFrame &received)
{
    const TexasHoldemLanFrame envelope = lanFrameAs<TexasHoldemLanFrame>(received);
    const Json &frame = envelope.frame;
    if (LanGameProtocol::hasType(frame, LanFrameType::actionIntent))
        handleActionIntent(envelope);
    else if (LanGameProtocol::hasType(frame, u"next-hand-request"))
        handleNextHandRequest(envelope);
    else if (LanGameProtocol::hasType(frame, LanFrameType::leaveRequest))
        handleLeaveRequest(envelope);
}

// Answers each action id with one result and remembers it, so a device that missed the reply can
// send the same action again. A field that is present but not text raises before anything is
// stored or answered.
void TexasHoldemLanRoomHost::handleActionIntent(const TexasHoldemLanFrame &envelope)
{
    const Json &frame = envelope.frame;
    const QString &device = envelope.senderDeviceId;
    const auto actionId = optionalFrameText(frame, "actionId");
    const auto roomId = optionalFrameText(frame, "roomId");
    const auto roomToken = optionalFrameText(frame, "roomToken");
    std::optional<QString> key;
    // Without all three fields there is no key: the frame is still handled, but its answer is not
    // kept.
    if (actionId && roomId && roomToken)
        key = device + u'|' + *roomId + u'|' + *roomToken + u'|' + *actionId;
    // A known id gets its first answer again, a rejection included, and the session is not touched
    // a second time.
    if (key) {
        if (const auto stored = _actionAnswers.constFind(*key);
            stored != _actionAnswers.constEnd()) {
            reply(device, *stored);
            return;
        }
    }
    const auto answer = [&](const Json &frame) {
        if (key) {
            QStringList &order = _answerOrderByDevice[device];
            order.append(*key);
            _actionAnswers.insert(*key, frame);
            // The order list and the answers shrink together: storing a 65th answer for a device
            // drops its first.
            while (order.size() > storedAnswersPerDevice)
                _actionAnswers.remove(order.takeFirst());
        }
        reply(device, frame);
    };
    bool applied = false;
    // Whatever the binding raises, be it a malformed action, a foreign seat or an illegal move,
    // becomes a stored rejection.
    try {
        applied = _binding->handleFrame(envelope);
    } catch (const std::exception &) {
        answer(_binding->actionRejectedFrame(actionId));
        return;
    }
    // False stands for another room, another protocol or an id the binding has already applied;
    // none of these gets an answer.
    if (!applied)
        return;
    // The answer goes out before tableMoved, ahead of the snapshot push that this move schedules.
    answer(_binding->actionAcceptedFrame(actionId));
    tableMoved();
}

// A refused or malformed request gets no answer. On success tableMoved plays the robots' first
// turns of the new hand and pushes it.
void TexasHoldemLanRoomHost::handleNextHandRequest(const TexasHoldemLanFrame &envelope)
{
    bool started = false;
    try {
        started = _binding->handleFrame(envelope);
    } catch (const std::exception &) {
        started = false;
    }
    if (!started)
        return;
    announce();
    tableMoved();
}

// The room is checked here because releaseSeat sees only a device id; otherwise a leave meant for
// an earlier table would empty a seat at this one. The seat is freed before tableMoved, so the
// robots already count it as theirs.
void TexasHoldemLanRoomHost::handleLeaveRequest(const TexasHoldemLanFrame &envelope)
{
    if (!_binding->isFrameForRoom(envelope.frame))
        return;
    releaseSeat(envelope.senderDeviceId);
    seatLeft(envelope.senderDeviceId);
    tableMoved();
}

// Frees the seat, forgets the device's stored answers and folds its cards if the hand is still
// being played. The binding goes first, and it names the player to fold. Returns that player, or
// nothing when the device held no seat.
std::optional<QString> TexasHoldemLanRoomHost::releaseSeat(const QString &deviceId)
{
    const auto player = _binding->unbindDevice(deviceId);
    for (const QString &key : _answerOrderByDevice.take(deviceId))
        _actionAnswers.remove(key);
    if (!player)
        return std::nullopt;
    const auto &hand = _session->currentHand();
    if (hand) {
        const int seat = hand->seatOf(*player);
        // A negative index means the player is not in this hand. A settled hand is left alone, so
        // leaving at showdown does not change its result.
        if (seat >= 0 && !hand->seats.at(std::size_t(seat)).hasFolded &&
            hand->street != TexasHoldemStreet::handComplete &&
            hand->street != TexasHoldemStreet::showdown) {
            try {
                _session->foldPlayer(*player);
            } catch (const VantrelError &) {
                // A hand that cannot fold the seat any more goes on as it is.
            }
        }
    }
    return player;
}

} // namespace vantrel
