/*
 * Asks for a room's password and hands it out through the entered signal. The button and the
 * Return key both lead to confirm(), which judges the field by the same normalizing as refresh()
 * does, so the button is enabled just when confirm() would go through.
 */
#include "presentation/games/guandan/guandan_join_password_sheet.h"

#include "presentation/games/guandan/guandan_session_game_screen.h"
#include "presentation/kit/elided_label.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

GuandanJoinPasswordSheet::GuandanJoinPasswordSheet(const QString &roomTitle, QWidget *parent)
    : GuandanBottomSheet(parent)
{
    setObjectName(u"guandan-join-room-password-sheet"_s);
    useFormStyle();
    auto *column = plainColumn();

    // The title is the host's text: one plain line.
    auto *header = new ElidedLabel;
    header->setObjectName(u"guandan-join-room-password-title"_s);
    header->setFont(headerFont());
    header->setFullText(u"🔒 "_s + roomTitle);
    column->addWidget(header);

    column->addWidget(new QLabel(u"房间密码"_s));
    _field = new QLineEdit;
    _field->setObjectName(u"guandan-join-room-password-field"_s);
    _field->setEchoMode(QLineEdit::Password);
    // The limit applies to the raw text, before it is normalized.
    _field->setMaxLength(32);
    _field->setStyleSheet(u"QLineEdit { lineedit-password-character: 8226; }"_s);
    column->addWidget(_field);

    _confirm = primaryButton(u"进入牌桌"_s, u"guandan-join-room-password-confirm-button"_s);
    _confirm->setIcon(makeIcon(IconKind::launch, Theme::onBrand(), 18));
    column->addSpacing(8);
    column->addWidget(_confirm);

    connect(_field, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(_field, &QLineEdit::returnPressed, this, [this] { confirm(); });
    connect(_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    refresh();
}

void GuandanJoinPasswordSheet::confirm()
{
    const QString password = GuandanSessionGameScreen::normalizeRoomPassword(_field->text());
    // Return gets here even while the button is disabled, so a text that normalizes to nothing
    // stops here and the sheet stays open.
    if (password.isEmpty())
        return;
    close();
    Q_EMIT entered(password);
}

void GuandanJoinPasswordSheet::showEvent(QShowEvent *event)
{
    GuandanBottomSheet::showEvent(event);
    // Done on show and not in the constructor, so that typing can start each time the sheet
    // appears.
    _field->setFocus();
}

void GuandanJoinPasswordSheet::refresh()
{
    _confirm->setEnabled(
        !GuandanSessionGameScreen::normalizeRoomPassword(_field->text()).isEmpty());
    // Places the panel anew after each change of the text.
    placePanel();
}

} // namespace vantrel
