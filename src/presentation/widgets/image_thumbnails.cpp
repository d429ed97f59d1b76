/*
 * Keeps a bounded cache of ready-sized pictures and fills it from background decodes. A request
 * looks up a slot by picture, pixel size and fit, returns what is there, and starts a load when
 * the slot is new or the file's modification time has changed. The finished image is put into the
 * slot and announced by a signal, after which the caller asks again to get it. When the cache is
 * over capacity, the slots used longest ago are dropped.
 */
#include "presentation/widgets/image_thumbnails.h"

#include "platform/async.h"
#include "platform/background.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

QImage decode(const QString &path, QSize target, ImageThumbnails::Fit fit)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize source = reader.size();
    // The size comes from the header before decoding; without one there is nothing to scale from,
    // and the picture counts as undecodable.
    if (source.isEmpty())
        return {};
    // The reader reports and scales the stored size and rotates afterwards. For a quarter turn the
    // sides are therefore swapped to compare with the target, while the scaled size stays in
    // stored orientation.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    if (fit == ImageThumbnails::Fit::square) {
        const int side = std::max(target.width(), target.height());
        target = QSize(side, side);
    }
    // Decode no larger than needed to cover the target.
    const QSize shown = turned ? source.transposed() : source;
    // The larger ratio makes both sides cover the target, and the cap of 1 prevents enlarging
    // during the decode. For 4000x2000 and a target of 100x100 the factor is 0.05, which decodes
    // 200x100.
    const qreal factor = std::min<qreal>(1.0, std::max(qreal(target.width()) / shown.width(),
                                                       qreal(target.height()) / shown.height()));
    const QSize scaled(std::max(1, int(std::ceil(source.width() * factor))),
                       std::max(1, int(std::ceil(source.height() * factor))));
    reader.setScaledSize(scaled);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    const QSize covered =
        image.size().scaled(target, Qt::KeepAspectRatioByExpanding).boundedTo(image.size());
    // The largest area of the target's shape that fits the decoded image. From 200x100 it takes
    // the middle 100x100; a small 50x40 source gives 40x40, which is enlarged to the target below.
    const QSize cropSize = target.scaled(covered, Qt::KeepAspectRatio);
    image =
        image.copy((image.width() - cropSize.width()) / 2, (image.height() - cropSize.height()) / 2,
                   cropSize.width(), cropSize.height());
    if (image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QCoro::Task<void> load(QPointer<ImageThumbnails> owner, QString slotKey, QString path, QSize target,
                       ImageThumbnails::Fit fit,
                       std::function<void(const QString &, QImage)> deliver)
{
    auto decoding = runInBackground([path, target, fit] { return decode(path, target, fit); });
    QImage image = co_await decoding;
    // The callback uses the owner without a check of its own, so it must not run once the owner is
    // gone.
    if (owner)
        deliver(slotKey, std::move(image));
}

} // namespace

ImageThumbnails::ImageThumbnails(QObject *parent) : QObject(parent) {}

QString ImageThumbnails::slotKeyOf(const QString &path, QSize size, qreal scale, Fit fit,
                                   const QString &key)
{
    // The size is in device pixels, so "a.jpg" at 44x44 and scale 1.5 with cover gives
    // "a.jpg|66x66|0". A given key replaces the path, so different pictures must not share one.
    return (key.isEmpty() ? path : key) + u'|' + QString::number(std::round(size.width() * scale)) +
           u'x' + QString::number(std::round(size.height() * scale)) + u'|' +
           QString::number(int(fit));
}

ImageThumbnails::Entry ImageThumbnails::peek(const QString &path, QSize size, qreal scale, Fit fit,
                                             const QString &key) const
{
    // Leaves the use counter alone, so peeking does not protect a slot from being dropped.
    const auto it = _slots.constFind(slotKeyOf(path, size, scale, fit, key));
    return it == _slots.constEnd() ? Entry{} : it->entry;
}

ImageThumbnails::Entry ImageThumbnails::request(const QString &path, QSize size, qreal scale,
                                                Fit fit, const QString &key)
{
    const QFileInfo info(path);
    const QString slotKey = slotKeyOf(path, size, scale, fit, key);
    if (path.isEmpty() || !info.isFile()) {
        const Entry missing{Entry::State::unavailable, {}};
        // Only the first finding is signalled. Otherwise a listener that requests again on each
        // signal would keep itself going forever.
        const bool known = _slots.contains(slotKey) &&
                           _slots.value(slotKey).entry.state == Entry::State::unavailable;
        // The empty time differs from that of a real file, so the picture is loaded once the file
        // appears.
        _slots.insert(slotKey, Slot{missing, QDateTime(), ++_clock});
        trim();
        if (!known) {
            // Told on a later turn: requests come while rows are painted.
            QMetaObject::invokeMethod(
                this, [this, path] { Q_EMIT loaded(path); }, Qt::QueuedConnection);
        }
        return missing;
    }
    const QSize target(std::max(1, int(std::round(size.width() * scale))),
                       std::max(1, int(std::round(size.height() * scale))));
    const QDateTime modified = info.lastModified();
    auto it = _slots.find(slotKey);
    // This also matches slots that are still loading or failed to decode, so an unchanged file is
    // not decoded twice while its slot remains.
    if (it != _slots.end() && it->modified == modified) {
        it->used = ++_clock;
        return it->entry;
    }
    // The slot is entered before the load starts, so repeated requests find it. Its fresh counter
    // is the highest, which keeps trim() from dropping it.
    _slots.insert(slotKey, Slot{Entry{}, modified, ++_clock});
    trim();
    QPointer<ImageThumbnails> self(this);
    spawn(load(self, slotKey, path, target, fit,
               [self, scale, path](const QString &done, QImage image) {
                   // Looked up again by key, because the slot may have been dropped during the
                   // load; the picture is then discarded without a signal.
                   auto slot = self->_slots.find(done);
                   if (slot == self->_slots.end())
                       return;
                   if (image.isNull()) {
                       slot->entry = Entry{Entry::State::unavailable, {}};
                   } else {
                       QPixmap pixmap = QPixmap::fromImage(std::move(image));
                       // With this ratio a 66 pixel image at scale 1.5 is drawn 44 logical pixels
                       // wide.
                       pixmap.setDevicePixelRatio(scale);
                       slot->entry = Entry{Entry::State::ready, pixmap};
                   }
                   Q_EMIT self->loaded(path);
               }),
          u"thumbnail"_s);
    return Entry{};
}

void ImageThumbnails::trim()
{
    // Each pass scans all slots for the lowest counter, which is affordable at this capacity.
    while (_slots.size() > kCapacity) {
        auto oldest = _slots.begin();
        for (auto it = _slots.begin(); it != _slots.end(); ++it) {
            if (it->used < oldest->used)
                oldest = it;
        }
        _slots.erase(oldest);
    }
}

} // namespace vantrel
