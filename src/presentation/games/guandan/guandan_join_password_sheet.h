// The password sheet shown when a device joins a nearby Guandan table that
// needs one: the room's title, the password field and "进入牌桌". It hands
// back the trimmed password (at most 32 characters); closing it any other way
// gives none.
#pragma once

#include "presentation/games/guandan/guandan_bottom_sheet.h"

class QLineEdit;
class QPushButton;

namespace vantrel {

class GuandanJoinPasswordSheet : public GuandanBottomSheet
{
    Q_OBJECT

public:
    GuandanJoinPasswordSheet(const QString &roomTitle, QWidget *parent = nullptr);

    QLineEdit *field() const { return _field; }
    // Closes with the password, unless the field holds none.
    void confirm();

Q_SIGNALS:
    void entered(const QString &password);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    QLineEdit *_field;
    QPushButton *_confirm;
};

} // namespace vantrel
