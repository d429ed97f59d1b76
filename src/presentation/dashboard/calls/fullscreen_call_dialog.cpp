/*
 * Draws a call over the whole window and keeps it current. apply() stores the model, then fills
 * the buttons, title, notice, control row and the pair of videos before place() sets their
 * geometry by hand, as no layout is used. makeFullscreenCallDialog() ties a dialog to a call
 * source: each burst of changes leads to one apply() on the next turn of the event loop. A model
 * without a call makes the dialog reject itself a turn later, unless a call has returned by then.
 */
#include "presentation/dashboard/calls/fullscreen_call_dialog.h"

#include "presentation/dashboard/calls/call_controls.h"
#include "presentation/dashboard/calls/call_video_window.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/elided_label.h"
#include "presentation/kit/theme.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace vantrel {

FullscreenCallDialog::FullscreenCallDialog(QWidget *parent)
    : QDialog(parent), _main(new CallVideoWindowView(this)),
      _thumbnail(new CallVideoWindowView(this)),
      _exit(new CallControlButton(CallControlButton::Form::filled, this)),
      _minimize(new CallControlButton(CallControlButton::Form::filled, this)),
      _title(new ElidedLabel(this)), _error(new QLabel(this)),
      _controls(new CallControlRow(CallControlRow::Kind::fullscreen, this))
{
    setObjectName(u"fullscreen-call-dialog"_s);
    coverParentWindow(this);
    _main->setObjectName(u"fullscreen-call-main"_s);
    _thumbnail->setObjectName(u"fullscreen-call-thumbnail"_s);
    _thumbnail->setFixedSize(call_window::fullscreenThumbnailSize.toSize());
    _title->setFont(Theme::font(TextStyle::title, QFont::Bold));
    // The dialog paints itself black whatever the theme, so the text colours are fixed here
    // instead of taken from it.
    QPalette white = _title->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    _title->setPalette(white);
    _error->setTextFormat(Qt::PlainText);
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    _error->setFont(Theme::font(TextStyle::body, QFont::DemiBold));
    QPalette red = _error->palette();
    red.setColor(QPalette::WindowText, QColor::fromRgba(0xFFFF8A80));
    _error->setPalette(red);
}

void FullscreenCallDialog::apply(const Model &model, const CallWindowActions &actions)
{
    _model = model;
    const TransferStrings strings(model.language);
    const QPointer<FullscreenCallDialog> self(this);
    _exit->apply({CallControl::more, QString(), u"Close"_s, CallIcon::fullscreenExit, true,
                  CallControlLook::plain},
                 [self] {
                     if (self)
                         self->reject();
                 });
    _minimize->apply({CallControl::more, QString(), strings.minimizeCall(),
                      CallIcon::pictureInPicture, true, CallControlLook::plain},
                     actions.minimize);
    const std::optional<LanCallSession> &call = model.state.call;
    _title->setFullText(call ? strings.inCallWith(call->deviceName, call->kind)
                             : strings.lanVideoCall());
    // Without a call the notice is worded as for a video call, in line with the title's fallback
    // above.
    const QString notice =
        callNoticeText(strings, model.state.statusMessage,
                       !call || call->kind == LanCallKind::video, model.state.flags);
    _error->setText(notice);
    _error->setVisible(!notice.isEmpty());
    _controls->apply(strings, true, model.state.flags, actions);
    applyWindows();
    // Comes after applyWindows(), because the room left for the title depends on whether the
    // thumbnail is shown.
    place();
    // The flag keeps repeated calls of apply() from queuing several closes.
    if (!call && !_closeQueued) {
        _closeQueued = true;
        // After this frame, and only when the call did not come back meanwhile.
        QTimer::singleShot(0, this, [this] {
            _closeQueued = false;
            // Tests the stored model, not the one that queued the close, so a call applied in
            // between keeps the dialog open. A dialog not on screen is not rejected.
            if (!_model.state.call && isVisible())
                reject();
        });
    }
}

QString FullscreenCallDialog::titleText() const
{
    return _title->fullText();
}

QString FullscreenCallDialog::errorText() const
{
    // isVisibleTo() asks whether the label would show if the dialog did, so the answer is right
    // before the dialog is opened as well.
    return _error->isVisibleTo(this) ? _error->text() : QString();
}

void FullscreenCallDialog::swapVideoWindows()
{
    // The swap is told whether an own video exists, and the windows are redone only when it
    // reports a change.
    if (_swap.swap(bool(callRenderersOf(_model.state.media).local)))
        applyWindows();
}

void FullscreenCallDialog::applyWindows()
{
    const QPointer<FullscreenCallDialog> self(this);
    applyCallVideoPair({_main, _thumbnail, CallVideoFit::contain, 0, std::nullopt}, _swap,
                       callRenderersOf(_model.state.media), TransferStrings(_model.language),
                       _model.state.flags.isScreenSharing, [self] {
                           if (self)
                               self->swapVideoWindows();
                       });
}

void FullscreenCallDialog::place()
{
    const int gap = int(call_window::fullscreenThumbnailGap);
    _main->setGeometry(rect());
    _thumbnail->move(width() - _thumbnail->width() - gap, gap);
    _exit->move(gap, gap);
    // QRect::right() is the last pixel inside the rectangle, so 1 is added before the spacing. An
    // exit button at x 16 and 40 wide has right() 55, which puts minimize at 64, 8 pixels clear of
    // it.
    _minimize->move(_exit->geometry().right() + 1 + 8, gap);
    const int titleLeft = _minimize->geometry().right() + 1 + 12;
    // The title ends 12 pixels before the thumbnail, or before the right margin when there is
    // none; the max() below keeps its width from going negative in a narrow window.
    const int titleRight = (_thumbnail->isVisibleTo(this) ? _thumbnail->x() : width() - gap) - 12;
    _title->setGeometry(titleLeft, gap, std::max(0, titleRight - titleLeft), _exit->height());
    _controls->setGeometry(gap, height() - gap - 52, std::max(0, width() - 2 * gap), 52);
    // Room for two lines of text, ending 88 pixels above the bottom. With a line spacing of 20 the
    // height is 44, so in a dialog 720 high the label runs from 588 to 632.
    const int errorHeight = _error->fontMetrics().lineSpacing() * 2 + 4;
    _error->setGeometry(gap, height() - 88 - errorHeight, std::max(0, width() - 2 * gap),
                        errorHeight);
    // The main video fills the whole dialog, so everything else has to be stacked above it.
    _thumbnail->raise();
    _exit->raise();
    _minimize->raise();
    _title->raise();
    _error->raise();
    _controls->raise();
}

void FullscreenCallDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    place();
}

void FullscreenCallDialog::paintEvent(QPaintEvent *)
{
    // Shows wherever the main video, fitted whole, leaves bars.
    QPainter(this).fillRect(rect(), Qt::black);
}

namespace {

FullscreenCallDialog::Model modelOf(CallWindowSource *source,
                                    const std::function<TransferLanguage()> &language)
{
    // A source that is gone reads as no call, which lets the dialog close itself.
    return {source ? source->callState() : CallWindowState{},
            language ? language() : TransferLanguage::english};
}

} // namespace

FullscreenCallDialog *makeFullscreenCallDialog(QWidget *parent, CallWindowSource *source,
                                               std::function<TransferLanguage()> language,
                                               CallWindowActions actions)
{
    auto *dialog = new FullscreenCallDialog(parent);
    const QPointer<FullscreenCallDialog> guard(dialog);
    // Source and dialog may die in either order, so the queued rebuild reaches both through
    // guarded pointers.
    const QPointer<CallWindowSource> guarded(source);
    // The dialog is already full screen.
    actions.fullscreen = nullptr;
    // Rebuilt once per turn of the loop, never inside the handler of a menu
    // entry or button whose change it shows.
    const auto queued = std::make_shared<bool>(false);
    if (source)
        QObject::connect(source, &CallWindowSource::changed, dialog, [=] {
            // Sets the flag and tells whether it was set already. Three signals in one turn thus
            // start one timer; the first finds false, the other two return here.
            if (std::exchange(*queued, true))
                return;
            QTimer::singleShot(0, guard, [=] {
                *queued = false;
                if (guard)
                    guard->apply(modelOf(guarded, language), actions);
            });
        });
    // The first apply() is direct, so the caller receives a dialog that is already filled.
    dialog->apply(modelOf(source, language), actions);
    return dialog;
}

} // namespace vantrel
