// "Call diagnostics": the controller's call log as it was when the dialog
// opened, newest first, one selectable line per entry. Copying takes the log
// again at that moment and puts it on the clipboard oldest first, the order
// a reader of a report expects.
#pragma once

#include "domain/calls/lan_call_diagnostic_event.h"
#include "presentation/texts/transfer_strings.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace vantrel {

class CallDiagnosticsDialog : public QDialog
{
    Q_OBJECT

public:
    // `readLog` answers the log, oldest first.
    CallDiagnosticsDialog(std::function<QList<LanCallDiagnosticEvent>()> readLog,
                          TransferStrings strings, QWidget *parent = nullptr);

    static constexpr int kContentWidth = 560;
    static constexpr int kMaxListHeight = 420;

    // The lines on screen, top to bottom.
    QStringList shownLines() const;
    QPushButton *copyButton() const { return _copy; }
    QPushButton *closeButton() const { return _close; }
    QLabel *emptyLabel() const { return _empty; }

    // Puts the log of this moment on the clipboard and says so while shown.
    void copyLog();

private:
    std::function<QList<LanCallDiagnosticEvent>()> _readLog;
    TransferStrings _strings;
    QList<QLabel *> _lines;
    QLabel *_empty = nullptr;
    QPushButton *_copy;
    QPushButton *_close;
};

} // namespace vantrel
