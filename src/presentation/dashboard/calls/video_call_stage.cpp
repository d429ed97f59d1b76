/*
 * Lays out a video call inside its panel: one large video with a thumbnail, two buttons and a
 * label floating over it. apply() stores the model, hands the callbacks to the buttons and
 * refreshes the two videos, and place() then positions everything by hand, again on each resize. A
 * swap needs no new model: it flips the stage's own flag and runs applyWindows() on the stored
 * one.
 */
#include "presentation/dashboard/calls/video_call_stage.h"

#include "presentation/dashboard/calls/call_controls.h"
#include "presentation/dashboard/calls/call_video_window.h"
#include "presentation/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace vantrel {

VideoCallStage::VideoCallStage(QWidget *parent)
    : QWidget(parent), _main(new CallVideoWindowView(this)),
      _thumbnail(new CallVideoWindowView(this)), _buttons(new QWidget(this)),
      _minimize(new CallControlButton(CallControlButton::Form::overlay, _buttons)),
      _fullscreen(new CallControlButton(CallControlButton::Form::overlay, _buttons)),
      _label(new QLabel(this))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    _main->setObjectName(u"call-stage-main"_s);
    _thumbnail->setObjectName(u"call-stage-thumbnail"_s);
    _thumbnail->setFixedSize(call_window::stageThumbnailSize.toSize());
    // Both buttons sit in one container, so place() can move them as a unit.
    auto *row = new QHBoxLayout(_buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(_minimize);
    row->addWidget(_fullscreen);
    // The container itself is in no layout, so nothing else gives it the size its row asks for.
    _buttons->adjustSize();
    _label->setTextFormat(Qt::PlainText);
    _label->setFont(Theme::font(TextStyle::small, QFont::DemiBold));
    _label->setStyleSheet(
        u"QLabel { color: white; background: rgba(0, 0, 0, 140); border-radius: 6px; "
        "padding: 3px 8px; }"_s);
}

void VideoCallStage::apply(const Model &model, std::function<void()> onMinimize,
                           std::function<void()> onFullscreen)
{
    _model = model;
    const TransferStrings strings(model.language);
    _minimize->apply({CallControl::more, QString(), strings.minimizeCall(),
                      CallIcon::pictureInPicture, true, CallControlLook::plain},
                     std::move(onMinimize));
    _fullscreen->apply({CallControl::fullScreen, QString(), strings.fullscreenCall(),
                        CallIcon::fullscreen, true, CallControlLook::plain},
                       std::move(onFullscreen));
    _label->setText(model.isScreenSharing ? strings.screenSharingCall() : strings.lanVideoCall());
    applyWindows();
    // Needed after each apply(), not just on a resize: a new language or the start of screen
    // sharing changes the label's text and so its width.
    place();
}

QString VideoCallStage::labelText() const
{
    return _label->text();
}

void VideoCallStage::swapVideoWindows()
{
    // Nothing is redrawn when the swap is refused, as it is without an own video.
    if (_swap.swap(bool(callRenderersOf(_model.media).local)))
        applyWindows();
}

void VideoCallStage::applyWindows()
{
    // The click handler is kept by the video views, so it holds a guarded pointer to the stage.
    const QPointer<VideoCallStage> self(this);
    applyCallVideoPair({_main, _thumbnail, CallVideoFit::cover, 12, Theme::surface()}, _swap,
                       callRenderersOf(_model.media), TransferStrings(_model.language),
                       _model.isScreenSharing, [self] {
                           if (self)
                               self->swapVideoWindows();
                       });
}

void VideoCallStage::place()
{
    _main->setGeometry(rect());
    const QSize thumb = _thumbnail->size();
    const int gap = int(call_window::stageThumbnailGap);
    // Bottom right corner: on a stage of 640 x 360 with a gap of 12, the 128 x 78 thumbnail goes
    // to x 500, y 270.
    _thumbnail->move(width() - thumb.width() - gap, height() - thumb.height() - gap);
    _buttons->adjustSize();
    _buttons->move(width() - _buttons->width() - 8, 8);
    // Sized before it is moved, because its top edge is counted up from the bottom by its own
    // height.
    _label->adjustSize();
    _label->move(gap, height() - _label->height() - gap);
    // The main video covers the whole stage and would otherwise hide these three.
    _thumbnail->raise();
    _buttons->raise();
    _label->raise();
}

void VideoCallStage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void VideoCallStage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Only the rounded shape is filled, so the four corners keep what lies behind the stage.
    path.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(path, Qt::black);
}

} // namespace vantrel
