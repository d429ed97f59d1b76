// Keeps what a small widget painted (a label, a tool button) and repaints it
// from that picture while nothing it shows has changed. Drawing text lays it
// out anew at every paint, and for colour emoji Qt 6.4 decodes the glyph's
// PNG from the font to measure it each time: a table of emoji badges spent
// most of a frame there.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>

class QWidget;

namespace vantrel {

class WidgetPaintCache : public QObject
{
public:
    // Caches `widget`'s painting from now on; the cache lives as its child.
    static void install(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WidgetPaintCache(QWidget *widget);
    // Everything the widget's look depends on that a paint could change.
    QString lookKey() const;

    QWidget *_widget;
    QPixmap _picture;
    QString _key;
    bool _rendering = false;
};

} // namespace vantrel
