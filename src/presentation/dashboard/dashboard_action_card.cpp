/*
 * Paints a list of rows as one card and runs a row's callback when it is tapped. apply stores the
 * rows and refits the widget when their look changed; buildScene stacks them top down and gives
 * each a hotspot numbered by its position. The tap handler turns that number back into an index
 * into _rows, so both have to count the same way.
 */
#include "presentation/dashboard/dashboard_action_card.h"

#include "presentation/dashboard/dashboard_painting.h"
#include "presentation/kit/theme.h"

namespace vantrel {

namespace {

constexpr qreal kActionRowHeight = 52;

} // namespace

DashboardActionCard::DashboardActionCard(QWidget *parent) : FittedSceneWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Actions start at 1, so action 3 runs _rows[2]. A number beyond the current rows is ignored.
    connect(this, &SceneWidget::actionTriggered, this, [this](int action) {
        if (action >= 1 && action <= _rows.size() && _rows[action - 1].enabled &&
            _rows[action - 1].onTap)
            _rows[action - 1].onTap();
    });
}

void DashboardActionCard::apply(QList<Row> rows)
{
    // Callbacks cannot be compared, only whether they are set. The new rows are stored either way,
    // so taps run the latest.
    const auto same = [&] {
        if (!_applied || rows.size() != _rows.size())
            return false;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows[i].icon != _rows[i].icon || rows[i].text != _rows[i].text ||
                rows[i].subtitle != _rows[i].subtitle || rows[i].enabled != _rows[i].enabled ||
                bool(rows[i].onTap) != bool(_rows[i].onTap))
                return false;
        }
        return true;
    }();
    _rows = std::move(rows);
    _applied = true;
    if (!same)
        refit();
}

Scene DashboardActionCard::buildScene(int width) const
{
    Scene scene;
    qreal y = 0;
    for (qsizetype i = 0; i < _rows.size(); ++i) {
        if (i > 0) {
            scene.box(QRectF(Theme::spaceL, y, width - 2 * Theme::spaceL, 1), Theme::border());
            y += 1;
        }
        const Row &entry = _rows[i];
        const qreal height = entry.subtitle.isEmpty() ? kActionRowHeight : kActionRowHeight + 12;
        const QRectF row(0, y, width, height);
        const QColor ink = entry.enabled ? Theme::text() : Theme::disabledText();
        scene.icon(QRectF(Theme::spaceL, row.center().y() - 11, 22, 22), entry.icon,
                   entry.enabled ? Theme::brand() : Theme::disabledText());
        const qreal textLeft = Theme::spaceL + 36;
        // The 64 is 36 for the icon and its gap, plus 28 for the 20 wide chevron and 8 of space
        // before it.
        const qreal textWidth = width - Theme::spaceL * 2 - 64;
        if (entry.subtitle.isEmpty()) {
            scene.label(QRectF(textLeft, y, textWidth, height), entry.text,
                        Theme::font(TextStyle::label), ink);
        } else {
            // The two lines take 38, so in a row of 64 they start 13 down.
            const qreal top = y + (height - 38) / 2;
            addLine(scene, QPointF(textLeft, top), textWidth, entry.text,
                    Theme::font(TextStyle::label), ink);
            addLine(scene, QPointF(textLeft, top + 20), textWidth, entry.subtitle,
                    Theme::font(TextStyle::small), Theme::mutedText());
        }
        scene.icon(QRectF(width - Theme::spaceL - 20, row.center().y() - 10, 20, 20),
                   IconKind::chevronRight, Theme::mutedText());
        addRowHotspot(scene, int(i) + 1, row, entry.text, entry.enabled);
        y += height;
    }
    // The height is known only after the loop. Index 0 puts the background under the rows;
    // appended, it would cover them.
    scene.insertBox(0, QRectF(0, 0, width, y), Theme::surface(), Theme::border(),
                    Theme::cardRadius);
    scene.size = QSizeF(width, y);
    return scene;
}

} // namespace vantrel
