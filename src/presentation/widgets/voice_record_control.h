// Hold to talk: a long press starts a recording, its release sends it, a press
// let go before it became a long one cancels. Space held on the focused
// control does the same from the keyboard; Escape while held cancels.
#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QRectF>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

namespace vantrel {

class VoiceRecordControl : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kLongPressMs = 500;

    explicit VoiceRecordControl(QWidget *parent = nullptr);

    void setTexts(const QString &holdToTalk, const QString &releaseToSend);
    // Without a target the control reacts to nothing.
    void setActive(bool active);
    // Shows the recording face (cross-fades in 120 ms).
    void setRecording(bool recording);
    bool isRecordingShown() const { return _recording; }
    QString shownText() const;
    // Where a face's text goes at the current width: the body size on one
    // line, else the small size, else the small size over two lines, so a
    // long text ("Mantén presionado para hablar") shows whole in a narrow
    // composer.
    struct Face
    {
        QFont font;
        QRectF icon;
        QRectF text;
        int flags = 0;
    };
    Face faceFor(const QString &text) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void startRequested();
    void stopRequested();
    void cancelRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void begin();
    void end(bool send);

    QString _holdToTalk;
    QString _releaseToSend;
    bool _active = false;
    bool _recording = false;
    // A press is down; `_started` once it became a long press.
    bool _pressed = false;
    bool _started = false;
    QPoint _pressPosition;
    QTimer _longPress;
    QVariantAnimation _fade;
    qreal _recordingOpacity = 0;
};

} // namespace vantrel
