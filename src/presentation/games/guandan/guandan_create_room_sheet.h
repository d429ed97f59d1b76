// The new-table sheet ("开新桌"), laid over the session screen: the title,
// the assists, the robot count and who may enter. It edits a working copy of
// the screen's draft and hands it back only when the table is opened.
#pragma once

#include "presentation/games/guandan/guandan_bottom_sheet.h"
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantrel {

class GuandanRobotCountSelector;

struct GuandanRoomDraft
{
    QString title = QStringLiteral("附近掼蛋");
    bool allowHints = true;
    bool allowCardCounting = true;
    bool allowStrangers = true;
    bool requiresPassword = false;
    QString password;
    int robotCount = 0;
};

class GuandanCreateRoomSheet : public GuandanBottomSheet
{
    Q_OBJECT

public:
    GuandanCreateRoomSheet(const GuandanRoomDraft &draft, QWidget *parent = nullptr);

    GuandanRoomDraft draft() const;
    void setRobotCount(int count);
    void confirm();

Q_SIGNALS:
    void confirmed(const vantrel::GuandanRoomDraft &draft);

private:
    void refresh();

    QLineEdit *_title;
    QCheckBox *_hints;
    QCheckBox *_cardCounting;
    GuandanRobotCountSelector *_robots;
    QCheckBox *_strangers;
    QCheckBox *_password;
    QLineEdit *_passwordField;
    QPushButton *_confirm;
};

} // namespace vantrel
