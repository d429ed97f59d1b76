/*
 * Presents several nearby providers as one by keeping at most one of them active. startAdvertising
 * and startDiscovery make the choice: candidates are checked, activated and started in list order
 * until one succeeds, and one that fails to start is recorded and deactivated before the next is
 * tried. Connection and sending calls rely on that choice and throw StateError without it. The
 * stored advertising request lets startDiscovery bring a replacement to the same state. The router
 * or a provider can be destroyed while a start is waiting, which is why the weak pointers are
 * tested again after a co_await.
 */
#include "infrastructure/nearby/routed_offline_peer_transport.h"

#include "infrastructure/nearby/platform_offline_peer_transport.h"
#include "platform/errors.h"

namespace vantrel {

namespace {

const QString unavailableText = QStringLiteral("Offline peer provider is unavailable.");
const QString discoveryUnavailableText =
    QStringLiteral("Offline peer provider discovery is unavailable.");

// With the last error "timeout" the text ends in " Last error: timeout". Without one it stays
// unchanged, which tells that no provider got as far as failing a start.
QString withLastError(const QString &text, const std::optional<QString> &lastError)
{
    return lastError ? text + QStringLiteral(" Last error: ") + *lastError : text;
}

// Runs one provider step: its failure as text, nothing when it succeeded.
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<void> step)
{
    // Handing the failure back as a value lets the caller await further steps, such as stopping
    // the provider, which it could not do inside a catch handler. Exceptions not derived from
    // std::exception still pass through.
    try {
        co_await step;
    } catch (const std::exception &error) {
        co_return errorText(error);
    }
    co_return std::nullopt;
}

} // namespace

RoutedOfflinePeerTransport::RoutedOfflinePeerTransport(QList<OfflinePeerTransport *> candidates,
                                                       QObject *parent)
    : OfflinePeerTransport(parent)
{
    for (auto *candidate : candidates) {
        // A candidate that already has a parent keeps it and may be destroyed before the router;
        // its weak pointer then reads as null and the loops skip it.
        if (!candidate->parent())
            candidate->setParent(this);
        _candidates.append(candidate);
    }
}

RoutedOfflinePeerTransport::~RoutedOfflinePeerTransport()
{
    disconnect(_subscription);
}

QList<OfflinePeerTransport *> RoutedOfflinePeerTransport::platformCandidates()
{
    return {};
}

OfflinePeerTransportKind RoutedOfflinePeerTransport::kind() const
{
    // With no provider active this still has to name a kind, so googleNearby does not prove that a
    // provider was chosen; activeProvider() tells.
    return _active ? _active->kind() : OfflinePeerTransportKind::googleNearby;
}

QCoro::Task<bool> RoutedOfflinePeerTransport::isAvailable()
{
    // Stops at the first available candidate and activates nothing, so asking does not affect
    // which provider is used.
    const auto candidates = _candidates;
    for (const auto &candidate : candidates) {
        if (!candidate)
            continue;
        const Availability availability = co_await candidateAvailability(candidate);
        if (availability.available)
            co_return true;
    }
    co_return false;
}

QCoro::Task<RoutedOfflinePeerTransport::Availability>
RoutedOfflinePeerTransport::candidateAvailability(OfflinePeerTransport *provider)
{
    QPointer<OfflinePeerTransport> guard(provider);
    Availability result;
    try {
        // A platform provider can explain its state; for others there is only yes or no, and
        // message and reason code stay empty.
        if (auto *platform = qobject_cast<PlatformOfflinePeerTransport *>(provider)) {
            const auto availability = co_await platform->availabilityDiagnostic();
            result.available = availability.available;
            result.message = availability.message;
            result.reasonCode = availability.reasonCode;
            result.details = availability.details;
        } else {
            result.available = co_await provider->isAvailable();
        }
        result.state = result.available ? OfflinePeerProviderDiagnosticState::available
                                        : OfflinePeerProviderDiagnosticState::unavailable;
    } catch (const std::exception &error) {
        // Starts again from the defaults, so available is false and the candidate is passed over
        // like an unavailable one. The separate state lets diagnostics tell a check that failed
        // from a provider that said no.
        result = {};
        result.state = OfflinePeerProviderDiagnosticState::checkFailed;
        result.message = errorText(error);
        result.reasonCode = QStringLiteral("availability_check_failed");
    }
    // The provider may have been destroyed during the wait, and callers must not go on to start
    // it.
    if (!guard)
        result.available = false;
    co_return result;
}

void RoutedOfflinePeerTransport::activate(OfflinePeerTransport *provider)
{
    if (_active == provider)
        return;
    // The previous subscription goes first, so events of two providers are not mixed in the
    // router's one stream.
    disconnect(_subscription);
    _active = provider;
    _subscription = connect(provider, &OfflinePeerTransport::eventReceived, this,
                            &OfflinePeerTransport::eventReceived);
}

QCoro::Task<void> RoutedOfflinePeerTransport::deactivate(OfflinePeerTransport *provider)
{
    // The provider is forgotten before it is stopped, so events it raises while stopping are no
    // longer forwarded. A provider that is not the active one is only stopped.
    if (_active == provider) {
        disconnect(_subscription);
        _subscription = {};
        _active.clear();
    }
    QPointer<OfflinePeerTransport> guard(provider);
    if (!guard)
        co_return;
    try {
        co_await provider->stop();
    } catch (...) {
        // A provider that cannot stop is already out of use.
    }
}

QCoro::Task<void> RoutedOfflinePeerTransport::recordFailure(Failures &failures,
                                                            OfflinePeerTransport *provider,
                                                            QString text)
{
    // The text is stored before the wait, while router and provider are both known to exist.
    // Failures are keyed by kind, so a newer one replaces the older text.
    failures.insert(provider->kind(), text);
    co_await deactivate(provider);
}

OfflinePeerTransport *RoutedOfflinePeerTransport::requireActive() const
{
    // The callers are coroutines, so this exception is kept in their task and shows when the task
    // is awaited.
    if (!_active)
        throw StateError(unavailableText);
    return _active;
}

QCoro::Task<void> RoutedOfflinePeerTransport::startAdvertising(QString serviceId, QString localName,
                                                               ChannelValue metadata)
{
    QPointer<RoutedOfflinePeerTransport> self(this);
    // An active provider is not replaced here: its failure goes straight to the caller, and both
    // the provider and the stored request stay as they were.
    if (_active) {
        QPointer<OfflinePeerTransport> active = _active;
        co_await active->startAdvertising(serviceId, localName, metadata);
        if (!self || !active)
            co_return;
        _advertisingRequest = AdvertisingRequest{serviceId, localName, metadata};
        _advertisingFailures.remove(active->kind());
        co_return;
    }
    std::optional<QString> lastError;
    // The copy lives in the coroutine frame, so the loop does not depend on the router's own list
    // during a wait.
    const auto candidates = _candidates;
    for (const auto &candidate : candidates) {
        if (!candidate)
            continue;
        const Availability availability = co_await candidateAvailability(candidate);
        if (!self)
            co_return;
        if (!availability.available || !candidate)
            continue;
        // Activated before the start, so events the provider raises while starting are already
        // forwarded.
        activate(candidate);
        std::optional<QString> failure =
            co_await failureOf(candidate->startAdvertising(serviceId, localName, metadata));
        if (!self)
            co_return;
        if (!candidate)
            continue;
        // The request is stored only once a provider has accepted it, so a replay uses one that
        // has worked. Clearing both failures makes diagnostics ask this provider afresh once it is
        // no longer active, where an old failure would otherwise be shown.
        if (!failure) {
            _advertisingRequest = AdvertisingRequest{serviceId, localName, metadata};
            _advertisingFailures.remove(candidate->kind());
            _discoveryFailures.remove(candidate->kind());
            co_return;
        }
        lastError = failure;
        co_await recordFailure(_advertisingFailures, candidate, *failure);
        if (!self)
            co_return;
    }
    throw StateError(withLastError(unavailableText, lastError));
}

QCoro::Task<void> RoutedOfflinePeerTransport::startDiscovery(QString serviceId,
                                                             ChannelValue metadata)
{
    QPointer<RoutedOfflinePeerTransport> self(this);
    std::optional<QString> lastError;
    QPointer<OfflinePeerTransport> skipped;
    if (_active) {
        QPointer<OfflinePeerTransport> active = _active;
        std::optional<QString> failure =
            co_await failureOf(active->startDiscovery(serviceId, metadata));
        if (!self)
            co_return;
        if (!failure) {
            if (active)
                _discoveryFailures.remove(active->kind());
            co_return;
        }
        // Unlike advertising, failed discovery on the active provider leads to a search for
        // another. The failed one is remembered so that the loop below does not try it a second
        // time.
        lastError = failure;
        skipped = active;
        if (active)
            co_await recordFailure(_discoveryFailures, active, *failure);
        if (!self)
            co_return;
    }
    const auto candidates = _candidates;
    for (const auto &candidate : candidates) {
        if (!candidate || candidate == skipped)
            continue;
        const Availability availability = co_await candidateAvailability(candidate);
        if (!self)
            co_return;
        if (!availability.available || !candidate)
            continue;
        activate(candidate);
        std::optional<QString> failure;
        // A replacement takes over advertising before it starts discovery. If the first of two
        // providers advertises and then fails discovery, it is stopped, and the second gets the
        // stored advertising request and then the discovery call. Without a stored request only
        // discovery is started.
        if (_advertisingRequest) {
            const AdvertisingRequest request = *_advertisingRequest;
            failure = co_await failureOf(candidate->startAdvertising(
                request.serviceId, request.localName, request.metadata));
            if (!self)
                co_return;
            if (!candidate)
                continue;
            // A failed replay is recorded as an advertising failure, and discovery is not tried on
            // this candidate.
            if (failure) {
                lastError = failure;
                co_await recordFailure(_advertisingFailures, candidate, *failure);
                if (!self)
                    co_return;
                continue;
            }
            _advertisingFailures.remove(candidate->kind());
        }
        failure = co_await failureOf(candidate->startDiscovery(serviceId, metadata));
        if (!self)
            co_return;
        if (!candidate)
            continue;
        if (!failure) {
            _discoveryFailures.remove(candidate->kind());
            co_return;
        }
        lastError = failure;
        co_await recordFailure(_discoveryFailures, candidate, *failure);
        if (!self)
            co_return;
    }
    throw StateError(withLastError(discoveryUnavailableText, lastError));
}

QCoro::Task<void> RoutedOfflinePeerTransport::requestConnection(QString endpointId,
                                                                ChannelValue metadata)
{
    co_await requireActive()->requestConnection(endpointId, metadata);
}

QCoro::Task<void> RoutedOfflinePeerTransport::acceptConnection(QString endpointId, bool accepted)
{
    Q_UNUSED(accepted)
    // Every caller accepts; a refusal is not something the link ever sends.
    co_await requireActive()->acceptConnection(endpointId, true);
}

QCoro::Task<QString> RoutedOfflinePeerTransport::sendBytes(QString endpointId, QByteArray bytes)
{
    co_return co_await requireActive()->sendBytes(endpointId, bytes);
}

QCoro::Task<void> RoutedOfflinePeerTransport::stop()
{
    // The failure records are kept, so diagnostics still shows them after a stop. The next start
    // searches from the top of the list again.
    disconnect(_subscription);
    _subscription = {};
    _active.clear();
    _advertisingRequest.reset();
    co_return;
}

QCoro::Task<QList<OfflinePeerProviderDiagnostic>> RoutedOfflinePeerTransport::diagnostics()
{
    QPointer<RoutedOfflinePeerTransport> self(this);
    QList<OfflinePeerProviderDiagnostic> result;
    const auto candidates = _candidates;
    for (const auto &candidate : candidates) {
        if (!candidate)
            continue;
        OfflinePeerProviderDiagnostic diagnostic;
        diagnostic.kind = candidate->kind();
        // The order decides what is shown: being active outranks old failures, and an advertising
        // failure hides a discovery failure. Only a candidate with neither is asked, so a recorded
        // failure stays visible until a later start clears it.
        if (candidate == _active) {
            diagnostic.state = OfflinePeerProviderDiagnosticState::active;
        } else if (_advertisingFailures.contains(diagnostic.kind)) {
            diagnostic.state = OfflinePeerProviderDiagnosticState::advertisingFailed;
            diagnostic.message = _advertisingFailures.value(diagnostic.kind);
        } else if (_discoveryFailures.contains(diagnostic.kind)) {
            diagnostic.state = OfflinePeerProviderDiagnosticState::discoveryFailed;
            diagnostic.message = _discoveryFailures.value(diagnostic.kind);
        } else {
            const Availability availability = co_await candidateAvailability(candidate);
            // The router's members are gone here, so the entries gathered so far are returned.
            if (!self)
                co_return result;
            diagnostic.state = availability.state;
            diagnostic.message = availability.message;
            diagnostic.reasonCode = availability.reasonCode;
            diagnostic.details = availability.details;
        }
        result.append(diagnostic);
    }
    co_return result;
}

} // namespace vantrel
