// "Send to multiple devices": the listed devices, all ticked at first, a
// three-state select-all control, Choose files, and Send files once there are
// files and at least two ticked devices. It sends everything as one batch and
// answers whether it sent the files it was opened with.
#pragma once

#include "domain/core/remote_device.h"
#include "presentation/texts/transfer_strings.h"

#include <QCheckBox>
#include <QDialog>
#include <QSet>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantrel {

class CreateGroupMemberTile;

class SendToDevicesDialog : public QDialog
{
    Q_OBJECT

public:
    struct Operations
    {
        // Any number of files; empty when the picker was closed.
        std::function<QCoro::Task<QStringList>()> pickFiles;
        // Sends the files to the devices as one batch.
        std::function<QCoro::Task<void>(QStringList files, QList<RemoteDevice> devices)> send;
    };

    SendToDevicesDialog(QList<RemoteDevice> devices, std::optional<QStringList> presetFiles,
                        TransferStrings strings, QWidget *parent = nullptr);
    void setOperations(Operations operations) { _operations = std::move(operations); }

    const QList<RemoteDevice> &devices() const { return _devices; }
    const QSet<QString> &selectedIds() const { return _selected; }
    QList<RemoteDevice> selectedDevices() const;
    const QStringList &files() const { return _files; }
    bool usesPresetFiles() const { return _usesPresetFiles; }
    const std::optional<QString> &errorText() const { return _error; }
    bool isPicking() const { return _picking; }
    bool isSending() const { return _sending; }
    // The answer: the preset files went out from this dialog.
    bool sent() const { return _sent; }
    Qt::CheckState selectAllState() const;
    bool canSend() const;

    // A tap on the select-all control (its label or its box): all ticked
    // clears the selection, anything else ticks every device.
    void tapSelectAll();
    void setDeviceSelected(const QString &deviceId, bool selected);
    QCoro::Task<void> chooseFiles();
    QCoro::Task<void> sendFiles();

    QPushButton *chooseFilesButton() const { return _choose; }
    QCheckBox *selectAllBox() const { return _selectAllBox; }
    QWidget *selectAllControl() const { return _selectAll; }
    CreateGroupMemberTile *deviceRow(const QString &deviceId) const;
    QLabel *countLine() const { return _count; }
    QLabel *summaryLine() const { return _summary; }
    QLabel *hintLine() const { return _hint; }
    QLabel *errorLine() const { return _errorLine; }
    QPushButton *closeButton() const { return _close; }
    QPushButton *sendButton() const { return _send; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    QList<RemoteDevice> _devices;
    QSet<QString> _selected;
    QStringList _files;
    bool _usesPresetFiles = false;
    std::optional<QString> _error;
    bool _picking = false;
    bool _sending = false;
    bool _sent = false;
    TransferStrings _strings;
    Operations _operations;

    QPushButton *_choose;
    QLabel *_count;
    QLabel *_summary;
    QWidget *_selectAll;
    QCheckBox *_selectAllBox;
    QList<CreateGroupMemberTile *> _rows;
    QLabel *_hint;
    QLabel *_errorLine;
    QPushButton *_close;
    QPushButton *_send;
};

} // namespace vantrel
