/*
 * Drives one nearby transport by hand and mirrors what it reports. Commands are coroutines that
 * call the transport, while results such as found peers and state changes arrive separately
 * through handleEvent(), which updates the shared peer, state and selection members, logs a line
 * and emits changed(). start() must get through its availability check before events are heard,
 * and stop() or dispose() ends the listening. Because the probe or the transport can be destroyed
 * while a command is suspended, both are held through QPointer and the probe is checked again
 * before its members are used.
 */
#include "infrastructure/nearby/offline_peer_probe.h"

#include "infrastructure/nearby/platform_offline_peer_transport.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/iso_time.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>

namespace vantrel {

using namespace Qt::StringLiterals;

OfflinePeerProbe::OfflinePeerProbe(QString localName, PlatformOfflinePeerTransport *transport,
                                   QObject *parent)
    : QObject(parent), _localName(std::move(localName)), _transport(transport)
{
    // A transport that already has a parent keeps it, so it may be destroyed before the probe; the
    // QPointer member then becomes null.
    if (transport && !transport->parent())
        transport->setParent(this);
}

OfflinePeerProbe::~OfflinePeerProbe()
{
    unsubscribe();
    removeSampleFolders();
}

QString OfflinePeerProbe::serviceId()
{
    return u"com.quorlin.vantrel.offline_probe"_s;
}

QList<OfflinePeer> OfflinePeerProbe::peers() const
{
    QList<OfflinePeer> peers;
    // The hash has no stable order, so _peerOrder supplies the order of discovery. handleEvent()
    // adds to and removes from both together, which keeps each lookup here successful.
    for (const auto &endpointId : _peerOrder)
        peers.append(_peers.value(endpointId));
    return peers;
}

std::optional<OfflinePeerConnectionState> OfflinePeerProbe::connectionStateFor(const QString &endpointId) const
{
    const auto it = _states.constFind(endpointId);
    if (it == _states.constEnd())
        return std::nullopt;
    return *it;
}

void OfflinePeerProbe::select(const QString &endpointId)
{
    _selected = endpointId;
    notify();
}

void OfflinePeerProbe::log(const QString &message)
{
    const QString time = QTime::currentTime().toString(u"HH:mm:ss"_s);
    _log.prepend(u"["_s + time + u"] "_s + message);
    while (_log.size() > maxLogLines)
        _log.removeLast();
}

void OfflinePeerProbe::notify()
{
    if (!_disposed)
        Q_EMIT changed();
}

QString OfflinePeerProbe::failWith(const QString &label, const std::exception &error)
{
    const QString text = errorText(error);
    log(label + u": "_s + text);
    notify();
    return text;
}

void OfflinePeerProbe::subscribe()
{
    // A start that fails after subscribing leaves the connections in place; this check keeps the
    // next start() from connecting again and handling each event twice.
    if (!_subscription.isEmpty() || !_transport)
        return;
    // The qualified name is required, because the probe's own connect() hides QObject::connect
    // within the class.
    _subscription.append(QObject::connect(_transport, &OfflinePeerTransport::eventReceived, this,
                                          &OfflinePeerProbe::handleEvent));
    _subscription.append(QObject::connect(_transport, &OfflinePeerTransport::eventFailed, this,
                                          [this](const QString &text) { log(u"Event error: "_s + text); }));
}

void OfflinePeerProbe::unsubscribe()
{
    for (const auto &connection : std::as_const(_subscription))
        QObject::disconnect(connection);
    _subscription.clear();
}

QCoro::Task<void> OfflinePeerProbe::start()
{
    if (_started || !_transport)
        co_return;
    QPointer<OfflinePeerProbe> self(this);
    QPointer<PlatformOfflinePeerTransport> transport = _transport;
    // The name is taken before the first suspension, since the transport may be gone by the time
    // it is logged.
    const QString name = transportName(transport->kind());
    log(u"Checking "_s + name);
    try {
        const bool available = co_await transport->isAvailable();
        if (!self)
            co_return;
        _available = available;
        if (!available) {
            log(name + u" is unavailable"_s);
            notify();
            co_return;
        }
        // Listening begins before advertising and scanning, so that peers reported while these
        // calls are still pending are not missed.
        subscribe();
        co_await transport->startAdvertising(serviceId(), _localName,
                                             ChannelValue::emptyMap().with(u"probe"_s, true));
        if (!self || !transport)
            co_return;
        co_await transport->startDiscovery(serviceId(), ChannelValue::emptyMap());
        if (!self)
            co_return;
        // Set only after both calls succeeded. A failure leaves it false, and start() can then be
        // called again.
        _started = true;
        log(u"Advertising and scanning"_s);
        notify();
    } catch (const std::exception &error) {
        if (self)
            failWith(u"Start failed"_s, error);
        // Rethrown even when the probe is gone, so that the awaiting caller still learns of the
        // failure.
        throw;
    }
}

QCoro::Task<void> OfflinePeerProbe::stop()
{
    QPointer<OfflinePeerProbe> self(this);
    // Disconnecting first keeps events raised during the stop from altering the state. Found peers
    // and the selection outlast a stop; only connection states and pending acceptances are
    // cleared.
    unsubscribe();
    if (_transport)
        co_await _transport->stop();
    if (!self)
        co_return;
    _started = false;
    _awaitingAcceptance.clear();
    _states.clear();
    log(u"Stopped"_s);
    notify();
}

// The id is taken by value because a coroutine's reference parameter could dangle after a
// suspension.
QCoro::Task<void> OfflinePeerProbe::connect(QString endpointId)
{
    QPointer<OfflinePeerProbe> self(this);
    _selected = endpointId;
    // Shown as connecting before the provider answers; later states come from connection events
    // and overwrite this entry.
    _states.insert(endpointId, OfflinePeerConnectionState::connecting);
    log(u"Connecting to "_s + endpointId);
    notify();
    try {
        if (!_transport)
            throw StateError(u"Offline peer provider is unavailable."_s);
        co_await _transport->requestConnection(endpointId, ChannelValue::emptyMap());
    } catch (const std::exception &error) {
        if (self)
            failWith(u"Connect failed"_s, error);
        throw;
    }
}

QCoro::Task<void> OfflinePeerProbe::accept(QString endpointId)
{
    QPointer<OfflinePeerProbe> self(this);
    // Cleared ahead of the request, so needsAcceptance() is already false when the notification
    // below goes out.
    _awaitingAcceptance.remove(endpointId);
    log(u"Accepting "_s + endpointId);
    notify();
    try {
        if (!_transport)
            throw StateError(u"Offline peer provider is unavailable."_s);
        co_await _transport->acceptConnection(endpointId, true);
    } catch (const std::exception &error) {
        if (self)
            failWith(u"Accept failed"_s, error);
        throw;
    }
}

QCoro::Task<void> OfflinePeerProbe::sendPing(QString endpointId)
{
    QPointer<OfflinePeerProbe> self(this);
    try {
        if (!_transport)
            throw StateError(u"Offline peer provider is unavailable."_s);
        // The ping is UTF-8 text, the form in which handleEvent() logs received bytes.
        const QByteArray payload =
            QString(u"Vantrel probe ping "_s + formatIso8601(QDateTime::currentDateTime())).toUtf8();
        const QString payloadId = co_await _transport->sendBytes(endpointId, payload);
        if (!self)
            co_return;
        log(u"Sent ping payload "_s + payloadId);
        notify();
    } catch (const std::exception &error) {
        if (self)
            failWith(u"Send ping failed"_s, error);
        throw;
    }
}

QCoro::Task<void> OfflinePeerProbe::sendSampleFile(QString endpointId)
{
    QPointer<OfflinePeerProbe> self(this);
    QString path;
    try {
        if (!_transport)
            throw StateError(u"Offline peer provider is unavailable."_s);
        path = writeSampleFile();
        // Recorded before the suspension, so that the destructor or dispose() removes the folder
        // even if the probe ends during the send. After a successful send the folder also stays
        // until then.
        _sampleFolders.append(QFileInfo(path).absolutePath());
        const QString payloadId = co_await _transport->sendFile(endpointId, path);
        if (!self)
            co_return;
        log(u"Sent sample file payload "_s + payloadId + u" ("_s + QString::number(QFileInfo(path).size())
            + u" bytes)"_s);
        notify();
    } catch (const std::exception &error) {
        if (self) {
            // A sample that was never handed over is of no further use.
            if (!path.isEmpty()) {
                const QString folder = QFileInfo(path).absolutePath();
                _sampleFolders.removeAll(folder);
                QDir(folder).removeRecursively();
            }
            failWith(u"Send sample file failed"_s, error);
        }
        throw;
    }
}

QString OfflinePeerProbe::writeSampleFile()
{
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(u"vantrel_probe_XXXXXX"_s));
    if (!folder.isValid())
        throw FileSystemError(u"Could not create a temporary folder."_s, QDir::tempPath());
    // The folder must outlive this local object, so removal passes to the caller; the failure
    // branch below removes it explicitly.
    folder.setAutoRemove(false);
    const QString path = QDir(folder.path()).filePath(u"probe-64kb.bin"_s);
    QByteArray bytes(sampleFileBytes, Qt::Uninitialized);
    // The values run from 0 to 250 and repeat, so byte 251 is 0 again and byte 256 is 5. Every
    // byte has to be assigned, as the array starts uninitialized.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i % 251);
    QFile file(path);
    // Writes are buffered, so the flush is needed to make a late write error show up here and not
    // go unnoticed when the file closes.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        folder.remove();
        throw FileSystemError(u"Could not write the sample file."_s, path);
    }
    return path;
}

void OfflinePeerProbe::removeSampleFolders()
{
    for (const auto &folder : std::as_const(_sampleFolders))
        QDir(folder).removeRecursively();
    _sampleFolders.clear();
}

void OfflinePeerProbe::dispose()
{
    if (_disposed)
        return;
    // Set before anything else, so that notify() and handleEvent() do nothing from here on and a
    // second call returns early.
    _disposed = true;
    unsubscribe();
    // The stop runs detached, because this function is not a coroutine and cannot await it.
    if (_transport)
        spawn(_transport->stop(), u"offline probe stop"_s);
    removeSampleFolders();
}

// Each branch updates the members and logs, and a single notification follows, so listeners see
// the finished state of the event.
void OfflinePeerProbe::handleEvent(const OfflinePeerEvent &event)
{
    if (_disposed)
        return;
    std::visit(
        [this](const auto &item) {
            using Item = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<Item, OfflinePeerFound>) {
                const QString &id = item.peer.endpointId;
                // A peer that is reported again gets its details refreshed but keeps its place in
                // the list.
                if (!_peers.contains(id))
                    _peerOrder.append(id);
                _peers.insert(id, item.peer);
                if (!_selected)
                    _selected = id;
                log(u"Found "_s + item.peer.name + u" ("_s + id + u")"_s);
            } else if constexpr (std::is_same_v<Item, OfflinePeerLost>) {
                _peers.remove(item.endpointId);
                _peerOrder.removeAll(item.endpointId);
                _states.remove(item.endpointId);
                _awaitingAcceptance.remove(item.endpointId);
                // The order list was shortened above, so its first entry is a remaining peer: with
                // A and B found and A selected, losing A selects B.
                if (_selected == item.endpointId) {
                    if (_peerOrder.isEmpty())
                        _selected.reset();
                    else
                        _selected = _peerOrder.first();
                }
                log(u"Lost "_s + item.endpointId);
            } else if constexpr (std::is_same_v<Item, OfflinePeerConnectionChanged>) {
                _states.insert(item.endpointId, item.state);
                // Any state other than awaiting acceptance ends the wait, including a failure or a
                // disconnect.
                if (item.state == OfflinePeerConnectionState::awaitingAcceptance)
                    _awaitingAcceptance.insert(item.endpointId);
                else
                    _awaitingAcceptance.remove(item.endpointId);
                // A state can arrive for an endpoint that was never reported as found, so the
                // selection need not appear in peers().
                if (!_selected)
                    _selected = item.endpointId;
                QString line = u"Connection "_s + item.endpointId + u": "_s + toWire(item.state);
                if (item.message)
                    line += u" ("_s + *item.message + u")"_s;
                log(line);
            } else if constexpr (std::is_same_v<Item, OfflinePeerBytesReceived>) {
                log(u"Received bytes from "_s + item.endpointId + u": "_s + QString::fromUtf8(item.payload));
            } else if constexpr (std::is_same_v<Item, OfflinePeerFileReceived>) {
                log(u"Received file "_s + item.payloadId + u" from "_s + item.endpointId + u": "_s
                    + item.fileName.value_or(item.path));
            } else if constexpr (std::is_same_v<Item, OfflinePeerTransferProgress>) {
                QString line = u"Progress "_s + item.payloadId + u" from "_s + item.endpointId + u": "_s
                               + QString::number(item.transferredBytes);
                // With a known total the line ends in "1024/65536", otherwise just in "1024".
                if (item.totalBytes)
                    line += u"/"_s + QString::number(*item.totalBytes);
                log(line);
            } else if constexpr (std::is_same_v<Item, OfflinePeerTransportError>) {
                QString line = u"Error "_s + item.code;
                if (item.endpointId)
                    line += u" on "_s + *item.endpointId;
                log(line + u": "_s + item.message);
            }
        },
        event);
    notify();
}

} // namespace vantrel
