// Image and file clipboard on the system clipboard. File lists carry the
// URI list and the GNOME copied-files form that file managers paste from.
#include "plugins/host_plugins.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace vantrel::host {

namespace {

class QtClipboard : public PlatformClipboard
{
public:
    bool putImage(const QByteArray &encodedImage) override
    {
        // The format is detected from the data itself. Bytes that do not decode leave the
        // clipboard as it was.
        const QImage image = QImage::fromData(encodedImage);
        if (image.isNull())
            return false;
        QGuiApplication::clipboard()->setImage(image);
        return true;
    }

    bool putFiles(const QStringList &localPaths) override
    {
        QList<QUrl> urls;
        QByteArray copied("copy");
        for (const QString &path : localPaths) {
            // A missing path is skipped and the others still go; the call fails only when none is
            // left.
            if (!QFileInfo::exists(path))
                continue;
            // The program that pastes has its own working directory, so a relative path would mean
            // nothing there.
            const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
            urls.append(url);
            copied += '\n' + url.toEncoded();
        }
        if (urls.isEmpty())
            return false;
        // The clipboard takes ownership of the data, so it is not deleted here.
        auto *data = new QMimeData;
        data->setUrls(urls);
        data->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
        QGuiApplication::clipboard()->setMimeData(data);
        return true;
    }

    QStringList files() const override
    {
        return localPathsOf(QGuiApplication::clipboard()->mimeData());
    }
};

} // namespace

std::shared_ptr<PlatformClipboard> createQtClipboard()
{
    return std::make_shared<QtClipboard>();
}

} // namespace vantrel::host
