/*
 * Runs the guest side of a table as a small state machine around the binding, the game's own
 * record of its join or seat. Pushed frames and pulled ones both end in takeFrame(), which lets
 * the binding judge them; followBinding() then reads the binding again and brings the join, the
 * host watch, the status and the timer into line with it. One timer drives tick() while a join or
 * a watch is pending. The link may die first, so its lifetime is tested before use and again after
 * each wait on a fetch.
 */
#include "application/gamehub/lan_table_client.h"

#include "application/gamehub/lan_frame_diagnostics.h"
#include "application/gamehub/lan_game_link.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "platform/logging.h"

#include <QPointer>

namespace vantrel {

using namespace Qt::StringLiterals;

LanTableClient::LanTableClient(LanGameLink &link, QString localDeviceId, const char *game,
                               QString unreachable, QObject *parent, Options options)
    : QObject(parent), _link(link), _linkLifetime(link.lifetime()),
      _localDeviceId(std::move(localDeviceId)), _game(game), _unreachable(std::move(unreachable)),
      _options(std::move(options)), _outbox(&link, [this](const QString &deviceId) {
          // True for the active host and for a host still being asked to let this device join,
          // which is not the active one yet. It calls a virtual of the derived game, so it must
          // not run before that game is constructed.
          return deviceId == activeHostDeviceId() || deviceId == _joinHost;
      })
{
    // Options may carry a null clock, and clock() dereferences it unchecked.
    if (!_options.clock)
        _options.clock = Clock::system();
}

LanTableClient::~LanTableClient() = default;

void LanTableClient::handleFrame(const LanGameFrame &envelope)
{
    takeFrame(envelope);
}

bool LanTableClient::takeFrame(const LanGameFrame &envelope)
{
    if (_linkLifetime.expired())
        return false;
    try {
        // The sender is checked first, so the binding never sees a frame that fails the check.
        if (!LanGameProtocol::isTrustedSender(envelope, _link.device(envelope.senderDeviceId),
                                              _localDeviceId) ||
            !takeTrusted(envelope))
            return false;
        // Asked after the binding took the frame, so the table is judged as it now stands. A frame
        // of the same host about another table does not count as hearing this one.
        if (_watch.isWatching() && envelope.senderDeviceId == _watch.hostDeviceId() &&
            isFromActiveTable(envelope))
            _watch.heard(clock().now());
    } catch (const std::exception &error) {
        logDroppedLanFrame(_game, envelope, error);
        return false;
    }
    // Comes before the signal, so a listener of changed() reads the new status.
    followBinding();
    Q_EMIT changed();
    return true;
}

void LanTableClient::followBinding()
{
    if (_joinHost && !isJoining()) {
        // The join has its answer: a seat, or a refusal the binding keeps.
        _joinHost.reset();
        _joinFrame = Json();
        if (!isSeated())
            _status = Status::idle;
    }
    const auto host = activeHostDeviceId();
    if (isSeated() && host) {
        // A watch already on this host is left running; starting it again on every frame would
        // lose what it has noted.
        if (!_watch.isWatching() || _watch.hostDeviceId() != *host)
            _watch.watch(*host, clock().now());
        _status = Status::seated;
    } else if (_watch.isWatching()) {
        // Closed by its host, or left: nothing more to watch.
        _watch.stop();
        // Only a seated status falls back to idle here; joinTimedOut, hostGone and left stay for
        // the screen to show.
        if (_status == Status::seated)
            _status = Status::idle;
    }
    if (!_joinHost && !_watch.isWatching())
        _tick.reset();
    else
        startTicking();
}

void LanTableClient::startTicking()
{
    // A running timer is kept, since a new one would begin its period again at each call.
    if (!_tick)
        _tick = clock().startTimer(timing().advertPeriod, true, [this] { tick(); });
}

QCoro::Task<void> LanTableClient::sendToHost(QString hostDeviceId, Json frame)
{
    const auto host = _link.device(hostDeviceId);
    if (!host)
        throw StateError(_unreachable);
    co_await _link.sendFrame(*host, std::move(frame));
}

void LanTableClient::beginJoin(const QString &hostDeviceId, Json joinFrame)
{
    // The host and frame are set before sendJoin(), which reads them. _joinSince stays fixed over
    // the resends: with the default 2 s period and 15 s wait, the join is given up at the tick
    // near 16 s.
    _joinHost = hostDeviceId;
    _joinFrame = std::move(joinFrame);
    _joinSince = clock().now();
    _status = Status::joining;
    sendJoin();
    startTicking();
}

void LanTableClient::sendJoin()
{
    if (!_joinHost || _linkLifetime.expired())
        return;
    // Noted even when the link does not know the host, so the next try still waits a full resend
    // period.
    _joinSentAt = clock().now();
    if (const auto host = _link.device(*_joinHost))
        _outbox.push(*host, _joinFrame);
}

void LanTableClient::sendQuietly(Json frame)
{
    if (_linkLifetime.expired())
        return;
    const auto hostId = activeHostDeviceId();
    if (const auto host = hostId ? _link.device(*hostId) : std::nullopt)
        _outbox.push(*host, std::move(frame));
}

void LanTableClient::leftTable(const std::optional<QString> &hostDeviceId,
                               std::optional<Json> farewell)
{
    // Sent by a static call on the link instead of through _outbox, which dies with this client.
    // The host's id comes from the caller, as the binding may have dropped the table already.
    if (farewell && hostDeviceId && !_linkLifetime.expired()) {
        if (const auto host = _link.device(*hostDeviceId))
            spawn(LanFrameOutbox::pushEach(_link, {*host}, std::move(*farewell), 1),
                  QString::fromLatin1(_game) + u" leave"_s);
    }
    _joinHost.reset();
    _joinFrame = Json();
    _watch.stop();
    _tick.reset();
    _status = Status::left;
}

void LanTableClient::tick()
{
    if (_linkLifetime.expired()) {
        _tick.reset();
        return;
    }
    const QDateTime now = clock().now();
    if (_joinHost) {
        if (!isJoining()) {
            followBinding();
        } else if (_joinSince.msecsTo(now) >= qint64(timing().joinWait.count())) {
            // Cleared before followBinding(), which would otherwise take the join for answered and
            // turn joinTimedOut into idle.
            _joinHost.reset();
            _joinFrame = Json();
            forgetJoin();
            _status = Status::joinTimedOut;
            followBinding();
            Q_EMIT joinTimedOut();
            Q_EMIT changed();
            return;
        } else if (_joinSentAt.msecsTo(now) >= qint64(timing().joinResend.count())) {
            sendJoin();
        }
    }
    if (!_watch.isWatching())
        return;
    // The binding can lose its seat without a frame passing through takeFrame(); this ends the
    // watch then.
    if (!isSeated()) {
        followBinding();
        return;
    }
    sendQuietly(presenceFrame());
    switch (_watch.check(now, timing())) {
    case LanHostWatch::Step::nothing:
        return;
    case LanHostWatch::Step::ask:
        // One pull at a time: a slow host would otherwise gather another at every tick.
        if (!_asking)
            spawn(askHost(_watch.hostDeviceId()), QString::fromLatin1(_game) + u" host watch"_s);
        return;
    case LanHostWatch::Step::gone:
        hostGone();
        return;
    }
}

QCoro::Task<void> LanTableClient::askHost(QString hostDeviceId)
{
    const auto host = _link.device(hostDeviceId);
    if (!host)
        co_return;
    // Both are tested after the wait, before any member is touched, since the client or the link
    // can go meanwhile.
    const std::weak_ptr<char> alive = _alive;
    const std::weak_ptr<const void> link = _link.lifetime();
    const QDateTime askedAt = clock().now();
    _asking = true;
    std::optional<Json> frame;
    bool answered = true;
    try {
        frame = co_await _link.fetchFrame(*host);
    } catch (const std::exception &) {
        // No answer at all: the host bound decides.
        answered = false;
    }
    if (alive.expired() || link.expired())
        co_return;
    _asking = false;
    // A failed fetch proves nothing about the table, and an answer from a host no longer watched
    // is stale. An empty frame does count as an answer, one without the table.
    if (!answered || _watch.hostDeviceId() != hostDeviceId)
        co_return;
    bool withTable = false;
    if (frame) {
        const LanGameFrame envelope = LanGameProtocol::pulledFrame(*host, *frame);
        try {
            withTable = isFromActiveTable(envelope);
        } catch (const std::exception &) {
        }
        if (withTable)
            takeFrame(envelope);
    }
    if (_watch.answered(withTable, askedAt, clock().now()) == LanHostWatch::Step::gone)
        hostGone();
}

void LanTableClient::hostGone()
{
    // The frame askHost() just took may have ended the watch; followBinding() has then settled the
    // status.
    if (!_watch.isWatching())
        return;
    qCInfo(lcVantrel).noquote() << QString::fromLatin1(_game) << u"table left: its host has gone"_s;
    _watch.stop();
    _tick.reset();
    forgetTable();
    _status = Status::hostGone;
    Q_EMIT hostWentAway();
    Q_EMIT changed();
}

QCoro::Task<bool> LanTableClient::pullActiveTable()
{
    const auto hostId = activeHostDeviceId();
    const auto host = hostId ? _link.device(*hostId) : std::nullopt;
    if (!host)
        co_return false;
    // Goes null if the client is destroyed during the fetch. Unlike in askHost(), a failing fetch
    // throws on to the caller.
    QPointer<LanTableClient> self(this);
    const std::weak_ptr<const void> link = _link.lifetime();
    const std::optional<Json> frame = co_await _link.fetchFrame(*host);
    // The frame is judged against the link's devices: not once it has gone.
    if (!self || link.expired() || !frame)
        co_return false;
    co_return takeFrame(LanGameProtocol::pulledFrame(*host, *frame));
}

} // namespace vantrel
