// Edits the note under an image message: Close keeps the stored note, Save
// stores the trimmed text (an empty note hides it).
#pragma once

#include "domain/core/incoming_message.h"
#include "presentation/texts/transfer_strings.h"

#include <QDialog>
#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace vantrel {

class ImageNoteDialog : public QDialog
{
    Q_OBJECT

public:
    using Save = std::function<void(const QString &messageId, const QString &note)>;

    ImageNoteDialog(const IncomingMessage &message, const TransferStrings &strings, Save onSave,
                    QWidget *parent = nullptr);

    QPlainTextEdit *noteField() const { return _note; }
    QPushButton *saveButton() const { return _save; }
    QPushButton *closeButton() const { return _close; }

    static constexpr int kMaxWidth = 520;

private:
    QString _messageId;
    Save _onSave;
    QPlainTextEdit *_note;
    QPushButton *_close;
    QPushButton *_save;
};

} // namespace vantrel
