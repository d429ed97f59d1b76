// What the face-to-face group controller uses of the application controller.
// The application controller implements it; tests script it.
#pragma once

#include "domain/core/device_identity.h"
#include "domain/core/group_conversation.h"
#include "domain/core/message_kind.h"
#include "domain/core/remote_device.h"
#include "domain/face_to_face/face_to_face_group_session.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class FaceToFaceAppController
{
public:
    virtual ~FaceToFaceAppController() = default;

    virtual std::optional<DeviceIdentity> localIdentity() const = 0;
    // Host, ":" and port of the local HTTP service; nothing until it runs.
    virtual std::optional<QString> localEndpoint() const = 0;
    virtual QString instanceId() const = 0;
    // The visible devices, in the controller's order.
    virtual QList<RemoteDevice> devices() const = 0;
    // The devices that asked to join this session: they connected with its
    // code or its invitation, even when they were visible before it began.
    virtual QSet<QString> faceToFaceGroupJoinerIds(const QString &sessionId) const = 0;

    virtual void publishFaceToFaceGroupInvite(const FaceToFaceGroupSession &session) = 0;
    // Clears the published invitation only while it is this session's.
    virtual void clearFaceToFaceGroupInvite(const QString &sessionId) = 0;
    virtual QCoro::Task<GroupConversation> createGroup(QList<RemoteDevice> devices,
                                                       QString name) = 0;
    virtual QCoro::Task<void> trustDevice(RemoteDevice device) = 0;
    virtual QCoro::Task<void> sendGroupMessage(QString text, GroupConversation group,
                                               MessageKind kind) = 0;

    // Calls `listener` after every change of the controller, for as long as
    // `context` lives or until the connection is broken.
    virtual QMetaObject::Connection onChanged(QObject *context, std::function<void()> listener) = 0;
};

} // namespace vantrel
