/*
 * Shows one short notice at a time near the bottom of a window, through a host widget that the
 * window owns and its widgets share. A new notice overwrites the label, the action and the timing
 * of the one before: without an action a single-shot timer dismisses it, with one it waits for a
 * button. The free functions lead into the host: showSnackBar() finds it from a widget, and
 * runShowingFailure() wraps a task so that a thrown exception is logged and then shown as a
 * notice.
 */
#include "presentation/kit/snack_bar.h"

#include "platform/async.h"
#include "platform/errors.h"
#include "presentation/kit/theme.h"
#include "presentation/texts/transfer_strings.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int kMaxWidth = 560;
constexpr int kMargin = 16;

} // namespace

SnackBarHost *SnackBarHost::of(QWidget *widget)
{
    if (!widget)
        return nullptr;
    QWidget *window = widget->window();
    // The constructor parents the host to the window, so looking at direct children is enough, and
    // a host that belongs to a nested child window is not picked up.
    if (auto *host = window->findChild<SnackBarHost *>(QString(), Qt::FindDirectChildrenOnly))
        return host;
    return new SnackBarHost(window);
}

SnackBarHost::SnackBarHost(QWidget *window)
    : QWidget(window), _label(new QLabel(this)), _action(new QPushButton(this)),
      _dismiss(new QPushButton(this))
{
    setObjectName(u"snackBarHost"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // A QWidget subclass does not paint its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#snackBarHost { background: #2B2F36; border-radius: 8px; }"
                  "QLabel { color: white; background: transparent; padding: 12px 16px; }"
                  "QPushButton { color: #9CC3FF; background: transparent; border: none;"
                  " font-weight: bold; padding: 8px 12px; }"
                  "QPushButton[focusOutline=true] { text-decoration: underline; }"_s);
    // Notices can carry error text, which must not be read as markup.
    _label->setTextFormat(Qt::PlainText);
    _label->setWordWrap(true);
    _label->setFont(Theme::font(TextStyle::body));
    _label->setObjectName(u"snackBarText"_s);
    _action->setObjectName(u"snackBarAction"_s);
    _dismiss->setObjectName(u"snackBarDismiss"_s);
    _dismiss->setText(u"✕"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 4, 0);
    layout->setSpacing(0);
    layout->addWidget(_label, 1);
    layout->addWidget(_action);
    layout->addWidget(_dismiss);
    _action->hide();
    _dismiss->hide();
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, [this] { dismiss(); });
    connect(_dismiss, &QPushButton::clicked, this, [this] { dismiss(); });
    connect(_action, &QPushButton::clicked, this, [this] {
        // The action may show the next notice: it runs once this one is gone.
        const auto action = std::move(_onAction);
        // Dismissing clears _onAction, so the callback was moved to a local first and outlives the
        // notice.
        dismiss();
        if (action)
            action();
    });
    // The host is not in the window's layout, so it watches the window's resize events to keep its
    // place.
    window->installEventFilter(this);
    hide();
}

void SnackBarHost::show(const QString &text)
{
    show(text, QString(), {});
}

void SnackBarHost::show(const QString &text, const QString &actionLabel,
                        std::function<void()> action)
{
    _label->setText(text);
    // An empty function counts as no action: both buttons stay hidden and the timer runs.
    _onAction = std::move(action);
    const bool withAction = bool(_onAction);
    _action->setText(actionLabel);
    _action->setVisible(withAction);
    _dismiss->setVisible(withAction);
    // Placed after the text and the buttons are set, because the height depends on both.
    place();
    // Qualified because the show() overloads of this class hide the base one.
    QWidget::show();
    raise();
    // A timer left from an earlier notice would take this one down before its action is used.
    // Starting a running timer restarts it, so a replacement gets its full time.
    if (withAction)
        _timer.stop();
    else
        _timer.start(kDurationMs);
}

QPushButton *SnackBarHost::actionButton() const
{
    return isVisible() && _onAction ? _action : nullptr;
}

void SnackBarHost::dismiss()
{
    _timer.stop();
    _onAction = {};
    _label->clear();
    hide();
}

QString SnackBarHost::currentText() const
{
    return isVisible() ? _label->text() : QString();
}

void SnackBarHost::place()
{
    QWidget *window = parentWidget();
    // A window 1000 wide gives 560, placed at x = 220; one 400 wide gives 368, which leaves the
    // margin on both sides.
    const int width = std::min(kMaxWidth, window->width() - 2 * kMargin);
    // The wrapped label makes the height depend on the width; a result of zero or less falls back
    // to the size hint.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - height - kMargin, width, height);
}

bool SnackBarHost::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden host is skipped, since show() places it again anyway.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

QString failureDisplayText(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const VantrelError *>(&error))
        return own->displayText();
    return QString::fromUtf8(error.what());
}

namespace {

// The parameters are taken by value so that they live in the coroutine frame across the co_await.
// The QPointer turns null if the widget is destroyed meanwhile, and the failure is then only
// logged.
QCoro::Task<void> reportFailure(QCoro::Task<void> task, QPointer<QWidget> context, QString what,
                                TransferLanguage language)
{
    try {
        co_await task;
    } catch (const std::exception &error) {
        qCWarning(lcVantrel).noquote() << "action failed:" << what;
        if (context && context->isVisible())
            showSnackBar(context, TransferStrings(language).failureText(error));
    }
}

} // namespace

void runShowingFailure(QWidget *context, QCoro::Task<void> task, const QString &what,
                       TransferLanguage language)
{
    spawn(reportFailure(std::move(task), QPointer<QWidget>(context), what, language), what);
}

void showSnackBar(QWidget *widget, const QString &text)
{
    if (!widget || text.trimmed().isEmpty())
        return;
    if (SnackBarHost *host = SnackBarHost::of(widget))
        host->show(text);
}

} // namespace vantrel
