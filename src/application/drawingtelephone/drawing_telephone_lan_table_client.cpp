/*
 * Plays one seat at a room hosted on another device: it asks to join, sends moves to the host and
 * shows what the host's frames report, without applying a move to its own copy. The binding holds
 * which room, token and host it belongs to, and incoming frames are matched against those. A frame
 * goes through takeTrusted, which lets the binding handle it first and then takeGameFrame, since
 * the second reads what the first may have changed. Joining, leaving and losing the host all clear
 * the table through dropTable, so nothing of one room carries over to the next.
 */
#include "application/drawingtelephone/drawing_telephone_lan_table_client.h"

#include "application/drawingtelephone/drawing_telephone_lan_host_binding.h"
#include "application/gamehub/lan_game_link.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/async.h"
#include "platform/json.h"
#include "platform/logging.h"

#include <QPointer>

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

using gamejson::frameText;

// A room has at most this many players, each named by an id of this length.
constexpr qsizetype maxAway = DrawingTelephoneLanHostBinding::maxDevices;
constexpr qsizetype maxIdLength = 128;

} // namespace

// The binding is built from the member _joinInstance, as the parameter has been moved from by
// then; the member must therefore be declared ahead of _binding.
DrawingTelephoneLanTableClient::DrawingTelephoneLanTableClient(
    LanGameLink &link, QString localDeviceId, QString localName, QString joinInstance,
    qint64 firstJoinNumber, QObject *parent, Options options)
    : LanTableClient(link, std::move(localDeviceId), "drawing telephone",
                     u"Host is no longer reachable."_s, parent, std::move(options)),
      _localName(std::move(localName)), _joinInstance(std::move(joinInstance)),
      _binding(_joinInstance, firstJoinNumber)
{
}

DrawingTelephoneLanTableClient::~DrawingTelephoneLanTableClient()
{
    // Closing the screen leaves the room like the Leave button does; the
    // leave reaches the host though this goes now.
    if (_binding.joinedRoomId())
        leftTable(_binding.joinedHostDeviceId(), _binding.leaveRequestFrame(localDeviceId()));
}

std::optional<QString> DrawingTelephoneLanTableClient::activeHostDeviceId() const
{
    return _binding.joinedHostDeviceId();
}

bool DrawingTelephoneLanTableClient::isJoining() const
{
    // Being seated ends the joining state even if the binding still holds the pending join.
    return _binding.pendingJoin().has_value() && !_seated;
}

bool DrawingTelephoneLanTableClient::isFromActiveTable(const LanGameFrame &envelope) const
{
    return frameText(envelope.frame, "packageId") == DrawingTelephoneLanHostBinding::packageId &&
           LanGameProtocol::isFromActiveHost(envelope, _binding.joinedHostDeviceId(),
                                             _binding.joinedRoomId(), _binding.joinedRoomToken());
}

std::optional<QString> DrawingTelephoneLanTableClient::knownHost() const
{
    const auto host = _binding.joinedHostDeviceId();
    // A joined host that the link no longer lists counts as no host, so nothing is sent to it.
    if (!host || !link().device(*host))
        return std::nullopt;
    return host;
}

void DrawingTelephoneLanTableClient::setError(DrawingTelephoneError::Code code,
                                              DrawingTelephoneRefusal refusal)
{
    _error = DrawingTelephoneError{code, refusal, {}};
}

void DrawingTelephoneLanTableClient::dropTable()
{
    // Read before the fields are reset, so the signal goes out only if there was a table to clear.
    // It comes last, when its listeners already find the empty state; changed is left to the
    // callers.
    const bool shown = _game || _viewerSnapshot;
    _seated = false;
    _awaitingHost = false;
    _game.reset();
    _viewerSnapshot.reset();
    _hostProgress.reset();
    _away.clear();
    if (shown)
        Q_EMIT turnInputsCleared();
}

void DrawingTelephoneLanTableClient::join(const DrawingTelephoneLanRoomAnnouncement &announcement)
{
    // The join number is read from the old binding before that is replaced, so the count carries
    // on across joins.
    _binding = DrawingTelephoneLanClientBinding(_joinInstance, _binding.nextJoinNumber());
    dropTable();
    _error.reset();
    _shownRoom = announcement;
    Json request = _binding.joinRequestFrame(announcement, localDeviceId(), _localName);
    // With the host out of reach no join is begun, but the chosen room stays in _shownRoom beside
    // the notice.
    if (!link().device(announcement.hostDeviceId)) {
        _notice = DrawingTelephoneNotice{DrawingTelephoneNotice::Code::hostUnreachable, {}};
        Q_EMIT changed();
        return;
    }
    _notice =
        DrawingTelephoneNotice{DrawingTelephoneNotice::Code::joining, announcement.room.title};
    beginJoin(announcement.hostDeviceId, std::move(request));
    Q_EMIT changed();
}

void DrawingTelephoneLanTableClient::leave()
{
    std::optional<Json> farewell;
    // The farewell and the host are taken from the binding before forgetJoinedRoom, which drops
    // the room they belong to.
    if (_binding.joinedRoomId())
        farewell = _binding.leaveRequestFrame(localDeviceId());
    const auto host = _binding.joinedHostDeviceId();
    _binding.forgetJoinedRoom();
    leftTable(host, std::move(farewell));
    dropTable();
    _shownRoom.reset();
    _notice.reset();
    _error.reset();
    Q_EMIT changed();
}

// The host and the frame are taken by value because the coroutine can outlive the call that
// started it, and references would dangle.
QCoro::Task<void> DrawingTelephoneLanTableClient::push(QString host, Json frame,
                                                       DrawingTelephoneError::Code failure)
{
    // This object may be destroyed while the send is awaited. The pointer then turns null, and the
    // handler logs the failure but touches no member.
    QPointer<DrawingTelephoneLanTableClient> self(this);
    try {
        co_await sendToHost(std::move(host), std::move(frame));
    } catch (const std::exception &error) {
        // The failure's text may carry the host's reply or address: it is
        // for the log, the screen says what failed.
        const bool submitting = failure == DrawingTelephoneError::Code::submitFailed;
        logDrawingTelephoneFailure(submitting ? "a step was not sent to the host"
                                              : "a new round request was not sent to the host",
                                   error);
        if (!self)
            co_return;
        // Only a failed step ends the wait; a failed new round request says nothing about a step
        // that may still be on its way.
        if (submitting)
            _awaitingHost = false;
        setError(failure);
        Q_EMIT changed();
    }
}

void DrawingTelephoneLanTableClient::submit(const DrawingTelephoneViewerAssignment &assignment,
                                            const QString &payload)
{
    // Two cases are told apart: no table joined at all, and a joined host that the link can't
    // find.
    if (!_binding.joinedHostDeviceId()) {
        setError(DrawingTelephoneError::Code::hostUnavailable);
        Q_EMIT changed();
        return;
    }
    const auto host = knownHost();
    if (!host) {
        setError(DrawingTelephoneError::Code::hostUnreachable);
        Q_EMIT changed();
        return;
    }
    // Stays set until the host answers with a view or a refusal, the send fails or the table is
    // dropped.
    _awaitingHost = true;
    _error.reset();
    _notice.reset();
    Q_EMIT changed();
    Json frame = _binding.submitStepFrame(assignment.chainId, localDeviceId(),
                                          drawingtelephone::toWire(assignment.kind), payload,
                                          assignment.playerId, assignment.stepIndex);
    // The coroutine starts running inside this call, so the waiting flag and the cleared error
    // have to be set first; a failure raised at once would otherwise be overwritten.
    spawn(push(*host, std::move(frame), DrawingTelephoneError::Code::submitFailed),
          u"drawing telephone submit"_s);
}

void DrawingTelephoneLanTableClient::requestNewRound()
{
    const auto host = knownHost();
    if (!host) {
        setError(DrawingTelephoneError::Code::hostUnreachable);
        Q_EMIT changed();
        return;
    }
    // No waiting flag is set: the answer is either a new-round frame or a refusal, and inputs stay
    // as they are until then.
    spawn(push(*host, _binding.newRoundRequestFrame(localDeviceId()),
               DrawingTelephoneError::Code::newRoundFailed),
          u"drawing telephone new round"_s);
}

void DrawingTelephoneLanTableClient::showError(const DrawingTelephoneError &error)
{
    _error = error;
    Q_EMIT changed();
}

// The table needs no clearing here because join emptied it before asking.
void DrawingTelephoneLanTableClient::forgetJoin()
{
    _binding.forgetJoinedRoom();
    _notice = DrawingTelephoneNotice{DrawingTelephoneNotice::Code::joinTimedOut, {}};
}

void DrawingTelephoneLanTableClient::forgetTable()
{
    _binding.forgetJoinedRoom();
    dropTable();
    _notice = DrawingTelephoneNotice{DrawingTelephoneNotice::Code::hostGone, {}};
}

void DrawingTelephoneLanTableClient::takeAway(const Json &frame)
{
    const Json *away = findKey(frame, "away");
    // A frame without the list says nothing about who is away, so the earlier list stays; an empty
    // array clears it.
    if (!away || !away->is_array())
        return;
    QStringList ids;
    for (const Json &item : *away) {
        // Unusable entries are skipped and do not use up a place: from 7, an empty text and "a"
        // the result is "a" alone. Of ten usable ids the first eight are kept.
        if (item.is_string() && ids.size() < maxAway) {
            const QString id = item.get<QString>();
            if (!id.isEmpty() && id.size() <= maxIdLength)
                ids.append(id);
        }
    }
    _away = ids;
}

bool DrawingTelephoneLanTableClient::takeTrusted(const LanGameFrame &envelope)
{
    const Json &frame = envelope.frame;
    if (!frame.is_object() || !LanGameProtocol::isCurrentProtocolFrame(frame) ||
        frameText(frame, "packageId") != DrawingTelephoneLanHostBinding::packageId)
        return false;
    if (const Json *type = findKey(frame, "type"); type && !type->is_string())
        return false;
    // This and fromTable are read before handleFrame, because a frame that closes the room makes
    // the binding forget it, and afterwards the frame would no longer match.
    const bool hadRoom = _binding.joinedRoomId().has_value();
    const bool fromTable = isFromActiveTable(envelope);
    const bool concerned = _binding.handleFrame(envelope);
    // Kept as a separate statement so that it runs whatever handleFrame returned; joined with ||
    // it could be skipped.
    const bool moved = takeGameFrame(envelope);
    if (fromTable && _binding.joinedRoomId())
        takeAway(frame);
    if (concerned) {
        if (LanGameProtocol::hasType(frame, LanFrameType::joinAccepted)) {
            // An answer to a join sent again says nothing new.
            if (!_seated)
                _notice = DrawingTelephoneNotice{DrawingTelephoneNotice::Code::joined, {}};
            _seated = true;
        } else if (LanGameProtocol::hasType(frame, LanFrameType::roomClosed)) {
            // Had a room before and has none now: this frame closed the table this device was at.
            // The closing of some other room leaves the table alone.
            if (hadRoom && !_binding.joinedRoomId()) {
                dropTable();
                _notice = DrawingTelephoneNotice{DrawingTelephoneNotice::Code::roomClosed, {}};
            }
        } else if (LanGameProtocol::hasType(frame, LanFrameType::room)) {
            // While joined, the joined room is the one looked up, so news of another room does not
            // replace the one shown. Otherwise the frame's own room id is used.
            const QString roomId =
                _binding.joinedRoomId().value_or(frameText(frame, "roomId").value_or(QString()));
            for (const DrawingTelephoneLanRoomAnnouncement &room : _binding.rooms()) {
                if (room.room.id == roomId)
                    _shownRoom = room;
            }
        }
    }
    return concerned || moved || fromTable;
}

bool DrawingTelephoneLanTableClient::takeGameFrame(const LanGameFrame &envelope)
{
    const Json &frame = envelope.frame;
    // Room, token and sender must all match the joined table, so a frame from an earlier opening
    // of the same room, with another token, is not taken.
    if (!_binding.joinedRoomId() || !_binding.joinedRoomToken() || !_binding.joinedHostDeviceId() ||
        frameText(frame, "roomId") != *_binding.joinedRoomId() ||
        frameText(frame, "roomToken") != *_binding.joinedRoomToken() ||
        envelope.senderDeviceId != *_binding.joinedHostDeviceId())
        return false;
    const QString type = frameText(frame, "type").value_or(QString());
    if (type == u"action-rejected") {
        const bool toJoin = frameText(frame, "actionType") == u"join-request";
        // Another copy of this device may have asked to join: a refusal of a
        // join this copy is not waiting on is not its own.
        if (toJoin && !isJoining())
            return true;
        _awaitingHost = false;
        const QString reason = frameText(frame, "reasonCode").value_or(QString());
        // Two codes have messages of their own; any other reason goes through fromText under the
        // general refusal.
        if (reason == DrawingTelephoneRefusal::tooFewPlayersCode)
            setError(DrawingTelephoneError::Code::hostTooFewForNewRound);
        else if (reason == LanRejectionReason::duplicateDeviceIdentity)
            setError(DrawingTelephoneError::Code::seatHeldElsewhere);
        else
            setError(DrawingTelephoneError::Code::hostRejected,
                     DrawingTelephoneRefusal::fromText(reason));
        // The host's words are shown only when they name a known refusal.
        qCInfo(lcVantrel).noquote() << "drawing telephone: the host refused an action, reason="
                                    << DrawingTelephoneRefusal::logged(reason);
        // A join refused while a round runs is over: it is not sent again.
        if (toJoin)
            _binding.endPendingJoin();
        return true;
    }
    static const QStringList snapshotTypes = {u"snapshot"_s, u"start-round"_s, u"advance-round"_s,
                                              u"new-round"_s, u"action-accepted"_s};
    if (!snapshotTypes.contains(type))
        return false;
    const Json *document = gamejson::fieldValue(frame, "snapshot");
    // The document may also come under "game"; "snapshot" is preferred when both are there.
    if (!document)
        document = gamejson::fieldValue(frame, "game");
    if (!document || !document->is_object())
        return false;
    // Parsed before any field is changed, so an exception here leaves the held table as it was.
    DrawingTelephoneViewerSnapshot snapshot = DrawingTelephoneViewerSnapshot::fromJson(*document);
    // The host's frames travel apart and may land out of order: an older
    // table must not take back a turn already handed in, or the reveal.
    if (_hostProgress && snapshot.progress() < *_hostProgress)
        return false;
    // Equal progress is let through: the host's action-accepted and the snapshot it sends next
    // show the same state. dropTable resets the mark, so another room starts without one.
    _hostProgress = snapshot.progress();
    const auto keyOf = [](const std::optional<DrawingTelephoneViewerSnapshot> &held) {
        return held && held->assignment ? std::optional<QString>(held->assignment->key())
                                        : std::nullopt;
    };
    // Worked out before the snapshot and the waiting flag are replaced below. A plain snapshot
    // with the same assignment, sent because someone else handed in, keeps a half-finished
    // drawing; a changed assignment or a dealt round clears it.
    const bool clearInputs = _awaitingHost || keyOf(snapshot) != keyOf(_viewerSnapshot) ||
                             type == u"start-round" || type == u"new-round";
    _game = snapshot.fullGame;
    // Either the full game or the viewer's cut is held, never both. The full game is copied out
    // first because the snapshot is moved from in the other branch.
    if (snapshot.fullGame)
        _viewerSnapshot.reset();
    else
        _viewerSnapshot = std::move(snapshot);
    // A view of the game proves the seat, so this also covers a game frame that arrives ahead of
    // the join answer.
    _seated = true;
    _awaitingHost = false;
    if (type == u"start-round")
        _notice = DrawingTelephoneNotice{DrawingTelephoneNotice::Code::roundStarted, {}};
    else if (type == u"new-round")
        _notice = DrawingTelephoneNotice{DrawingTelephoneNotice::Code::newRoundStarted, {}};
    else if (type == u"action-accepted")
        _notice = DrawingTelephoneNotice{DrawingTelephoneNotice::Code::submissionAccepted, {}};
    else
        _notice.reset();
    _error.reset();
    // Emitted after the new state is in place, so listeners that reset their inputs already see
    // the new assignment.
    if (clearInputs)
        Q_EMIT turnInputsCleared();
    return true;
}

} // namespace vantrel
