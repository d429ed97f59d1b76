// File drop: local files and folders dropped onto the main window.
#include "plugins/host_plugins.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace vantrel::host {

namespace {

// Watches the window from outside as an event filter, so the window needs no drop code of its own.
// Returning true ends an event here; false lets the window handle it as usual.
class WindowFileDrop : public QObject, public PlatformFileDrop
{
public:
    explicit WindowFileDrop(QWidget *window) : _window(window)
    {
        window->setAcceptDrops(true);
        window->installEventFilter(this);
    }

    void setDropHandler(Handler handler) override { _handler = std::move(handler); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Without a handler no drag is accepted, so the user is not offered a drop that would go
        // nowhere.
        if (watched != _window || !_handler)
            return false;
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // Drag enter and drag move events both derive from QDropEvent, so one cast serves for
            // their data and acceptance.
            auto *drag = static_cast<QDropEvent *>(event);
            if (localPathsOf(drag->mimeData()).isEmpty())
                return false;
            drag->acceptProposedAction();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            const QStringList paths = localPathsOf(drop->mimeData());
            if (paths.isEmpty())
                return false;
            drop->acceptProposedAction();
            // Runs inside the delivery of the drop event, after it was accepted.
            _handler(paths);
            return true;
        }
        return false;
    }

private:
    QPointer<QWidget> _window;
    Handler _handler;
};

} // namespace

std::shared_ptr<PlatformFileDrop> createWindowFileDrop(QWidget *window)
{
    return std::make_shared<WindowFileDrop>(window);
}

} // namespace vantrel::host
