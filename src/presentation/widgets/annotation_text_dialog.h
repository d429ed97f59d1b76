// Asks for the text of a label on the annotated image: one field of up to
// three lines, Cancel and Insert text (Ctrl+Enter inserts as well).
#pragma once

#include "presentation/texts/transfer_strings.h"

#include <QDialog>
#include <optional>
#include <qcoro/qcorotask.h>

class QPlainTextEdit;
class QPushButton;

namespace vantrel {

class AnnotationTextDialog : public QDialog
{
    Q_OBJECT

public:
    AnnotationTextDialog(const TransferStrings &strings, QWidget *parent = nullptr);

    QPlainTextEdit *field() const { return _field; }
    QPushButton *insertButton() const { return _insert; }
    QPushButton *cancelButton() const { return _cancel; }
    // The trimmed text once inserted; nothing when cancelled or blank.
    std::optional<QString> result() const;

    // Shows the dialog over `parent` and gives its result.
    static QCoro::Task<std::optional<QString>> ask(QWidget *parent, TransferStrings strings);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *_field;
    QPushButton *_cancel;
    QPushButton *_insert;
    bool _inserted = false;
};

} // namespace vantrel
