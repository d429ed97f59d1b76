// The full-window image viewer of the timeline: pages through the run of
// neighbouring pictures of one sender, zooms and moves, turns each picture for
// viewing (forgotten on close), and runs the picture's actions: annotate, save
// a copy, copy it or its path, open it, open it with another application,
// show it in its folder.
#pragma once

#include "domain/core/incoming_message.h"
#include "presentation/texts/transfer_strings.h"
#include "presentation/widgets/local_file_actions.h"

#include <QDialog>
#include <QHash>
#include <QVariantAnimation>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QMenu;

namespace vantrel {

class ImageViewerPage;
class RoundButton;

class ImageViewerDialog : public QDialog
{
    Q_OBJECT

public:
    using AnnotateAction = std::function<QCoro::Task<void>(IncomingMessage message)>;

    enum class Action
    {
        copyImage,
        copyPath,
        saveAs,
        rotateLeft,
        rotateRight,
        annotate,
        openFile,
        openWithOtherApp,
        showInFolder,
    };

    // `gallery`: the run of image messages the opened one belongs to, oldest
    // first; may be empty.
    ImageViewerDialog(const IncomingMessage &message, TransferStrings strings,
                      AnnotateAction annotate, const QList<IncomingMessage> &gallery,
                      std::shared_ptr<LocalFileActions> actions, QWidget *parent = nullptr);

    const QList<IncomingMessage> &images() const { return _images; }
    int currentIndex() const { return _currentIndex; }
    const IncomingMessage &currentImage() const { return _images[_currentIndex]; }
    // Quarter turns clockwise of the current picture, 0 to 3.
    int quarterTurns() const;
    bool isAnnotating() const { return _annotating; }
    bool canGoPrevious() const { return _currentIndex > 0; }
    bool canGoNext() const { return _currentIndex < _images.size() - 1; }
    ImageViewerPage *page(int index) const { return _pages.value(index); }

    RoundButton *annotateButton() const { return _annotateButton; }
    RoundButton *previousButton() const { return _previous; }
    RoundButton *nextButton() const { return _next; }
    QWidget *navigation() const { return _navigation; }

    void goPrevious();
    void goNext();
    void rotateLeft();
    void rotateRight();
    // Runs the annotate action once at a time; a failure shows its text.
    QCoro::Task<void> runAnnotate();
    // Carries out a menu action on the picture current at that moment.
    void runAction(Action action);
    // The popup menu of the picture's actions, opened at a point.
    QMenu *openActionMenu(const QPoint &globalPosition);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void goTo(int index, bool animate);
    void layoutPages();
    void updatePages();
    void refreshControls();
    void setQuarterTurns(int turns);
    void onSwipeEnded();

    QList<IncomingMessage> _images;
    int _currentIndex = 0;
    QHash<QString, int> _quarterTurns;
    bool _annotating = false;
    TransferStrings _strings;
    AnnotateAction _annotate;
    std::shared_ptr<LocalFileActions> _actions;
    QList<ImageViewerPage *> _pages;
    QWidget *_toolbar;
    RoundButton *_annotateButton;
    QWidget *_navigation;
    RoundButton *_previous;
    RoundButton *_next;
    QVariantAnimation _slide;
    // Horizontal offset of the pages while swiping or sliding, in pixels.
    qreal _offset = 0;
};

// Opens the viewer over the window of `context` and completes when it closes.
QCoro::Task<void> showImageViewer(QWidget *context, IncomingMessage message,
                                  TransferStrings strings,
                                  ImageViewerDialog::AnnotateAction annotate,
                                  QList<IncomingMessage> gallery,
                                  std::shared_ptr<LocalFileActions> actions);

} // namespace vantrel
