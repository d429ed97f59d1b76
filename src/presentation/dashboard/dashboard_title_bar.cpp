/*
 * Draws a bar 60 high as one painted scene and turns clicks on its buttons into callbacks. apply
 * stores the model and callbacks and asks for a refresh when something has changed; buildScene
 * then lays everything out from the stored model alone. The wide and narrow layouts share one
 * running right edge, from which each piece on the right takes its width. The buttons carry action
 * numbers, which come back through actionTriggered and pick the callback to run.
 */
#include "presentation/dashboard/dashboard_title_bar.h"

#include "presentation/dashboard/dashboard_painting.h"
#include "presentation/dashboard/dashboard_rules.h"
#include "presentation/kit/theme.h"

#include <QFontMetricsF>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr qreal kTitleBarHeight = 60;

} // namespace

DashboardTitleBar::DashboardTitleBar(QWidget *parent) : SceneWidget(parent)
{
    setObjectName(u"dashboardTitleBar"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &SceneWidget::actionTriggered, this, [this](int action) {
        if (action == retryNetwork && _callbacks.onRefresh)
            _callbacks.onRefresh();
        else if (action == showSettings && _callbacks.onShowSettings)
            _callbacks.onShowSettings();
    });
}

void DashboardTitleBar::apply(const Model &model, Callbacks callbacks)
{
    // The default model could equal the first one applied, so _applied makes the first call
    // refresh in any case. Later calls with an equal model still replace the callbacks below but
    // skip the refresh.
    const bool same = _applied && model == _model &&
                      bool(callbacks.onShowSettings) == bool(_callbacks.onShowSettings);
    _model = model;
    _callbacks = std::move(callbacks);
    _applied = true;
    if (!same)
        refresh();
}

Scene DashboardTitleBar::buildScene(int width) const
{
    const TransferStrings strings(_model.language);
    Scene scene;
    scene.size = QSizeF(width, kTitleBarHeight);
    scene.box(QRectF(0, 0, width, kTitleBarHeight), Theme::surface());
    scene.box(QRectF(0, kTitleBarHeight - 1, width, 1), Theme::border());
    // The logo in a leading slot 64 wide.
    addAppLogo(scene, QRectF(14, (kTitleBarHeight - 36) / 2, 36, 36), 9);
    const ServiceState state = serviceState(_model.isStarted, _model.isStarting);
    const QColor stateColor = serviceStateColor(state);
    const QString stateLabel = serviceStateLabel(state, strings);
    // The right edge of the space still free. Each piece placed from the right moves it left by
    // its own width, so the order of the blocks below is the order on screen.
    qreal right = width - Theme::spaceM;
    if (_model.wide) {
        // The status chip: a pill tinted with the state's colour.
        const QFont chipFont = Theme::font(TextStyle::small, QFont::DemiBold);
        // The 34 covers 24 before the text for the dot, 8 after it and 2 spare, so the label gets
        // its measured width plus 2.
        const qreal chipWidth = QFontMetricsF(chipFont).horizontalAdvance(stateLabel) + 34;
        const QRectF chip(right - chipWidth, (kTitleBarHeight - 28) / 2, chipWidth, 28);
        QColor tint = stateColor;
        tint.setAlphaF(0.12);
        scene.box(chip, tint, stateColor, 14);
        scene.circle(QPointF(chip.left() + 14, chip.center().y()), 4, stateColor);
        scene.label(chip.adjusted(24, 0, -8, 0), stateLabel, chipFont, stateColor);
        right = chip.left() - Theme::spaceS;
    } else {
        const SceneButton settings =
            iconButton(showSettings, IconKind::settings, strings.settings());
        right -= settings.size().width();
        scene.button(QPointF(right, (kTitleBarHeight - settings.size().height()) / 2), settings);
        right -= Theme::spaceXs;
    }
    const SceneButton refresh =
        iconButton(retryNetwork, IconKind::refresh, strings.retryNetwork(), !_model.isStarting);
    right -= refresh.size().width();
    scene.button(QPointF(right, (kTitleBarHeight - refresh.size().height()) / 2), refresh);

    if (_model.wide) {
        // The text starts at 64 and ends 8 before the refresh button: with right at 300 it is 228
        // wide and ends at 292. The floor of 10 keeps the width positive in a very narrow bar.
        scene.label(QRectF(64, 0, std::max<qreal>(right - 72, 10), kTitleBarHeight), u"Vantrel"_s,
                    Theme::font(TextStyle::title, QFont::Bold), Theme::text());
    } else {
        // The home title: "Vantrel" over a dot and the status, centred.
        QFont titleFont = Theme::font(TextStyle::title, QFont::Bold);
        titleFont.setPixelSize(20);
        scene.label(QRectF(0, 8, width, 26), u"Vantrel"_s, titleFont, Theme::text(),
                    Qt::AlignCenter);
        const QFont small = Theme::font(TextStyle::small);
        const qreal labelWidth = QFontMetricsF(small).horizontalAdvance(stateLabel);
        // Centres dot and label as one group, where 14 is the dot's 8 plus a gap of 6. At width
        // 360 and a label of 66, x is 140 and the label's measured text ends at 220, leaving 140
        // on both sides.
        const qreal x = (width - labelWidth - 14) / 2;
        scene.circle(QPointF(x + 4, 43), 4, stateColor);
        scene.label(QRectF(x + 14, 34, labelWidth + 2, 18), stateLabel, small, Theme::mutedText());
    }
    return scene;
}

} // namespace vantrel
