/*
 * Builds a bordered box with a centred icon above wrapped, muted text; the constructor leaves both
 * blank, and each apply() call replaces the two together.
 */
#include "presentation/widgets/empty_registry_state.h"

#include "presentation/kit/theme.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

EmptyRegistryState::EmptyRegistryState(QWidget *parent)
    : QWidget(parent), _icon(new QLabel), _text(new QLabel)
{
    setObjectName(u"emptyRegistryState"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = new QWidget(this);
    box->setObjectName(u"emptyRegistryBox"_s);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(
        u"#emptyRegistryBox { background: %1; border: 1px solid %2;"
        " border-radius: 12px; }"_s.arg(Theme::surface().name(), Theme::border().name()));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(Theme::spaceL, Theme::spaceXl, Theme::spaceL, Theme::spaceXl);
    layout->setSpacing(Theme::spaceS);
    // Both labels were created without a parent, before the box existed; from here on the box owns
    // them and deletes them.
    _icon->setParent(box);
    _icon->setAlignment(Qt::AlignCenter);
    _text->setParent(box);
    _text->setAlignment(Qt::AlignCenter);
    _text->setWordWrap(true);
    _text->setFont(Theme::font(TextStyle::body));
    _text->setStyleSheet(u"color: %1;"_s.arg(Theme::mutedText().name()));
    layout->addWidget(_icon);
    layout->addWidget(_text);
    outer->addWidget(box);
    // Takes up spare height, so the box stays at the top instead of being stretched.
    outer->addStretch(1);
}

void EmptyRegistryState::apply(IconKind icon, const QString &text)
{
    // The pixmap is asked for at the same 32 pixels the icon is made with.
    _icon->setPixmap(makeIcon(icon, Theme::mutedText(), 32).pixmap(32, 32));
    _text->setText(text);
}

QString EmptyRegistryState::text() const
{
    return _text->text();
}

} // namespace vantrel
