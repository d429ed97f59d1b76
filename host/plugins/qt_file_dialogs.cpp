// File dialogs: Qt's own, opened window-modal without a nested event loop.
#include "plugins/host_plugins.h"

#include <QFileDialog>
#include <QPointer>
#include <qcoro/qcorosignal.h>

namespace vantrel::host {

namespace {

QCoro::Task<QStringList> runDialog(QWidget *parent, QString title, QFileDialog::FileMode mode,
                                   QFileDialog::AcceptMode accept, QString suggestedName)
{
    QPointer<QFileDialog> dialog = new QFileDialog(parent, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(mode);
    dialog->setAcceptMode(accept);
    if (mode == QFileDialog::Directory)
        dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!suggestedName.isEmpty())
        dialog->selectFile(suggestedName);
    dialog->open();
    const auto result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (!dialog || result != QDialog::Accepted)
        co_return QStringList();
    co_return dialog->selectedFiles();
}

std::optional<QString> firstOf(const QStringList &paths)
{
    if (paths.isEmpty())
        return std::nullopt;
    return paths.front();
}

class QtFileDialogs : public PlatformFileDialogs
{
public:
    QCoro::Task<QStringList> chooseFiles(QWidget *parent, QString title) override
    {
        co_return co_await runDialog(parent, title, QFileDialog::ExistingFiles,
                                     QFileDialog::AcceptOpen, {});
    }

    QCoro::Task<std::optional<QString>> chooseFolder(QWidget *parent, QString title) override
    {
        const QStringList paths =
            co_await runDialog(parent, title, QFileDialog::Directory, QFileDialog::AcceptOpen, {});
        co_return firstOf(paths);
    }

    QCoro::Task<std::optional<QString>> chooseSaveLocation(QWidget *parent, QString title,
                                                           QString suggestedName) override
    {
        const QStringList paths = co_await runDialog(parent, title, QFileDialog::AnyFile,
                                                     QFileDialog::AcceptSave, suggestedName);
        co_return firstOf(paths);
    }
};

} // namespace

std::shared_ptr<PlatformFileDialogs> createQtFileDialogs()
{
    return std::make_shared<QtFileDialogs>();
}

} // namespace vantrel::host
