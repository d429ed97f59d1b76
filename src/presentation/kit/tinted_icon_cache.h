// The screens' icons: SVG line drawings on a 24-unit grid in the resources
// (":/assets/icons/<name>.svg"), drawn in one colour. Each is rendered once per
// icon, size, device pixel ratio and tint and kept, so repainting a list of
// rows costs an image copy per icon.
#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

class QPainter;
class QSvgRenderer;

namespace vantrel {

class TintedIconCache
{
public:
    // The one cache of the interface thread.
    static TintedIconCache &instance();

    TintedIconCache();
    ~TintedIconCache();
    TintedIconCache(const TintedIconCache &) = delete;
    TintedIconCache &operator=(const TintedIconCache &) = delete;

    // The icon `name` as `side` x `side` logical pixels at `devicePixelRatio`
    // in `tint`; a null image for an icon the resources do not hold.
    QImage image(const QString &name, qreal side, qreal devicePixelRatio, const QColor &tint);
    // Draws the icon into `rect` (kept square and centred), sharp at the
    // painter's scale and device pixel ratio.
    void paint(QPainter &painter, const QString &name, const QRectF &rect, const QColor &tint);
    // The icon for buttons and menus at 1x and 2x, with a disabled form in
    // `disabledTint` when one is given.
    QIcon icon(const QString &name, const QColor &tint, int size,
               std::optional<QColor> disabledTint = std::nullopt);

private:
    struct Key
    {
        QString name;
        // Quarter logical pixels, so fractional sides share nothing by accident.
        int quarterSide = 0;
        qreal devicePixelRatio = 1;
        quint64 tint = 0;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, key.name, key.quarterSide, key.devicePixelRatio, quint64(key.tint));
    }

    QSvgRenderer *renderer(const QString &name);

    QHash<QString, std::shared_ptr<QSvgRenderer>> _renderers;
    // Images, not pixmaps: the cache outlives the application object.
    QHash<Key, QImage> _images;
};

} // namespace vantrel
