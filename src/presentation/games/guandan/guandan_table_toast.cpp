/*
 * Shows one short text at a time over a parent widget, slides it in, and takes it away when a
 * clock timer fires. show() writes the text and calls cover(), which fits the overlay to its
 * parent and lets place() find the label's resting spot. The slide is built from that spot, so the
 * placing has to come first. When the time is up only the label is hidden and emptied; the overlay
 * itself stays in place.
 */
#include "presentation/games/guandan/guandan_table_toast.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPropertyAnimation>

using namespace Qt::StringLiterals;

namespace vantrel {

GuandanTableToast::GuandanTableToast(std::shared_ptr<Clock> clock, QWidget *parent)
    : QWidget(parent), _clock(std::move(clock)), _bubble(new QLabel(this))
{
    setObjectName(u"guandan-table-toast"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _bubble->setObjectName(u"guandan-table-toast-empty"_s);
    _bubble->setAlignment(Qt::AlignCenter);
    _bubble->setStyleSheet(u"QLabel { background: rgba(17, 24, 20, 235); color: #FFF7E0;"
                           " border: 1px solid #E3B341; border-radius: 24px;"
                           " padding: 10px 26px; font-size: 22px; font-weight: 900; }"_s);
    auto *shadow = new QGraphicsDropShadowEffect(_bubble);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 120));
    _bubble->setGraphicsEffect(shadow);
    _bubble->hide();
    cover();
}

void GuandanTableToast::cover()
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    place();
    raise();
}

void GuandanTableToast::place()
{
    // A slide still running would end at the old place.
    if (_slide)
        _slide->stop();
    _bubble->adjustSize();
    // The gap below the bubble is 28% of the height within 120 to 260: a table 400 high gets 120
    // rather than 112, one 1000 high gets 260.
    const int lift = std::clamp(int(height() * 0.28), 120, 260);
    _bubble->move((width() - _bubble->width()) / 2, height() - lift - _bubble->height());
}

void GuandanTableToast::show(const QString &text)
{
    ++_serial;
    // Every notice enters anew, even with the same text.
    _bubble->setObjectName(u"guandan-table-toast-"_s + QString::number(_serial));
    _bubble->setText(text);
    _bubble->setAccessibleName(text);
    _bubble->show();
    cover();
    QWidget::show();
    const QPoint end = _bubble->pos();
    _slide = new QPropertyAnimation(_bubble, "pos", _bubble);
    _slide->setDuration(180);
    _slide->setEasingCurve(QEasingCurve::OutCubic);
    // Starts 18% of the bubble's height lower, so a 50 pixel bubble rises by 9.
    _slide->setStartValue(end + QPoint(0, int(_bubble->height() * 0.18)));
    _slide->setEndValue(end);
    _slide->start(QAbstractAnimation::DeleteWhenStopped);
    _timer = _clock->startTimer(shownFor, false, [this] {
        _bubble->hide();
        _bubble->setObjectName(u"guandan-table-toast-empty"_s);
        _bubble->setText(QString());
    });
}

QString GuandanTableToast::text() const
{
    // Asked relative to the toast, so a hidden window around it does not blank the answer.
    return _bubble->isVisibleTo(this) ? _bubble->text() : QString();
}

} // namespace vantrel
