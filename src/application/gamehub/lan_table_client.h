// This device's side of a table hosted elsewhere, the part every room game
// shares: frames of other devices are taken only from a known device with the
// key held for it and fed to the game's client binding (a frame that fails is
// dropped with one fingerprinted log line), pushes go to the registry's record
// of the host, and a pull of the active host's frame is taken as if it had
// been pushed.
//
// It also runs the table's timing, on the clock: a join is sent again until
// its answer comes or its wait ends; a seated device tells its host it is
// there every advert period and watches its host as the host watches its
// seats (a host silent past the seat bound is asked for the table; one that
// answers without it, or stays silent past the host bound, has gone); a
// leave reaches the host even when the table goes with it. The game derives
// from it, says what its binding holds and adds its own requests.
#pragma once

#include "application/gamehub/lan_frame_outbox.h"
#include "application/gamehub/lan_host_watch.h"
#include "application/gamehub/lan_table_timing.h"
#include "domain/core/remote_device.h"
#include "domain/gamehub/lan_game_frame.h"
#include "platform/clock.h"

#include <QObject>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class LanGameLink;

struct LanTableClientOptions
{
    std::shared_ptr<Clock> clock = Clock::system();
    LanTableTiming timing;
};

class LanTableClient : public QObject
{
    Q_OBJECT

public:
    // Where this device stands with the table; screens turn it into words.
    enum class Status
    {
        idle,
        joining,
        // No answer came within the join's wait.
        joinTimedOut,
        seated,
        // The host went quiet, or answered without the table.
        hostGone,
        left,
    };
    using Options = LanTableClientOptions;

    ~LanTableClient() override;

    // Takes one frame from the controller's frame stream. Never throws.
    void handleFrame(const LanGameFrame &envelope);
    // Pulls the active host's frame and takes it as if it had been pushed;
    // true when it changed the binding.
    QCoro::Task<bool> pullActiveTable();

    Status tableStatus() const { return _status; }
    const LanTableTiming &timing() const { return _options.timing; }
    Clock &clock() const { return *_options.clock; }
    // One round of the table's timing (runs every advert period while
    // joining or seated).
    void tick();

Q_SIGNALS:
    void changed();
    // The host went quiet or no longer holds the table: the binding has left
    // it. Emitted once, before changed().
    void hostWentAway();
    // The join got no answer within its wait; the binding dropped it.
    void joinTimedOut();

protected:
    // `game` names the game in log lines; `unreachable` is the sentence of a
    // push to a host the registry does not know.
    LanTableClient(LanGameLink &link, QString localDeviceId, const char *game, QString unreachable,
                   QObject *parent, Options options = {});

    // The binding's answer to a frame from a trusted sender.
    virtual bool takeTrusted(const LanGameFrame &envelope) = 0;
    virtual std::optional<QString> activeHostDeviceId() const = 0;
    // What the binding holds: a join waiting for its answer, a seat at the
    // active table, and whether a frame comes from that table (its host,
    // room and opening).
    virtual bool isJoining() const = 0;
    virtual bool isSeated() const = 0;
    virtual bool isFromActiveTable(const LanGameFrame &envelope) const = 0;
    // The frame that tells the host this seat is still there.
    virtual Json presenceFrame() const = 0;
    // The binding drops its join (unanswered) or its table (host gone).
    virtual void forgetJoin() = 0;
    virtual void forgetTable() = 0;

    const QString &localDeviceId() const { return _localDeviceId; }
    LanGameLink &link() const { return _link; }
    // Pushes the frame to the host; throws StateError for an unknown host and
    // the push's own errors.
    QCoro::Task<void> sendToHost(QString hostDeviceId, Json frame);
    // Sends the join frame to the host now and again every resend period
    // until the binding has its answer or the join's wait ends.
    void beginJoin(const QString &hostDeviceId, Json joinFrame);
    // Pushes the frame to the active host through the table's outbox (in
    // order, failures left to the timing); nothing without a host.
    void sendQuietly(Json frame);
    // The binding left the table (or is leaving it): the farewell, when
    // given, goes to the host even if this client goes at once; the join,
    // presence and host watch stop.
    void leftTable(const std::optional<QString> &hostDeviceId, std::optional<Json> farewell);

private:
    bool takeFrame(const LanGameFrame &envelope);
    // Follows the binding after a frame or a step: the join answered, the
    // seat taken or lost.
    void followBinding();
    void startTicking();
    void sendJoin();
    QCoro::Task<void> askHost(QString hostDeviceId);
    void hostGone();

    LanGameLink &_link;
    // The link goes with its controller, which may go before the table.
    std::weak_ptr<const void> _linkLifetime;
    QString _localDeviceId;
    const char *_game;
    QString _unreachable;
    Options _options;
    LanFrameOutbox _outbox;
    LanHostWatch _watch;
    Status _status = Status::idle;
    // The join being sent again, to whom, and since when.
    std::optional<QString> _joinHost;
    Json _joinFrame;
    QDateTime _joinSince;
    QDateTime _joinSentAt;
    bool _asking = false;
    std::unique_ptr<ClockTimer> _tick;
    std::shared_ptr<char> _alive = std::make_shared<char>(0);
};

} // namespace vantrel
