// Pictures for list rows, decoded off the event loop at the size they are
// shown: a photo of many megapixels costs a few milliseconds once, never a
// full decode per paint. A file that is missing or does not decode is
// remembered as such until it changes.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace vantrel {

class ImageThumbnails : public QObject
{
    Q_OBJECT

public:
    enum class Fit
    {
        // Fills the size, cropped at the centre.
        cover,
        // The largest centred square.
        square,
    };

    struct Entry
    {
        enum class State
        {
            loading,
            ready,
            unavailable,
        };
        State state = State::loading;
        QPixmap pixmap;
    };

    explicit ImageThumbnails(QObject *parent = nullptr);

    // The picture of `path` at `size` (logical pixels, drawn at `scale`);
    // starts loading it on first request. `key` tells requests of one path
    // apart (an avatar's version); empty means the path itself.
    Entry request(const QString &path, QSize size, qreal scale, Fit fit,
                  const QString &key = QString());
    // What is known of that picture without touching the disk or starting a
    // load: loading until a request has told otherwise.
    Entry peek(const QString &path, QSize size, qreal scale, Fit fit,
               const QString &key = QString()) const;

    static constexpr int kCapacity = 256;

Q_SIGNALS:
    // A requested picture is ready or known to be unavailable.
    void loaded(const QString &path);

private:
    struct Slot
    {
        Entry entry;
        QDateTime modified;
        quint64 used = 0;
    };
    void trim();
    static QString slotKeyOf(const QString &path, QSize size, qreal scale, Fit fit,
                             const QString &key);

    QHash<QString, Slot> _slots;
    quint64 _clock = 0;
};

} // namespace vantrel
