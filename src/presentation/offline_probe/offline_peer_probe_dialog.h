// A diagnostic dialog for one nearby-link provider: start advertising and
// scanning under the probe's own service id, see the peers found, connect,
// accept, send a ping text or a test file, and read the probe's log. It owns
// one probe at a time, made for the chosen provider, and disposes of it when
// the provider changes or the dialog closes.
#pragma once

#include "infrastructure/nearby/offline_peer_probe.h"
#include "infrastructure/nearby/offline_peer_transport_kind.h"
#include "presentation/texts/transfer_strings.h"

#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace vantrel {

class PlatformOfflinePeerTransport;

class OfflinePeerProbeDialog : public QDialog
{
    Q_OBJECT

public:
    using TransportFactory =
        std::function<PlatformOfflinePeerTransport *(OfflinePeerTransportKind)>;

    // `localName` is what the probe advertises; blank means "Vantrel".
    OfflinePeerProbeDialog(TransferStrings strings, QString localName,
                           TransportFactory transports = {}, QWidget *parent = nullptr);
    ~OfflinePeerProbeDialog() override;

    OfflinePeerTransportKind kind() const { return _kind; }
    OfflinePeerProbe *probe() const { return _probe; }
    void chooseProvider(OfflinePeerTransportKind kind);

    QPushButton *providerButton(OfflinePeerTransportKind kind) const;
    QPushButton *startButton() const { return _start; }
    QPushButton *stopButton() const { return _stop; }
    QPushButton *connectButton() const { return _connect; }
    QPushButton *acceptButton() const { return _accept; }
    QPushButton *pingButton() const { return _ping; }
    QPushButton *sampleFileButton() const { return _sample; }
    QWidget *peerList() const { return _peers; }
    QPlainTextEdit *logBox() const { return _log; }

    // The name a probe advertises for a given local name.
    static QString advertisedName(const QString &localName);

private:
    void makeProbe();
    void refresh();
    void refreshPeers();
    // Starts an operation without waiting; its failure shows while the dialog does.
    void run(QCoro::Task<void> task, const QString &what);

    TransferStrings _strings;
    QString _localName;
    TransportFactory _transports;
    OfflinePeerTransportKind _kind = OfflinePeerTransportKind::googleNearby;
    QPointer<OfflinePeerProbe> _probe;
    std::array<QPushButton *, 3> _providers{};
    QPushButton *_start;
    QPushButton *_stop;
    QPushButton *_connect;
    QPushButton *_accept;
    QPushButton *_ping;
    QPushButton *_sample;
    QWidget *_peers;
    QVBoxLayout *_peerRows;
    QLabel *_noPeers;
    QPlainTextEdit *_log;
    QStringList _shownPeers;
};

// Shows the dialog over `context` and completes when it closes.
QCoro::Task<void> showOfflinePeerProbeDialog(QWidget *context, TransferStrings strings,
                                             QString localName);

} // namespace vantrel
