/*
 * Runs the hosted game: it checks the frames of other devices against this room, applies their
 * moves to the one full game and sends each seat its own view of the result. The binding knows who
 * is seated and the base class knows who is away; the two together decide who is dealt in and
 * whose steps are filled in. The game is a value that is replaced as a whole, so a rule that
 * throws leaves the previous one in place. After a submission the order is fixed: replace the
 * game, fill in for absent players, set the notice, emit changed, then send the views.
 */
#include "application/drawingtelephone/drawing_telephone_lan_room_host.h"

#include "application/drawingtelephone/drawing_telephone_viewer_snapshot.h"
#include "domain/drawingtelephone/drawing_telephone_json.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <QDateTime>
#include <QSet>
#include <QTimer>

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

using gamejson::frameText;

QString hostNameOf(const QString &name)
{
    return name.trimmed().isEmpty() ? u"Host"_s : name;
}

} // namespace

// The base receives options before its clock function is moved into _now, because a base class is
// initialised ahead of the members.
DrawingTelephoneLanRoomHost::DrawingTelephoneLanRoomHost(LanGameLink &link, Options options,
                                                         QObject *parent)
    : LanRoomHost(link, options, "drawing telephone", parent), _binding(options.roomId),
      _roomTitle(options.roomTitle), _now(std::move(options.now)),
      _notice(DrawingTelephoneNotice{DrawingTelephoneNotice::Code::roomOpen, {}})
{
    // Calling an empty std::function throws, so a missing clock is replaced here and the rest of
    // the class can call _now without a test.
    if (!_now)
        _now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // Seating the host in the constructor puts it first in the join order, ahead of any device
    // that joins later. Without a host device id the room starts with no one seated. The this-> is
    // needed because the parameter hides the accessor.
    if (const auto &host = this->options().hostDeviceId)
        _binding.rememberHost(*host, hostNameOf(this->options().hostName));
}

DrawingTelephoneLanRoomHost::~DrawingTelephoneLanRoomHost() = default;

QList<DrawingTelephonePlayer> DrawingTelephoneLanRoomHost::lanPlayers() const
{
    QList<DrawingTelephonePlayer> players;
    for (const auto &[device, name] : _binding.joinedNamesByDeviceId())
        players.append({device, name});
    return players;
}

QList<DrawingTelephonePlayer> DrawingTelephoneLanRoomHost::presentPlayers() const
{
    QList<DrawingTelephonePlayer> present;
    for (const DrawingTelephonePlayer &player : lanPlayers()) {
        if (!isAway(player.id))
            present.append(player);
    }
    return present;
}

// Asked about players of the round, who may have left the room since it was dealt, so a missing
// seat counts as well as an away one. The host is never absent: its steps are not filled in for
// it.
bool DrawingTelephoneLanRoomHost::isAbsent(const QString &deviceId) const
{
    return deviceId != options().hostDeviceId &&
           (!_binding.hasJoined(deviceId) || isAway(deviceId));
}

bool DrawingTelephoneLanRoomHost::canStartRound() const
{
    // Counts present devices, not seated ones: with four seated and two away the count is 2, below
    // the minimum of 3.
    return presentPlayers().size() >= minPlayers;
}

Json DrawingTelephoneLanRoomHost::withAway(Json frame) const
{
    Json away = Json::array();
    for (const QString &device : awayDeviceIds())
        away.push_back(device);
    // The key is written even when no one is away, since the client keeps its earlier list when
    // the key is missing and needs an empty array to clear it.
    frame["away"] = std::move(away);
    return frame;
}

Json DrawingTelephoneLanRoomHost::roomFrame() const
{
    const QString &name = options().hostName;
    // A blank room title and a blank host name together give "Host's Drawing Telephone".
    const QString title =
        !_roomTitle.trimmed().isEmpty() ? _roomTitle : hostNameOf(name) + u"'s Drawing Telephone"_s;
    return withAway(_binding.roomFrame(options().hostDeviceId, name, title));
}

Json DrawingTelephoneLanRoomHost::roomClosedFrame() const
{
    return _binding.roomClosedFrame();
}

Json DrawingTelephoneLanRoomHost::snapshotFrameFor(const QString &) const
{
    // A pull reads the room (the Game Center card of a seated device joins
    // from it); each seat's cut of the round goes out with every change.
    return roomFrame();
}

QStringList DrawingTelephoneLanRoomHost::seatedDeviceIds() const
{
    QStringList devices;
    for (const auto &[device, name] : _binding.joinedNamesByDeviceId())
        devices.append(device);
    return devices;
}

bool DrawingTelephoneLanRoomHost::isOwnRoomFrame(const Json &frame) const
{
    if (!frame.is_object() ||
        !LanGameProtocol::isFrameForRoom(frame, _binding.roomId(), _binding.roomToken()) ||
        frameText(frame, "packageId") != DrawingTelephoneLanHostBinding::packageId)
        return false;
    const Json *type = findKey(frame, "type");
    // A frame without a type passes here and then matches none of the branches in handleSeatFrame;
    // a type that is present but not text is refused.
    return !type || type->is_string();
}

QString DrawingTelephoneLanRoomHost::nameOf(const LanGameFrame &envelope) const
{
    // The name held for the seat wins over the one in the envelope, which serves for a device that
    // has no seat.
    for (const auto &[device, name] : _binding.joinedNamesByDeviceId()) {
        if (device == envelope.senderDeviceId)
            return name;
    }
    return envelope.senderName;
}

void DrawingTelephoneLanRoomHost::setNotice(DrawingTelephoneNotice::Code code,
                                            const QString &subject)
{
    _notice = DrawingTelephoneNotice{code, subject};
}

Json DrawingTelephoneLanRoomHost::joinResponseFrameFor(const LanGameFrame &envelope)
{
    const Json &frame = envelope.frame;
    if (!isOwnRoomFrame(frame))
        return Json();
    const QString &sender = envelope.senderDeviceId;
    // Read before acceptJoin adds the device, because the round check and the notice below both
    // need to know whether it had a seat beforehand.
    const bool seated = _binding.hasJoined(sender);
    // A device at the table keeps its seat through a round, and takes it
    // back when it joins again; no other joins a round under way.
    if (_game && !seated)
        return _binding.actionRejectedFrame(u"join-request"_s, sender,
                                            DrawingTelephoneRefusal::roundInProgressCode);
    const auto claimed = gamejson::cleanString(gamejson::fieldValue(frame, "deviceId"));
    // The device id in the frame is optional, but if given it must be the sender's own, so a
    // device can't join under another's id.
    if (claimed && *claimed != sender)
        return Json();
    const QString name = gamejson::cleanString(gamejson::fieldValue(frame, "playerName"))
                             .value_or(envelope.senderName);
    if (!_binding.acceptJoin(sender, name)) {
        setNotice(DrawingTelephoneNotice::Code::roomFull);
        Q_EMIT changed();
        return Json();
    }
    // A device that joins again may change its name, but the table is not told that a player
    // joined.
    if (!seated)
        setNotice(DrawingTelephoneNotice::Code::playerJoined, name);
    // The view is queued rather than sent, so that the acceptance returned below can go out first.
    if (_game)
        sendViewSoon(sender);
    // The table hears who is in the room now.
    scheduleSnapshotPush();
    Q_EMIT changed();
    return _binding.joinAcceptedFrame(sender, frameText(frame, "requestId"));
}

// The reason code is what lets the client show that its seat is held elsewhere instead of a
// general refusal.
Json DrawingTelephoneLanRoomHost::seatHeldElsewhereFrameFor(const LanGameFrame &envelope)
{
    if (!isOwnRoomFrame(envelope.frame))
        return Json();
    return _binding.actionRejectedFrame(
        u"join-request"_s, envelope.senderDeviceId,
        QString::fromUtf16(LanRejectionReason::duplicateDeviceIdentity));
}

void DrawingTelephoneLanRoomHost::handleSeatFrame(const LanGameFrame &envelope)
{
    const Json &frame = envelope.frame;
    if (!isOwnRoomFrame(frame))
        return;
    const QString &sender = envelope.senderDeviceId;
    if (LanGameProtocol::hasType(frame, LanFrameType::leaveRequest)) {
        const auto claimed = gamejson::cleanString(gamejson::fieldValue(frame, "deviceId"));
        if (claimed && *claimed != sender)
            return;
        // Leaving mid-round is a departure like any other: the round goes
        // on without the device.
        setNotice(DrawingTelephoneNotice::Code::playerLeft, nameOf(envelope));
        // The notice has to be set before this: once the entry is gone, nameOf falls back to the
        // envelope's name. The entry has to go before fillIn, which treats a player without a seat
        // as absent.
        _binding.leave(sender);
        seatLeft(sender);
        if (fillIn())
            pushGame(u"snapshot");
        Q_EMIT changed();
    } else if (LanGameProtocol::hasType(frame, u"submit-step")) {
        handleSubmitStep(envelope);
    } else if (LanGameProtocol::hasType(frame, u"new-round")) {
        // Another device can ask for a new round only at the reveal; at any other time the request
        // is dropped without an answer.
        if (!_game || _game->phase() != DrawingTelephonePhase::reveal)
            return;
        if (!canStartRound()) {
            // Both sides hear why nothing happens: the one who asked, and
            // the host, who alone can open a room others may join.
            reply(sender, _binding.actionRejectedFrame(u"new-round"_s, sender,
                                                       DrawingTelephoneRefusal::tooFewPlayersCode));
            Q_EMIT refused(DrawingTelephoneError{
                DrawingTelephoneError::Code::tooFewForNewRound, {}, nameOf(envelope)});
            return;
        }
        try {
            newRound();
        } catch (const std::exception &error) {
            logDrawingTelephoneFailure("a new round asked for was not dealt", error);
        }
    }
}

// Works out the game after a submitted step without storing it. The caller must have checked that
// a game exists and that the fields read here are present, because the optionals are dereferenced
// untested.
DrawingTelephoneGame DrawingTelephoneLanRoomHost::applySubmission(const Json &frame) const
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
        throw StateError(DrawingTelephoneRefusal::unknownStepKindText);
    // The frame must describe the step the player is on now. If the player has moved on to step 3,
    // a late frame for step 2 is refused instead of being taken as the answer to step 3.
    const auto assignment = _game->currentAssignmentForPlayer(playerId);
    if (!assignment || assignment->chainId != chainId || assignment->stepIndex != stepIndex ||
        assignment->kind != *kind)
        throw StateError(DrawingTelephoneRefusal::staleAssignmentText);
    return _game->submitStep(*kind, chainId, playerId, payload).advanceIfReady();
}

void DrawingTelephoneLanRoomHost::handleSubmitStep(const LanGameFrame &envelope)
{
    if (!_game)
        return;
    const Json &frame = envelope.frame;
    const QString &sender = envelope.senderDeviceId;
    // These tests are what applySubmission relies on. The sender must be named as both player and
    // device, and findKey stands before the subscript because a const lookup needs the key to
    // exist.
    const bool wellFormed = frameText(frame, "playerId") == sender &&
                            frameText(frame, "deviceId") == sender && frameText(frame, "chainId") &&
                            frameText(frame, "kind") && frameText(frame, "payload") &&
                            findKey(frame, "stepIndex") && frame["stepIndex"].is_number_integer();
    // Exactly one of the two is filled below: the next game, or the text of the refusal.
    std::optional<DrawingTelephoneGame> next;
    std::optional<QString> refusal;
    if (!wellFormed) {
        refusal = FormatError(DrawingTelephoneRefusal::malformedStepText).displayText();
    } else {
        try {
            next = applySubmission(frame);
        } catch (const std::exception &error) {
            refusal = displayTextOf(error);
        }
    }
    if (refusal) {
        reply(sender, _binding.actionRejectedFrame(u"submit-step"_s, sender, *refusal));
        return;
    }
    _game = std::move(next);
    // Runs before the reply and the push so that both already show the steps filled in for absent
    // players.
    fillIn();
    setNotice(DrawingTelephoneNotice::Code::playerSubmitted, nameOf(envelope));
    Q_EMIT changed();
    reply(sender, withAway(_binding.actionAcceptedFrame(
                      sender, DrawingTelephoneViewerSnapshot::toJsonFor(*_game, sender))));
    pushGame(u"snapshot");
}

void DrawingTelephoneLanRoomHost::startGame()
{
    const QList<DrawingTelephonePlayer> players = presentPlayers();
    // Tested before _game is assigned, so a refused start keeps the round that was there.
    if (players.size() < minPlayers)
        throw StateError(DrawingTelephoneRefusal::tooFewLanPlayersText);
    _game = DrawingTelephoneGame::createNewGame(players, _now());
    setNotice(DrawingTelephoneNotice::Code::roundStarted);
    Q_EMIT roundDealt();
    Q_EMIT changed();
    pushGame(u"start-round");
}

void DrawingTelephoneLanRoomHost::newRound()
{
    if (!_game)
        return;
    // Devices that left or are away would hold every step of the next round
    // open: it is dealt to the devices present.
    const QList<DrawingTelephonePlayer> present = presentPlayers();
    QSet<QString> presentIds;
    QSet<QString> playingIds;
    for (const DrawingTelephonePlayer &player : present)
        presentIds.insert(player.id);
    for (const DrawingTelephonePlayer &player : _game->players())
        playingIds.insert(player.id);
    // Compared as sets, so order does not matter. With the same players the game deals its own
    // next round, and needs no size test because it was dealt to at least three. If four played
    // and three are present, a new game is made for those three with the old settings, and round
    // index 0 becomes 1.
    if (presentIds == playingIds)
        _game = _game->newRound(_now());
    else if (present.size() < minPlayers)
        throw StateError(DrawingTelephoneRefusal::tooFewLanPlayersText);
    else
        _game = DrawingTelephoneGame::createNewGame(present, _now(), _game->settings(),
                                                    _game->roundIndex() + 1);
    setNotice(DrawingTelephoneNotice::Code::newRoundStarted);
    Q_EMIT roundDealt();
    Q_EMIT changed();
    pushGame(u"new-round");
}

void DrawingTelephoneLanRoomHost::submit(const DrawingTelephoneAssignment &assignment,
                                         const QString &payload)
{
    if (!_game)
        return;
    // If either call throws, the assignment does not happen and nothing below runs, so the game
    // and the notice stay as they were.
    _game = _game->submitStep(assignment.kind, assignment.chainId, assignment.playerId, payload)
                .advanceIfReady();
    fillIn();
    setNotice(DrawingTelephoneNotice::Code::submissionAccepted);
    Q_EMIT changed();
    pushGame(u"snapshot");
}

void DrawingTelephoneLanRoomHost::seatWentAway(const QString &)
{
    // Runs on the room's tick: nothing may leave it.
    try {
        if (fillIn()) {
            pushGame(u"snapshot");
            Q_EMIT changed();
        }
    } catch (const std::exception &error) {
        logDrawingTelephoneFailure("the table's cut after a seat went away failed", error);
    }
}

void DrawingTelephoneLanRoomHost::seatCameBack(const QString &deviceId)
{
    // Its steps handed in while it was away stay handed in; it plays on
    // from its next one.
    if (_game)
        sendViewSoon(deviceId);
    Q_EMIT changed();
}

bool DrawingTelephoneLanRoomHost::fillIn()
{
    if (!_game)
        return false;
    bool moved = false;
    try {
        // A pass that changed something is followed by another, because the advance may open new
        // steps for players already visited. Say A and B are absent and the others have handed in:
        // the first pass fills both and advances, the second fills both new steps, and the third
        // finds nothing to do and ends the loop.
        for (bool again = true; again && _game->phase() != DrawingTelephonePhase::reveal;) {
            again = false;
            // Held as its own list because _game is replaced inside the loop.
            const QList<DrawingTelephonePlayer> players = _game->players();
            for (const DrawingTelephonePlayer &player : players) {
                if (!isAbsent(player.id))
                    continue;
                const DrawingTelephoneGame next = _game->handInEmpty(player.id);
                // An unchanged game means this player had no open step. Without this test again
                // would stay true and the loop would not end.
                if (next == *_game)
                    continue;
                _game = next.advanceIfReady();
                moved = again = true;
            }
        }
    } catch (const std::exception &error) {
        // Steps filled in before the exception are kept, and moved still reports them, so the
        // caller sends them out.
        logDrawingTelephoneFailure("a step of an absent player stays open", error);
    }
    return moved;
}

Json DrawingTelephoneLanRoomHost::gameFrameFor(const char16_t *type, const QString &deviceId) const
{
    const Json view = DrawingTelephoneViewerSnapshot::toJsonFor(*_game, deviceId);
    // Wrapped in a view so that the text is compared; comparing the bare pointers would compare
    // addresses. The caller must have checked that a game exists.
    const QStringView kind(type);
    if (kind == u"start-round")
        return withAway(_binding.startRoundFrame(view));
    if (kind == u"new-round")
        return withAway(_binding.newRoundFrame(view));
    return withAway(_binding.snapshotFrame(view));
}

void DrawingTelephoneLanRoomHost::pushGame(const char16_t *type)
{
    if (!_game || !isOpen())
        return;
    for (const QString &device : seatedDeviceIds()) {
        // The host is skipped because it has the full game here. Away devices are still seated, so
        // they are sent their view too.
        if (device != options().hostDeviceId)
            replyToSeat(device, gameFrameFor(type, device));
    }
}

void DrawingTelephoneLanRoomHost::sendViewSoon(const QString &deviceId)
{
    // The zero timer runs once control is back in the event loop, and is dropped if this object is
    // destroyed first. By then the game, the room or the seat may be gone, so they are tested
    // inside; exceptions are caught because none may pass through Qt's event loop.
    QTimer::singleShot(0, this, [this, deviceId] {
        try {
            if (_game && isOpen() && _binding.hasJoined(deviceId))
                replyToSeat(deviceId, gameFrameFor(u"snapshot", deviceId));
        } catch (const std::exception &error) {
            logDrawingTelephoneFailure("a seat's cut failed", error);
        }
    });
}

} // namespace vantrel
