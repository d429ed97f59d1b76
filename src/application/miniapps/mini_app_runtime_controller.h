// One opened mini app: mounts its package on its own runtime server, answers
// every bridge request of its page under the permissions its manifest
// declares, keeps its local storage and room state in memory, and keeps a
// short log of what the page did. Rooms are local to this controller unless a
// room server is configured (RemoteMiniAppRoomTransport).
#pragma once

#include "domain/miniapps/installed_mini_app_package.h"
#include "platform/json.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class MiniAppRuntimeFileServer;
class RemoteMiniAppRoomTransport;

enum class MiniAppBridgeStatus
{
    ok,
    invalidRequest,
    denied,
    unsupported,
};

QString toWire(MiniAppBridgeStatus status);

struct MiniAppBridgeResponse
{
    QString id;
    MiniAppBridgeStatus status = MiniAppBridgeStatus::ok;
    // An object; empty when there is none.
    Json result = Json::object();
    std::optional<QString> errorMessage;

    static MiniAppBridgeResponse success(const QString &id, Json result);
    static MiniAppBridgeResponse failure(const QString &id, MiniAppBridgeStatus status,
                                         const QString &message);
    bool isOk() const { return status == MiniAppBridgeStatus::ok; }
    // {"id", "ok", "status", "result"?, "errorMessage"?}
    Json toJson() const;
};

struct MiniAppBridgeEvent
{
    QString method;
    QString message;
    QDateTime createdAt;
    // An object; empty when none were given.
    Json details = Json::object();
};

struct MiniAppRuntimeState
{
    bool entryExists = false;
    std::optional<QUrl> launchUri;
    std::optional<QString> launchError;
    // Newest first.
    QList<MiniAppBridgeEvent> events;
};

enum class MiniAppRoomLaunchIntentKind
{
    create,
    join,
};

struct MiniAppRoomLaunchIntent
{
    MiniAppRoomLaunchIntentKind kind = MiniAppRoomLaunchIntentKind::join;
    QString roomId;
    QString memberId;
    std::optional<QString> roomKey;

    bool operator==(const MiniAppRoomLaunchIntent &) const = default;
};

// A QObject only so that its tasks can tell when it is gone (QPointer); it
// has no signals.
class MiniAppRuntimeController : public QObject
{
public:
    static constexpr int maxEvents = 20;
    static constexpr int maxStorageKeys = 64;
    static constexpr qint64 maxStorageBytes = 65536;
    static constexpr int maxStorageValueCharacters = 4096;
    static constexpr int maxToastCharacters = 120;
    static constexpr int maxRoomMessages = 100;
    static constexpr qint64 maxRoomPayloadBytes = 2048;

    // Without a transport rooms are local.
    MiniAppRuntimeController(InstalledMiniAppPackage package,
                             std::unique_ptr<MiniAppRuntimeFileServer> fileServer,
                             std::unique_ptr<RemoteMiniAppRoomTransport> transport = {},
                             std::optional<MiniAppRoomLaunchIntent> initialIntent = {},
                             QObject *parent = nullptr);
    ~MiniAppRuntimeController() override;

    const InstalledMiniAppPackage &package() const { return _package; }
    bool hasRemoteRooms() const { return bool(_transport); }

    // Mounts the package (unless its entry file is missing), applies the
    // initial room intent and gives the state. Called once.
    QCoro::Task<MiniAppRuntimeState> startServing();
    // A request as the page sends it: JSON text.
    QCoro::Task<MiniAppBridgeResponse> handleJsonMessageAsync(QString text);
    // Room methods go to the room server when there is one.
    QCoro::Task<MiniAppBridgeResponse> handleMessageAsync(Json message);
    // Answers at once; room methods always use the local room.
    MiniAppBridgeResponse handleMessage(const Json &message);
    MiniAppRuntimeState inspect() const;
    // Stops the server; storage and log stay, but the page can no longer reach them.
    QCoro::Task<void> close();

    // The entry file's path inside the install folder.
    QString entryFilePath() const;

private:
    struct LocalRoomMessage
    {
        qint64 sequence = 0;
        QString roomId;
        QString senderId;
        Json payload;
        QDateTime createdAt;

        Json toJson() const;
    };
    struct Request
    {
        QString id;
        QString method;
        Json params;
    };

    // The checks every request passes: a response when it is refused.
    std::optional<MiniAppBridgeResponse> refusal(const Json &message, Request &request) const;
    MiniAppBridgeResponse dispatchLocal(const Request &request);
    void record(const QString &method, const QString &message, Json details = Json::object());

    MiniAppBridgeResponse showToast(const Request &request);
    MiniAppBridgeResponse setKeepScreenOn(const Request &request);
    MiniAppBridgeResponse storageGet(const Request &request);
    MiniAppBridgeResponse storageSet(const Request &request);
    MiniAppBridgeResponse storageRemove(const Request &request);
    MiniAppBridgeResponse discoverPeers(const Request &request);
    MiniAppBridgeResponse reportError(const Request &request);
    std::optional<QString> storageQuotaError(const QString &key, const QString &value) const;

    // Rooms (mini_app_runtime_rooms.cpp).
    QString defaultRoomId() const;
    // The request's room id, else the current room, else the default room.
    QString roomIdOrCurrent(const Json &params) const;
    void addMember(const QString &memberId);
    // The member id the room server knows the page's member by.
    QString serverMemberId(const QString &memberId);
    // The server's answer with the page's member in place of this device's.
    void showPageMember(Json &answer) const;
    Json membersJson() const;
    MiniAppBridgeResponse roomCreate(const Request &request);
    MiniAppBridgeResponse roomJoin(const Request &request);
    MiniAppBridgeResponse roomMessage(const Request &request);
    MiniAppBridgeResponse roomPoll(const Request &request);
    static QCoro::Task<MiniAppBridgeResponse>
    roomCreateRemote(QPointer<MiniAppRuntimeController> self, Request request);
    static QCoro::Task<MiniAppBridgeResponse>
    roomJoinRemote(QPointer<MiniAppRuntimeController> self, Request request);
    static QCoro::Task<MiniAppBridgeResponse>
    roomMessageRemote(QPointer<MiniAppRuntimeController> self, Request request);
    static QCoro::Task<MiniAppBridgeResponse>
    roomPollRemote(QPointer<MiniAppRuntimeController> self, Request request);
    QCoro::Task<MiniAppBridgeResponse> dispatchRoomAsync(Request request);

    InstalledMiniAppPackage _package;
    std::unique_ptr<MiniAppRuntimeFileServer> _fileServer;
    std::shared_ptr<RemoteMiniAppRoomTransport> _transport;
    std::optional<MiniAppRoomLaunchIntent> _initialIntent;
    bool _initialIntentApplied = false;
    bool _closed = false;

    QHash<QString, QString> _storage;
    QStringList _members;
    // The member an invitation joined for this device, and the first other
    // member the page uses: both are this device, counted once. A local room
    // puts the page's member in the other's place. A room server keeps the
    // invitation's, so the page's member goes there under it and the page sees
    // its own in the server's answers.
    std::optional<QString> _standIn;
    std::optional<QString> _pageMember;
    QList<LocalRoomMessage> _roomMessages;
    std::optional<QString> _currentRoomId;
    qint64 _sequence = 0;
    QList<MiniAppBridgeEvent> _events;
    std::optional<QUrl> _launchUri;
    std::optional<QString> _launchError;
};

// The controller the runtime screen makes: remote rooms when the room-server
// setting holds an absolute address with a host, else local rooms.
std::shared_ptr<MiniAppRuntimeController>
defaultMiniAppRuntimeController(const InstalledMiniAppPackage &package,
                                const std::optional<QString> &roomServerUrl,
                                const std::optional<MiniAppRoomLaunchIntent> &initialIntent);

} // namespace vantrel
