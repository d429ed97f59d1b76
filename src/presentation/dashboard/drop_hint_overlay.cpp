/*
 * Paints a framed tint with a centred card over its parent and keeps itself as large as that
 * parent. The size comes from an event filter on the parent, not from a layout, and buildScene
 * draws to the widget's current height. A new language replaces the stored one and refreshes the
 * scene.
 */
#include "presentation/dashboard/drop_hint_overlay.h"

#include "presentation/kit/theme.h"

#include <QEvent>
#include <QFontMetricsF>

using namespace Qt::StringLiterals;

namespace vantrel {

DropHintOverlay::DropHintOverlay(QWidget *parent) : SceneWidget(parent)
{
    setObjectName(u"dropHint"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    if (parent)
        parent->installEventFilter(this);
    // Starts hidden; showing it is left to the code that uses it.
    hide();
}

void DropHintOverlay::setLanguage(TransferLanguage language)
{
    if (language == _language)
        return;
    _language = language;
    refresh();
}

bool DropHintOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // The filter also receives the parent's other events, which pass on untouched.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return SceneWidget::eventFilter(watched, event);
}

Scene DropHintOverlay::buildScene(int width) const
{
    // At least 1, so a widget without height yet still gives a scene with a positive size.
    const qreal height = std::max(this->height(), 1);
    Scene scene;
    scene.size = QSizeF(width, height);
    scene.box(QRectF(1.5, 1.5, width - 3, height - 3), Theme::brandTint(0.08), Theme::brand());
    scene.box(QRectF(0, 0, width, 3), Theme::brand());
    scene.box(QRectF(0, height - 3, width, 3), Theme::brand());
    scene.box(QRectF(0, 0, 3, height), Theme::brand());
    scene.box(QRectF(width - 3, 0, 3, height), Theme::brand());
    const QString label = text();
    const QFont font = Theme::font(TextStyle::title);
    // Leaves 24 on each side of the measured label.
    const qreal cardWidth = QFontMetricsF(font).horizontalAdvance(label) + 48;
    const QRectF card((width - cardWidth) / 2, (height - 120) / 2, cardWidth, 120);
    scene.box(card, Theme::surface(), Theme::border(), Theme::cardRadius, true);
    scene.icon(QRectF(card.center().x() - 20, card.top() + 20, 40, 40), IconKind::upload,
               Theme::brand());
    scene.label(QRectF(card.left(), card.top() + 70, card.width(), 30), label, font, Theme::text(),
                Qt::AlignCenter);
    return scene;
}

} // namespace vantrel
