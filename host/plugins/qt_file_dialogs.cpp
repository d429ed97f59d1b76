// File dialogs: Qt's own, opened window-modal without a nested event loop.
#include "plugins/host_plugins.h"

#include "platform/async.h"

#include <QDir>
#include <QFileDialog>

namespace vantrel::host {

namespace {

QCoro::Task<QStringList> runDialog(QWidget *parent, QString title, QFileDialog::FileMode mode,
                                   QFileDialog::AcceptMode accept, QString suggestedName = {},
                                   QString confirmText = {})
{
    auto *dialog = new QFileDialog(parent, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(mode);
    dialog->setAcceptMode(accept);
    // The user's own files, not wherever the program was started from.
    dialog->setDirectory(QDir::homePath());
    if (mode == QFileDialog::Directory)
        dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!suggestedName.isEmpty())
        dialog->selectFile(suggestedName);
    if (!confirmText.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, confirmText);
    // The choice is read as the dialog finishes: once closed it is deleted on
    // the next turn of the loop, before anything queued after it would run.
    Completer<QStringList> chosen;
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen](int result) mutable {
        chosen.complete(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
    });
    QObject::connect(dialog, &QObject::destroyed,
                     [chosen]() mutable { chosen.complete(QStringList()); });
    dialog->open();
    const QStringList paths = co_await chosen;
    co_return paths;
}

std::optional<QString> firstOf(const QStringList &paths)
{
    if (paths.isEmpty())
        return std::nullopt;
    return paths.front();
}

// Each dialog's task is named before it is awaited: g++ 12 destroys the
// argument temporaries of a co_await expression twice.
class QtFileDialogs : public PlatformFileDialogs
{
public:
    QCoro::Task<QStringList> chooseFiles(QWidget *parent, QString title) override
    {
        auto dialog = runDialog(parent, title, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen);
        const QStringList paths = co_await dialog;
        co_return paths;
    }

    QCoro::Task<std::optional<QString>> chooseFolder(QWidget *parent, QString title) override
    {
        auto dialog = runDialog(parent, title, QFileDialog::Directory, QFileDialog::AcceptOpen);
        const QStringList paths = co_await dialog;
        co_return firstOf(paths);
    }

    QCoro::Task<std::optional<QString>> chooseSaveLocation(QWidget *parent, QString title,
                                                           QString suggestedName,
                                                           QString confirmText) override
    {
        auto dialog = runDialog(parent, title, QFileDialog::AnyFile, QFileDialog::AcceptSave,
                                suggestedName, confirmText);
        const QStringList paths = co_await dialog;
        co_return firstOf(paths);
    }
};

} // namespace

std::shared_ptr<PlatformFileDialogs> createQtFileDialogs()
{
    return std::make_shared<QtFileDialogs>();
}

} // namespace vantrel::host
