// The "机器人" row of the Guandan table sheets: how many robots fill the free
// seats, as four segments 0 to 3 with a subtitle that spells the count out.
#pragma once

#include <QWidget>

class QButtonGroup;
class QLabel;

namespace vantrel {

class GuandanRobotCountSelector : public QWidget
{
    Q_OBJECT

public:
    explicit GuandanRobotCountSelector(QWidget *parent = nullptr);

    // Shows a count; the subtitle names it as given, the segment is clamped to 0 … 3.
    void setCount(int count);
    int count() const;
    QString subtitle() const;

Q_SIGNALS:
    // A segment was chosen by the user (only while enabled).
    void chosen(int count);

private:
    QLabel *_subtitle;
    QButtonGroup *_segments;
};

} // namespace vantrel
