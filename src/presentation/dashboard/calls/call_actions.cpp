/*
 * Carries out what the user does in the call windows. Buttons reach the handlers through the
 * closures of windowActions, and most handlers pass one step to runOperation, which awaits it on
 * CallOperations and shows a failure in a snack bar. Sending files and minimizing the window keep
 * their state in the dashboard's State, not here. Dashboard and handler may disappear while a
 * coroutine is suspended, so coroutines copy what they need beforehand and test guarded pointers
 * afterwards.
 */
#include "presentation/dashboard/calls/call_actions.h"

#include "platform/async.h"
#include "platform/errors.h"
#include "platform/text_format.h"
#include "presentation/dashboard/calls/call_diagnostics_dialog.h"
#include "presentation/dashboard/calls/call_operations.h"
#include "presentation/dashboard/composer/composer_pickers.h"
#include "presentation/dashboard/transfer_dashboard.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/widgets/local_file_actions.h"

using namespace Qt::StringLiterals;

namespace vantrel {

// Builds one log line with parts joined by " | ". Call id, device name and device id appear only
// as fingerprints, so a call id of "a" is written as "call=1:e40c292c"; the event name and the
// detail go in as they are. Absent fields are left out, as is an empty detail.
QString formatCallDiagnostic(const LanCallDiagnosticEvent &entry)
{
    // The clock keeps milliseconds, so the microsecond digits (shown only
    // when not zero) never appear.
    QStringList parts{entry.time.toLocalTime().toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_s),
                      entry.name};
    if (entry.callId)
        parts.append(u"call="_s + diagnosticFingerprint(*entry.callId));
    if (entry.deviceName)
        parts.append(u"peer="_s + diagnosticFingerprint(*entry.deviceName));
    if (entry.deviceId)
        parts.append(u"peerId="_s + diagnosticFingerprint(*entry.deviceId));
    if (entry.detail && !entry.detail->isEmpty())
        parts.append(u"detail="_s + *entry.detail);
    return parts.join(u" | "_s);
}

QString translatedCallFailure(const TransferStrings &strings, const std::exception &error)
{
    // The translation knows the controller's fixed sentences, not their
    // "Bad state: " display form.
    return strings.callErrorMessage(errorText(error));
}

// Without a given picker function, the platform picker is fetched once, here, and the closure
// holds it for later calls.
CallActions::CallActions(TransferDashboard *dashboard, std::shared_ptr<CallOperations> operations,
                         PickFiles pickFiles)
    : QObject(dashboard), _dashboard(dashboard), _operations(std::move(operations)),
      _pickFiles(pickFiles ? std::move(pickFiles)
                           : [picker = FilePicker::platform()](QWidget *context) {
                                 return picker->pickFiles(context);
                             })
{
}

CallActions::~CallActions() = default;

// Until a factory is set, showFullscreenLanCall returns without doing anything.
void CallActions::setFullscreenDialogFactory(FullscreenDialogFactory factory)
{
    _fullscreenFactory = std::move(factory);
}

void CallActions::start(QCoro::Task<void> task, const char *what)
{
    spawn(std::move(task), QString::fromLatin1(what));
}

// The closures may outlive this object: each tests its guarded pointer when it is invoked and does
// nothing once the object is gone.
CallWindowActions CallActions::windowActions()
{
    QPointer<CallActions> self(this);
    auto bind = [self](QCoro::Task<void> (CallActions::*handler)(), const char *what) {
        return [self, handler, what] {
            if (self)
                self->start((self->*handler)(), what);
        };
    };
    // Designated initializers must follow the order in which CallWindowActions declares its
    // members. Minimize and restore are plain calls without a task, so they bypass `bind`.
    return {.accept = bind(&CallActions::acceptLanCall, "accept call"),
            .reject = bind(&CallActions::rejectLanCall, "reject call"),
            .end = bind(&CallActions::endLanCall, "end call"),
            .toggleMute = bind(&CallActions::toggleLanCallMute, "toggle mute"),
            .toggleSpeaker = bind(&CallActions::toggleLanCallSpeaker, "toggle speaker"),
            .toggleCamera = bind(&CallActions::toggleLanCallCamera, "toggle camera"),
            .switchCamera = bind(&CallActions::switchLanCallCamera, "switch camera"),
            .toggleScreenShare = bind(&CallActions::toggleLanCallScreenShare, "screen share"),
            .shareFile = bind(&CallActions::shareLanCallFile, "share call file"),
            .fullscreen = bind(&CallActions::showFullscreenLanCall, "full-screen call"),
            .minimize =
                [self] {
                    if (self)
                        self->minimizeLanCallWindow();
                },
            .restore =
                [self] {
                    if (self)
                        self->restoreLanCallWindow();
                }};
}

// Shared path of the single-step handlers. The operation runs inside the try block, so an
// exception thrown by the call itself is handled like one raised on awaiting. The error ends here:
// callers awaiting this task do not see it.
QCoro::Task<void> CallActions::runOperation(Operation operation)
{
    QPointer<CallActions> self(this);
    // This copy keeps the operations alive across the suspension even if this object is deleted
    // meanwhile.
    const std::shared_ptr<CallOperations> operations = _operations;
    try {
        auto task = operation(*operations);
        co_await std::move(task);
    } catch (const std::exception &error) {
        if (self)
            self->showCallError(error);
    }
}

QCoro::Task<void> CallActions::startLanCall(LanCallKind kind)
{
    if (!_dashboard || !_dashboard->state().selection.device)
        co_return;
    // Copied, because the selection can change while the call is being started.
    RemoteDevice device = *_dashboard->state().selection.device;
    auto task = runOperation([device, kind](CallOperations &operations) {
        return operations.startLanCall(device, kind);
    });
    co_await std::move(task);
}

QCoro::Task<void> CallActions::acceptLanCall()
{
    auto task = runOperation([](CallOperations &operations) { return operations.acceptLanCall(); });
    co_await std::move(task);
}

QCoro::Task<void> CallActions::rejectLanCall()
{
    auto task = runOperation([](CallOperations &operations) { return operations.rejectLanCall(); });
    co_await std::move(task);
}

QCoro::Task<void> CallActions::endLanCall()
{
    auto task = runOperation([](CallOperations &operations) { return operations.endLanCall(); });
    co_await std::move(task);
}

QCoro::Task<void> CallActions::toggleLanCallMute()
{
    auto task = runOperation([](CallOperations &operations) {
        // The toggles keep no state of their own: the current value is read when the operation
        // runs and its opposite requested, so a muted call asks for false.
        return operations.setLanCallMuted(!operations.isCallMuted());
    });
    co_await std::move(task);
}

QCoro::Task<void> CallActions::toggleLanCallSpeaker()
{
    auto task = runOperation([](CallOperations &operations) {
        return operations.setLanCallSpeakerOn(!operations.isCallSpeakerOn());
    });
    co_await std::move(task);
}

QCoro::Task<void> CallActions::toggleLanCallCamera()
{
    auto task = runOperation([](CallOperations &operations) {
        return operations.setLanCallCameraEnabled(!operations.isCallCameraEnabled());
    });
    co_await std::move(task);
}

QCoro::Task<void> CallActions::switchLanCallCamera()
{
    auto task =
        runOperation([](CallOperations &operations) { return operations.switchLanCallCamera(); });
    co_await std::move(task);
}

QCoro::Task<void> CallActions::toggleLanCallScreenShare()
{
    auto task = runOperation(
        [](CallOperations &operations) { return operations.toggleLanCallScreenShare(); });
    co_await std::move(task);
}

QCoro::Task<void> CallActions::shareLanCallFile()
{
    // isSendingFiles serves as the lock: it is set before the first suspension, so a second
    // request made while the picker is open or files are being sent returns here. Every path past
    // this point has to clear it again.
    if (!_dashboard || _dashboard->state().isSendingFiles)
        co_return;
    QPointer<CallActions> self(this);
    const QPointer<TransferDashboard> dashboard = _dashboard;
    const std::shared_ptr<CallOperations> operations = _operations;
    dashboard->updateState([](TransferDashboard::State &s) {
        s.isSendingFiles = true;
        s.fileError.reset();
    });
    try {
        // The copy keeps the picker alive while it is open.
        const PickFiles pick = _pickFiles;
        auto picking = pick(dashboard);
        const QStringList files = co_await std::move(picking);
        // Files go one after another, each awaited before the next. If the second of three fails,
        // the third is not sent. An empty selection sends nothing and goes on to clear the flag.
        for (const QString &file : files) {
            auto sending = operations->sendLanCallFile(file);
            co_await std::move(sending);
        }
    } catch (const std::exception &error) {
        if (self)
            self->showCallError(error);
    }
    // Placed after the catch block so that the flag is cleared on success and on failure, and
    // through the local guarded pointer because this object may be gone by now.
    if (dashboard)
        dashboard->updateState([](TransferDashboard::State &s) { s.isSendingFiles = false; });
}

bool CallActions::isLanCallWindowMinimized() const
{
    if (!_dashboard)
        return false;
    const TransferDashboard::State &s = _dashboard->state();
    // The qualified name selects the free function; unqualified, it would find this member
    // instead.
    return vantrel::isLanCallWindowMinimized(s.isCallWindowMinimized, s.minimizedCallId,
                                             _operations->activeCall());
}

void CallActions::minimizeLanCallWindow()
{
    // Only a video call that is neither ringing nor failed can be minimized; without an active
    // call nothing changes.
    const std::optional<LanCallSession> call = _operations->activeCall();
    if (!_dashboard || !call || call->kind != LanCallKind::video ||
        call->status == LanCallStatus::ringing || call->status == LanCallStatus::failed)
        return;
    _dashboard->updateState([&](TransferDashboard::State &s) {
        s.isCallWindowMinimized = true;
        // The call's id is stored beside the flag, so the minimized state belongs to this call and
        // can be told apart from a later one.
        s.minimizedCallId = call->callId;
    });
}

void CallActions::restoreLanCallWindow()
{
    if (!_dashboard)
        return;
    _dashboard->updateState([](TransferDashboard::State &s) {
        s.isCallWindowMinimized = false;
        s.minimizedCallId.reset();
    });
}

QCoro::Task<void> CallActions::showFullscreenLanCall()
{
    // A fullscreen dialog that is still open blocks a second one.
    if (!_fullscreenFactory || !_dashboard || _fullscreen)
        co_return;
    QPointer<CallActions> self(this);
    // The factory needs the minimize callback before the dialog exists, so both share this holder,
    // which is filled once the factory returns. Being a guarded pointer, it turns null when the
    // dialog is deleted.
    auto shown = std::make_shared<QPointer<QDialog>>();
    QDialog *dialog = _fullscreenFactory(_dashboard, [self, shown] {
        // Closed first, so the mini window is not covered by the dialog.
        if (*shown)
            (*shown)->accept();
        if (self)
            self->minimizeLanCallWindow();
    });
    if (!dialog)
        co_return;
    *shown = dialog;
    _fullscreen = dialog;
    CallOperations *operations = _operations.get();
    // Closes the dialog when a change leaves no active call. With the dialog as context object,
    // the connection ends when the dialog is destroyed, and the raw pointer is the sender itself,
    // so the callback cannot run after either is gone.
    connect(operations, &CallOperations::changed, dialog, [shown, operations] {
        if (*shown && !operations->activeCall())
            (*shown)->reject();
    });
    co_await runDialogAndDispose(dialog);
    // Lets the next request open a dialog again; skipped when this object was deleted while the
    // dialog was open.
    if (self)
        self->_fullscreen.clear();
}

QCoro::Task<void> CallActions::showCallDiagnosticsDialog(TransferStrings strings, QWidget *context)
{
    QWidget *parent = context ? context : _dashboard.data();
    if (!parent)
        co_return;
    const std::shared_ptr<CallOperations> operations = _operations;
    // The dialog receives a function rather than a finished list, so it can ask for the
    // diagnostics whenever it needs them; the captured shared pointer keeps their source alive.
    auto *dialog = new CallDiagnosticsDialog([operations] { return operations->callDiagnostics(); },
                                             strings, parent);
    co_await runDialogAndDispose(dialog);
}

void CallActions::showCallError(const std::exception &error)
{
    // Failures can arrive after a long wait, so the dashboard is checked before use and the
    // message is dropped when it is no longer shown. The language is read now, so the text follows
    // the current setting.
    const QPointer<QWidget> dashboard = _dashboard.data();
    if (!isStillShown(dashboard))
        return;
    const TransferStrings strings(_dashboard->state().language);
    showSnackBar(_dashboard,
                 strings.labelled(strings.lanCallFailed(), translatedCallFailure(strings, error)));
}

} // namespace vantrel
