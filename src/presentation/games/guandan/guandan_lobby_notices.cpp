/*
 * Builds a column of two notices: an amber panel whose text follows the state of the local
 * network, and a fixed line about how seats are taken. The panel and its label hold the state
 * themselves: apply() sets the wording and the visibility together, and warning() reads both back.
 */
#include "presentation/games/guandan/guandan_lobby_notices.h"

#include "presentation/kit/theme.h"
#include "presentation/texts/transfer_strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

GuandanLobbyNotices::GuandanLobbyNotices(QWidget *parent)
    : QWidget(parent), _warningPanel(new QWidget), _warning(new QLabel)
{
    setObjectName(u"guandan-lobby-notices"_s);
    setMaximumWidth(420);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    _warningPanel->setObjectName(u"guandan-local-network-notice"_s);
    _warningPanel->setAttribute(Qt::WA_StyledBackground);
    _warningPanel->setStyleSheet(u"#guandan-local-network-notice { background: #FEF3C7;"
                                 " border: 1px solid #F59E0B; border-radius: 10px; }"_s);
    auto *row = new QHBoxLayout(_warningPanel);
    row->setContentsMargins(10, 8, 10, 8);
    auto *icon = new QLabel(u"⚠"_s);
    icon->setStyleSheet(u"color: #B45309;"_s);
    row->addWidget(icon, 0, Qt::AlignTop);
    _warning->setWordWrap(true);
    _warning->setStyleSheet(u"color: #78350F; font-size: 12px; font-weight: 600;"_s);
    row->addWidget(_warning, 1);
    column->addWidget(_warningPanel);

    auto *seat = new QLabel;
    seat->setObjectName(u"guandan-auto-seat-notice"_s);
    seat->setMaximumWidth(360);
    const QString text = u"🔀 房主自动入座，其他玩家进桌后选空座"_s;
    // The text is cut once, here, to the label's maximum width of 360; the tooltip keeps the whole
    // sentence.
    seat->setText(seat->fontMetrics().elidedText(text, Qt::ElideRight, 360));
    seat->setToolTip(text);
    seat->setStyleSheet(u"color: %1;"_s.arg(Theme::secondaryText().name()));
    column->addWidget(seat);
    apply(std::nullopt);
}

void GuandanLobbyNotices::apply(const std::optional<LocalNetworkWarning> &warning)
{
    const QString text =
        warning ? TransferStrings(TransferLanguage::chinese).localNetworkWarning(warning->kind)
                : QString();
    _warning->setText(text);
    // Visibility follows the text rather than the optional, so a warning without wording leaves no
    // blank amber box either.
    _warningPanel->setVisible(!text.isEmpty());
}

QString GuandanLobbyNotices::warning() const
{
    // isVisibleTo(this) ignores whether the notices themselves are on screen, so the warning can
    // be read before the lobby is shown.
    return _warningPanel->isVisibleTo(this) ? _warning->text() : QString();
}

} // namespace vantrel
