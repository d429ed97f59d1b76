// This device at a Guandan table hosted elsewhere: the shared table client
// (the join sent again until answered or given up, presence, the host watch,
// the leave) over the table's session controller. The host's log is the
// table: it comes whole with the join's answer and every round of adverts,
// and event by event as the table changes; this device's own events go to
// the host and wait for its echo (sent again, then the host's table pulled);
// one the host never took is not left shown as done: the table is taken
// again from the host's next frame. A table whose host closed it, or that
// went quiet, is left.
//
// The join is signed over the challenge the host advertised. Answers count
// only when they name this device, its running instance and the join
// waiting for them.
#pragma once

#include "application/gamehub/lan_pending_request.h"
#include "application/gamehub/lan_table_client.h"
#include "application/guandan/guandan_lan_seats.h"
#include "domain/core/device_identity.h"

#include <QPointer>
#include <map>
#include <memory>

namespace vantrel {

class GuandanSessionController;

class GuandanLanTableClient : public LanTableClient
{
    Q_OBJECT

public:
    GuandanLanTableClient(LanGameLink &link, QString localDeviceId, QString instanceId,
                          GuandanSessionController *controller, QObject *parent = nullptr,
                          Options options = {});
    ~GuandanLanTableClient() override;

    void setController(GuandanSessionController *controller);

    struct JoinRequest
    {
        QString roomId;
        QString hostDeviceId;
        GuandanParticipant participant;
        std::optional<QString> password;
        // The challenge the host advertised.
        QString nonce;
    };
    // Signs the join and sends it to the host, again until it is answered;
    // false when the host is not among the listed devices.
    bool join(const JoinRequest &request, const DeviceIdentity &identity);
    // The person leaves the table: the join and the watch stop; the leave
    // event that follows still reaches the host.
    void leave();
    // One of this device's events, to the host until it echoes it.
    void sendEvent(const GuandanEventPtr &event);
    // The table here starts again from the host's log.
    void dropPendingEvents();

    bool joining() const { return isJoining(); }
    bool seated() const { return _seated; }
    const QString &roomId() const { return _roomId; }
    const QString &hostDeviceId() const { return _hostDeviceId; }
    // The room the join under way asks for.
    const QString &joinRoomId() const { return _joinRoomId; }
    // The table's places as the host names them.
    const GuandanLanSeats &seats() const { return _seats; }
    // The players the host plays for devices that went away.
    const QStringList &awayPlayerIds() const { return _away; }
    int pendingEventCount() const { return int(_pending.size()); }

Q_SIGNALS:
    // The host took this device in: the screen makes the participant its own
    // (the log that follows is the host's).
    void joined(const vantrel::GuandanParticipant &participant, const QString &roomId);
    void refused(const QString &reason, const QString &roomId);
    // The host closed the table: this device has left it.
    void closed(const QString &roomId);
    // An event the host never took: the table was taken again from the host.
    void resynced();

protected:
    bool takeTrusted(const LanGameFrame &envelope) override;
    std::optional<QString> activeHostDeviceId() const override;
    bool isJoining() const override { return _joinRequestId.has_value(); }
    bool isSeated() const override { return _seated; }
    bool isFromActiveTable(const LanGameFrame &envelope) const override;
    Json presenceFrame() const override;
    void forgetJoin() override;
    void forgetTable() override;

private:
    bool repliesToJoin(const LanGameFrame &envelope) const;
    void takeAccepted(const LanGameFrame &envelope);
    void takeRefused(const LanGameFrame &envelope);
    void takeRoom(const Json &frame);
    void applyLog(const Json *events);
    void acknowledge(const QString &eventId);
    void eventStepped(LanPendingRequest::Step step, const QString &eventId);
    QCoro::Task<void> pullTable();
    QString localParticipantId() const;
    void dropTable();

    QString _instanceId;
    QPointer<GuandanSessionController> _controller;
    // The join under way.
    std::optional<QString> _joinRequestId;
    QString _joinRoomId;
    QString _joinHostDeviceId;
    // The table this device sits at.
    bool _seated = false;
    QString _roomId;
    QString _hostDeviceId;
    GuandanLanSeats _seats;
    QStringList _away;
    // This device's events the host has not echoed yet.
    std::map<QString, std::unique_ptr<LanPendingRequest>> _pending;
    // An event went untaken: the host's next table replaces this one.
    bool _retake = false;
    // The table the person just left, whose host the leave event goes to.
    QString _leftRoomId;
    QString _leftHostDeviceId;
    std::shared_ptr<Clock> _clock;
};

} // namespace vantrel
