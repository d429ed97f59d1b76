// Records and platform stand-ins shared by the view tests: a launcher and a
// clipboard that record what they were asked, and small record builders.
#pragma once

#include "domain/core/file_transfer_task.h"
#include "domain/core/incoming_message.h"
#include "domain/core/remote_device.h"
#include "platform/errors.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/widgets/local_file_actions.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

namespace vantrel::test {

// The English texts the views are checked against.
inline const TransferStrings kEnglish(TransferLanguage::english);

class RecordingLauncher : public DesktopLauncher
{
public:
    bool openAnswer = true;
    bool programStarts = true;
    bool fileManagerAnswers = false;
    QList<QUrl> opened;
    QList<QStringList> programs;

    FileManager fileManager() const override { return FileManager::freedesktop; }
    QCoro::Task<bool> openUrl(QUrl url) override
    {
        opened.append(url);
        co_return openAnswer;
    }
    QCoro::Task<int> runProgram(QString program, QStringList arguments) override
    {
        programs.append(QStringList{program} + arguments);
        if (!programStarts)
            throw VantrelError(QStringLiteral("The program could not start."));
        co_return 0;
    }
    QCoro::Task<bool> showItemsInFileManager(QStringList) override { co_return fileManagerAnswers; }
};

class RecordingClipboard : public FileClipboard
{
public:
    bool takesImages = true;
    bool takesFiles = true;
    QByteArray image;
    QStringList files;
    QString text;

    bool putImage(const QByteArray &bytes) override
    {
        if (takesImages)
            image = bytes;
        return takesImages;
    }
    bool putFiles(const QStringList &paths) override
    {
        if (takesFiles)
            files = paths;
        return takesFiles;
    }
    void putText(const QString &value) override { text = value; }
};

struct Platform
{
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    std::shared_ptr<RecordingClipboard> clipboard = std::make_shared<RecordingClipboard>();
    std::optional<QString> saveLocation;
    std::optional<QString> folder;
    std::shared_ptr<LocalFileActions> actions = std::make_shared<LocalFileActions>();

    Platform()
    {
        actions->launcher = launcher;
        actions->clipboard = clipboard;
        actions->chooseSaveLocation = [this](QWidget *, QString,
                                             QString) -> QCoro::Task<std::optional<QString>> {
            co_return saveLocation;
        };
        actions->chooseFolder = [this](QWidget *) -> QCoro::Task<std::optional<QString>> {
            co_return folder;
        };
    }
};

inline QString snackText(QWidget *widget)
{
    SnackBarHost *host = SnackBarHost::of(widget);
    return host ? host->currentText() : QString();
}

inline IncomingMessage textMessage(const QString &id, const QString &content, bool outbound = false,
                                   const QString &deviceId = QStringLiteral("peer-1"),
                                   int minute = 0)
{
    IncomingMessage message;
    message.id = id;
    message.deviceId = deviceId;
    message.deviceName = QStringLiteral("Mia");
    message.content = content;
    message.isOutbound = outbound;
    message.receivedAt = QDateTime(QDate(2025, 3, 1), QTime(9, minute));
    return message;
}

inline IncomingMessage kindMessage(const QString &id, MessageKind kind, const QString &content,
                                   int minute)
{
    IncomingMessage message = textMessage(id, content, false, QStringLiteral("peer-1"), minute);
    message.kind = kind;
    return message;
}

inline FileTransferTask transferTask(const QString &id, FileTransferDirection direction,
                                     FileTransferStatus status, int minute = 30)
{
    FileTransferTask task;
    task.id = id;
    task.direction = direction;
    task.status = status;
    task.deviceId = QStringLiteral("peer-1");
    task.deviceName = QStringLiteral("Mia");
    task.fileName = QStringLiteral("report.pdf");
    task.totalBytes = 1536;
    task.createdAt = QDateTime(QDate(2025, 3, 1), QTime(9, minute));
    task.remoteScheme = QStringLiteral("http");
    return task;
}

// A send that can reach its peer again (file, host, port and key known).
inline FileTransferTask reachableSend(const QString &id, FileTransferStatus status,
                                      const QString &scheme = QStringLiteral("http"))
{
    FileTransferTask task = transferTask(id, FileTransferDirection::send, status);
    task.localPath = QStringLiteral("/tmp/report.pdf");
    task.remoteScheme = scheme;
    task.remoteHost = QStringLiteral("192.168.1.5");
    task.remotePort = 5000;
    task.remotePublicKey = QStringLiteral("key");
    return task;
}

// A device on the LAN with an address and port.
inline RemoteDevice lanDevice(const QString &id, const QString &name)
{
    RemoteDevice d;
    d.id = id;
    d.name = name;
    d.host = QStringLiteral("192.168.1.9");
    d.port = 5000;
    return d;
}

// A dialog over the dashboard paints all of its area itself, in an opaque
// colour: nothing of what lies below shows through where no child paints.
inline void expectOwnSurface(QWidget *dialog)
{
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->autoFillBackground()) << dialog->objectName().toStdString();
    const QColor fill = dialog->palette().color(QPalette::Window);
    EXPECT_EQ(fill.alpha(), 255);
    // A corner no child covers shows that colour.
    EXPECT_EQ(dialog->grab().toImage().pixelColor(1, 1), fill)
        << dialog->objectName().toStdString();
}

// Runs queued work (deferred notices, finished background reads).
inline void settleViews()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Whether the focused widget draws its focus now: compared with itself drawn
// without focus (the focus is given back).
inline bool drawsFocus(QWidget *widget)
{
    const QImage with = widget->grab().toImage();
    widget->clearFocus();
    const QImage without = widget->grab().toImage();
    widget->setFocus(Qt::OtherFocusReason);
    return with != without;
}

} // namespace vantrel::test
