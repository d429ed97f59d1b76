/*
 * Draws the card as one Scene, built from the model for a given width. apply stores the model and
 * callbacks, loads the avatar when its path changes and asks for a refit when the model or the set
 * of callbacks differs. buildScene works from top to bottom with a running y, and puts the
 * backgrounds in once their heights are known. A click comes back as an action number, which the
 * constructor's handler maps to the matching callback.
 */
#include "presentation/dashboard/local_summary.h"

#include "presentation/dashboard/dashboard_painting.h"
#include "presentation/dashboard/dashboard_rules.h"
#include "presentation/kit/avatar_circle.h"
#include "presentation/kit/theme.h"

#include <QImageReader>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr qreal kSummaryPadding = 16;
constexpr qreal kSummaryMark = 48;

} // namespace

LocalSummary::LocalSummary(QWidget *parent) : FittedSceneWidget(parent)
{
    setObjectName(u"localSummary"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(this, &SceneWidget::actionTriggered, this, [this](int action) {
        // The table is built anew on each trigger and points at the members, so it finds the
        // callbacks of the latest apply. Retry shares onRefresh.
        callForAction(action, {{copyConnectionLink, &_callbacks.onCopyConnectionLink},
                               {showQr, &_callbacks.onShowQr},
                               {showWebQr, &_callbacks.onShowWebQr},
                               {showWebDownloadQr, &_callbacks.onShowWebDownloadQr},
                               {retryNetwork, &_callbacks.onRefresh}});
    });
}

void LocalSummary::apply(const Model &model, Callbacks callbacks)
{
    const QString path = model.avatarImagePath.value_or(QString()).trimmed();
    // The file is decoded only when the path changes, not on each apply, so a new picture has to
    // come under a new path.
    if (path != _avatarPath) {
        _applied = false;
        _avatarPath = path;
        _avatar = {};
        if (!path.isEmpty()) {
            QImageReader reader(path);
            // Off by default in QImageReader; turns a photo by the orientation stored in it.
            reader.setAutoTransform(true);
            // Cropped in device pixels to stay sharp: 48 at a ratio of 1.5 gives 72.
            _avatar = squareCrop(reader.read(), int(kSummaryMark * devicePixelRatioF()));
        }
    }
    // std::function objects cannot be compared with each other, so only whether each one is set
    // counts; that is what decides which buttons the scene holds.
    const auto present = [](const Callbacks &c) {
        return QList<bool>{bool(c.onRefresh), bool(c.onCopyConnectionLink), bool(c.onShowQr),
                           bool(c.onShowWebQr), bool(c.onShowWebDownloadQr)};
    };
    const bool same = _applied && model == _model && present(callbacks) == present(_callbacks);
    _model = model;
    // Stored even when nothing else changed, because the new functions may capture other state
    // than the old ones.
    _callbacks = std::move(callbacks);
    _applied = true;
    if (!same)
        refit();
}

QString LocalSummary::platformLabel(const std::optional<QString> &platform)
{
    return platformDisplayName(platform.value_or(QString()));
}

QString LocalSummary::serviceStatusLine(const Model &model, const TransferStrings &strings)
{
    // Starting goes before a failure, so a status text present during a start is not taken for
    // one. The status text is only tested here, not shown. A started service still without an
    // address falls through to the last line.
    if (model.isStarting)
        return strings.startingLocalService();
    // A start that ended without the service: it failed, or the network
    // was not ready for it.
    if (!model.isStarted && model.statusText && !model.statusText->trimmed().isEmpty())
        return strings.localServiceFailed();
    return strings.preparingLocalAddress();
}

bool LocalSummary::hasLinkActions() const
{
    // onRefresh is left out: it belongs to the warning banner and must not make the status row
    // taller.
    return _callbacks.onCopyConnectionLink || _callbacks.onShowQr || _callbacks.onShowWebQr ||
           _callbacks.onShowWebDownloadQr;
}

Scene LocalSummary::buildScene(int width) const
{
    const TransferStrings strings(_model.language);
    Scene scene;
    // Remembers the place below everything drawn later; the card's background goes in here at the
    // end, when its height is known.
    const std::size_t behind = scene.mark();
    const qreal inner = width - 2 * kSummaryPadding;
    qreal y = kSummaryPadding;

    // The mark: a navy circle with the picture, else the emoji, else the icon.
    AvatarSpec avatar;
    avatar.fill = Theme::brand();
    avatar.picture = _avatar;
    avatar.emoji = _model.avatarEmoji.trimmed();
    avatar.icon = _model.platform ? platformIcon(*_model.platform) : IconKind::devices;
    const QRectF mark(kSummaryPadding, y, kSummaryMark, kSummaryMark);
    addAvatarCircle(scene, mark, avatar);
    scene.circle(mark.bottomRight() - QPointF(6, 6), 6,
                 _model.isStarted ? Theme::online() : Theme::disabledText(), Qt::white, 2);

    const qreal textLeft = mark.right() + Theme::spaceM;
    const qreal textWidth = std::max<qreal>(width - kSummaryPadding - textLeft, 10);
    const QFont tagFont = Theme::font(TextStyle::caption, QFont::Bold);
    const QString tag = strings.thisDevice();
    const qreal tagWidth = QFontMetricsF(tagFont).horizontalAdvance(tag) + 12;
    const QFont nameFont = Theme::font(TextStyle::title);
    // The tag keeps its full width and the name gives way: with 200 for both and a tag of 70, the
    // name is cut at 122.
    const TextBlock name = TextBlock::elided(_model.deviceName, nameFont,
                                             std::max<qreal>(textWidth - tagWidth - 8, 10));
    qreal ty = y + 2;
    scene.text(QPointF(textLeft, ty), name, Theme::text());
    const QRectF tagRect(textLeft + name.size.width() + 8, ty + (name.size.height() - 18) / 2,
                         tagWidth, 18);
    scene.box(tagRect, Theme::brandTint(0.1), QColor(), 9);
    scene.label(tagRect, tag, tagFont, Theme::brand(), Qt::AlignCenter);
    ty += name.size.height() + 2;
    // The address on one line; without one, the service's state, whole.
    if (_model.localEndpoint) {
        ty += addLine(scene, QPointF(textLeft, ty), textWidth,
                      platformLabel(_model.platform) + u" \u00B7 "_s + *_model.localEndpoint,
                      Theme::font(TextStyle::small), Theme::mutedText());
    } else {
        ty +=
            addWrapped(scene, QPointF(textLeft, ty), textWidth, serviceStatusLine(_model, strings),
                       Theme::font(TextStyle::small), Theme::mutedText());
    }
    y = std::max(y + kSummaryMark, ty) + Theme::spaceM;

    // Status row: the inline status, then the link actions when given.
    const ServiceState state = serviceState(_model.isStarted, _model.isStarting);
    const QFont statusFont = Theme::font(TextStyle::small, QFont::DemiBold);
    const qreal rowHeight = hasLinkActions() ? 34 : 20;
    scene.circle(QPointF(kSummaryPadding + 4, y + rowHeight / 2), 4, serviceStateColor(state));
    scene.label(QRectF(kSummaryPadding + 14, y, inner / 2, rowHeight),
                serviceStateLabel(state, strings), statusFont, Theme::mutedText());
    // Filled from the right: each button moves `right` by its own width first, so the first one
    // added stands outermost and absent ones leave no gap.
    qreal right = width - kSummaryPadding + 4;
    const auto addLink = [&](bool present, int action, IconKind icon, const QString &tooltip) {
        if (!present)
            return;
        const SceneButton button = iconButton(action, icon, tooltip);
        right -= button.size().width();
        scene.button(QPointF(right, y + (rowHeight - button.size().height()) / 2), button);
    };
    addLink(bool(_callbacks.onShowWebDownloadQr), showWebDownloadQr, IconKind::download,
            strings.webDownloadEntry());
    addLink(bool(_callbacks.onShowWebQr), showWebQr, IconKind::globe, strings.webEntry());
    addLink(bool(_callbacks.onShowQr), showQr, IconKind::qr, strings.showQr());
    addLink(bool(_callbacks.onCopyConnectionLink), copyConnectionLink, IconKind::link,
            strings.copyConnectionLink());
    y += rowHeight;

    if (const auto warning = cleanNetworkWarning(_model.networkWarning)) {
        y += Theme::spaceM;
        const std::size_t bannerBack = scene.mark();
        const SceneButton retry =
            iconButton(retryNetwork, IconKind::refresh, strings.retryNetwork(),
                       bool(_callbacks.onRefresh), Theme::error());
        const qreal textX = kSummaryPadding + 12 + 20 + 8;
        // The text ends where the retry button begins: at width 360 and with a button 34 wide it
        // starts at 56 and is 246 wide, up to 302.
        const qreal textW = inner - 12 - 20 - 8 - retry.size().width() - 8;
        const qreal textH = addWrapped(scene, QPointF(textX, y + 10), textW, *warning,
                                       Theme::font(TextStyle::small), Theme::onErrorContainer());
        scene.icon(QRectF(kSummaryPadding + 12, y + 10, 20, 20), IconKind::warning, Theme::error());
        scene.button(QPointF(width - kSummaryPadding - 8 - retry.size().width(), y + 4), retry);
        // The taller of the text with 10 above and below and the button with 4: a text of 18 and a
        // button of 34 give max(38, 42) = 42.
        const qreal bannerHeight = std::max(textH + 20, retry.size().height() + 8);
        scene.insertBox(bannerBack, QRectF(kSummaryPadding, y, inner, bannerHeight),
                        Theme::errorContainer(), Theme::error(), Theme::tileRadius);
        y += bannerHeight;
    }
    y += kSummaryPadding;
    scene.insertBox(behind, QRectF(0, 0, width, y), Theme::surface(), Theme::border(),
                    Theme::cardRadius);
    scene.size = QSizeF(width, y);
    return scene;
}

} // namespace vantrel
