/*
 * Wraps one content widget in a top-level window, themes its title bar through the platform object
 * and reports its first paint. showWhenReady stores the callback and watches the whole
 * application's events; eventFilter catches the first paint inside the window, stops watching and
 * queues the callback. The platform object is held by reference, so it must outlive the window.
 */
#include "host_window.h"

#include "host_platform.h"
#include "host_rules.h"

#include <QApplication>
#include <QEvent>
#include <QVBoxLayout>
#include <QWindow>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace vantrel::host {

HostWindow::HostWindow(HostPlatform &platform) : _platform(platform), _content(new QWidget(this))
{
    setWindowTitle(QString::fromUtf16(host::windowTitle));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_content);
    const QRect frame =
        scaledWindowFrame(windowOrigin, windowSize, platform.monitorDpi(windowOrigin));
    move(frame.topLeft());
    resize(frame.size());
    // main holds the window as a local variable, so closing it must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    applyTheme();
}

void HostWindow::dropContent()
{
    delete std::exchange(_content, nullptr);
}

void HostWindow::applyTheme()
{
    if (const auto dark = darkTitleBarFor(_platform.appsUseLightTheme()))
        _platform.applyTitleBarTheme(this, *dark);
}

void HostWindow::showWhenReady(std::function<void()> painted)
{
    _painted = std::move(painted);
    // Installed before show so that the first paint cannot slip by. It sits on the application
    // because child widgets get paint events of their own.
    qApp->installEventFilter(this);
    show();
    _content->setFocus();
}

bool HostWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this) {
        qApp->removeEventFilter(this);
        // After this paint has reached the screen, not in the middle of it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (auto painted = std::exchange(_painted, {}))
                    painted();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

#ifdef Q_OS_WIN
bool HostWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    const auto *msg = static_cast<MSG *>(message);
    // A setting change may concern something else; applyTheme simply reads the theme value again.
    if (msg->message == WM_DWMCOLORIZATIONCOLORCHANGED || msg->message == WM_SETTINGCHANGE)
        applyTheme();
    return QWidget::nativeEvent(eventType, message, result);
}
#endif

} // namespace vantrel::host
