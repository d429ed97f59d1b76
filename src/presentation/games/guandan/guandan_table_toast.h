// The short notice over the Guandan table ("玩家2进入房间", "要不起"): a dark
// pill with a gold rim above the bottom centre, shown for 1100 ms; a newer
// notice replaces the one on screen and gets the full time again. Touches
// pass through to the table.
#pragma once

#include "platform/clock.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>
#include <memory>

class QLabel;

namespace vantrel {

class GuandanTableToast : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds shownFor{1100};

    GuandanTableToast(std::shared_ptr<Clock> clock, QWidget *parent);

    void show(const QString &text);
    // The text on screen; empty once it has gone.
    QString text() const;
    int serial() const { return _serial; }
    // Covers the parent again after a resize.
    void cover();

private:
    void place();

    std::shared_ptr<Clock> _clock;
    QLabel *_bubble;
    QPointer<QPropertyAnimation> _slide;
    int _serial = 0;
    std::unique_ptr<ClockTimer> _timer;
};

} // namespace vantrel
