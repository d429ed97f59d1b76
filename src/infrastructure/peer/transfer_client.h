// The sending side of the device-to-device protocol for everything but
// files: the identity lookup with its signed challenge, the avatar download,
// messages, call and group-call signals, annotation events, and the frame
// posts and viewer-snapshot lookups of the five games. Every operation opens
// its own HTTP client and drops it when it ends; the operations still under
// way when the client (its last copy) goes end with it, as dropped: nothing
// its owner spawned, a closing room's goodbye say, waits on past the owner.
#pragma once

#include "domain/calls/lan_group_call_signal.h"
#include "domain/core/annotation_event.h"
#include "domain/core/device_identity.h"
#include "domain/core/group_conversation.h"
#include "domain/core/message_kind.h"
#include "domain/core/remote_device.h"
#include "infrastructure/peer/lan_game_route.h"
#include "infrastructure/peer/transfer/file_sender.h"
#include "platform/json_fwd.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class TransferClient
{
public:
    // Endpoint text to address: "http://" is assumed, the port must be written.
    // Throws FormatError with the texts the user sees.
    static QUrl parseEndpoint(const QString &text);
    // 16 secure-random bytes as 32 lowercase hexadecimal digits.
    static QString newChallengeNonce();
    // Checks a reply's "identityAuth" against the nonce sent and the identity
    // the reply describes. Throws FormatError.
    static void verifyIdentityChallenge(const Json &reply, const QString &nonce,
                                        const DeviceIdentity &identity);
    // Characters outside A-Z a-z 0-9 _ . - become "_"; empty gives "avatar".
    static QString safeCacheName(const QString &text);
    // ".jpg", ".gif", ".webp", ".bmp" or ".png" by the content subtype.
    static QString avatarExtension(const QByteArray &contentType);
    // The wire identity with "instanceId" set to the given one when not blank.
    static Json senderJson(const DeviceIdentity &identity,
                           const std::optional<QString> &instanceId);

    // With a sender, `joinGroupSessionId` tells the device that the sender
    // joins the face-to-face session of that id (it came by its code or
    // invitation).
    QCoro::Task<RemoteDevice>
    fetchIdentity(QString endpoint, std::optional<DeviceIdentity> sender = std::nullopt,
                  std::optional<QString> senderEndpoint = std::nullopt,
                  std::optional<QString> senderInstanceId = std::nullopt,
                  std::optional<QString> joinGroupSessionId = std::nullopt) const;
    // The written file, or nothing when the device has no avatar.
    QCoro::Task<std::optional<QString>> fetchAvatarImage(RemoteDevice device,
                                                         QString cacheFolder) const;

    QCoro::Task<void> sendMessage(RemoteDevice device, QString text,
                                  std::optional<GroupConversation> group, MessageKind kind,
                                  DeviceIdentity identity,
                                  std::optional<QString> senderEndpoint) const;
    QCoro::Task<void> sendCallSignal(RemoteDevice device, DeviceIdentity identity,
                                     std::optional<QString> senderEndpoint,
                                     LanCallSignal signal) const;
    QCoro::Task<void> sendGroupCallSignal(RemoteDevice device, DeviceIdentity identity,
                                          std::optional<QString> senderEndpoint,
                                          LanGroupCallSignal signal) const;
    QCoro::Task<void> sendAnnotationEvent(RemoteDevice device, AnnotationEvent event,
                                          DeviceIdentity identity,
                                          std::optional<QString> senderEndpoint) const;

    // Frames always travel sealed; a device without usable keys fails first.
    QCoro::Task<void> sendGameFrame(LanGame game, RemoteDevice device, Json frame,
                                    DeviceIdentity identity, std::optional<QString> senderEndpoint,
                                    std::optional<QString> instanceId) const;
    // The viewer snapshot the host has for this device, or nothing.
    QCoro::Task<std::optional<Json>> fetchGameFrame(LanGame game, RemoteDevice device,
                                                    DeviceIdentity identity,
                                                    std::optional<QString> senderEndpoint,
                                                    std::optional<QString> instanceId) const;

    QCoro::Task<void> sendGuandanFrame(RemoteDevice device, Json frame, DeviceIdentity identity,
                                       std::optional<QString> senderEndpoint,
                                       std::optional<QString> instanceId) const;
    QCoro::Task<void> sendTexasHoldemFrame(RemoteDevice device, Json frame, DeviceIdentity identity,
                                           std::optional<QString> senderEndpoint,
                                           std::optional<QString> instanceId) const;
    QCoro::Task<void> sendColorClashFrame(RemoteDevice device, Json frame, DeviceIdentity identity,
                                          std::optional<QString> senderEndpoint,
                                          std::optional<QString> instanceId) const;
    QCoro::Task<void> sendWerewolfFrame(RemoteDevice device, Json frame, DeviceIdentity identity,
                                        std::optional<QString> senderEndpoint,
                                        std::optional<QString> instanceId) const;
    QCoro::Task<void> sendDrawingTelephoneFrame(RemoteDevice device, Json frame,
                                                DeviceIdentity identity,
                                                std::optional<QString> senderEndpoint,
                                                std::optional<QString> instanceId) const;
    QCoro::Task<std::optional<Json>> fetchGuandanFrame(RemoteDevice device, DeviceIdentity identity,
                                                       std::optional<QString> senderEndpoint,
                                                       std::optional<QString> instanceId) const;
    QCoro::Task<std::optional<Json>> fetchTexasHoldemFrame(RemoteDevice device,
                                                           DeviceIdentity identity,
                                                           std::optional<QString> senderEndpoint,
                                                           std::optional<QString> instanceId) const;
    QCoro::Task<std::optional<Json>> fetchColorClashFrame(RemoteDevice device,
                                                          DeviceIdentity identity,
                                                          std::optional<QString> senderEndpoint,
                                                          std::optional<QString> instanceId) const;
    QCoro::Task<std::optional<Json>> fetchWerewolfFrame(RemoteDevice device,
                                                        DeviceIdentity identity,
                                                        std::optional<QString> senderEndpoint,
                                                        std::optional<QString> instanceId) const;
    QCoro::Task<std::optional<Json>>
    fetchDrawingTelephoneFrame(RemoteDevice device, DeviceIdentity identity,
                               std::optional<QString> senderEndpoint,
                               std::optional<QString> instanceId) const;

    // Asks the receiver to cancel a sent transfer; an unknown task counts as done.
    QCoro::Task<void> cancelFileTransfer(RemoteDevice device, QString taskId) const
    {
        return FileSender::cancelFileTransfer(std::move(device), std::move(taskId));
    }

private:
    static void ensureCanEncrypt(const DeviceIdentity &identity, const RemoteDevice &device);
    // Seals `payload` when the device must or can be sent sealed, else merges
    // it into the body, and posts it.
    QCoro::Task<void> postPayload(RemoteDevice device, QString route, QString purpose, Json payload,
                                  DeviceIdentity identity, std::optional<QString> senderEndpoint,
                                  QString errorPrefix) const;

    // Owns the requests under way; its going ends them. Copies share it: a
    // lookup handed a copy keeps its requests for as long as it holds it.
    std::shared_ptr<QObject> _requests = std::make_shared<QObject>();
};

} // namespace vantrel
