// One page of the image viewer: a picture fitted inside the page and centred,
// turned by quarter turns, that the wheel, a pinch or a drag zooms and moves.
// The picture is decoded off the event loop when the page comes near and let
// go when it is far; one that cannot be read shows the broken-image icon.
#pragma once

#include "presentation/widgets/zoom_pan_transform.h"
#include "presentation/widgets/zoomable_image.h"

#include <QHash>
#include <QTimer>
#include <QWidget>

namespace vantrel {

class ImageViewerPage : public QWidget
{
    Q_OBJECT

public:
    enum class State
    {
        idle,
        loading,
        ready,
        failed,
    };

    ImageViewerPage(QString path, QString failedText, QWidget *parent = nullptr);

    QString path() const { return _path; }
    State state() const { return _state; }
    const ZoomableImage &image() const { return _image; }
    // Starts decoding unless decoded or decoding.
    void load();
    // Lets the decoded picture go.
    void release();

    void setQuarterTurns(int turns);
    int quarterTurns() const { return _quarterTurns; }
    const ZoomPanTransform &transform() const { return _transform; }
    void setTransform(const ZoomPanTransform &transform);
    // Zoomed in: drags move the picture instead of turning the page.
    bool isZoomedIn() const { return _transform.scale() > 1.001; }
    // Where the picture stands in the page, before zoom.
    QRectF pictureRect() const;

    static constexpr ZoomPanTransform::Limits kLimits{0.5, 8, 96};

Q_SIGNALS:
    void stateChanged();
    // A horizontal drag on a picture that is not zoomed in: the pager follows it.
    void swipeMoved(qreal dx);
    void swipeEnded();
    void menuRequested(const QPoint &globalPosition);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    void setState(State state);
    void press(const QPointF &position);
    void drag(const QPointF &position);
    void lift();

    QString _path;
    QString _failedText;
    State _state = State::idle;
    ZoomableImage _image;
    quint64 _generation = 0;
    int _quarterTurns = 0;
    ZoomPanTransform _transform;
    QTimer _longPress;
    QTimer _spinner;
    QPointF _pressAt;
    QPointF _lastAt;
    bool _pressed = false;
    bool _swiping = false;
    QHash<int, QPointF> _touches;
};

} // namespace vantrel
