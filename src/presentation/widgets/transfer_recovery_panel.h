// What a failed send offers: which panel a transfer gets, the one-line state
// of the nearby-link providers, and the two recovery panels, painted into a
// row of the timeline or standing alone under a transfer tile.
#pragma once

#include "domain/core/file_transfer_task.h"
#include "infrastructure/nearby/offline_peer_provider_diagnostic.h"
#include "platform/async.h"
#include "presentation/kit/scene_widget.h"
#include "presentation/texts/transfer_strings.h"

#include <QList>
#include <functional>
#include <optional>

namespace vantrel {

using OfflinePeerDiagnostics = QList<OfflinePeerProviderDiagnostic>;
// The providers' state, delivered once the controller has asked them.
using OfflinePeerDiagnosticsFuture = Completer<OfflinePeerDiagnostics>;
// The providers' state once it arrives; nothing when the request failed (the
// panels then stay "checking").
QCoro::Task<std::optional<OfflinePeerDiagnostics>>
awaitOfflinePeerDiagnostics(OfflinePeerDiagnosticsFuture future);
// An action a panel starts without waiting for it.
using PanelAction = std::function<QCoro::Task<void>()>;

// A failed or rejected send over the LAN that can still reach its peer.
bool isRecoverableLanTransfer(const FileTransferTask &task);
// A failed or rejected send over a nearby link that can still reach its peer.
bool isFailedOfflineTransfer(const FileTransferTask &task);
bool hasFailedOfflineTransfer(const QList<FileTransferTask> &tasks);
// The ids of those of `tasks`, in order.
QStringList failedOfflineTransferIds(const QList<FileTransferTask> &tasks);

QString offlinePeerProviderNameLabel(const TransferStrings &strings, OfflinePeerTransportKind kind);
QString offlinePeerProviderStatusLabel(const TransferStrings &strings,
                                       const OfflinePeerDiagnostics &diagnostics);
// Whether any reason code, message or detail (at any depth) hints at the
// location settings.
bool offlinePeerProviderNeedsLocationSettings(const OfflinePeerDiagnostics &diagnostics);
// The offline panel's own, narrower test: a discovery failure that mentions
// location or permission.
bool offlinePeerDiscoveryNeedsLocation(const OfflinePeerDiagnostics &diagnostics);

// The actions of the panels, offset by the base a host gives them.
inline constexpr int recoveryRetryNetwork = 0;
inline constexpr int recoveryProbe = 1;
// The location button under the provider status.
inline constexpr int recoveryStatusLocationSettings = 2;
// The location button among the actions.
inline constexpr int recoveryLocationSettings = 3;

// Paints the panel into the scene at `origin`, `width` wide; gives its height.
qreal addLanRecoveryPanel(Scene &scene, const QPointF &origin, qreal width,
                          const FileTransferTask &task, const TransferStrings &strings,
                          int actionBase);
// `diagnostics` is nothing until the providers' state has arrived.
qreal addOfflineRecoveryPanel(Scene &scene, const QPointF &origin, qreal width,
                              const std::optional<OfflinePeerDiagnostics> &diagnostics,
                              const TransferStrings &strings, int actionBase);

class LanTransferRecoveryPanel : public SceneWidget
{
    Q_OBJECT

public:
    LanTransferRecoveryPanel(const FileTransferTask &task, const TransferStrings &strings,
                             PanelAction onRefreshDevices, QWidget *parent = nullptr);

protected:
    Scene buildScene(int width) const override;

private:
    FileTransferTask _task;
    TransferStrings _strings;
    PanelAction _onRefreshDevices;
};

class OfflineTransferRecoveryPanel : public SceneWidget
{
    Q_OBJECT

public:
    OfflineTransferRecoveryPanel(const TransferStrings &strings, PanelAction onRefreshDevices,
                                 PanelAction onProbeOfflinePeer, PanelAction onOpenLocationSettings,
                                 std::optional<OfflinePeerDiagnosticsFuture> offlinePeerDiagnostics,
                                 QWidget *parent = nullptr);

    const std::optional<OfflinePeerDiagnostics> &diagnostics() const { return _diagnostics; }

protected:
    Scene buildScene(int width) const override;

private:
    QCoro::Task<void> follow(OfflinePeerDiagnosticsFuture future);

    TransferStrings _strings;
    PanelAction _onRefreshDevices;
    PanelAction _onProbeOfflinePeer;
    PanelAction _onOpenLocationSettings;
    std::optional<OfflinePeerDiagnostics> _diagnostics;
};

// Starts a panel or bubble action without waiting; a failure is logged.
void startPanelAction(const PanelAction &action, const char *what);

} // namespace vantrel
