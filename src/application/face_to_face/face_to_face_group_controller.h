// Runs one face-to-face session on the host device for as long as the
// face-to-face dialog is open: publishes the invitation, collects every device
// that shows up after the start as a participant, and makes the group.
#pragma once

#include "application/face_to_face/face_to_face_app_controller.h"
#include "domain/face_to_face/face_to_face_group_participant.h"
#include "domain/face_to_face/face_to_face_group_session.h"
#include "platform/errors.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

// The group was made and its members trusted, but the greeting did not reach
// everyone. Carries the group, so the caller keeps it instead of making a
// second one, and the greeting's own failure text.
class FaceToFaceGreetingFailed : public VantrelError
{
public:
    FaceToFaceGreetingFailed(GroupConversation group, const std::exception &cause);
    const GroupConversation &group() const { return _group; }
    QString displayText() const override { return _displayText; }

private:
    GroupConversation _group;
    QString _displayText;
};

class FaceToFaceGroupController : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    explicit FaceToFaceGroupController(FaceToFaceAppController &app, QObject *parent = nullptr);
    FaceToFaceGroupController(FaceToFaceAppController &app, Clock clock, QObject *parent = nullptr);
    ~FaceToFaceGroupController() override;

    // Throws StateError "Local HTTP service is not ready yet.".
    FaceToFaceGroupSession startSession(const QString &name);
    const std::optional<FaceToFaceGroupSession> &session() const { return _session; }
    // Oldest first.
    QList<FaceToFaceGroupParticipant> participants() const;
    bool canCreateGroup() const;
    // Throws StateError "Select at least one nearby device before creating.",
    // and FaceToFaceGreetingFailed when only the first message failed.
    QCoro::Task<GroupConversation> createGroup(QString firstMessage);
    // Throws StateError when no session runs or the service is not ready.
    FaceToFaceGroupSession refreshInvite();
    // Clears the invitation (if still this session's) and stops listening.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    void syncParticipants();
    QString encodeInvite(const QDateTime &expiresAt, const QString &name, const QString &code,
                         const QString &sessionId) const;

    FaceToFaceAppController &_app;
    Clock _clock;
    QMetaObject::Connection _subscription;
    QList<FaceToFaceGroupParticipant> _participants;
    QSet<QString> _participantIds;
    std::optional<FaceToFaceGroupSession> _session;
    bool _disposed = false;
};

} // namespace vantrel
