/*
 * Paints a vertical strip of icon buttons and runs the callback behind the one pressed. The
 * callbacks decide both what is drawn and what a press does: callbackFor maps an action to its
 * callback, buildScene skips actions whose callback is empty, and the constructor's connection
 * uses the same lookup. apply stores the state and asks for a repaint only if the picture could
 * differ.
 */
#include "presentation/dashboard/workspace_rail.h"

#include "presentation/dashboard/dashboard_painting.h"
#include "presentation/dashboard/dashboard_rules.h"
#include "presentation/kit/theme.h"

#include <QResizeEvent>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr qreal kButtonSide = 44;
// A step of 52 for a side of 44 leaves a gap of 8 between buttons.
constexpr qreal kButtonStep = 52;

struct RailEntry
{
    int action;
    IconKind icon;
    QString label;
};

} // namespace

WorkspaceRail::WorkspaceRail(QWidget *parent) : SceneWidget(parent)
{
    setObjectName(u"workspaceRail"_s);
    setFixedWidth(kWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The callback is looked up at press time, so callbacks replaced by a later apply take effect
    // without reconnecting.
    connect(this, &SceneWidget::actionTriggered, this, [this](int action) {
        if (const auto &callback = callbackFor(action))
            callback();
    });
}

void WorkspaceRail::apply(const Model &model, Callbacks callbacks)
{
    // std::function objects cannot be compared with each other, so only which of them are set is
    // compared. That is all the drawing depends on.
    const auto present = [](const Callbacks &c) {
        return QList<bool>{bool(c.onShowConversations),
                           bool(c.onShowReceivedFiles),
                           bool(c.onShowManualConnection),
                           bool(c.onGameEntry),
                           bool(c.onCopyConnectionLink),
                           bool(c.onShowQr),
                           bool(c.onShowWebQr),
                           bool(c.onShowWebDownloadQr),
                           bool(c.onShowSettings)};
    };
    // Compared before the members are overwritten. The new callbacks are stored even when nothing
    // is redrawn, so presses never reach outdated ones.
    const bool same = _applied && model == _model && present(callbacks) == present(_callbacks);
    _model = model;
    _callbacks = std::move(callbacks);
    _applied = true;
    if (!same)
        refresh();
}

const std::function<void()> &WorkspaceRail::callbackFor(int action) const
{
    // Static because the function returns a reference, which must outlive the call; unknown
    // actions get this empty callback.
    static const std::function<void()> none;
    switch (action) {
    case showConversations:
        return _callbacks.onShowConversations;
    case showReceivedFiles:
        return _callbacks.onShowReceivedFiles;
    case showManualConnection:
        return _callbacks.onShowManualConnection;
    case gameEntry:
        return _callbacks.onGameEntry;
    case copyConnectionLink:
        return _callbacks.onCopyConnectionLink;
    case showQr:
        return _callbacks.onShowQr;
    case showWebQr:
        return _callbacks.onShowWebQr;
    case showWebDownloadQr:
        return _callbacks.onShowWebDownloadQr;
    case showSettings:
        return _callbacks.onShowSettings;
    default:
        return none;
    }
}

Scene WorkspaceRail::buildScene(int width) const
{
    const TransferStrings strings(_model.language);
    Scene scene;
    scene.box(QRectF(0, 0, width, std::max(height(), 1)), Theme::surface());
    scene.box(QRectF(width - 1, 0, 1, std::max(height(), 1)), Theme::border());
    addAppLogo(scene, QRectF((width - 40) / 2.0, 12, 40, 40), 12);
    const std::vector<RailEntry> entries = {
        {showConversations, IconKind::chatBubble, strings.devices()},
        {showReceivedFiles, IconKind::folder, strings.receivedFiles()},
        {showManualConnection, IconKind::link, strings.manualConnection()},
        {gameEntry, IconKind::gamepad, strings.gameCenter()},
        {copyConnectionLink, IconKind::copy, strings.copyConnectionLink()},
        {showQr, IconKind::qr, strings.showQr()},
        {showWebQr, IconKind::globe, strings.webEntry()},
        {showWebDownloadQr, IconKind::download, strings.webDownloadEntry()},
        {showSettings, IconKind::settings, strings.settings()},
    };
    // The logo ends at 52, and 16 more leaves the first button at 68.
    qreal y = 68;
    for (const RailEntry &entry : entries) {
        // Skipped before y advances, so the later buttons close up without a gap.
        if (!callbackFor(entry.action))
            continue;
        const bool selected =
            (entry.action == showConversations &&
             _model.section == DesktopSection::conversations) ||
            (entry.action == showReceivedFiles && _model.section == DesktopSection::receivedFiles);
        // At the fixed width of 64 the button spans 10 to 54, and the inset of 11 below leaves a
        // 22 wide icon.
        const QRectF rect((width - kButtonSide) / 2.0, y, kButtonSide, kButtonSide);
        if (selected)
            scene.box(rect, Theme::brandTint(0.12), QColor(), 12);
        const QColor ink = selected ? Theme::brand() : Theme::mutedText();
        scene.icon(rect.adjusted(11, 11, -11, -11), entry.icon, ink);
        addRowHotspot(scene, entry.action, rect, entry.label);
        if (entry.action == showReceivedFiles)
            addCountBadge(scene, rect.topRight() + QPointF(4, -2), _model.receivedFileCount);
        else if (entry.action == showConversations && _model.hasUnreadMessages)
            addUnreadDot(scene, rect.topRight() + QPointF(-4, 5));
        y += kButtonStep;
    }
    // The status dot sits at the widget's foot, or below the last button when the widget is too
    // short. With nine buttons y ends at 536, so a height of 800 puts the dot at 780 and a height
    // of 400 puts it at 548, clear of the last button's end at 528.
    const qreal bottom = std::max<qreal>(height(), y + 32);
    const ServiceState state = serviceState(_model.isStarted, _model.isStarting);
    // The rail's dot is the plain red of a stopped service, not the error colour.
    const QColor dot = state == ServiceState::offline ? Theme::stopped() : serviceStateColor(state);
    scene.circle(QPointF(width / 2.0, bottom - 20), 5, dot);
    // The size follows the contents and not the widget's height: 568 with nine buttons.
    scene.size = QSizeF(width, y + 32);
    return scene;
}

} // namespace vantrel
