// A hands-on diagnostic for one nearby provider: starts advertising and
// scanning under its own service id, lists found peers and their connection
// states, connects, accepts, sends a ping or a 64 KiB sample file, and keeps a
// time-stamped log (newest first). It never accepts a connection by itself.
#pragma once

#include "infrastructure/nearby/offline_peer.h"
#include "infrastructure/nearby/offline_peer_connection_state.h"
#include "infrastructure/nearby/offline_peer_event.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace vantrel {

class PlatformOfflinePeerTransport;

class OfflinePeerProbe : public QObject
{
    Q_OBJECT
public:
    static constexpr int maxLogLines = 120;
    static constexpr qint64 sampleFileBytes = 65536;

    // Adopts the transport when it has no parent.
    OfflinePeerProbe(QString localName, PlatformOfflinePeerTransport *transport,
                     QObject *parent = nullptr);
    ~OfflinePeerProbe() override;

    static QString serviceId();

    QList<OfflinePeer> peers() const;
    QStringList logs() const { return _log; }
    bool needsAcceptance(const QString &endpointId) const { return _awaitingAcceptance.contains(endpointId); }
    std::optional<OfflinePeerConnectionState> connectionStateFor(const QString &endpointId) const;
    std::optional<QString> selectedEndpoint() const { return _selected; }
    bool isStarted() const { return _started; }
    bool isAvailable() const { return _available; }
    bool isDisposed() const { return _disposed; }

    void select(const QString &endpointId);

    // Each logs its failure with its label, notifies, and fails with the error.
    QCoro::Task<void> start();
    QCoro::Task<void> stop();
    QCoro::Task<void> connect(QString endpointId);
    QCoro::Task<void> accept(QString endpointId);
    QCoro::Task<void> sendPing(QString endpointId);
    QCoro::Task<void> sendSampleFile(QString endpointId);

    // Stops listening and asks the transport to stop, without waiting; no
    // notifications afterwards. Sample files made so far are removed.
    void dispose();

    // Writes the sample file into a new "vantrel_probe_" folder in the
    // temporary folder and gives its path.
    static QString writeSampleFile();

Q_SIGNALS:
    void changed();

private:
    void subscribe();
    void unsubscribe();
    void handleEvent(const OfflinePeerEvent &event);
    void log(const QString &message);
    void notify();
    QString failWith(const QString &label, const std::exception &error);
    void removeSampleFolders();

    QString _localName;
    QPointer<PlatformOfflinePeerTransport> _transport;
    QStringList _peerOrder;
    QHash<QString, OfflinePeer> _peers;
    QHash<QString, OfflinePeerConnectionState> _states;
    QSet<QString> _awaitingAcceptance;
    QStringList _log;
    QList<QMetaObject::Connection> _subscription;
    bool _started = false;
    bool _available = false;
    bool _disposed = false;
    std::optional<QString> _selected;
    QStringList _sampleFolders;
};

} // namespace vantrel
