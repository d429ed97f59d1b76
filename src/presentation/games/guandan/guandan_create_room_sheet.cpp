/*
 * Builds a form from a room draft and reads a new draft back out of the same widgets, so between
 * opening and confirming the edited state lives in the widgets alone. The password switch and the
 * password field both lead to refresh(), which shows or hides the field and enables the confirm
 * button. confirm() takes that button's enabled state as its check and then emits the draft.
 */
#include "presentation/games/guandan/guandan_create_room_sheet.h"

#include "presentation/games/guandan/guandan_robot_count_selector.h"
#include "presentation/kit/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

GuandanCreateRoomSheet::GuandanCreateRoomSheet(const GuandanRoomDraft &draft, QWidget *parent)
    : GuandanBottomSheet(parent)
{
    setObjectName(u"guandan-create-room-settings-sheet"_s);
    useFormStyle();
    auto *column = plainColumn();

    column->addWidget(headerLabel(u"＋ 开新桌"_s));

    column->addWidget(new QLabel(u"房间名"_s));
    _title = new QLineEdit(draft.title);
    _title->setObjectName(u"guandan-create-room-title-field"_s);
    // QLineEdit cuts text that is already too long, so a draft title of more than 24 characters is
    // shortened as soon as the sheet opens.
    _title->setMaxLength(24);
    column->addWidget(_title);

    column->addSpacing(8);
    column->addWidget(sectionTitle(u"辅助"_s));
    _hints = new GuandanSheetSwitch(u"提示"_s);
    _hints->setObjectName(u"guandan-create-room-hints-switch"_s);
    _hints->setChecked(draft.allowHints);
    column->addWidget(_hints);
    _cardCounting = new GuandanSheetSwitch(u"记牌"_s);
    _cardCounting->setObjectName(u"guandan-create-room-card-counting-switch"_s);
    _cardCounting->setChecked(draft.allowCardCounting);
    column->addWidget(_cardCounting);

    _robots = new GuandanRobotCountSelector;
    _robots->setCount(draft.robotCount);
    column->addWidget(_robots);

    column->addSpacing(8);
    column->addWidget(sectionTitle(u"准入"_s));
    _strangers = new GuandanSheetSwitch(u"允许陌生人进入"_s);
    _strangers->setObjectName(u"guandan-create-room-strangers-switch"_s);
    _strangers->setChecked(draft.allowStrangers);
    column->addWidget(_strangers);
    _password = new GuandanSheetSwitch(u"进入需要密码"_s);
    _password->setObjectName(u"guandan-create-room-password-switch"_s);
    _password->setChecked(draft.requiresPassword);
    column->addWidget(_password);
    _passwordField = new QLineEdit(draft.password);
    _passwordField->setObjectName(u"guandan-create-room-password-field"_s);
    _passwordField->setPlaceholderText(u"房间密码"_s);
    _passwordField->setEchoMode(QLineEdit::Password);
    _passwordField->setMaxLength(32);
    column->addWidget(_passwordField);

    _confirm = primaryButton(u"＋ 开桌"_s, u"guandan-create-room-confirm-button"_s);
    column->addSpacing(8);
    column->addWidget(_confirm);

    connect(_password, &QCheckBox::toggled, this, [this] { refresh(); });
    connect(_passwordField, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    connect(_title, &QLineEdit::returnPressed, this, [this] { confirm(); });
    // The draft's values were set before the signals were connected, so nothing has run refresh()
    // yet; without this call the field and the button would not match the draft at first.
    refresh();
}

GuandanRoomDraft GuandanCreateRoomSheet::draft() const
{
    GuandanRoomDraft draft;
    draft.title = _title->text();
    draft.allowHints = _hints->isChecked();
    draft.allowCardCounting = _cardCounting->isChecked();
    draft.allowStrangers = _strangers->isChecked();
    draft.requiresPassword = _password->isChecked();
    // Text typed before the switch was turned off stays in the hidden field, but it is left out of
    // the draft.
    draft.password = draft.requiresPassword ? _passwordField->text() : QString();
    draft.robotCount = _robots->count();
    return draft;
}

void GuandanCreateRoomSheet::setRobotCount(int count)
{
    _robots->setCount(count);
}

void GuandanCreateRoomSheet::confirm()
{
    // Return in the title field arrives here without passing through the button, so a disabled
    // button has to be tested for again.
    if (!_confirm->isEnabled())
        return;
    Q_EMIT confirmed(draft());
}

void GuandanCreateRoomSheet::refresh()
{
    _passwordField->setVisible(_password->isChecked());
    // A password of blanks alone keeps the button disabled. Trimming serves this test only;
    // draft() hands the text over as typed.
    _confirm->setEnabled(!_password->isChecked() || !_passwordField->text().trimmed().isEmpty());
    // Showing or hiding the field changes the height the form needs, so the panel is placed
    // afresh.
    placePanel();
}

} // namespace vantrel
