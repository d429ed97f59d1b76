// The pickers the composer opens: files, images, videos, a folder and the
// camera. Each gives nothing when the user closes it; tests give their own.
#pragma once

#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace vantrel {

class FilePicker
{
public:
    virtual ~FilePicker() = default;
    // Any number of files of any type.
    virtual QCoro::Task<QStringList> pickFiles(QWidget *context) = 0;
    // png, jpg, jpeg, gif, webp, bmp.
    virtual QCoro::Task<QStringList> pickImages(QWidget *context) = 0;
    // avi, m4v, mkv, mov, mp4, webm.
    virtual QCoro::Task<QStringList> pickVideos(QWidget *context) = 0;
    virtual QCoro::Task<std::optional<QString>> pickFolder(QWidget *context) = 0;

    // The toolkit's file dialogs.
    static std::shared_ptr<FilePicker> platform();
};

class CameraPicker
{
public:
    virtual ~CameraPicker() = default;
    // The file of a picture taken now; nothing when none was taken. Fails
    // when the machine has no camera or the camera fails.
    virtual QCoro::Task<std::optional<QString>> takePicture(QWidget *context) = 0;

    // The default camera through Qt Multimedia.
    static std::shared_ptr<CameraPicker> platform();
};

} // namespace vantrel
