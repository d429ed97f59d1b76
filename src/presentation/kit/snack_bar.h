// Short notices at the bottom of a window: plain text only, one at a time,
// gone after a few seconds. Every screen of a window shares its one host.
#pragma once

#include "presentation/texts/transfer_language.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <functional>
#include <qcoro/qcorotask.h>

class QPushButton;

namespace vantrel {

class SnackBarHost : public QWidget
{
    Q_OBJECT

public:
    // The host of the widget's window, made on first use; none without a widget.
    static SnackBarHost *of(QWidget *widget);

    // Replaces any notice on screen.
    void show(const QString &text);
    // A notice with an action: it stays until the action is used or the
    // notice is dismissed (or replaced).
    void show(const QString &text, const QString &actionLabel, std::function<void()> action);
    // The action button, none while the notice has no action.
    QPushButton *actionButton() const;
    void dismiss();
    // The notice on screen, empty when none.
    QString currentText() const;

    static constexpr int kDurationMs = 4000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SnackBarHost(QWidget *window);
    void place();

    QLabel *_label;
    QPushButton *_action;
    QPushButton *_dismiss;
    std::function<void()> _onAction;
    QTimer _timer;
};

// The text a screen shows for a failure: the system's own failures in their
// display form ("Bad state: ..."), any other by its description. Screens
// with a text catalogue tell failures in its words instead.
QString failureDisplayText(const std::exception &error);

// Shows `text` through the host of the widget's window; nothing for a blank
// text or a widget that is gone.
void showSnackBar(QWidget *widget, const QString &text);

// Runs an action's task without waiting for it; a failure is logged with
// `what` and told in the catalogue's words of `language` as a snack bar
// while `context` is still shown.
void runShowingFailure(QWidget *context, QCoro::Task<void> task, const QString &what,
                       TransferLanguage language);

} // namespace vantrel
