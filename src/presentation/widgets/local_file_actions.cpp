/*
 * Saves, opens, reveals and copies local files for the widgets, and asks before a record is
 * deleted. The outside world is reached through LocalFileActions, a set of launcher, clipboard and
 * choosers that platform() fills with defaults and then with the host's plug-ins. The file
 * coroutines share one pattern: check that the path exists, await the work, then report the
 * outcome in a snack bar. Since the widget can vanish during an await, they hold it in a QPointer
 * and report only while it is shown.
 */
#include "presentation/widgets/local_file_actions.h"

#include "infrastructure/storage/local_file_launching.h"
#include "platform/async.h"
#include "platform/background.h"
#include "platform/errors.h"
#include "platform/plugins/platform_plugin_registry.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/snack_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QSaveFile>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Files are copied 1 MiB at a time, so a large one is not held in memory whole.
constexpr qint64 kCopyChunk = 1 << 20;

bool existsAsFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

// Unlike existsAsFile() this accepts folders too.
bool existsAtAll(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

// The outcome is dropped silently if the widget is gone or hidden.
void report(const QPointer<QWidget> &context, const QString &text)
{
    if (isStillShown(context))
        showSnackBar(context, text);
}

// No paths means nothing was chosen, which callers treat as a quiet end.
std::optional<QString> firstOf(const QStringList &paths)
{
    if (paths.isEmpty())
        return std::nullopt;
    return paths.constFirst();
}

QCoro::Task<std::optional<QString>>
chooseSaveLocationWithDialog(QWidget *context, QString suggestedName, QString confirmText)
{
    QFileDialog *dialog = makeFileDialog(context, QFileDialog::AnyFile);
    // Qt wants options set before the dialog's other properties, so this comes ahead of the mode,
    // the name and the label.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(suggestedName);
    dialog->setLabelText(QFileDialog::Accept, confirmText);
    auto choosing = runFileDialog(dialog);
    const QStringList paths = co_await std::move(choosing);
    co_return firstOf(paths);
}

QCoro::Task<std::optional<QString>> chooseFolderWithDialog(QWidget *context)
{
    QFileDialog *dialog = makeFileDialog(context, QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    auto choosing = runFileDialog(dialog);
    const QStringList paths = co_await std::move(choosing);
    co_return firstOf(paths);
}

// Pictures and files through the host's clipboard plug-in; text stays on the
// ordinary clipboard.
class PluginFileClipboard : public FileClipboard
{
public:
    explicit PluginFileClipboard(std::shared_ptr<PlatformClipboard> plugin)
        : _plugin(std::move(plugin))
    {
    }
    bool putImage(const QByteArray &bytes) override { return _plugin->putImage(bytes); }
    bool putFiles(const QStringList &paths) override { return _plugin->putFiles(paths); }

private:
    std::shared_ptr<PlatformClipboard> _plugin;
};

// Links and files open through the host's URL launcher plug-in; programs and
// the file manager are still asked directly.
class PluginDesktopLauncher : public DesktopLauncher
{
public:
    // Wraps the launcher it is given rather than replacing it, as everything but opening URLs is
    // passed on to it.
    PluginDesktopLauncher(std::shared_ptr<DesktopLauncher> desktop,
                          std::shared_ptr<PlatformUrlLauncher> urls)
        : _desktop(std::move(desktop)), _urls(std::move(urls))
    {
    }
    FileManager fileManager() const override { return _desktop->fileManager(); }
    QCoro::Task<bool> openUrl(QUrl url) override { return _urls->launch(std::move(url)); }
    QCoro::Task<int> runProgram(QString program, QStringList arguments) override
    {
        return _desktop->runProgram(std::move(program), std::move(arguments));
    }
    QCoro::Task<bool> showItemsInFileManager(QStringList fileUris) override
    {
        return _desktop->showItemsInFileManager(std::move(fileUris));
    }

private:
    std::shared_ptr<DesktopLauncher> _desktop;
    std::shared_ptr<PlatformUrlLauncher> _urls;
};

} // namespace

// Decodes the bytes first and returns false if they are no picture, leaving the clipboard as it
// was so that the caller can try another form.
bool FileClipboard::putImage(const QByteArray &bytes)
{
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return false;
    auto *data = new QMimeData;
    data->setImageData(image);
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
    return true;
}

bool FileClipboard::putFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return false;
    QList<QUrl> urls;
    QStringList uris;
    for (const QString &path : paths) {
        // A file URL needs an absolute path, so a relative one is resolved against the current
        // directory. The plain text keeps the paths as given.
        const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        urls.append(url);
        uris.append(url.toString(QUrl::FullyEncoded));
    }
    auto *data = new QMimeData;
    data->setUrls(urls);
    // What file managers of the free desktops read to paste files.
    data->setData(u"x-special/gnome-copied-files"_s, (u"copy\n"_s + uris.join(u'\n')).toUtf8());
    data->setText(paths.join(u'\n'));
    QApplication::clipboard()->setMimeData(data);
    return true;
}

void FileClipboard::putText(const QString &text)
{
    QApplication::clipboard()->setText(text);
}

// Builds a new set on each call. The defaults come first, because the plug-in launcher wraps the
// default one and the others stay in force where no plug-in is registered.
std::shared_ptr<LocalFileActions> LocalFileActions::platform()
{
    auto actions = std::make_shared<LocalFileActions>();
    actions->launcher = PlatformDesktopLauncher::instance();
    actions->clipboard = std::make_shared<FileClipboard>();
    actions->chooseSaveLocation = chooseSaveLocationWithDialog;
    actions->chooseFolder = chooseFolderWithDialog;

    // The host's plug-ins where it registered them.
    const PlatformPluginRegistry &plugins = PlatformPluginRegistry::instance();
    if (auto urls = plugins.urlLauncher())
        actions->launcher = std::make_shared<PluginDesktopLauncher>(actions->launcher, urls);
    if (auto clipboard = plugins.clipboard())
        actions->clipboard = std::make_shared<PluginFileClipboard>(clipboard);
    if (auto dialogs = plugins.fileDialogs()) {
        // The lambda shares ownership of the plug-in, so it lives as long as this set of actions.
        actions->chooseSaveLocation = [dialogs](QWidget *context, QString suggestedName,
                                                QString confirmText) {
            return dialogs->chooseSaveLocation(context, QString(), std::move(suggestedName),
                                               std::move(confirmText));
        };
        actions->chooseFolder = [dialogs](QWidget *context) {
            return dialogs->chooseFolder(context, QString());
        };
    }
    return actions;
}

// The pointer is tested first, as it becomes null once the widget is destroyed.
bool isStillShown(const QPointer<QWidget> &context)
{
    return context && context->isVisible();
}

// Where the separator is a backslash, a forward slash counts too and the later of the two wins, so
// "C:\a/b.png" gives "b.png". A path without a separator is returned whole, and one ending in a
// separator gives an empty name.
QString fileNameFromPath(const QString &path)
{
    qsizetype at = path.lastIndexOf(QDir::separator());
    if (QDir::separator() != u'/')
        at = std::max(at, path.lastIndexOf(u'/'));
    return at < 0 ? path : path.mid(at + 1);
}

bool copyFileReplacing(const QString &source, const QString &target)
{
    // Canonical paths see through links and relative parts, so saving a file onto itself is
    // noticed and counts as done. A file that does not exist has an empty canonical path, hence
    // the test for emptiness.
    const QString sourceCanonical = QFileInfo(source).canonicalFilePath();
    const QString targetCanonical = QFileInfo(target).canonicalFilePath();
    if (!sourceCanonical.isEmpty() && sourceCanonical == targetCanonical)
        return true;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only in commit(). Each early
    // return below therefore leaves an existing target as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kCopyChunk);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        // A short write, for example on a full disk, ends the copy as failed.
        if (out.write(chunk) != chunk.size())
            return false;
    }
    return out.commit();
}

// The source is checked before the user is asked for a place. Choosing none ends quietly. The copy
// goes on even if the widget disappears; only the message is then left out.
QCoro::Task<void> saveLocalFileAs(QWidget *context, QString path, TransferStrings strings,
                                  std::shared_ptr<LocalFileActions> actions)
{
    QPointer<QWidget> guard(context);
    if (!existsAsFile(path)) {
        report(guard, strings.fileNoLongerAvailable());
        co_return;
    }
    const std::optional<QString> target =
        co_await actions->chooseSaveLocation(context, fileNameFromPath(path), strings.save());
    if (!target || target->isEmpty())
        co_return;
    // The lambda holds its own copies of both paths, since it runs apart from this coroutine.
    auto copy =
        runInBackground([path, target = *target] { return copyFileReplacing(path, target); });
    const bool copied = co_await copy;
    report(guard, copied ? strings.saved() : strings.couldNotSaveFile());
}

// Folders are accepted as well as files. A launcher that throws and one that returns false lead to
// the same message, and success shows none.
QCoro::Task<void> openLocalFile(QWidget *context, QString path, TransferStrings strings,
                                std::shared_ptr<LocalFileActions> actions)
{
    QPointer<QWidget> guard(context);
    if (!existsAtAll(path)) {
        report(guard, strings.fileNoLongerAvailable());
        co_return;
    }
    bool opened = false;
    try {
        opened = co_await launchLocalPath(path, actions->launcher);
    } catch (const std::exception &) {
        opened = false;
    }
    if (!opened)
        report(guard, strings.couldNotOpenFile());
}

// Follows openLocalFile(), except that the path must be a regular file; a folder is reported as no
// longer available.
QCoro::Task<void> openLocalFileWithOtherApp(QWidget *context, QString path, TransferStrings strings,
                                            std::shared_ptr<LocalFileActions> actions)
{
    QPointer<QWidget> guard(context);
    if (!existsAsFile(path)) {
        report(guard, strings.fileNoLongerAvailable());
        co_return;
    }
    bool opened = false;
    try {
        opened = co_await shareLocalPathWithOtherApp(path, actions->launcher);
    } catch (const std::exception &) {
        opened = false;
    }
    if (!opened)
        report(guard, strings.couldNotOpenFile());
}

// Accepts a file or a folder, and shows a message only if the path is missing or the file manager
// did not show it.
QCoro::Task<void> openContainingFolder(QWidget *context, QString path, TransferStrings strings,
                                       std::shared_ptr<LocalFileActions> actions)
{
    QPointer<QWidget> guard(context);
    if (!existsAtAll(path)) {
        report(guard, strings.folderNoLongerAvailable());
        co_return;
    }
    bool shown = false;
    try {
        shown = co_await revealLocalPathInFolder(path, actions->launcher);
    } catch (const std::exception &) {
        // The file manager could not even start: the folder was not shown.
        shown = false;
    }
    if (!shown)
        report(guard, strings.couldNotOpenFolder());
}

// If the clipboard refuses the file, its path is copied as text instead, and both outcomes are
// reported as copied.
QCoro::Task<void> copyLocalFile(QWidget *context, QString path, TransferStrings strings,
                                std::shared_ptr<LocalFileActions> actions)
{
    QPointer<QWidget> guard(context);
    if (!existsAtAll(path)) {
        report(guard, strings.fileNoLongerAvailable());
        co_return;
    }
    if (!actions->clipboard->putFiles({path}))
        actions->clipboard->putText(path);
    report(guard, strings.copied());
}

// Tries three forms in turn: the picture itself, then the file, then its path as text. The later
// ones serve files that cannot be read or decoded.
QCoro::Task<void> copyImageFile(QWidget *context, QString path, TransferStrings strings,
                                std::shared_ptr<LocalFileActions> actions)
{
    QPointer<QWidget> guard(context);
    // A missing picture would otherwise end as its path copied and "Copied".
    if (!existsAsFile(path)) {
        report(guard, strings.fileNoLongerAvailable());
        co_return;
    }
    // Reading may take a while, so it is done in the background. A file that cannot be opened
    // yields no bytes, which leads to the fallback below.
    auto read = runInBackground([path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    });
    const QByteArray bytes = co_await read;
    // If the widget was destroyed during the read, the clipboard is left untouched. A widget that
    // is merely hidden does not stop the copy, only the message.
    if (!guard)
        co_return;
    if (bytes.isEmpty() || !actions->clipboard->putImage(bytes)) {
        if (!actions->clipboard->putFiles({path}))
            actions->clipboard->putText(path);
    }
    report(guard, strings.copied());
}

// Returns true only if the delete button was chosen; Cancel or closing the dialog gives false.
QCoro::Task<bool> askToDelete(QWidget *context, QString objectName, QString title, QString message,
                              TransferStrings strings)
{
    QPointer<QDialog> dialog = new QDialog(context);
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(Theme::spaceL);
    auto *heading = new QLabel(title, dialog);
    heading->setFont(Theme::font(TextStyle::title));
    auto *text = new QLabel(message, dialog);
    // The message is shown literally, so characters such as < in it are not taken for markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(heading);
    layout->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = makePushButton(strings.cancel(), IconKind::none, SceneButtonStyle::text, dialog);
    cancel->setObjectName(u"cancel"_s);
    auto *confirm =
        makePushButton(strings.delete_(), IconKind::trash, SceneButtonStyle::tonal, dialog);
    confirm->setObjectName(u"delete"_s);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->setMinimumWidth(360);
    confirm->setFocus();
    // The dialog deletes itself on closing, so the answer is taken from the awaited result and not
    // read from the dialog afterwards.
    const int answer = co_await runDialog(dialog);
    co_return answer == QDialog::Accepted;
}

// Runs `remove` only after a yes, then shows either success or the text of the failure.
QCoro::Task<void> confirmDeleteRecord(QWidget *context, std::function<QCoro::Task<void>()> remove,
                                      TransferStrings strings)
{
    // Looked up before the dialog opens, because `context` may be gone by the time the record is
    // removed. The host can disappear as well, so it is tested before each use.
    QPointer<SnackBarHost> host = SnackBarHost::of(context);
    auto asking = askToDelete(context, u"deleteRecordDialog"_s, strings.deleteRecord(),
                              strings.deleteRecordMessage(), strings);
    const bool confirmed = co_await std::move(asking);
    if (!confirmed)
        co_return;
    // A failure ends here as a message and is not passed on, so the caller cannot tell it from a
    // refusal or a success.
    try {
        co_await remove();
    } catch (const std::exception &error) {
        if (host)
            host->show(strings.failureText(error));
        co_return;
    }
    if (host)
        host->show(strings.recordDeleted());
}

} // namespace vantrel
