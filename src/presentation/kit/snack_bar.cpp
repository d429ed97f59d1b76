#include "presentation/kit/snack_bar.h"

#include "platform/errors.h"
#include "presentation/kit/theme.h"

#include <QEvent>
#include <QHBoxLayout>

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
    if (auto *host = window->findChild<SnackBarHost *>(QString(), Qt::FindDirectChildrenOnly))
        return host;
    return new SnackBarHost(window);
}

SnackBarHost::SnackBarHost(QWidget *window) : QWidget(window), _label(new QLabel(this))
{
    setObjectName(u"snackBarHost"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    _label->setTextFormat(Qt::PlainText);
    _label->setWordWrap(true);
    _label->setFont(Theme::font(TextStyle::body));
    _label->setStyleSheet(u"QLabel { color: white; background: #2B2F36; border-radius: 8px;"
                          " padding: 12px 16px; }"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_label);
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, [this] {
        _label->clear();
        hide();
    });
    window->installEventFilter(this);
    hide();
}

void SnackBarHost::show(const QString &text)
{
    _label->setText(text);
    place();
    QWidget::show();
    raise();
    _timer.start(kDurationMs);
}

QString SnackBarHost::currentText() const
{
    return isVisible() ? _label->text() : QString();
}

void SnackBarHost::place()
{
    QWidget *window = parentWidget();
    const int width = std::min(kMaxWidth, window->width() - 2 * kMargin);
    const int height = _label->heightForWidth(width) > 0 ? _label->heightForWidth(width)
                                                         : _label->sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - height - kMargin, width, height);
}

bool SnackBarHost::eventFilter(QObject *watched, QEvent *event)
{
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

void showSnackBar(QWidget *widget, const QString &text)
{
    if (!widget || text.trimmed().isEmpty())
        return;
    if (SnackBarHost *host = SnackBarHost::of(widget))
        host->show(text);
}

} // namespace vantrel
