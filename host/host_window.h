// The main window: created hidden with the title "Vantrel" at (10, 10) and
// 1280 x 720, holds the application's content, and is shown once the root
// view is in place so that nobody sees an empty window.
#pragma once

#include <QWidget>
#include <functional>

namespace vantrel::host {

class HostPlatform;

class HostWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HostWindow(HostPlatform &platform);

    // Where the application library puts its root view.
    QWidget *content() const { return _content; }
    // Destroys the content (the application's views and controller); the
    // content is null afterwards.
    void dropContent();

    // Shows the window; `painted` runs once after its first paint.
    void showWhenReady(std::function<void()> painted);

    // Follows the desktop's light or dark app theme in the title bar.
    void applyTheme();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
#endif

private:
    HostPlatform &_platform;
    QWidget *_content;
    std::function<void()> _painted;
};

} // namespace vantrel::host
