// Dialogs and their buttons in the screens' look, awaited without a nested
// event loop.
#pragma once

#include "presentation/kit/icons.h"
#include "presentation/kit/painted_scene.h"

#include <QDialog>
#include <QPushButton>
#include <qcoro/qcorotask.h>

namespace vantrel {

// Opens the dialog window-modal and gives its result once it closes;
// QDialog::Rejected when it is destroyed first. Escape rejects.
QCoro::Task<int> runDialog(QDialog *dialog);

// A push button in one of the scene button styles (filled, outlined, tonal, text).
QPushButton *makePushButton(const QString &label, IconKind icon, SceneButtonStyle style,
                            QWidget *parent = nullptr);

} // namespace vantrel
