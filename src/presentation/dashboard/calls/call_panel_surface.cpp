/*
 * Builds the call card once and lets apply() decide what it shows. The constructor creates the
 * children and stacks stage, header and control row in one column; apply() then fills in texts and
 * actions and switches visibility, so no child widget is created or destroyed between call states.
 * Ringing is tested first, failure second, and what remains gets the control row, so one of the
 * three button groups shows at a time.
 */
#include "presentation/dashboard/calls/call_panel_surface.h"

#include "infrastructure/media/lan_call_media_session.h"
#include "presentation/dashboard/calls/call_controls.h"
#include "presentation/dashboard/calls/call_icons.h"
#include "presentation/dashboard/calls/video_call_stage.h"
#include "presentation/kit/line_limited_label.h"
#include "presentation/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// The pixmap is allocated in device pixels but painted in logical ones: at a ratio of 1.5 it has
// 60 x 60 pixels, while the circle stays 40 x 40 and the 20 px icon, inset by 10, sits in its
// centre.
QPixmap badgePixmap(bool video, qreal ratio)
{
    QPixmap pixmap(QSize(40, 40) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::brand());
    painter.drawEllipse(QRectF(0, 0, 40, 40));
    paintCallIcon(painter, video ? CallIcon::videocam : CallIcon::handset, QRectF(10, 10, 20, 20),
                  Qt::white);
    return pixmap;
}

} // namespace

CallPanelSurface::CallPanelSurface(QWidget *parent)
    : QFrame(parent), _stage(new VideoCallStage(this)), _badge(new QLabel(this)),
      _status(new LineLimitedLabel(2, this)), _error(new LineLimitedLabel(2, this)),
      _accept(new CallControlButton(CallControlButton::Form::filled, this)),
      _decline(new CallControlButton(CallControlButton::Form::filled, this)),
      _close(new CallControlButton(CallControlButton::Form::filled, this)),
      _controls(new PrimaryCallControls(this))
{
    setObjectName(u"active-call-window"_s);
    setAttribute(Qt::WA_StyledBackground);
    // Limited by object name, so the children do not take on the border.
    setStyleSheet(u"#active-call-window { background: white; border: 1px solid #E5E7EB; "
                  "border-radius: 16px; }"_s);

    _badge->setFixedSize(40, 40);
    _status->setFont(Theme::font(TextStyle::title, QFont::Bold));
    _error->setFont(Theme::font(TextStyle::small));
    QPalette errorPalette = _error->palette();
    errorPalette.setColor(QPalette::WindowText, Theme::error());
    _error->setPalette(errorPalette);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch();
    texts->addWidget(_status);
    texts->addWidget(_error);
    texts->addStretch();
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(_badge, 0, Qt::AlignVCenter);
    header->addLayout(texts, 1);
    header->addWidget(_accept, 0, Qt::AlignVCenter);
    header->addWidget(_decline, 0, Qt::AlignVCenter);
    header->addWidget(_close, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 14);
    column->setSpacing(10);
    column->addWidget(_stage);
    column->addLayout(header);
    column->addWidget(_controls);
}

void CallPanelSurface::apply(const Model &model, const CallWindowActions &actions)
{
    const TransferStrings strings(model.language);
    // An incoming video call has no stage until it stops ringing, and a hidden stage is not
    // updated. Without media the stage is given no full-screen action.
    const bool showsStage = model.isVideo && !model.isIncomingRinging;
    _stage->setVisible(showsStage);
    if (showsStage)
        _stage->apply({model.media, model.language, model.flags.isScreenSharing}, actions.minimize,
                      model.media ? actions.fullscreen : nullptr);

    // Drawn anew on each call, since the kind of call and the screen's pixel ratio can both
    // change.
    _badge->setPixmap(badgePixmap(model.isVideo, devicePixelRatioF()));
    _status->setFullText(model.statusText);
    const QString notice = callNoticeText(strings, model.statusMessage, model.isVideo, model.flags);
    _error->setFullText(notice);
    // Hidden when empty, so the layout gives it no room and the status line is centred alone.
    _error->setVisible(!notice.isEmpty());

    _accept->setVisible(model.isIncomingRinging);
    _decline->setVisible(model.isIncomingRinging);
    _accept->apply({CallControl::more, QString(), strings.acceptCall(), CallIcon::handset, true,
                    CallControlLook::accept},
                   actions.accept);
    _decline->apply({CallControl::end, QString(), strings.rejectCall(), CallIcon::hangUp, true,
                     CallControlLook::danger},
                    actions.reject);
    // A call marked both ringing and failed counts as ringing: accept and decline show, the close
    // button and the control row do not.
    const bool closes = !model.isIncomingRinging && model.hasFailed;
    _close->setVisible(closes);
    _close->apply({CallControl::end, QString(), strings.endCall(), CallIcon::close, true,
                   CallControlLook::tonal},
                  actions.end);

    const bool showsControls = !model.isIncomingRinging && !model.hasFailed;
    _controls->setVisible(showsControls);
    if (showsControls)
        _controls->apply(strings, model.isVideo, model.flags, actions);
}

QString CallPanelSurface::statusText() const
{
    return _status->fullText();
}

// Asks isVisibleTo(this) rather than isVisible(), so the notice is reported even while the panel
// itself is hidden.
QString CallPanelSurface::errorText() const
{
    return _error->isVisibleTo(this) ? _error->fullText() : QString();
}

} // namespace vantrel
