/*
 * Sets up the controller with its collaborators and holds the state that screens read: status
 * text, network warning and local endpoint. Environment entries the caller left empty get platform
 * defaults before other members use them. State changes reach listeners through notifyListeners,
 * which gathers calls made close together into one queued changed() signal. History writes are
 * finished when the application is about to quit and again on destruction.
 */
#include "application/transfer_app_controller/transfer_app_controller.h"

#include "application/offline_link/offline_peer_link_controller.h"
#include "infrastructure/alerts/incoming_message_notifier.h"
#include "infrastructure/alerts/vantrel_alert_presenter.h"
#include "infrastructure/discovery/apple_bonjour_discovery_service.h"
#include "infrastructure/discovery/ble_nearby_discovery_service.h"
#include "infrastructure/discovery/local_only_hotspot_control.h"
#include "infrastructure/discovery/platform_ble_connection_exchange.h"
#include "infrastructure/discovery/wifi_hotspot_join_control.h"
#include "infrastructure/media/webrtc_lan_call_media_session.h"
#include "infrastructure/peer/local_http_server.h"
#include "infrastructure/storage/app_settings_store.h"
#include "infrastructure/storage/device_identity_store.h"
#include "infrastructure/storage/local_folders.h"
#include "infrastructure/storage/transfer_history_store.h"
#include "platform/secure_random.h"

namespace vantrel {

namespace {

TransferAppController::Environment withDefaults(TransferAppController::Environment environment)
{
    // The clock is filled in first because the default media factory below is built with it.
    if (!environment.clock)
        environment.clock = Clock::system();
    if (!environment.preferredIpv4Address) {
        environment.preferredIpv4Address = [] {
            return MdnsDiscoveryService::preferredIpv4Address();
        };
    }
    if (!environment.defaultReceiveDirectory)
        environment.defaultReceiveDirectory = [] { return resolveReceiveDirectory(); };
    if (!environment.appSupportDirectory)
        environment.appSupportDirectory = [] { return resolveAppSupportDirectory(); };
    if (!environment.prepareNetwork) {
        // The lambda captures nothing, so its coroutine does not depend on the closure staying
        // alive; preparation lives in the coroutine frame until prepare() is done.
        environment.prepareNetwork = []() -> QCoro::Task<PlatformNetworkReadiness> {
            PlatformNetworkPreparation preparation;
            co_return co_await preparation.prepare();
        };
    }
    if (!environment.callMediaFactory) {
        environment.callMediaFactory = std::make_shared<WebRtcLanCallMediaFactory>(
            LanCallMediaDevices::system(), environment.clock);
    }
    return environment;
}

} // namespace

// Members initialise in declaration order, not in the order written here, so _environment must be
// declared before _callMediaFactory, and _settingsStore before _settingsWriter, which copy from
// them.
TransferAppController::TransferAppController(
    std::shared_ptr<VantrelAlertPresenter> alertPresenter,
    std::shared_ptr<TransferHistoryStore> historyStore,
    std::shared_ptr<DeviceIdentityStore> identityStore,
    std::shared_ptr<IncomingMessageNotifier> incomingMessageNotifier,
    std::shared_ptr<AppSettingsStore> settingsStore, Environment environment, QObject *parent)
    : QObject(parent), _alertPresenter(std::move(alertPresenter)),
      _historyStore(std::move(historyStore)), _identityStore(std::move(identityStore)),
      _incomingMessageNotifier(std::move(incomingMessageNotifier)),
      _settingsStore(std::move(settingsStore)), _environment(withDefaults(std::move(environment))),
      _localOnlyHotspotControl(std::make_unique<PlatformLocalOnlyHotspotControl>()),
      _wifiHotspotJoinControl(std::make_unique<PlatformWifiHotspotJoinControl>()),
      _runtimeInstanceId(randomHex(16)), _callMediaFactory(_environment.callMediaFactory),
      _settingsWriter([store = _settingsStore](AppSettings settings) {
          return store->save(std::move(settings));
      })
{
    // A window that outlives the event loop would otherwise take the last
    // changes with it.
    if (auto *application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this,
                &TransferAppController::finishHistoryWrites);
    }
    _bleExchange = new PlatformBleConnectionExchange(this);
    // Transports given in the environment replace the platform's candidates entirely; the two sets
    // are not merged.
    _offlinePeerLink = new OfflinePeerLinkController(
        _environment.offlineTransports ? *_environment.offlineTransports
                                       : RoutedOfflinePeerTransport::platformCandidates(),
        this);
}

TransferAppController::~TransferAppController()
{
    // Covers a controller destroyed before the application quits, or one built without an
    // application. After aboutToQuit this is a second call, so finishHistoryWrites must bear being
    // repeated.
    finishHistoryWrites();
}

void TransferAppController::notifyListeners()
{
    // Reset before the pending check: a reader may have rebuilt the cache since the notice was
    // queued, and a further change makes that copy stale as well.
    _conversationPartners.reset();
    if (_changePending)
        return;
    _changePending = true;
    // Three calls within one handler give a single changed() once control returns to the event
    // loop, when the state is complete. With this as context, the queued call is dropped if the
    // controller is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so a listener that changes something queues a new notice
            // instead of having it swallowed.
            _changePending = false;
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

void TransferAppController::setStatusText(const std::optional<QString> &text)
{
    // Only stores the text; listeners hear of it when the caller goes on to notifyListeners.
    _statusText = text;
}

void TransferAppController::rememberLocalNetworkWarning(LocalNetworkWarningKind kind,
                                                        const QString &text)
{
    const QString trimmed = text.trimmed();
    // Blank text leaves an earlier warning standing rather than clearing it.
    if (trimmed.isEmpty())
        return;
    // simplified() keeps the log entry on one line, while the text shown keeps its inner line
    // breaks.
    qCWarning(lcVantrel).noquote() << "network warning:" << trimmed.simplified();
    showLocalNetworkWarning(kind, trimmed);
}

void TransferAppController::showLocalNetworkWarning(LocalNetworkWarningKind kind,
                                                    const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    // Warning and status text are both set before the one notice, so listeners do not see one
    // without the other.
    _localNetworkWarning = LocalNetworkWarning{kind, trimmed};
    _statusText = trimmed;
    notifyListeners();
}

std::optional<int> TransferAppController::localPort() const
{
    if (!_httpService)
        return std::nullopt;
    return int(_httpService->port());
}

std::optional<QString> TransferAppController::localEndpoint() const
{
    const auto port = localPort();
    // Both halves are needed: a known address without a running service, or a service without a
    // known address, gives nothing rather than a partial endpoint.
    if (!_localHostAddress || !port)
        return std::nullopt;
    return *_localHostAddress + u':' + QString::number(*port);
}

QCoro::Task<QList<OfflinePeerProviderDiagnostic>>
TransferAppController::offlinePeerProviderDiagnostics()
{
    co_return co_await _offlinePeerLink->providerDiagnostics();
}

} // namespace vantrel
