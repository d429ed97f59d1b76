// "Save as" for an incoming file awaiting a decision: another name, another
// folder, or both; accepting passes what was filled in (an empty field as
// absent) and the receiving service applies its own rules to them.
#pragma once

#include "domain/core/file_transfer_task.h"
#include "presentation/texts/transfer_strings.h"
#include "presentation/widgets/local_file_actions.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace vantrel {

using AcceptTransfer =
    std::function<void(const QString &taskId, std::optional<QString> saveAsFileName,
                       std::optional<QString> saveDirectoryPath)>;

class AdvancedReceiveDialog : public QDialog
{
    Q_OBJECT

public:
    AdvancedReceiveDialog(const FileTransferTask &task, const TransferStrings &strings,
                          AcceptTransfer onAccept, std::shared_ptr<LocalFileActions> actions,
                          QWidget *parent = nullptr);

    QLineEdit *nameField() const { return _name; }
    QLineEdit *folderField() const { return _folder; }
    QToolButton *folderButton() const { return _chooseFolder; }
    QPushButton *acceptButton() const { return _accept; }
    QPushButton *cancelButton() const { return _cancel; }

private:
    void acceptWithFields();
    QCoro::Task<void> chooseFolder();

    QString _taskId;
    AcceptTransfer _onAccept;
    std::shared_ptr<LocalFileActions> _actions;
    QLineEdit *_name;
    QLineEdit *_folder;
    QToolButton *_chooseFolder;
    QPushButton *_cancel;
    QPushButton *_accept;
};

// Opens the dialog for the task and completes when it closes.
QCoro::Task<void> showAdvancedReceiveDialog(QWidget *context, FileTransferTask task,
                                            TransferStrings strings, AcceptTransfer onAccept,
                                            std::shared_ptr<LocalFileActions> actions);

} // namespace vantrel
