/*
 * Paints the groups as one card and reports clicks by action number. apply compares the new state
 * with the old and calls refit, which rebuilds the scene and holds the widget at the height that
 * scene needs. buildScene works downwards with a running y, from header to tiles, and the final y
 * becomes the scene's height. The callbacks also shape the picture, since they decide which header
 * buttons exist.
 */
#include "presentation/dashboard/group_list.h"

#include "presentation/dashboard/dashboard_painting.h"
#include "presentation/kit/theme.h"

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr qreal kGroupTileHeight = 56;
constexpr qreal kGroupTileGap = 4;
constexpr qreal kGroupPadding = 12;

} // namespace

GroupList::GroupList(QWidget *parent) : FittedSceneWidget(parent)
{
    setObjectName(u"groupList"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(this, &SceneWidget::actionTriggered, this, [this](int action) {
        if (action == faceToFaceGroup && _callbacks.onFaceToFaceGroup)
            _callbacks.onFaceToFaceGroup();
        else if (action == createGroup && _callbacks.onCreateGroup)
            _callbacks.onCreateGroup();
        else if (action >= selectGroupBase && action - selectGroupBase < _model.groups.size() &&
                 _callbacks.onSelectGroup)
            _callbacks.onSelectGroup(_model.groups[action - selectGroupBase]);
    });
}

void GroupList::apply(const Model &model, Callbacks callbacks)
{
    const bool same = model == _model;
    _model = model;
    // Whether each optional callback was set must be read before the move below overwrites them,
    // because gaining or losing one adds or removes a header button.
    const bool hadCreate = bool(_callbacks.onCreateGroup);
    const bool hadFaceToFace = bool(_callbacks.onFaceToFaceGroup);
    _callbacks = std::move(callbacks);
    if (same && hadCreate == bool(_callbacks.onCreateGroup) &&
        hadFaceToFace == bool(_callbacks.onFaceToFaceGroup))
        return;
    // refit rather than refresh, since another number of groups needs another height.
    refit();
}

Scene GroupList::buildScene(int width) const
{
    const TransferStrings strings(_model.language);
    Scene scene;
    // The card's background needs the final height, which is known only after the tiles are laid
    // out. The mark remembers this place so that insertBox can put it behind them.
    const std::size_t behind = scene.mark();
    const qreal inner = width - 2 * kGroupPadding;
    qreal y = kGroupPadding;
    // Header: icon, title, then the actions from the right.
    qreal right = width - kGroupPadding + 4;
    const auto addAction = [&](int action, IconKind icon, const QString &tooltip) {
        const SceneButton button = iconButton(action, icon, tooltip);
        right -= button.size().width();
        scene.button(QPointF(right, y), button);
    };
    // Buttons are added from the right edge inwards, so create stands rightmost and face-to-face
    // to its left.
    if (_callbacks.onCreateGroup)
        addAction(createGroup, IconKind::groupAdd, strings.createGroup());
    if (_callbacks.onFaceToFaceGroup)
        addAction(faceToFaceGroup, IconKind::radar, strings.faceToFaceGroup());
    // This button is built just to be measured and is not added, so the header keeps its height
    // even when both actions are absent.
    const qreal headerHeight = iconButton(0, IconKind::group, QString()).size().height();
    scene.icon(QRectF(kGroupPadding, y + (headerHeight - 20) / 2, 20, 20), IconKind::group,
               Theme::brand());
    scene.label(QRectF(kGroupPadding + 28, y, std::max<qreal>(right - kGroupPadding - 32, 10),
                       headerHeight),
                strings.groups(), Theme::font(TextStyle::title), Theme::text());
    y += headerHeight + Theme::spaceS;

    if (_model.groups.isEmpty()) {
        y += addLine(scene, QPointF(kGroupPadding, y), inner, strings.noGroupsYet(),
                     Theme::font(TextStyle::small), Theme::mutedText());
    }
    for (qsizetype i = 0; i < _model.groups.size(); ++i) {
        const GroupConversation &group = _model.groups[i];
        const bool selected = _model.selectedGroupId == group.id;
        const bool unread = _model.unreadGroupIds.contains(group.id);
        const QRectF tile(kGroupPadding, y, inner, kGroupTileHeight);
        if (selected)
            scene.box(tile, Theme::selectedFill(), Theme::selectedBorder(), Theme::tileRadius);
        scene.circle(QPointF(tile.left() + 26, tile.center().y()), 18, Theme::brandTint(0.12));
        scene.icon(QRectF(tile.left() + 16, tile.center().y() - 10, 20, 20), IconKind::group,
                   Theme::brand());
        // The circle spans 8 to 44 from the tile's left edge, which leaves a gap of 10 before the
        // text.
        const qreal textLeft = tile.left() + 54;
        // The 36 kept free at the right holds the 20-wide end mark, which starts 28 from the edge,
        // and a gap of 8.
        const qreal textWidth = tile.right() - 36 - textLeft;
        const QFont nameFont =
            Theme::font(TextStyle::label, selected ? QFont::Bold : QFont::DemiBold);
        qreal ty = tile.top() + 9;
        ty += addLine(scene, QPointF(textLeft, ty), textWidth, group.name, nameFont, Theme::text());
        addLine(scene, QPointF(textLeft, ty + 2), textWidth,
                strings.groupMemberCount(group.memberCount()), Theme::font(TextStyle::small),
                Theme::mutedText());
        const QPointF end(tile.right() - 18, tile.center().y());
        // Selected wins over unread: an open group shows the check mark even while its id is in
        // unreadGroupIds.
        if (selected)
            scene.icon(QRectF(end - QPointF(10, 10), QSizeF(20, 20)), IconKind::checkCircle,
                       Theme::brand());
        else if (unread)
            addUnreadDot(scene, end);
        else
            scene.icon(QRectF(end - QPointF(10, 10), QSizeF(20, 20)), IconKind::chevronRight,
                       Theme::mutedText());
        // The hotspot covers the whole tile and carries the index; the third tile gets 102, which
        // the handler in the constructor turns back into 2.
        addRowHotspot(scene, selectGroupBase + int(i), tile, group.name);
        y += kGroupTileHeight + kGroupTileGap;
    }
    y += kGroupPadding;
    scene.insertBox(behind, QRectF(0, 0, width, y), Theme::surface(), Theme::border(),
                    Theme::tileRadius);
    scene.size = QSizeF(width, y);
    return scene;
}

} // namespace vantrel
