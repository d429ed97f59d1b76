// The application controller as the face-to-face group controller sees it:
// identity, endpoint and visible devices set by the test, every call recorded.
// Creating a group can be held until the test releases it, and the greeting
// can be made to fail.
#pragma once

#include "application/face_to_face/face_to_face_app_controller.h"
#include "platform/async.h"
#include "platform/errors.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

namespace vantrel::test {

class ScriptedFaceToFaceApp : public QObject, public FaceToFaceAppController
{
    Q_OBJECT

public:
    std::optional<DeviceIdentity> identity;
    std::optional<QString> endpoint = QStringLiteral("10.0.0.2:4000");
    QList<RemoteDevice> visible;
    // Device ids that asked to join, by session id.
    QHash<QString, QSet<QString>> joiners;
    QList<FaceToFaceGroupSession> published;
    QStringList cleared;
    QStringList calls;
    // While set, createGroup waits for it.
    std::optional<Completer<void>> holdCreate;
    // The greeting fails with this sentence when set.
    std::optional<QString> greetingFailure;

    std::optional<DeviceIdentity> localIdentity() const override { return identity; }
    std::optional<QString> localEndpoint() const override { return endpoint; }
    QString instanceId() const override { return QStringLiteral("run-1"); }
    QList<RemoteDevice> devices() const override { return visible; }
    QSet<QString> faceToFaceGroupJoinerIds(const QString &sessionId) const override
    {
        return joiners.value(sessionId);
    }
    void publishFaceToFaceGroupInvite(const FaceToFaceGroupSession &session) override
    {
        published.append(session);
    }
    void clearFaceToFaceGroupInvite(const QString &sessionId) override
    {
        cleared.append(sessionId);
    }
    QCoro::Task<GroupConversation> createGroup(QList<RemoteDevice> devices, QString name) override
    {
        QStringList ids;
        for (const auto &device : devices)
            ids.append(device.id);
        calls.append(QStringLiteral("createGroup ") + name + QStringLiteral(": ") + ids.join(u','));
        if (holdCreate) {
            const Completer<void> hold = *holdCreate;
            co_await hold;
        }
        GroupConversation group;
        group.id = QStringLiteral("group-1");
        group.name = name;
        co_return group;
    }
    QCoro::Task<void> trustDevice(RemoteDevice device) override
    {
        calls.append(QStringLiteral("trust ") + device.id);
        co_return;
    }
    QCoro::Task<void> sendGroupMessage(QString text, GroupConversation group,
                                       MessageKind kind) override
    {
        calls.append(QStringLiteral("send ") + group.id + u' ' + toWire(kind) + u' ' + text);
        if (greetingFailure)
            throw StateError(*greetingFailure);
        co_return;
    }
    QMetaObject::Connection onChanged(QObject *context, std::function<void()> listener) override
    {
        return connect(this, &ScriptedFaceToFaceApp::changed, context, std::move(listener));
    }

    void show(std::initializer_list<RemoteDevice> devices)
    {
        visible.append(devices);
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();
};

} // namespace vantrel::test
