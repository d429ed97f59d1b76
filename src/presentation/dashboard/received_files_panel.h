// Everything other devices sent here, newest first, with a live search over
// name, path, sender, group, status and error, and open and show-in-folder
// buttons for what arrived. Filling: the list takes the panel's height and
// scrolls; otherwise it is as tall as its rows. Where no transfers panel
// stands beside it (the wide layout), an item that waits for this device's
// decision offers Accept and Reject: an upload from a browser belongs to no
// conversation, so there is no other place to answer it.
#pragma once

#include "domain/core/file_transfer_task.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/keyed_scene_delegate.h"
#include "presentation/texts/transfer_strings.h"
#include "presentation/widgets/local_file_actions.h"

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QStackedLayout;

namespace vantrel {

class SceneListView;

struct ReceivedFileRow
{
    FileTransferTask task;
    bool first = false;
    bool offersDecision = false;
    quint64 revision = 0;

    QString key() const { return QStringLiteral("received-file-row-") + task.id; }
    bool sameAs(const ReceivedFileRow &other) const
    {
        return first == other.first && offersDecision == other.offersDecision && task == other.task;
    }
};

class ReceivedFileModel : public KeyedListModel<ReceivedFileRow>
{
    Q_OBJECT

public:
    using KeyedListModel::KeyedListModel;
};

// "03/05 09:07", or "03月05日 09:07" in Chinese; local time.
QString formatReceivedFileTime(const QDateTime &time, const TransferStrings &strings);
// By the lower-cased name's ending: image, video, audio, PDF, archive, else file.
IconKind receivedFileIcon(const QString &fileName);
// The name the file was saved under ("big200 (1).bin" beside an earlier
// "big200.bin"), else the name it was offered under.
QString receivedFileShownName(const FileTransferTask &task);
// Nearby, Web (platform or scheme "web"), else LAN.
QString receivedFileChannelLabel(const FileTransferTask &task, const TransferStrings &strings);
// The lower-cased text the search looks in.
QString receivedFileSearchText(const FileTransferTask &task);
// The items whose search text holds the trimmed, lower-cased query.
QList<FileTransferTask> filterReceivedFiles(const QList<FileTransferTask> &files,
                                            const QString &query);

class ReceivedFilesPanel : public QWidget
{
    Q_OBJECT

public:
    struct Model
    {
        // Incoming tasks; the panel sorts them newest first.
        QList<FileTransferTask> files;
        TransferLanguage language = TransferLanguage::english;
        bool fill = false;
        // Accept and Reject on the items that wait for a decision.
        bool offersDecisions = false;
    };

    struct Callbacks
    {
        std::function<void(const QString &taskId)> onAccept;
        std::function<void(const QString &taskId)> onReject;
    };

    explicit ReceivedFilesPanel(QWidget *parent = nullptr,
                                std::shared_ptr<LocalFileActions> fileActions = nullptr);
    ~ReceivedFilesPanel() override;

    void setCallbacks(Callbacks callbacks) { _callbacks = std::move(callbacks); }
    void apply(const Model &model);

    QLineEdit *searchField() const { return _search; }
    QLabel *countLabel() const { return _count; }
    QLabel *emptyText() const { return _emptyText; }
    bool showsEmptyState() const;
    const ReceivedFileModel *rowModel() const { return _model; }
    SceneListView *listView() const { return _list; }
    std::shared_ptr<const Scene> sceneOf(int row) const;
    void triggerAction(int row, int action);

    enum Action
    {
        openFile = 1,
        showInFolder,
        accept,
        reject,
    };

protected:
    // Rows are taller on a narrow panel: the fitted height follows the width.
    void resizeEvent(QResizeEvent *event) override;

private:
    void refilter();
    void updateFitHeight();
    void onAction(const QModelIndex &index, int action);
    TransferStrings strings() const { return TransferStrings(_language); }

    std::shared_ptr<LocalFileActions> _fileActions;
    Callbacks _callbacks;
    QList<FileTransferTask> _files;
    TransferLanguage _language = TransferLanguage::english;
    bool _fill = false;
    bool _offersDecisions = false;
    bool _applied = false;
    QLabel *_title;
    QLabel *_count;
    QLineEdit *_search;
    QAction *_clear;
    QStackedLayout *_body;
    QWidget *_emptyBox;
    QLabel *_emptyIcon;
    QLabel *_emptyText;
    ReceivedFileModel *_model;
    SceneListView *_list;
    KeyedSceneDelegate<ReceivedFileRow> *_delegate;
};

} // namespace vantrel
