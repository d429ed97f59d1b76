// What a screen can do with a local file it shows: save a copy, open it, open
// it with another application, show it in its folder, copy the file or the
// picture. Each reports its outcome as a snack bar while its screen is still
// shown. The platform pieces (launcher, clipboard, save dialog, folder picker)
// are held in one object so that tests can record them.
#pragma once

#include "infrastructure/storage/desktop_launcher.h"
#include "presentation/texts/transfer_strings.h"

#include <QByteArray>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

// The image-and-file clipboard with the text clipboard beside it.
class FileClipboard
{
public:
    virtual ~FileClipboard() = default;
    // Puts a picture (encoded image bytes); false when it cannot.
    virtual bool putImage(const QByteArray &bytes);
    // Puts a list of files, as file managers copy them; false when it cannot.
    virtual bool putFiles(const QStringList &paths);
    virtual void putText(const QString &text);
};

struct LocalFileActions
{
    using ChooseSaveLocation = std::function<QCoro::Task<std::optional<QString>>(
        QWidget *context, QString suggestedName, QString confirmText)>;
    using ChooseFolder = std::function<QCoro::Task<std::optional<QString>>(QWidget *context)>;

    std::shared_ptr<DesktopLauncher> launcher;
    std::shared_ptr<FileClipboard> clipboard;
    // Gives the chosen path; nothing when the dialog was closed.
    ChooseSaveLocation chooseSaveLocation;
    ChooseFolder chooseFolder;

    // The desktop's launcher, the system clipboard and Qt's file dialogs.
    static std::shared_ptr<LocalFileActions> platform();
};

// The text after the last separator of the platform ("/" or, on Windows, "\"
// as well), or the whole path when there is none.
QString fileNameFromPath(const QString &path);

// Each takes its arguments by value: they outlive the caller's frame.
QCoro::Task<void> saveLocalFileAs(QWidget *context, QString path, TransferStrings strings,
                                  std::shared_ptr<LocalFileActions> actions);
QCoro::Task<void> openLocalFile(QWidget *context, QString path, TransferStrings strings,
                                std::shared_ptr<LocalFileActions> actions);
QCoro::Task<void> openLocalFileWithOtherApp(QWidget *context, QString path, TransferStrings strings,
                                            std::shared_ptr<LocalFileActions> actions);
QCoro::Task<void> openContainingFolder(QWidget *context, QString path, TransferStrings strings,
                                       std::shared_ptr<LocalFileActions> actions);
QCoro::Task<void> copyLocalFile(QWidget *context, QString path, TransferStrings strings,
                                std::shared_ptr<LocalFileActions> actions);
QCoro::Task<void> copyImageFile(QWidget *context, QString path, TransferStrings strings,
                                std::shared_ptr<LocalFileActions> actions);

// Copies `source` to `target` through a temporary file renamed over it, so
// that an existing target is replaced whole; nothing is copied when both name
// the same file (links and relative spellings included). False on failure.
bool copyFileReplacing(const QString &source, const QString &target);

// A question with Cancel and Delete buttons; true only for Delete (Escape,
// Cancel and a dialog destroyed first answer false).
QCoro::Task<bool> askToDelete(QWidget *context, QString objectName, QString title, QString message,
                              TransferStrings strings);

// Asks before a message or transfer record is deleted; on yes awaits the
// action and reports "Record deleted" through the snack-bar host found before
// the dialog opened (the record's own view is gone by then).
QCoro::Task<void> confirmDeleteRecord(QWidget *context, std::function<QCoro::Task<void>()> remove,
                                      TransferStrings strings);

// Whether the screen that started an action is still there to report it.
bool isStillShown(const QPointer<QWidget> &context);

} // namespace vantrel
