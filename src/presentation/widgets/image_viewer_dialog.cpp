/*
 * Shows a run of pictures as pages side by side on a black window and lets the user page through
 * them, turn them and act on the current one. The constructor filters the gallery into _images and
 * builds one page per entry, so the same index serves _images and _pages. Swipes, arrows and
 * resizes work through _currentIndex and _offset, which layoutPages() turns into screen positions.
 * A swipe writes _offset directly, while goTo() re-bases it and lets _slide run it back to zero.
 * Turns are kept by message id in the dialog and pushed to the pages, and file actions go through
 * the shared _actions.
 */
#include "presentation/widgets/image_viewer_dialog.h"

#include "platform/async.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/round_button.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/kit/theme.h"
#include "presentation/widgets/image_viewer_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int kSlideMs = 250;
// A swipe further than this share of the width turns the page.
constexpr qreal kSwipeShare = 0.2;
// Margin in pixels around the toolbar; the navigation buttons stand twice as far from the right
// and bottom edges.
constexpr int kEdge = 12;

// The button shows only an icon, so the tooltip text doubles as its name for assistive technology.
RoundButton *toolButton(IconKind icon, const QString &tip, QWidget *parent)
{
    auto *button = new RoundButton(icon, RoundButton::Form::normal, parent);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

} // namespace

// A null `actions` falls back to the platform's own set, so the rest of the class uses _actions
// without testing it.
ImageViewerDialog::ImageViewerDialog(const IncomingMessage &message, TransferStrings strings,
                                     AnnotateAction annotate, const QList<IncomingMessage> &gallery,
                                     std::shared_ptr<LocalFileActions> actions, QWidget *parent)
    : QDialog(parent), _strings(strings), _annotate(std::move(annotate)),
      _actions(actions ? std::move(actions) : LocalFileActions::platform()),
      _toolbar(new QWidget(this)), _navigation(new QWidget(this))
{
    setObjectName(u"imageViewer"_s);
    setWindowTitle(strings.openImage());
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);

    // Messages of other kinds are dropped here, so positions in _images can differ from positions
    // in `gallery`.
    for (const IncomingMessage &entry : gallery) {
        if (entry.kind == MessageKind::image)
            _images.append(entry);
    }
    _currentIndex = -1;
    // The loop runs to the end, so if an id occurs twice the last one is opened.
    for (qsizetype i = 0; i < _images.size(); ++i) {
        if (_images[i].id == message.id)
            _currentIndex = int(i);
    }
    // An empty gallery, or one without the opened message, shrinks to that message alone. This
    // keeps _images non-empty and _currentIndex valid, which currentImage() relies on because it
    // indexes without a check.
    if (_currentIndex < 0) {
        _images = {message};
        _currentIndex = 0;
    }

    // Pages are created for the whole run at once, but they start idle; decoding is left to
    // updatePages(), which picks the ones near the current index.
    for (qsizetype i = 0; i < _images.size(); ++i) {
        auto *page = new ImageViewerPage(_images[i].content, strings.imageUnavailable(), this);
        page->setObjectName(u"imagePage%1"_s.arg(i));
        connect(page, &ImageViewerPage::swipeMoved, this, [this](qreal dx) {
            // A slide still running would write _offset too and fight the finger, so the drag
            // takes over from it.
            _slide.stop();
            // Past either end the page only gives a little.
            const bool beyond = (dx > 0 && !canGoPrevious()) || (dx < 0 && !canGoNext());
            // At an end the pages follow at a quarter of the drag: pulling right by 100 pixels on
            // the first picture gives an offset of 25.
            _offset = beyond ? dx / 4 : dx;
            layoutPages();
        });
        connect(page, &ImageViewerPage::swipeEnded, this, &ImageViewerDialog::onSwipeEnded);
        connect(page, &ImageViewerPage::menuRequested, this,
                [this](const QPoint &position) { openActionMenu(position); });
        _pages.append(page);
    }

    _toolbar->setObjectName(u"imageViewerToolbar"_s);
    auto *tools = new QHBoxLayout(_toolbar);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(Theme::spaceS);
    auto *left = toolButton(IconKind::rotateLeft, strings.rotateLeft(), _toolbar);
    auto *right = toolButton(IconKind::rotateRight, strings.rotateRight(), _toolbar);
    _annotateButton = toolButton(IconKind::draw, strings.annotateImage(), _toolbar);
    auto *save = toolButton(IconKind::saveAlt, strings.saveAs(), _toolbar);
    auto *close = toolButton(IconKind::close, strings.close(), _toolbar);
    left->setObjectName(u"rotateLeft"_s);
    right->setObjectName(u"rotateRight"_s);
    _annotateButton->setObjectName(u"annotate"_s);
    save->setObjectName(u"saveAs"_s);
    close->setObjectName(u"close"_s);
    for (QWidget *button : {left, right, _annotateButton, save})
        tools->addWidget(button);
    tools->addStretch();
    tools->addWidget(close);
    connect(left, &QAbstractButton::clicked, this, &ImageViewerDialog::rotateLeft);
    connect(right, &QAbstractButton::clicked, this, &ImageViewerDialog::rotateRight);
    // The button and the menu entry both start runAnnotate(), which itself turns away a second
    // run.
    connect(_annotateButton, &QAbstractButton::clicked, this,
            [this] { spawn(runAnnotate(), u"annotate image"_s); });
    connect(save, &QAbstractButton::clicked, this, [this] { runAction(Action::saveAs); });
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);

    _navigation->setObjectName(u"imageViewerNavigation"_s);
    auto *navigation = new QHBoxLayout(_navigation);
    navigation->setContentsMargins(0, 0, 0, 0);
    navigation->setSpacing(Theme::spaceS);
    _previous = toolButton(IconKind::chevronLeft, strings.previousImage(), _navigation);
    _next = toolButton(IconKind::chevronRight, strings.nextImage(), _navigation);
    _previous->setObjectName(u"image-viewer-previous"_s);
    _next->setObjectName(u"image-viewer-next"_s);
    for (RoundButton *button : {_previous, _next}) {
        button->setMetrics(48, 28);
        button->setDisabledOpacity(0.32);
        navigation->addWidget(button);
    }
    connect(_previous, &QAbstractButton::clicked, this, &ImageViewerDialog::goPrevious);
    connect(_next, &QAbstractButton::clicked, this, &ImageViewerDialog::goNext);
    // A single picture has nowhere to page to, so the arrows are hidden rather than just disabled.
    _navigation->setVisible(_images.size() >= 2);

    _slide.setDuration(kSlideMs);
    _slide.setEasingCurve(QEasingCurve::OutCubic);
    // Each step of the animation becomes the new offset. The end value is always 0, the offset at
    // which the current page fills the window.
    connect(&_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _offset = value.toReal();
        layoutPages();
    });

    // The pages and both arrow buttons must exist by now, since these calls reach into _pages,
    // _toolbar, _navigation and the buttons.
    updatePages();
    refreshControls();
    // Focus starts on the picture: the arrows page at once, and no button looks chosen.
    setFocusPolicy(Qt::StrongFocus);
    setFocus();
}

// A picture that has not been turned has no entry and counts as 0.
int ImageViewerDialog::quarterTurns() const
{
    return _quarterTurns.value(currentImage().id, 0);
}

// Wraps any number into 0 to 3 before storing it. The added 4 is for negative values, as % keeps
// the sign in C++: turning left from 0 gives -1, then -1 + 4 = 3; turning right from 3 gives 4,
// which wraps to 0.
void ImageViewerDialog::setQuarterTurns(int turns)
{
    _quarterTurns.insert(currentImage().id, ((turns % 4) + 4) % 4);
    _pages[_currentIndex]->setQuarterTurns(quarterTurns());
}

void ImageViewerDialog::rotateLeft()
{
    setQuarterTurns(quarterTurns() - 1);
}

void ImageViewerDialog::rotateRight()
{
    setQuarterTurns(quarterTurns() + 1);
}

void ImageViewerDialog::goPrevious()
{
    if (canGoPrevious())
        goTo(_currentIndex - 1, true);
}

void ImageViewerDialog::goNext()
{
    if (canGoNext())
        goTo(_currentIndex + 1, true);
}

// Makes another page current without a jump on screen. An index out of range is ignored. The
// offset, the index and the page positions have to change together, because a position is computed
// from both values.
void ImageViewerDialog::goTo(int index, bool animate)
{
    if (index < 0 || index >= _images.size())
        return;
    // Keep the pages where they stand on screen, then slide to the new one.
    _offset += qreal(index - _currentIndex) * width();
    _currentIndex = index;
    updatePages();
    refreshControls();
    // The earlier slide is stopped before its end points are replaced, so a quick second step
    // starts from where the pages stand now.
    _slide.stop();
    if (animate && _offset != 0) {
        _slide.setStartValue(_offset);
        _slide.setEndValue(0.0);
        _slide.start();
    } else {
        _offset = 0;
        layoutPages();
    }
}

// Decides by the offset the swipe left behind. Dragging left makes it negative and leads to the
// next picture. With a width of 800 the threshold is 160: an offset of -200 turns the page, while
// -100 slides back to the current one.
void ImageViewerDialog::onSwipeEnded()
{
    const qreal threshold = width() * kSwipeShare;
    if (_offset < -threshold && canGoNext()) {
        goTo(_currentIndex + 1, true);
        return;
    }
    if (_offset > threshold && canGoPrevious()) {
        goTo(_currentIndex - 1, true);
        return;
    }
    // Too short a swipe, or one past either end, slides back to rest without changing the index.
    _slide.stop();
    _slide.setStartValue(_offset);
    _slide.setEndValue(0.0);
    _slide.start();
}

// Keeps decoded pictures to a window around the current one. At index 5, pages 4 to 6 are loaded,
// pages 3 and 7 keep whatever state they have, and those further off are released. The untouched
// ring spares a fresh decode when the user steps forward and straight back. Calling load() again
// on a page that is loading, ready or failed does nothing.
void ImageViewerDialog::updatePages()
{
    for (qsizetype i = 0; i < _pages.size(); ++i) {
        ImageViewerPage *page = _pages[i];
        const qsizetype distance = std::abs(i - _currentIndex);
        page->setQuarterTurns(_quarterTurns.value(_images[i].id, 0));
        if (distance <= 1)
            page->load();
        else if (distance > 2)
            page->release();
    }
    layoutPages();
}

// Places page i at (i - _currentIndex) widths plus the offset, and hides pages that lie wholly
// outside the window. At rest only the current page shows; during a slide its neighbour shows as
// well.
void ImageViewerDialog::layoutPages()
{
    for (qsizetype i = 0; i < _pages.size(); ++i) {
        const qreal x = qreal(i - _currentIndex) * width() + _offset;
        _pages[i]->setGeometry(qRound(x), 0, width(), height());
        _pages[i]->setVisible(x > -width() && x < width());
    }
    // The pages were created after both bars and would be stacked above them, so the bars are
    // raised again.
    _toolbar->raise();
    _navigation->raise();
}

// Has to run after each change of _currentIndex or _annotating, as the buttons do not follow those
// values by themselves.
void ImageViewerDialog::refreshControls()
{
    _annotateButton->setEnabled(!_annotating && _annotate);
    _previous->setEnabled(canGoPrevious());
    _next->setEnabled(canGoNext());
}

QCoro::Task<void> ImageViewerDialog::runAnnotate()
{
    // The menu entry stays enabled during a run and when there is no annotate action, so this test
    // is what stops the call in those cases.
    if (_annotating || !_annotate)
        co_return;
    QPointer<ImageViewerDialog> self(this);
    // Set before the await, so that a call arriving while the action is suspended finds the flag
    // and returns.
    _annotating = true;
    refreshControls();
    std::optional<QString> failure;
    try {
        // The action takes the message by value, so paging on during the run does not change which
        // picture it works on.
        co_await _annotate(currentImage());
    } catch (const std::exception &error) {
        failure = _strings.failureText(error);
    }
    if (!self || !isVisible())
        co_return;
    _annotating = false;
    refreshControls();
    if (failure)
        showSnackBar(this, *failure);
}

void ImageViewerDialog::runAction(Action action)
{
    // The content of an image message is its file path. It is copied here, so an action that
    // finishes later still refers to the picture it was started on.
    const QString path = currentImage().content;
    // Each case returns by itself and there is no default, so a new Action needs a case here as
    // well as an entry in openActionMenu().
    switch (action) {
    case Action::copyImage:
        runShowingFailure(this, copyImageFile(this, path, _strings, _actions), u"copy image"_s,
                          _strings.language());
        return;
    case Action::copyPath:
        _actions->clipboard->putText(path);
        showSnackBar(this, _strings.copied());
        return;
    case Action::saveAs:
        runShowingFailure(this, saveLocalFileAs(this, path, _strings, _actions), u"save as"_s,
                          _strings.language());
        return;
    case Action::rotateLeft:
        rotateLeft();
        return;
    case Action::rotateRight:
        rotateRight();
        return;
    case Action::annotate:
        spawn(runAnnotate(), u"annotate image"_s);
        return;
    case Action::openFile:
        runShowingFailure(this, openLocalFile(this, path, _strings, _actions), u"open file"_s,
                          _strings.language());
        return;
    case Action::openWithOtherApp:
        runShowingFailure(this, openLocalFileWithOtherApp(this, path, _strings, _actions),
                          u"open with"_s, _strings.language());
        return;
    case Action::showInFolder:
        runShowingFailure(this, openContainingFolder(this, path, _strings, _actions),
                          u"show in folder"_s, _strings.language());
        return;
    }
}

QMenu *ImageViewerDialog::openActionMenu(const QPoint &globalPosition)
{
    // The order of this table is the order of the menu.
    const std::pair<Action, std::pair<IconKind, QString>> entries[] = {
        {Action::copyImage, {IconKind::copy, _strings.copyImage()}},
        {Action::copyPath, {IconKind::link, _strings.copyImagePath()}},
        {Action::saveAs, {IconKind::saveAlt, _strings.saveAs()}},
        {Action::rotateLeft, {IconKind::rotateLeft, _strings.rotateLeft()}},
        {Action::rotateRight, {IconKind::rotateRight, _strings.rotateRight()}},
        {Action::annotate, {IconKind::draw, _strings.annotateImage()}},
        {Action::openFile, {IconKind::launch, _strings.openFile()}},
        {Action::openWithOtherApp, {IconKind::openInNew, _strings.openWithOtherApp()}},
        {Action::showInFolder, {IconKind::folderOpen, _strings.showInFolder()}},
    };
    auto *menu = new QMenu(this);
    menu->setObjectName(u"imageViewerMenu"_s);
    // The menu deletes itself when closed, so the returned pointer is good only while it is open.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto &[action, look] : entries) {
        QAction *entry = menu->addAction(makeIcon(look.first, Theme::text(), 18), look.second);
        // The menu is the viewer's child: gone with it, so a choice acts only while it is shown.
        connect(entry, &QAction::triggered, this, [this, action] { runAction(action); });
    }
    // popup() returns at once, unlike exec(), which is why the caller can get the menu while it is
    // showing.
    menu->popup(globalPosition);
    return menu;
}

// The offset is in pixels of the old width, so a swipe or slide under way is dropped and the
// current page snaps to fill the new size. The bars are then placed by hand, since no layout
// manages them: at a width of 800 the toolbar starts at 12 and is 776 wide.
void ImageViewerDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    _slide.stop();
    _offset = 0;
    layoutPages();
    _toolbar->setGeometry(kEdge, kEdge, width() - 2 * kEdge, _toolbar->sizeHint().height());
    const QSize navigation = _navigation->sizeHint();
    _navigation->setGeometry(width() - navigation.width() - 2 * kEdge,
                             height() - navigation.height() - 2 * kEdge, navigation.width(),
                             navigation.height());
}

// The arrows are consumed even at the ends of the run. Keys not handled here go to QDialog, which
// closes the dialog on Escape.
void ImageViewerDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        goPrevious();
        return;
    case Qt::Key_Right:
        goNext();
        return;
    case Qt::Key_Menu:
        // A key press has no pointer position, so the menu opens at the centre of the window.
        openActionMenu(mapToGlobal(rect().center()));
        return;
    case Qt::Key_F10:
        if (event->modifiers() & Qt::ShiftModifier) {
            openActionMenu(mapToGlobal(rect().center()));
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

// The message, strings and gallery are taken by value, so they live in the coroutine and do not
// depend on the caller's variables while it is suspended.
QCoro::Task<void> showImageViewer(QWidget *context, IncomingMessage message,
                                  TransferStrings strings,
                                  ImageViewerDialog::AnnotateAction annotate,
                                  QList<IncomingMessage> gallery,
                                  std::shared_ptr<LocalFileActions> actions)
{
    auto *dialog = new ImageViewerDialog(message, strings, std::move(annotate), gallery,
                                         std::move(actions), context);
    coverParentWindow(dialog);
    co_await runDialogAndDispose(dialog);
}

} // namespace vantrel
