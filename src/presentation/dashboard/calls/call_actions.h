// The dashboard's call handlers: every call button of the call windows, of
// the full-screen call dialog and of the conversation header becomes one
// controller operation, and a failure becomes the "LAN call failed: ..."
// notice. They own no call state beyond the dashboard's minimized mark; the
// call windows follow the controller on its next change.
#pragma once

#include "domain/calls/lan_call_diagnostic_event.h"
#include "domain/calls/lan_call_session.h"
#include "presentation/dashboard/calls/call_window_actions.h"
#include "presentation/texts/transfer_strings.h"

#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QDialog;
class QWidget;

namespace vantrel {

class CallOperations;
class TransferDashboard;

// One line of the call diagnostics: local time with milliseconds (and
// microseconds when not zero), the event name, then the call, peer, peer id
// and detail where present, joined by " | ". Ids and the peer's name appear
// as fingerprints, since the lines are copied out of the program.
QString formatCallDiagnostic(const LanCallDiagnosticEvent &entry);

// The translated text of a failed call operation: the bare sentence of the
// system's own state errors, the display text of anything else.
QString translatedCallFailure(const TransferStrings &strings, const std::exception &error);

class CallActions : public QObject
{
    Q_OBJECT

public:
    // The files to share in a call; none when the picker was cancelled. The
    // composer's file picker by default.
    using PickFiles = std::function<QCoro::Task<QStringList>(QWidget *context)>;
    // Makes the full-screen call dialog over `parent`. The dialog follows the
    // controller itself, closes itself once the call is gone, and calls
    // `onMinimize` from its minimize button.
    using FullscreenDialogFactory =
        std::function<QDialog *(QWidget *parent, std::function<void()> onMinimize)>;

    CallActions(TransferDashboard *dashboard, std::shared_ptr<CallOperations> operations,
                PickFiles pickFiles = {});
    ~CallActions() override;

    void setFullscreenDialogFactory(FullscreenDialogFactory factory);
    // The call windows' buttons as callbacks that start the operation and return.
    CallWindowActions windowActions();
    CallOperations *operations() const { return _operations.get(); }

    // Calls the selected device; nothing while no device is selected.
    QCoro::Task<void> startLanCall(LanCallKind kind);
    QCoro::Task<void> acceptLanCall();
    QCoro::Task<void> rejectLanCall();
    QCoro::Task<void> endLanCall();
    // The toggles pass the opposite of the controller's value at this moment.
    QCoro::Task<void> toggleLanCallMute();
    QCoro::Task<void> toggleLanCallSpeaker();
    QCoro::Task<void> toggleLanCallCamera();
    QCoro::Task<void> switchLanCallCamera();
    QCoro::Task<void> toggleLanCallScreenShare();
    // Sends each picked file to the call's peer in order; the first failure
    // ends it. Shares the dashboard's file busy flag.
    QCoro::Task<void> shareLanCallFile();

    // Only a video call that is neither ringing nor failed can be minimized.
    void minimizeLanCallWindow();
    void restoreLanCallWindow();
    // Whether the call windows show the current call minimized.
    bool isLanCallWindowMinimized() const;

    // Opens the full-screen call dialog and completes once it closed.
    QCoro::Task<void> showFullscreenLanCall();
    // The controller's call log in a dialog over `context` (the dashboard
    // when none); completes once it closed.
    QCoro::Task<void> showCallDiagnosticsDialog(TransferStrings strings,
                                                QWidget *context = nullptr);

    // "LAN call failed: <translated error>" while the dashboard is shown.
    void showCallError(const std::exception &error);

private:
    using Operation = std::function<QCoro::Task<void>(CallOperations &)>;
    QCoro::Task<void> runOperation(Operation operation);
    void start(QCoro::Task<void> task, const char *what);

    QPointer<TransferDashboard> _dashboard;
    std::shared_ptr<CallOperations> _operations;
    PickFiles _pickFiles;
    FullscreenDialogFactory _fullscreenFactory;
    QPointer<QDialog> _fullscreen;
};

} // namespace vantrel
