/*
 * Runs a face-to-face session on top of the application controller. `startSession` records which
 * devices are already around, publishes an invitation and takes a first look for participants;
 * after that, each change of the application controller leads to `syncParticipants`, which adds
 * newcomers. `createGroup` turns the collected participants into a group, and `refreshInvite`
 * extends the invitation without starting over. `dispose`, also called by the destructor,
 * withdraws the invitation and ends the subscription.
 */
#include "application/face_to_face/face_to_face_group_controller.h"

#include "domain/face_to_face/face_to_face_group_invite_payload.h"
#include "platform/errors.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

QString notReadyText()
{
    return u"Local HTTP service is not ready yet."_s;
}

} // namespace

FaceToFaceGreetingFailed::FaceToFaceGreetingFailed(GroupConversation group,
                                                   const std::exception &cause)
    : VantrelError(errorText(cause)), _group(std::move(group))
{
    // The project's own errors have a text meant for display; other exceptions offer only
    // `what()`, read here as UTF-8.
    const auto *own = dynamic_cast<const VantrelError *>(&cause);
    _displayText = own ? own->displayText() : QString::fromUtf8(cause.what());
}

FaceToFaceGroupController::FaceToFaceGroupController(FaceToFaceAppController &app, QObject *parent)
    : FaceToFaceGroupController(
          app, [] { return QDateTime::currentDateTime(); }, parent)
{
}

FaceToFaceGroupController::FaceToFaceGroupController(FaceToFaceAppController &app, Clock clock,
                                                     QObject *parent)
    : QObject(parent), _app(app), _clock(std::move(clock))
{
    // Changes may arrive before a session starts; `syncParticipants` ignores them until `_session`
    // is set.
    _subscription = _app.onChanged(this, [this] { syncParticipants(); });
}

FaceToFaceGroupController::~FaceToFaceGroupController()
{
    dispose();
}

QString FaceToFaceGroupController::encodeInvite(const QDateTime &expiresAt, const QString &name,
                                                const QString &code, const QString &sessionId) const
{
    const auto identity = _app.localIdentity();
    const auto endpoint = _app.localEndpoint();
    if (!identity || !endpoint)
        throw StateError(notReadyText());
    return FaceToFaceGroupInvitePayload::encodeLocalInvite(
        *endpoint, expiresAt, name, *identity, _app.instanceId(), code, sessionId, std::nullopt);
}

FaceToFaceGroupSession FaceToFaceGroupController::startSession(const QString &name)
{
    const auto identity = _app.localIdentity();
    // Checked before anything is changed, so a call made too early leaves a running session as it
    // was.
    if (!identity || !_app.localEndpoint())
        throw StateError(notReadyText());
    const QString trimmed = name.trimmed();
    const QString groupName = trimmed.isEmpty() ? u"Nearby group"_s : trimmed;

    FaceToFaceGroupSession session;
    session.startedAt = _clock();
    session.expiresAt = session.startedAt.addSecs(FaceToFaceGroupSession::inviteLifetimeSeconds);
    session.id = FaceToFaceGroupSession::newId();
    session.joinCode = FaceToFaceGroupInvitePayload::newJoinCode();
    session.name = groupName;
    _participants.clear();
    _participantIds.clear();
    session.invitePayload =
        encodeInvite(session.expiresAt, groupName, session.joinCode, session.id);
    // The baseline holds this device and those visible now. They do not become participants just
    // by being seen, but must ask to join.
    session.baselineDeviceIds.insert(identity->id);
    for (const RemoteDevice &device : _app.devices())
        session.baselineDeviceIds.insert(device.id);

    // Stored before the sync below, which does nothing without a session.
    _session = session;
    _app.publishFaceToFaceGroupInvite(session);
    syncParticipants();
    return session;
}

void FaceToFaceGroupController::syncParticipants()
{
    if (!_session)
        return;
    // A second of tolerance for devices seen just before the start: with a start at 12:00:05.0, a
    // last sighting at 12:00:04.2 still counts and one at 12:00:03.9 does not.
    const QDateTime earliest = _session->startedAt.addMSecs(-1000);
    // A device that asked to join with the session's code or invitation joins
    // even when it was already around when the session began.
    const QSet<QString> joiners = _app.faceToFaceGroupJoinerIds(_session->id);
    bool added = false;
    for (const RemoteDevice &device : _app.devices()) {
        if (_participantIds.contains(device.id))
            continue;
        const bool showedUp =
            !_session->baselineDeviceIds.contains(device.id) && device.lastSeenAt >= earliest;
        if (!showedUp && !joiners.contains(device.id))
            continue;
        // The id set keeps a device from being added twice. The participant holds the device as it
        // was at this moment; later changes to it are not followed, and a device that disappears
        // stays listed.
        _participantIds.insert(device.id);
        _participants.append({device, _clock()});
        added = true;
    }
    if (added)
        Q_EMIT changed();
}

QList<FaceToFaceGroupParticipant> FaceToFaceGroupController::participants() const
{
    // Devices that showed up together keep the application controller's order.
    QList<FaceToFaceGroupParticipant> list = _participants;
    std::stable_sort(list.begin(), list.end(),
                     [](const auto &a, const auto &b) { return a.joinedAt < b.joinedAt; });
    return list;
}

bool FaceToFaceGroupController::canCreateGroup() const
{
    return _session && !_participants.isEmpty();
}

QCoro::Task<GroupConversation> FaceToFaceGroupController::createGroup(QString firstMessage)
{
    if (!canCreateGroup())
        throw StateError(u"Select at least one nearby device before creating."_s);
    QList<RemoteDevice> devices;
    // Copied out before the first wait, so the members do not change while the group is being
    // made.
    for (const auto &participant : participants())
        devices.append(participant.device);
    // The application controller outlives the dialog that owns this one.
    FaceToFaceAppController &app = _app;
    // From this wait on, the code uses only locals and its by-value parameter, because the dialog
    // may close and destroy this controller meanwhile. Keep member access out of the lines below.
    const GroupConversation group = co_await app.createGroup(devices, _session->name);
    // One after another. A failure here reaches the caller as it is, not as
    // `FaceToFaceGreetingFailed`, and the greeting is not sent.
    for (const RemoteDevice &device : devices)
        co_await app.trustDevice(device);
    const QString text = firstMessage.trimmed();
    if (text.isEmpty())
        co_return group;
    try {
        co_await app.sendGroupMessage(text, group, MessageKind::text);
    } catch (const std::exception &error) {
        throw FaceToFaceGreetingFailed(group, error);
    }
    co_return group;
}

FaceToFaceGroupSession FaceToFaceGroupController::refreshInvite()
{
    if (!_session)
        throw StateError(u"Face-to-face group session has not started."_s);
    const QDateTime expiresAt = _clock().addSecs(FaceToFaceGroupSession::inviteLifetimeSeconds);
    // Made with the same join code and session id, so the session goes on and its participants
    // stay. If encoding throws, the stored session keeps its earlier invitation.
    const QString invite =
        encodeInvite(expiresAt, _session->name, _session->joinCode, _session->id);
    _session = _session->copyWith(expiresAt, invite);
    _app.publishFaceToFaceGroupInvite(*_session);
    Q_EMIT changed();
    return *_session;
}

void FaceToFaceGroupController::dispose()
{
    // An explicit call may be followed by the destructor's, so the second one must do nothing.
    if (_disposed)
        return;
    _disposed = true;
    if (_session)
        _app.clearFaceToFaceGroupInvite(_session->id);
    QObject::disconnect(_subscription);
}

} // namespace vantrel
