/*
 * Runs dialogs as coroutines and builds the controls they share. The run functions tie the
 * dialog's finished and destroyed signals to a completer, open the dialog without blocking and
 * suspend until one of the two answers. Both kinds of push button go through one styling function,
 * so they differ only in how their label is laid out. Two helpers keep their state in a child
 * object that goes with its parent: the cover that follows a window, and the timer that turns a
 * busy button's ring.
 */
#include "presentation/kit/dialogs.h"

#include "platform/async.h"
#include "presentation/kit/theme.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace vantrel {

void fillDialogSurface(QDialog *dialog)
{
    // A dialog that fills itself already is left alone, which also makes a second call harmless.
    if (dialog->autoFillBackground())
        return;
    // The attribute is set once a widget was given a palette of its own; that choice of colour
    // stays, and only the filling is switched on.
    if (!dialog->testAttribute(Qt::WA_SetPalette)) {
        QPalette surface = dialog->palette();
        surface.setColor(QPalette::Window, Theme::surface());
        dialog->setPalette(surface);
    }
    dialog->setAutoFillBackground(true);
}

QCoro::Task<int> runDialog(QDialog *dialog)
{
    fillDialogSurface(dialog);
    Completer<int> result;
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [result](int code) mutable { result.complete(code); });
    // A dialog deleted while open may never emit finished; without this answer the awaiting
    // coroutine would stay suspended for good.
    QObject::connect(dialog, &QObject::destroyed,
                     [result]() mutable { result.complete(int(QDialog::Rejected)); });
    dialog->setWindowModality(Qt::WindowModal);
    // open() returns at once, so both handlers must be connected before it.
    dialog->open();
    co_return co_await result;
}

QFileDialog *makeFileDialog(QWidget *context, QFileDialog::FileMode mode)
{
    auto *dialog = new QFileDialog(context);
    // The dialog frees itself on closing, so the caller has nothing to delete and must not use the
    // pointer after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(mode);
    dialog->setDirectory(QDir::homePath());
    return dialog;
}

// Works like runDialog but leaves the dialog's background as it is. Cancelling and destruction
// both give an empty list, so a caller can't tell them apart.
QCoro::Task<QStringList> runFileDialog(QFileDialog *dialog)
{
    Completer<QStringList> chosen;
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen](int result) mutable {
        chosen.complete(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
    });
    QObject::connect(dialog, &QObject::destroyed,
                     [chosen]() mutable { chosen.complete(QStringList()); });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const QStringList paths = co_await chosen;
    co_return paths;
}

QCoro::Task<void> runDialogAndDispose(QDialog *created)
{
    // The guarded pointer turns null if the dialog is destroyed during the wait, for instance
    // together with its parent; a plain pointer would then be deleted twice.
    QPointer<QDialog> dialog = created;
    co_await runDialog(dialog);
    if (dialog)
        dialog->deleteLater();
}

QString textFieldStyle(QStringView widgetClass, int padding)
{
    // %1 stands in both rules and is filled in both at once: "QLineEdit" with padding 8 gives
    // "QLineEdit { ... padding: 8px; } QLineEdit:focus { ... }".
    return u"%1 { border: 1px solid #C4C8CF; border-radius: 8px; padding: %2px; }"
           " %1:focus { border: 2px solid %3; }"_s.arg(widgetClass)
               .arg(padding)
               .arg(Theme::brand().name());
}

namespace {

// Keeps a dialog on the geometry of the window it covers.
class WindowCover : public QObject
{
public:
    // Being a child of the dialog, the cover goes with it, and Qt then drops the event filter from
    // the window.
    WindowCover(QDialog *dialog, QWidget *window)
        : QObject(dialog), _dialog(dialog), _window(window)
    {
        window->installEventFilter(this);
        follow();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == _window &&
            (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            follow();
        // The base class returns false, so the window still handles its own move or resize.
        return QObject::eventFilter(watched, event);
    }

private:
    // Both are top-level windows, so both geometries are in screen coordinates and can be copied
    // as they are.
    void follow() { _dialog->setGeometry(_window->geometry()); }

    QDialog *_dialog;
    QPointer<QWidget> _window;
};

} // namespace

void coverParentWindow(QDialog *dialog)
{
    // Changing the flags hides a widget that is already visible, so this belongs before the dialog
    // is opened.
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    if (QWidget *parent = dialog->parentWidget()) {
        new WindowCover(dialog, parent->window());
        return;
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        dialog->setGeometry(screen->availableGeometry());
}

void setButtonBusy(QPushButton *button, bool busy, IconKind icon, const QColor &ink)
{
    // The named child timer is the whole busy state: the button is busy exactly while it exists.
    auto *ring = button->findChild<QTimer *>(u"busyRing"_s, Qt::FindDirectChildrenOnly);
    if (!busy) {
        // Deleted at once, not later: no further tick can draw the ring over the restored icon,
        // and the next call finds no timer. Deleting null does nothing when the button was not
        // busy.
        delete ring;
        button->setIcon(makeIcon(icon, ink, 18));
        return;
    }
    if (ring)
        return;
    ring = new QTimer(button);
    ring->setObjectName(u"busyRing"_s);
    ring->setInterval(33);
    QElapsedTimer clock;
    clock.start();
    const auto draw = [button, clock] {
        const qreal ratio = button->devicePixelRatioF();
        // The pixmap is made in device pixels and then told its ratio, so drawing stays in an 18
        // by 18 space: at a ratio of 1.5 it holds 27 by 27 pixels.
        QPixmap pixmap(QSize(18, 18) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // One turn takes 1200 ms: after 1500 ms the remainder is 300, which gives 0.25 of a turn.
        paintProgressRing(painter, QRectF(2, 2, 14, 14), Theme::disabledText(), 2,
                          qreal(clock.elapsed() % 1200) / 1200);
        painter.end();
        QIcon turning;
        turning.addPixmap(pixmap, QIcon::Normal);
        // The same picture serves the disabled state, as Qt would otherwise derive a greyed one
        // for a button disabled while busy.
        turning.addPixmap(pixmap, QIcon::Disabled);
        button->setIcon(turning);
    };
    QObject::connect(ring, &QTimer::timeout, button, draw);
    // Draws the first ring now; the timer's first tick comes only 33 ms later.
    draw();
    ring->start();
}

QFrame *makeThinDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(1);
    line->setStyleSheet(u"background: %1; border: none;"_s.arg(Theme::border().name()));
    return line;
}

namespace {

void stylePushButton(QPushButton *button, IconKind icon, SceneButtonStyle style)
{
    button->setFont(Theme::font(TextStyle::body, QFont::Medium));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(36);
    QColor ink = Theme::brand();
    QString background = u"transparent"_s;
    QString border = u"none"_s;
    switch (style) {
    case SceneButtonStyle::filled:
        ink = Theme::onBrand();
        background = Theme::brand().name();
        break;
    case SceneButtonStyle::outlined:
        border = u"1px solid #C4C8CF"_s;
        break;
    case SceneButtonStyle::tonal:
    case SceneButtonStyle::tonalIcon:
        background = u"rgba(0, 38, 74, 26)"_s;
        break;
    case SceneButtonStyle::icon:
    case SceneButtonStyle::text:
        break;
    }
    if (icon != IconKind::none) {
        button->setIcon(makeIcon(icon, ink, 18));
        button->setIconSize(QSize(18, 18));
    }
    // The focus ring is thicker than the border it replaces: the padding
    // gives way by the difference, so the label keeps the room it was sized
    // with and is not cut while the button has focus.
    const int borderWidth = border == u"none"_s ? 0 : 1;
    // Focused padding and border add up to what they replace: an outlined button has 15 + 2 for 16
    // + 1, a borderless one 14 + 2 for 16 + 0.
    button->setStyleSheet(
        u"QPushButton { color: %1; background: %2; border: %3; border-radius: 18px;"
        " padding: 0 16px; }"
        "QPushButton:hover { background: %4; }"
        "QPushButton:focus { outline: none; }"
        "QPushButton[focusOutline=true] { border: 2px solid %5; padding: 0 %8px; }"
        "QPushButton:disabled { color: #A0A7B1; background: %6; border: %7; }"_s.arg(
            ink.name(), background, border,
            style == SceneButtonStyle::filled ? u"#1A3D5F"_s : u"rgba(0, 38, 74, 20)"_s,
            style == SceneButtonStyle::filled ? u"#111827"_s : Theme::brand().name(),
            style == SceneButtonStyle::filled || style == SceneButtonStyle::tonal
                ? u"#EEF1F5"_s
                : u"transparent"_s,
            border == u"none"_s ? u"none"_s : u"1px solid #E5E7EB"_s,
            QString::number(16 - (2 - borderWidth))));
}

} // namespace

QPushButton *makePushButton(const QString &label, IconKind icon, SceneButtonStyle style,
                            QWidget *parent)
{
    auto *button = new QPushButton(label, parent);
    stylePushButton(button, icon, style);
    return button;
}

WrappingButton *makeWrappingButton(const QString &label, IconKind icon, SceneButtonStyle style,
                                   QWidget *parent)
{
    auto *button = new WrappingButton(parent);
    stylePushButton(button, icon, style);
    button->setLabel(label);
    return button;
}

} // namespace vantrel
