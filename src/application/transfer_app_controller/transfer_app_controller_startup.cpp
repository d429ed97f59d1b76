// Start-up of the controller: the named steps with their limits, the loading
// of settings and history, the receive folder and the wiring of every
// service's outputs.
#include "application/transfer_app_controller/transfer_app_controller.h"

#include "application/offline_link/offline_peer_link_controller.h"
#include "application/transfer_app_controller/controller_support.h"
#include "infrastructure/alerts/incoming_message_notifier.h"
#include "infrastructure/alerts/vantrel_alert_presenter.h"
#include "infrastructure/peer/local_http_server.h"
#include "infrastructure/storage/app_settings_store.h"
#include "infrastructure/storage/device_identity_store.h"
#include "infrastructure/storage/transfer_history_store.h"
#include "platform/file_system.h"
#include "platform/logging.h"

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

// "TimeoutException after 0:00:08.000000: <label>".
QString stepTimeoutText(const QString &label, std::chrono::milliseconds limit)
{
    const qint64 total = limit.count();
    const qint64 hours = total / 3600000;
    // Each part is cut to its own range. 61500 ms gives 0 hours, 1 minute, 1 second and 500 * 1000
    // = 500000 microseconds, shown as 0:01:01.500000.
    const qint64 minutes = total / 60000 % 60;
    const qint64 seconds = total / 1000 % 60;
    const qint64 micros = total % 1000 * 1000;
    // The label goes in last, so a percent sign with a digit inside it is not taken for a
    // placeholder by a later arg call.
    return u"TimeoutException after %1:%2:%3.%4: %5"_s.arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(micros, 6, 10, QLatin1Char('0'))
        .arg(label);
}

// Delivers the action's outcome to the step. When the step already gave up
// (its limit passed), or the action failed, `discard` disposes of whatever the
// action made.
template<typename T>
QCoro::Task<void> finishStartupStep(QCoro::Task<T> action, Completer<T> completer,
                                    std::function<void()> discard)
{
    // Stays false when the action throws, and complete() leaves it false when the step was already
    // over. Both cases lead to the discard below.
    bool delivered = false;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await action;
            delivered = completer.complete();
        } else {
            delivered = completer.complete(co_await action);
        }
    } catch (...) {
        completer.completeError(std::current_exception());
    }
    // Steps whose action leaves nothing to clean up pass no discard, and the empty function is
    // skipped.
    if (!delivered && discard)
        discard();
}

} // namespace

// Runs one named step of start-up against a time limit. The action and the timer share one
// completer, and whichever comes first decides the result. A timeout does not cancel the action:
// it runs on, and finishStartupStep disposes of a late result.
template<typename T>
QCoro::Task<T> TransferAppController::runStartupStep(QString label, QCoro::Task<T> action,
                                                     std::chrono::milliseconds limit,
                                                     std::function<void()> discard)
{
    setStatusText(label);
    notifyListeners();
    Completer<T> completer;
    // Spawned instead of awaited, so this step can return at its limit while the action is still
    // running. The copy of the completer shares its state with the one awaited below.
    spawn(finishStartupStep(std::move(action), completer, std::move(discard)), label);
    const auto timer = _environment.clock->startTimer(
        limit, false, [completer, text = stepTimeoutText(label, limit)]() mutable {
            completer.completeError(TimeoutError(text));
        });
    // Returns the action's value or rethrows its error or the TimeoutError, which ends runStartup
    // and becomes the status text in start().
    co_return co_await completer;
}

QCoro::Task<void> TransferAppController::start()
{
    // A call during start-up or after a finished one does nothing. After a failure both flags are
    // false, so start() can be called again.
    if (_isStarting || _isStarted)
        co_return;
    QPointer<TransferAppController> self(this);
    _isStarting = true;
    setStatusText(u"Starting local service"_s);
    notifyListeners();
    try {
        co_await runStartup();
    } catch (const std::exception &error) {
        // The controller may have been destroyed during the wait; its members must not be touched
        // before this check.
        if (!self)
            co_return;
        qCWarning(lcVantrel).noquote() << "start-up failed:" << displayTextOf(error).simplified();
        setStatusText(u"Startup failed: "_s + errorText(error));
    }
    if (!self)
        co_return;
    // Also reached when the network was not ready: runStartup then returns normally with
    // _isStarted still false.
    _isStarting = false;
    notifyListeners();
}

// The order matters: history needs the saved limit and switch from the settings, the HTTP service
// needs the identity and the receive folder, and discovery needs the port of the started service.
// After each wait the controller is checked before its members are used again.
QCoro::Task<void> TransferAppController::runStartup()
{
    QPointer<TransferAppController> self(this);
    co_await runStartupStep(u"Loading settings"_s, loadSettings());
    if (!self)
        co_return;
    co_await runStartupStep(u"Loading local history"_s, loadHistory());
    if (!self)
        co_return;

    // Notifications are not needed for the steps below, so their set-up runs alongside and its
    // errors do not stop start-up.
    spawn(ignoringErrors(_incomingMessageNotifier->initialize()), u"notifier set-up"_s);
    // The pointers are parameters rather than captures: the coroutine frame keeps copies of
    // parameters, while the lambda object itself is gone at the end of this statement. The shared
    // pointer keeps the presenter alive until its set-up is over.
    spawn(
        [](QPointer<TransferAppController> controller,
           std::shared_ptr<VantrelAlertPresenter> presenter) -> QCoro::Task<void> {
            co_await ignoringErrors(presenter->initialize());
            // The badge is brought up to date after the set-up, whether or not that succeeded.
            if (controller)
                controller->syncAppBadge();
        }(self, _alertPresenter),
        u"alert set-up"_s);

    const PlatformNetworkReadiness readiness =
        co_await runStartupStep(u"Preparing network access"_s, _environment.prepareNetwork());
    if (!self)
        co_return;
    // Not treated as an error: the message becomes the status, and no identity is loaded and no
    // service is made in this attempt.
    if (!readiness.ready) {
        setStatusText(readiness.message);
        co_return;
    }

    DeviceIdentity identity =
        co_await runStartupStep(u"Loading local identity"_s, _identityStore->loadOrCreate());
    if (!self)
        co_return;
    identity.instanceId = _runtimeInstanceId;
    // Listeners can show the identity from here on, but applyDiscoverySettings still holds back
    // until _httpService is set as well.
    _identity = identity;
    notifyListeners();

    const QString receiveDirectory =
        co_await runStartupStep(u"Opening receive folder"_s, resolveConfiguredReceiveDirectory());
    if (!self)
        co_return;

    // Kept in a local pointer until the address is known. Until then _httpService stays unset, and
    // the rest of the controller does not treat the service as running.
    QPointer<LocalHttpServer> service = createHttpService(identity, receiveDirectory);
    // A service that binds after start-up gave up on it would answer peers
    // with nobody listening. (Named first: g++ 12 destroys the temporaries
    // of a co_await expression twice.)
    std::function<void()> closeService = [service] {
        if (service)
            service->deleteLater();
    };
    auto starting = service->start();
    // The default limit is spelled out only because the discard function comes after it in the
    // parameter list.
    co_await runStartupStep(u"Starting local HTTP service"_s, std::move(starting), startupStepLimit,
                            std::move(closeService));
    if (!self)
        co_return;
    QHostAddress address;
    try {
        // Two limits are nested here. The inner wait turns a late or failed lookup into the
        // loopback address, so start-up goes on; the outer one can still end the step with an
        // error.
        address = co_await runStartupStep(u"Resolving local address"_s,
                                          preferredAddressWithin(addressWait), addressStepLimit);
        if (!self)
            co_return;
        // There is no wait between connecting the signals and setting _httpService, so no other
        // code sees one without the other.
        connectHttpService(service);
        _httpService = service;
        _localHostAddress = address.toString();
    } catch (...) {
        // A service that is running but was not taken over is removed before the error goes on.
        // The service pointer is tested first: the controller is its parent, so once the
        // controller is gone this pointer is null and the member is not read.
        if (service && service != _httpService)
            service->deleteLater();
        throw;
    }
    _isStarted = true;
    const int port = localPort().value_or(0);
    setStatusText(readiness.message + u" Listening on port "_s + QString::number(port));

    // Started without waiting, after the final status: a failure of theirs,
    // even one that comes at once, replaces it.
    if (_settings.lanDiscoveryEnabled)
        spawn(startLanDiscoveryServices(address, identity, port), u"LAN discovery"_s);
    if (_settings.bluetoothDiscoveryEnabled)
        startBluetoothDiscoveryService(identity);
    // The folder and the connections are in place before the link starts, so what it reports from
    // its first moment on is heard.
    _offlinePeerLink->setReceiveFolder(receiveDirectory);
    connectOfflineLink();
    spawn(_offlinePeerLink->start(identity, localEndpoint().value_or(QString())),
          u"offline peer link"_s);
    startPruneTimer();
}

// Runs a piece of work once for all callers. The first caller creates the completer and does the
// work; callers arriving meanwhile wait on the same completer, and later ones find it completed.
// For example, updateLanguageCode called while start() is loading the settings waits for that load
// and does not begin a second one.
QCoro::Task<void>
TransferAppController::runOnce(std::optional<Completer<void>> TransferAppController::*run,
                               QCoro::Task<void> (TransferAppController::*work)())
{
    if (this->*run) {
        // A copy, so the wait does not depend on the member, which goes away with the controller.
        const Completer<void> done = *(this->*run);
        co_await done;
        co_return;
    }
    (this->*run).emplace();
    // The member is filled before the work begins, so a caller that arrives during the work finds
    // it. This copy lets the waiting callers be released even if the controller is destroyed
    // meanwhile.
    Completer<void> done = *(this->*run);
    co_await (this->*work)();
    // Both loads catch their own exceptions and turn them into status text, so a failed load
    // completes here too and is not tried again by later calls.
    done.complete();
}

QCoro::Task<void> TransferAppController::loadSettings()
{
    co_await runOnce(&TransferAppController::_settingsLoad,
                     &TransferAppController::loadSettingsOnce);
}

// When the file cannot be read, _settings keeps the values it had, the failure becomes the status
// and start-up continues.
QCoro::Task<void> TransferAppController::loadSettingsOnce()
{
    QPointer<TransferAppController> self(this);
    std::optional<QString> failure;
    try {
        AppSettings loaded = co_await _settingsStore->load();
        if (!self)
            co_return;
        _settings = std::move(loaded);
        // The blocked state is taken from the new settings first, because the clean-up of the
        // visible list after it depends on that state.
        syncBlockedStateFromSettings();
        removeBlockedDevicesFromVisibleList();
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (failure && self)
        setStatusText(u"Settings could not be loaded: "_s + *failure);
}

QCoro::Task<void> TransferAppController::loadHistory()
{
    co_await runOnce(&TransferAppController::_historyLoad, &TransferAppController::loadHistoryOnce);
}

// Fills the message, transfer and group lists from disk, or empties the files when history is
// switched off. It reads _settings, so the settings have to be loaded first, as runStartup does.
QCoro::Task<void> TransferAppController::loadHistoryOnce()
{
    QPointer<TransferAppController> self(this);
    std::optional<QString> failure;
    // Keeps the first failure only: if messages and groups both fail, the status shows the error
    // of the messages.
    const auto noteFailure = [&failure](const std::exception &error) {
        if (!failure)
            failure = errorText(error);
    };
    if (!_settings.saveHistory) {
        try {
            // Empty lists replace what earlier runs left on disk. All three writes are started
            // before the first is awaited.
            auto messages = _historyStore->saveMessages({});
            auto transfers = _historyStore->saveTransfers({});
            auto groups = _historyStore->saveGroups({});
            co_await messages;
            co_await transfers;
            co_await groups;
        } catch (const std::exception &error) {
            noteFailure(error);
        }
    } else {
        // Each file on its own: one that cannot be read leaves the others
        // loaded (and is not written over by the next save of a list that was
        // never read).
        const qsizetype limit = _settings.historyLimit;
        bool loadedAny = false;
        try {
            const QList<IncomingMessage> messages = co_await _historyStore->loadMessages();
            if (!self)
                co_return;
            // first() must not be asked for more than the list holds, hence the minimum: with a
            // limit of 100 and 35 saved messages it takes 35, with 250 saved it takes 100.
            _messages = messages.first(std::min(limit, messages.size()));
            loadedAny = loadedAny || !_messages.isEmpty();
        } catch (const std::exception &error) {
            noteFailure(error);
        }
        try {
            const QList<FileTransferTask> transfers = co_await _historyStore->loadTransfers();
            if (!self)
                co_return;
            // Built aside and assigned in one go, so _transfers does not hold a half-restored
            // list.
            QList<FileTransferTask> restored;
            for (qsizetype i = 0; i < std::min(limit, transfers.size()); ++i)
                restored.append(restoreTransfer(transfers.at(i)));
            _transfers = restored;
            loadedAny = loadedAny || !_transfers.isEmpty();
        } catch (const std::exception &error) {
            noteFailure(error);
        }
        try {
            const QList<GroupConversation> groups = co_await _historyStore->loadGroups();
            if (!self)
                co_return;
            // The history limit does not apply to groups. If an id occurs twice in the file, the
            // later entry replaces the earlier one.
            _groups.clear();
            for (const GroupConversation &group : groups)
                _groups.insert(group.id, group);
        } catch (const std::exception &error) {
            noteFailure(error);
        }
        if (loadedAny)
            notifyListeners();
    }
    if (failure && self)
        setStatusText(u"History could not be loaded: "_s + *failure);
}

FileTransferTask TransferAppController::restoreTransfer(const FileTransferTask &task)
{
    switch (task.status) {
    // These states depended on a running exchange that ended with the last run, so the task comes
    // back as failed with a reason instead of seeming to be under way.
    case FileTransferStatus::waitingForReceiver:
    case FileTransferStatus::awaitingDecision:
    case FileTransferStatus::queued:
    case FileTransferStatus::transferring:
        return task.copyWith({.errorMessage = u"Transfer interrupted before the app closed."_s,
                              .status = FileTransferStatus::failed});
    // A paused transfer stays paused; only the speed saved with it is reset, since nothing is
    // moving now.
    case FileTransferStatus::paused:
        return task.copyWith({.speedBytesPerSecond = 0});
    default:
        return task;
    }
}

// Gives the folder to receive into. A path that is empty or only spaces selects the platform's
// default; any other path is made ready before it is returned.
QCoro::Task<QString> TransferAppController::resolveConfiguredReceiveDirectory()
{
    const QString configured = _settings.receiveDirectoryPath.trimmed();
    if (configured.isEmpty())
        co_return co_await _environment.defaultReceiveDirectory();
    ensureDirectory(configured);
    co_return configured;
}

QCoro::Task<QHostAddress>
TransferAppController::preferredAddressWithin(std::chrono::milliseconds wait)
{
    try {
        co_return co_await withTimeout(_environment.preferredIpv4Address(), wait,
                                       u"The local address did not come in time."_s,
                                       _environment.clock);
    } catch (const std::exception &) {
        co_return QHostAddress(QHostAddress::LocalHost);
    }
}

// Builds the HTTP service from the identity and the settings as they are now; later changes reach
// it through updateReceiveSettings and saveAndPublishIdentity. The controller becomes its parent,
// and runStartup still has to start and connect it.
LocalHttpServer *TransferAppController::createHttpService(const DeviceIdentity &identity,
                                                          const QString &receiveDirectory)
{
    LocalHttpServer::Arguments arguments;
    arguments.identity = identity;
    arguments.instanceId = _runtimeInstanceId;
    arguments.receiveDirectory = receiveDirectory;
    arguments.batchReceivePolicy = _settings.batchReceivePolicy;
    arguments.receivePinHash = _settings.receivePinHash;
    arguments.receivePinSalt = _settings.receivePinSalt;
    arguments.requirePinForUntrustedDevices = _settings.requirePinForUntrustedDevices;
    arguments.trustedDevices = trustedDevicesForStorage();
    // The service's questions are answered from the controller's current state, so a newly blocked
    // device counts without an update call. With the controller gone the answer is false.
    arguments.isBlocked = [self = QPointer(this)](const QString &deviceId) {
        return self && self->isBlocked(deviceId);
    };
    arguments.isKnownDevice = [self = QPointer(this)](const QString &deviceId,
                                                      const QString &publicKey) {
        return self && self->isKnownDevice(deviceId, publicKey);
    };
    // Each game route gets its own provider, stored under the game's key.
    for (const LanGameRoute &route : lanGameRoutes())
        arguments.snapshotProviders[route.game] = snapshotForwarder(route.game);
    return new LocalHttpServer(std::move(arguments), this);
}

void TransferAppController::connectHttpService(LocalHttpServer *service)
{
    // Keys already pinned are handed over before any signal is connected, so the service has them
    // before its reports reach the controller.
    for (auto it = _pinnedKeys.cbegin(); it != _pinnedKeys.cend(); ++it)
        service->pinSeenDeviceKey(it.key(), it->publicKey);
    // Queued: a handler runs after the request's handler went on.
    const auto queued = Qt::QueuedConnection;
    using C = TransferAppController;
    listen(this, service, &LocalHttpServer::incomingMessage, "incoming message",
           &C::rememberMessage, queued);
    listen(this, service, &LocalHttpServer::transferUpdated, "transfer update",
           &C::rememberTransfer, queued);
    listen(this, service, &LocalHttpServer::deviceSeen, "seen device", &C::rememberDevice, queued);
    listen(this, service, &LocalHttpServer::faceToFaceGroupJoinRequested, "face-to-face join",
           &C::rememberFaceToFaceGroupJoin, queued);
    // Call signals go through a named chain, which handles them one after another even when a
    // handler waits. Group calls use a chain of their own, so a slow group signal does not hold up
    // a direct call.
    listen(
        this, service, &LocalHttpServer::callSignalReceived, "call signal",
        [](C *controller, const LanCallSignal &signal) {
            controller->enqueueSignal(u"call"_s, signal, &C::handleCallSignal);
        },
        queued);
    listen(
        this, service, &LocalHttpServer::groupCallSignalReceived, "group call signal",
        [](C *controller, const LanGroupCallSignal &signal) {
            controller->enqueueSignal(u"groupCall"_s, signal, &C::handleGroupCallSignal);
        },
        queued);
    listen(this, service, &LocalHttpServer::annotationEventReceived, "annotation event",
           &C::rememberAnnotationEvent, queued);
    // Direct: the service hands a frame over on a turn of its own, and holds
    // the memory the frame takes until its handlers are done.
    listen(this, service, &LocalHttpServer::gameFrameReceived, "game frame", &C::relayGameFrame);
    listen(
        this, service, &LocalHttpServer::receivePinGuessed, "receive PIN guessed",
        [](C *controller) {
            controller->_receivePinGuessed = true;
            controller->notifyListeners();
        },
        queued);
}

void TransferAppController::connectOfflineLink()
{
    // A second round of connections would deliver every event twice, so the flag lets the wiring
    // happen once per controller.
    if (_offlineLinkConnected)
        return;
    _offlineLinkConnected = true;
    OfflinePeerLinkController *link = _offlinePeerLink;
    using C = TransferAppController;
    listen(this, link, &OfflinePeerLinkController::devices, "offline device", &C::rememberDevice);
    listen(this, link, &OfflinePeerLinkController::lostDevices, "lost offline device",
           &C::forgetOfflinePeerDevice);
    // The promotion is a coroutine, so it is spawned and the signal handler returns at once. The
    // candidate is passed by value because the reference from the signal may not outlive the
    // handler.
    listen(this, link, &OfflinePeerLinkController::lanEndpointCandidates, "offline LAN endpoint",
           [](C *controller, const OfflinePeerLanEndpointCandidate &candidate) {
               spawn(
                   [](QPointer<C> self,
                      OfflinePeerLanEndpointCandidate candidate) -> QCoro::Task<void> {
                       if (self)
                           co_await self->promoteOfflineLanEndpointCandidate(candidate);
                   }(controller, candidate),
                   u"offline LAN endpoint"_s);
           });
    listen(this, link, &OfflinePeerLinkController::messages, "offline message",
           &C::rememberMessage);
    listen(this, link, &OfflinePeerLinkController::transfers, "offline transfer",
           &C::rememberTransfer);
    listen(this, link, &OfflinePeerLinkController::warnings, "offline warning",
           [](C *controller, const QString &warning) {
               // Filed under its own kind, which marks the warning as coming from offline peer
               // discovery.
               controller->rememberLocalNetworkWarning(
                   LocalNetworkWarningKind::offlinePeerDiscovery, warning);
           });
}

} // namespace vantrel
