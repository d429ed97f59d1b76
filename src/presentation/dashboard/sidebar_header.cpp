/*
 * Draws the sidebar's header as a scene, with the title on the left and the received-files button
 * with its badge on the right. apply stores the inputs and asks for a redraw when the shown ones
 * changed; buildScene then draws from the stored values. A click comes back as an action number
 * and runs the stored callback.
 */
#include "presentation/dashboard/sidebar_header.h"

#include "presentation/dashboard/dashboard_painting.h"
#include "presentation/kit/theme.h"

using namespace Qt::StringLiterals;

namespace vantrel {

SidebarHeader::SidebarHeader(QWidget *parent) : SceneWidget(parent)
{
    setObjectName(u"sidebarHeader"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &SceneWidget::actionTriggered, this, [this](int action) {
        if (action == showReceivedFiles && _onShowReceivedFiles)
            _onShowReceivedFiles();
    });
}

void SidebarHeader::apply(TransferLanguage language, qint64 receivedFileCount,
                          std::function<void()> onShowReceivedFiles)
{
    // _applied makes the first call redraw even when its inputs equal the member defaults, English
    // and 0.
    const bool same = _applied && language == _language && receivedFileCount == _count;
    _language = language;
    _count = receivedFileCount;
    // Replaced even when nothing is redrawn: std::function values cannot be compared, and the
    // click handler reads this member at the time of the click.
    _onShowReceivedFiles = std::move(onShowReceivedFiles);
    _applied = true;
    if (!same)
        refresh();
}

Scene SidebarHeader::buildScene(int width) const
{
    constexpr qreal height = 60;
    const TransferStrings strings(_language);
    Scene scene;
    scene.size = QSizeF(width, height);
    scene.box(QRectF(0, 0, width, height), Theme::surface());
    scene.box(QRectF(0, height - 1, width, 1), Theme::border());
    const SceneButton button =
        iconButton(showReceivedFiles, IconKind::folder, strings.receivedFiles());
    const QSizeF size = button.size();
    const QPointF topLeft(width - Theme::spaceL - size.width(), (height - size.height()) / 2);
    scene.button(topLeft, button);
    addCountBadge(scene, topLeft + QPointF(size.width() + 6, -4), _count);
    // The title starts at spaceL and ends spaceL before the button: a width of x - 2 * spaceL puts
    // its right edge at x - spaceL.
    scene.label(QRectF(Theme::spaceL, 0, topLeft.x() - Theme::spaceL * 2, height),
                strings.devices(), Theme::font(TextStyle::title, QFont::Bold), Theme::text());
    return scene;
}

} // namespace vantrel
