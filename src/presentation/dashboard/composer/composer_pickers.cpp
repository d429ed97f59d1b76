/*
 * Supplies the composer's pickers as coroutines over file dialogs and Qt Multimedia. Images,
 * videos, and plain files when the platform registry holds no dialogs of its own, share one helper
 * and differ only in the name filters; folders go to the local file actions. The camera turns Qt's
 * capture signals into one awaited result, so a saved picture, an error or the timeout ends the
 * wait.
 */
#include "presentation/dashboard/composer/composer_pickers.h"

#include "infrastructure/capture/capture_files.h"
#include "platform/async.h"
#include "platform/plugins/platform_plugin_registry.h"
#include "presentation/kit/dialogs.h"
#include "presentation/widgets/local_file_actions.h"

#include <QCamera>
#include <QFileDialog>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <chrono>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

QCoro::Task<QStringList> chooseExistingFiles(QWidget *context, QStringList nameFilters)
{
    QFileDialog *dialog = makeFileDialog(context, QFileDialog::ExistingFiles);
    // An empty list, as pickFiles passes, leaves the dialog as makeFileDialog set it up.
    if (!nameFilters.isEmpty())
        dialog->setNameFilters(nameFilters);
    auto choosing = runFileDialog(dialog);
    const QStringList paths = co_await std::move(choosing);
    co_return paths;
}

class QtFilePicker : public FilePicker
{
public:
    QCoro::Task<QStringList> pickFiles(QWidget *context) override
    {
        // The host's own dialog where it registered one.
        if (auto dialogs = PlatformPluginRegistry::instance().fileDialogs()) {
            auto chosen = dialogs->chooseFiles(context, QString());
            co_return co_await std::move(chosen);
        }
        auto chosen = chooseExistingFiles(context, {});
        co_return co_await std::move(chosen);
    }
    QCoro::Task<QStringList> pickImages(QWidget *context) override
    {
        // No coroutine of its own: the helper's task goes straight to the caller, who awaits it.
        return chooseExistingFiles(context, {u"Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"_s});
    }
    QCoro::Task<QStringList> pickVideos(QWidget *context) override
    {
        return chooseExistingFiles(context, {u"Video (*.avi *.m4v *.mkv *.mov *.mp4 *.webm)"_s});
    }
    QCoro::Task<std::optional<QString>> pickFolder(QWidget *context) override
    {
        return _folders->chooseFolder(context);
    }

private:
    // The file actions' folder dialog.
    std::shared_ptr<LocalFileActions> _folders = LocalFileActions::platform();
};

// Covers the camera's start-up as well as the capture, so a camera that never gets ready cannot
// hold the caller forever.
constexpr auto kCameraTimeout = std::chrono::seconds(20);

// Takes the picture without a preview or a question, so the context goes unused and the result is
// a file or an exception, never an empty optional.
class QtCameraPicker : public CameraPicker
{
public:
    QCoro::Task<std::optional<QString>> takePicture(QWidget *) override
    {
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        // Checked before a path is made, so this failure leaves no file to remove.
        if (device.isNull())
            throw std::runtime_error("No camera is available on this device.");
        const QString path = newCaptureFilePath(CaptureKind::photo);

        // These locals live in the coroutine's frame and so last through the wait below; leaving
        // the coroutine, by result or by exception, destroys them and with them the capture
        // session.
        QCamera camera(device);
        QImageCapture capture;
        QMediaCaptureSession session;
        session.setCamera(&camera);
        session.setImageCapture(&capture);
        Completer<QString> saved;
        QObject::connect(&capture, &QImageCapture::imageSaved, &capture,
                         [saved](int, const QString &file) mutable { saved.complete(file); });
        QObject::connect(&capture, &QImageCapture::errorOccurred, &capture,
                         [saved](int, QImageCapture::Error, const QString &text) mutable {
                             saved.completeError(
                                 std::make_exception_ptr(std::runtime_error(text.toStdString())));
                         });
        // Qt reports an error for a capture requested before the camera is ready, which would end
        // the wait, so this does nothing until then.
        auto fire = [&capture, path] {
            if (capture.isReadyForCapture())
                capture.captureToFile(path);
        };
        QObject::connect(&capture, &QImageCapture::readyForCaptureChanged, &capture,
                         [fire](bool ready) {
                             if (ready)
                                 fire();
                         });
        camera.start();
        // Covers a camera that is ready as soon as it starts; otherwise the ready signal makes the
        // request.
        fire();
        try {
            auto waiting = withTimeout(saved, kCameraTimeout);
            const QString file = co_await std::move(waiting);
            co_return file;
        } catch (...) {
            // On a timeout or a capture error, whatever was written at the path is removed before
            // the error goes on to the caller.
            removeCaptureFile(path);
            throw;
        }
    }
};

} // namespace

std::shared_ptr<FilePicker> FilePicker::platform()
{
    return std::make_shared<QtFilePicker>();
}

std::shared_ptr<CameraPicker> CameraPicker::platform()
{
    return std::make_shared<QtCameraPicker>();
}

} // namespace vantrel
