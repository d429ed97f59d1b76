/*
 * Draws a three-slot tab bar and turns taps back into MobileTab values. apply stores the model and
 * the callback, and buildScene paints from the stored model. A tap does not move the highlight by
 * itself: it only reaches the callback, and the highlight follows when apply brings a model with
 * another tab.
 */
#include "presentation/dashboard/mobile_bottom_navigation.h"

#include "presentation/dashboard/dashboard_painting.h"
#include "presentation/kit/theme.h"

using namespace Qt::StringLiterals;

namespace vantrel {

MobileBottomNavigation::MobileBottomNavigation(QWidget *parent) : SceneWidget(parent)
{
    setObjectName(u"mobile-bottom-navigation"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &SceneWidget::actionTriggered, this, [this](int action) {
        // Undoes actionOf: actions 1 to 3 become tab positions 0 to 2. Another tab in the enum
        // needs this range widened, or its taps are dropped.
        if (action >= 1 && action <= 3 && _onTabChanged)
            _onTabChanged(MobileTab(action - 1));
    });
}

void MobileBottomNavigation::apply(const Model &model, std::function<void(MobileTab)> onTabChanged)
{
    // Compared before _model is overwritten. _applied makes the first call refresh even when the
    // model equals the defaults; a later equal model still replaces the callback, without a
    // repaint.
    const bool same = _applied && model == _model;
    _model = model;
    _onTabChanged = std::move(onTabChanged);
    _applied = true;
    if (!same)
        refresh();
}

Scene MobileBottomNavigation::buildScene(int width) const
{
    const TransferStrings strings(_model.language);
    constexpr qreal height = 64;
    Scene scene;
    scene.size = QSizeF(width, height);
    scene.box(QRectF(0, 0, width, height), Theme::surface());
    scene.box(QRectF(0, 0, width, 1), Theme::border());
    struct Destination
    {
        MobileTab tab;
        IconKind icon;
        QString label;
    };
    const Destination destinations[] = {
        {MobileTab::conversations, IconKind::chatBubble, strings.conversations()},
        {MobileTab::files, IconKind::folder, strings.files()},
        {MobileTab::me, IconKind::person, strings.me()},
    };
    const qreal slot = width / 3.0;
    for (const Destination &destination : destinations) {
        // The enum value places the slot, not the array order. At width 360 a slot is 120, so
        // files starts at 120 and its pill spans 152 to 208.
        const qreal x = slot * int(destination.tab);
        const bool selected = destination.tab == _model.tab;
        const QColor ink = selected ? Theme::brand() : Theme::mutedText();
        const QRectF pill(x + slot / 2 - 28, 8, 56, 28);
        if (selected)
            scene.box(pill, Theme::brandTint(0.12), QColor(), 14);
        const QRectF icon(x + slot / 2 - 11, 11, 22, 22);
        scene.icon(icon, destination.icon, ink);
        if (destination.tab == MobileTab::conversations && _model.hasUnreadMessages)
            addUnreadDot(scene, icon.topRight() + QPointF(-1, 3));
        scene.label(QRectF(x, 38, slot, 18), destination.label,
                    Theme::font(TextStyle::caption, selected ? QFont::Bold : QFont::Normal), ink,
                    Qt::AlignCenter);
        addRowHotspot(scene, actionOf(destination.tab), QRectF(x, 0, slot, height),
                      destination.label);
    }
    return scene;
}

} // namespace vantrel
