// Dialogs and their buttons in the screens' look, awaited without a nested
// event loop.
#pragma once

#include "presentation/kit/icons.h"
#include "presentation/kit/painted_scene.h"
#include "presentation/kit/wrapping_button.h"

#include <QDialog>
#include <QFileDialog>
#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace vantrel {

// Opens the dialog window-modal and gives its result once it closes;
// QDialog::Rejected when it is destroyed first. Escape rejects. The dialog
// gets an opaque surface first (fillDialogSurface).
QCoro::Task<int> runDialog(QDialog *dialog);

// A dialog lies over the dashboard: it fills its whole area itself, in the
// surface colour unless it chose a fill of its own (the viewer's black).
// Without it, parts no child paints show what lies below on displays that
// keep a window's old contents.
void fillDialogSurface(QDialog *dialog);

// A file dialog that deletes itself once closed and starts in the user's home
// folder, not wherever the program was started from.
QFileDialog *makeFileDialog(QWidget *context, QFileDialog::FileMode mode);
// Opens it window-modal and gives the chosen paths, none when it was closed.
// They are read as it finishes: a dialog deleted on close is gone by the time
// anything queued after its closing runs.
QCoro::Task<QStringList> runFileDialog(QFileDialog *dialog);

// runDialog, then deletes the dialog (later) unless it is gone already.
QCoro::Task<void> runDialogAndDispose(QDialog *dialog);

// runDialog, then what `read` takes from the closed dialog, which is then
// deleted (later); an empty result when the dialog was destroyed first.
template<typename Dialog, typename Read>
auto runDialogAndRead(Dialog *created, Read read)
    -> QCoro::Task<std::invoke_result_t<Read, Dialog &>>
{
    QPointer<Dialog> dialog = created;
    co_await runDialog(dialog);
    if (!dialog)
        co_return {};
    auto result = read(*dialog);
    dialog->deleteLater();
    co_return result;
}

// The outlined look of the text fields in dialogs ("QLineEdit" or
// "QPlainTextEdit"): a grey rounded border, the brand colour when focused.
QString textFieldStyle(QStringView widgetClass, int padding);

// Makes the dialog a frameless window over the whole window of its parent
// (the full-window viewer and editor), following that window as it moves or
// is resized. Without a parent it covers the primary screen's work area.
void coverParentWindow(QDialog *dialog);

// A one-pixel line in the border colour between rows of a dialog's list.
QFrame *makeThinDivider(QWidget *parent);

// A push button in one of the scene button styles (filled, outlined, tonal, text).
QPushButton *makePushButton(const QString &label, IconKind icon, SceneButtonStyle style,
                            QWidget *parent = nullptr);
// The same look, its label breaking onto more lines where the button is
// narrower than it (set the label with WrappingButton::setLabel).
WrappingButton *makeWrappingButton(const QString &label, IconKind icon, SceneButtonStyle style,
                                   QWidget *parent = nullptr);

// Swaps a push button's icon for a turning 18-pixel progress ring while busy,
// and back to `icon` in `ink` afterwards.
void setButtonBusy(QPushButton *button, bool busy, IconKind icon, const QColor &ink);

} // namespace vantrel
