/*
 * Builds a labelled row of four exclusive buttons whose ids in the group are the robot counts
 * themselves, so the checked button is the only stored count. A click goes through setCount and
 * then emits chosen. A setCount from code redraws without emitting, so an owner can push a value
 * in without hearing it back.
 */
#include "presentation/games/guandan/guandan_robot_count_selector.h"

#include "presentation/kit/theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

GuandanRobotCountSelector::GuandanRobotCountSelector(QWidget *parent)
    : QWidget(parent), _subtitle(new QLabel), _segments(new QButtonGroup(this))
{
    setObjectName(u"guandan-room-robot-count-selector"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *text = new QVBoxLayout;
    text->addWidget(new QLabel(u"机器人"_s));
    QPalette palette = _subtitle->palette();
    palette.setColor(QPalette::WindowText, Theme::secondaryText());
    _subtitle->setPalette(palette);
    text->addWidget(_subtitle);
    row->addLayout(text, 1);
    _segments->setExclusive(true);
    for (int count = 0; count <= 3; ++count) {
        auto *segment = new QPushButton(QString::number(count));
        segment->setCheckable(true);
        segment->setFixedWidth(40);
        segment->setObjectName(u"guandan-robot-count-%1"_s.arg(count));
        _segments->addButton(segment, count);
        row->addWidget(segment);
    }
    // idClicked answers clicks, not setChecked, so setCount can be called here without looping.
    connect(_segments, &QButtonGroup::idClicked, this, [this](int count) {
        setCount(count);
        Q_EMIT chosen(count);
    });
    setCount(0);
}

void GuandanRobotCountSelector::setCount(int count)
{
    // With 5 the subtitle says 5 while segment 3 is checked, and count() then returns 3.
    _subtitle->setText(count == 0 ? u"不补机器人"_s : u"自动补 %1 位机器人"_s.arg(count));
    _segments->button(std::clamp(count, 0, 3))->setChecked(true);
}

int GuandanRobotCountSelector::count() const
{
    // checkedId is -1 while no segment is checked, which reads as 0.
    return std::max(0, _segments->checkedId());
}

QString GuandanRobotCountSelector::subtitle() const
{
    return _subtitle->text();
}

} // namespace vantrel
