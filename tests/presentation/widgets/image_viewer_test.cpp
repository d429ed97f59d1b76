// The full-window image viewer: paging through a sender's run of pictures,
// rotation kept per picture until the viewer closes, one annotation at a
// time, and the menu's actions on the picture current when chosen.
#include "platform/async.h"
#include "presentation/kit/round_button.h"
#include "presentation/widgets/chat_message_list.h"
#include "presentation/widgets/image_viewer_dialog.h"
#include "presentation/widgets/image_viewer_page.h"
#include "presentation/widgets/timeline_bubbles.h"
#include "view_fixtures.h"

#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Writes real PNG files into a temporary folder and keeps one image message per file, with the
// path as its content. The tests declare a gallery before any viewer, so the viewer is destroyed
// first; the order matters because the viewer works with the files, which go away with the folder,
// and with the platform's actions.
struct Gallery
{
    QTemporaryDir folder;
    QList<IncomingMessage> images;
    Platform platform;

    explicit Gallery(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString path = folder.filePath(u"p%1.png"_s.arg(i));
            // Widths grow with the index: 300, 400 and 500 for pictures 0, 1 and 2. A decoded size
            // therefore tells which picture a page really loaded.
            QImage image(QSize(300 + 100 * i, 200), QImage::Format_RGB32);
            image.fill(QColor::fromHsv(40 * i, 200, 200));
            image.save(path);
            images.append(kindMessage(u"m%1"_s.arg(i), MessageKind::image, path, i));
        }
    }

    // Leaving the gallery out shows all the pictures, but an explicitly passed empty list stays
    // empty, since value_or replaces only an absent value. The paging test relies on that
    // difference.
    std::unique_ptr<ImageViewerDialog> open(const IncomingMessage &message,
                                            ImageViewerDialog::AnnotateAction annotate = {},
                                            std::optional<QList<IncomingMessage>> gallery = {})
    {
        auto viewer = std::make_unique<ImageViewerDialog>(
            message, kEnglish, std::move(annotate), gallery.value_or(images), platform.actions);
        // The fixed size makes the mouse distances below meaningful: a fifth of 900 is 180 pixels.
        viewer->resize(900, 600);
        viewer->show();
        return viewer;
    }
};

// Texts come back in menu order, and a separator would show up as an empty string. Comparing the
// whole list therefore also pins the positions that the tests use to trigger entries by index.
QStringList entries(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts.append(action->text());
    return texts;
}

} // namespace

TEST(ImageViewer, PagesThroughTheRunWithButtonsEnabledAtTheRightEnds)
{
    Gallery gallery(3);
    auto viewer = gallery.open(gallery.images[2]);
    EXPECT_EQ(viewer->currentIndex(), 2);
    EXPECT_TRUE(viewer->navigation()->isVisible());
    EXPECT_TRUE(viewer->previousButton()->isEnabled());
    EXPECT_FALSE(viewer->nextButton()->isEnabled());
    EXPECT_EQ(viewer->previousButton()->objectName(), u"image-viewer-previous"_s);
    // Pictures load asynchronously, so the page's image may be read only once its state is ready.
    ASSERT_TRUE(
        waitUntil([&] { return viewer->page(2)->state() == ImageViewerPage::State::ready; }));
    EXPECT_EQ(viewer->page(2)->image().size(), QSize(500, 200));

    viewer->previousButton()->click();
    EXPECT_EQ(viewer->currentIndex(), 1);
    EXPECT_TRUE(viewer->nextButton()->isEnabled());
    QTest::keyClick(viewer.get(), Qt::Key_Left);
    EXPECT_EQ(viewer->currentIndex(), 0);
    EXPECT_FALSE(viewer->previousButton()->isEnabled());
    viewer->goPrevious(); // at the end: nothing
    EXPECT_EQ(viewer->currentIndex(), 0);

    // A swipe past a fifth of the width turns the page; a short one springs back.
    ImageViewerPage *page = viewer->page(0);
    ASSERT_TRUE(waitUntil([&] { return page->state() == ImageViewerPage::State::ready; }));
    // 50 pixels to the left is short of the 180 needed, so picture 0 stays current.
    QTest::mousePress(page, Qt::LeftButton, {}, QPoint(600, 300));
    QTest::mouseMove(page, QPoint(550, 300));
    QTest::mouseRelease(page, Qt::LeftButton, {}, QPoint(550, 300));
    EXPECT_EQ(viewer->currentIndex(), 0);
    // 300 pixels to the left is past 180, and dragging left goes forward: index 0 becomes 1.
    QTest::mousePress(page, Qt::LeftButton, {}, QPoint(600, 300));
    QTest::mouseMove(page, QPoint(300, 300));
    QTest::mouseRelease(page, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_EQ(viewer->currentIndex(), 1);

    // One picture, an empty gallery, or a message outside its gallery: alone, no navigation.
    for (const QList<IncomingMessage> &other : {QList<IncomingMessage>{gallery.images[0]},
                                                QList<IncomingMessage>{}, gallery.images.mid(1)}) {
        // Picture m0 is opened each time. The last list holds only m1 and m2, so the viewer has to
        // drop it and show the opened message alone instead of starting on a stranger.
        auto single = gallery.open(gallery.images[0], {}, other);
        EXPECT_EQ(single->images().size(), 1);
        EXPECT_EQ(single->currentImage().id, u"m0"_s);
        EXPECT_FALSE(single->navigation()->isVisible());
    }
}

TEST(ImageViewer, EachPictureKeepsItsRotationUntilTheViewerCloses)
{
    Gallery gallery(2);
    auto viewer = gallery.open(gallery.images[0]);
    // Turns are counted clockwise and wrap at four, so one turn left from 0 gives 3. The count
    // changes at once, without waiting for the picture to load.
    viewer->rotateLeft();
    EXPECT_EQ(viewer->quarterTurns(), 3);
    EXPECT_EQ(viewer->page(0)->quarterTurns(), 3);
    ASSERT_TRUE(
        waitUntil([&] { return viewer->page(0)->state() == ImageViewerPage::State::ready; }));
    // Turned a quarter, the 300 x 200 picture fits the page as 200 x 300.
    EXPECT_EQ(viewer->page(0)->pictureRect().size().width() /
                  viewer->page(0)->pictureRect().size().height(),
              200.0 / 300.0);
    viewer->goNext();
    EXPECT_EQ(viewer->quarterTurns(), 0);
    // Two turns here give 2 while picture 0 holds 3. With different values, a rotation stored
    // under the wrong picture would be noticed.
    viewer->rotateRight();
    viewer->rotateRight();
    viewer->goPrevious();
    EXPECT_EQ(viewer->quarterTurns(), 3);
    viewer->goNext();
    EXPECT_EQ(viewer->quarterTurns(), 2);
    // Destroying the viewer ends its rotations. The same message opened again starts at 0, which
    // shows that the turns live in the viewer and not in the message.
    viewer.reset();

    auto reopened = gallery.open(gallery.images[0]);
    EXPECT_EQ(reopened->quarterTurns(), 0);
}

TEST(ImageViewer, AnnotatesOnceAtATimeAndRecoversFromAFailure)
{
    Gallery gallery(2);
    QStringList annotated;
    // Holds the annotate action open until the test completes it, so the busy state can be checked
    // in between. The action refers to these locals, so they are declared before the viewer and
    // outlive it.
    Completer<void> finish;
    bool fail = false;
    auto viewer =
        gallery.open(gallery.images[1], [&](IncomingMessage message) -> QCoro::Task<void> {
            annotated.append(message.id);
            // The copy lives in the coroutine's own frame, so a running call keeps waiting on the
            // completer it started with even if finish is assigned anew.
            const Completer<void> wait = finish;
            co_await wait;
            // Read after the wait, so the value at the moment of completion decides whether the
            // call throws.
            if (fail)
                throw StateError(u"This device is blocked."_s);
        });
    viewer->annotateButton()->click();
    viewer->annotateButton()->click();
    // This path does not go through the button, so disabling the button would not be enough: the
    // viewer itself must refuse a second annotation while one is running.
    viewer->runAction(ImageViewerDialog::Action::annotate);
    EXPECT_EQ(annotated, QStringList{u"m1"_s});
    EXPECT_TRUE(viewer->isAnnotating());
    EXPECT_FALSE(viewer->annotateButton()->isEnabled());
    finish.complete();
    ASSERT_TRUE(waitUntil([&] { return !viewer->isAnnotating(); }));
    EXPECT_TRUE(viewer->annotateButton()->isEnabled());

    fail = true;
    // The first completer is already completed and would not hold the next call, so a fresh one
    // must be in place before the click.
    finish = Completer<void>();
    viewer->goPrevious();
    viewer->annotateButton()->click();
    finish.complete();
    ASSERT_TRUE(waitUntil([&] { return !viewer->isAnnotating(); }));
    EXPECT_EQ(annotated, (QStringList{u"m1"_s, u"m0"_s}));
    EXPECT_TRUE(viewer->annotateButton()->isEnabled());
    // The error thrown by the action must not escape the viewer: it ends the busy state and
    // appears as a snack, here the English text for a blocked device.
    EXPECT_EQ(snackText(viewer.get()),
              TransferStrings(TransferLanguage::english).deviceBlockedHere());
}

TEST(ImageViewer, TheMenuActsOnThePictureCurrentWhenAnEntryIsChosen)
{
    Gallery gallery(2);
    auto viewer = gallery.open(gallery.images[0]);
    // The call returns while the menu is still open, which lets the test turn the page before
    // choosing an entry.
    QMenu *menu = viewer->openActionMenu(viewer->mapToGlobal(QPoint(100, 100)));
    EXPECT_EQ(entries(menu), (QStringList{u"Copy image"_s, u"Copy image path"_s, u"Save as"_s,
                                          u"Rotate left"_s, u"Rotate right"_s, u"Annotate image"_s,
                                          u"Open file"_s, u"Open with"_s, u"File location"_s}));
    viewer->goNext();
    // Entry 1 is "Copy image path". The menu was opened on picture 0, but the path copied is that
    // of picture 1, so the picture is looked up when the entry fires.
    menu->actions()[1]->trigger();
    EXPECT_EQ(gallery.platform.clipboard->text, gallery.images[1].content);
    EXPECT_EQ(snackText(viewer.get()), u"Copied"_s);
    // Triggering an action from code does not close its menu, so the test does it.
    menu->close();

    menu = viewer->openActionMenu(QPoint());
    // Entry 4 is "Rotate right", which takes picture 1 from 0 to 1 quarter turn.
    menu->actions()[4]->trigger();
    menu->close();
    EXPECT_EQ(viewer->quarterTurns(), 1);
    viewer->runAction(ImageViewerDialog::Action::openFile);
    ASSERT_TRUE(waitUntil([&] { return !gallery.platform.launcher->opened.isEmpty(); }));
    EXPECT_EQ(gallery.platform.launcher->opened.first(),
              QUrl::fromLocalFile(gallery.images[1].content));

    // A right click on the picture opens the same menu (once the page has slid in).
    ASSERT_TRUE(waitUntil([&] { return viewer->page(1)->x() == 0; }));
    QTest::mouseClick(viewer->page(1), Qt::RightButton, {}, QPoint(300, 300));
    ASSERT_TRUE(waitUntil([&] {
        const auto menus = viewer->findChildren<QMenu *>(u"imageViewerMenu"_s);
        // Menus opened earlier may still be children of the viewer, so a visible one is required,
        // not just one with the right name.
        return std::any_of(menus.begin(), menus.end(), [](QMenu *m) { return m->isVisible(); });
    }));
}

TEST(ImageViewer, APictureThatIsGoneShowsItsPlaceholderAndSaysSoWhenCopied)
{
    Gallery gallery(1);
    IncomingMessage gone = gallery.images[0];
    gone.content = gallery.folder.filePath(u"missing.jpg"_s);
    // The gallery is passed explicitly because the default list still holds m0 with its readable
    // file.
    auto viewer = gallery.open(gone, {}, QList<IncomingMessage>{gone});
    ASSERT_TRUE(
        waitUntil([&] { return viewer->page(0)->state() == ImageViewerPage::State::failed; }));
    // Grabbing the page makes it paint at once, so the drawing of the failed state is run too.
    EXPECT_FALSE(viewer->page(0)->grab().isNull());
    viewer->runAction(ImageViewerDialog::Action::copyImage);
    ASSERT_TRUE(waitUntil([&] { return !snackText(viewer.get()).isEmpty(); }));
    EXPECT_EQ(snackText(viewer.get()), u"File is no longer available"_s);
}

TEST(ImageViewer, TappingAPictureInTheTimelineOpensTheViewerOnItsRun)
{
    Gallery gallery(2);
    ChatMessageList list(nullptr, gallery.platform.actions);
    ChatMessageList::Callbacks callbacks;
    callbacks.onAnnotateImage = [](IncomingMessage) -> QCoro::Task<void> { co_return; };
    list.setCallbacks(callbacks);
    list.resize(700, 600);
    list.show();
    ChatMessageList::Model model;
    model.messages = gallery.images;
    list.apply(model);
    // Rows are found by a key made of "m:" and the message id, so message m1 is "m:m1".
    list.triggerAction(list.timelineModel()->rowOf(u"m:m1"_s), bubbleImage);
    ImageViewerDialog *viewer = nullptr;
    // The single equals sign is intended: the lambda stores the viewer it finds, and a null
    // pointer keeps the wait going.
    ASSERT_TRUE(waitUntil([&] { return viewer = list.findChild<ImageViewerDialog *>(); }));
    EXPECT_EQ(viewer->images().size(), 2);
    EXPECT_EQ(viewer->currentImage().id, u"m1"_s);
    EXPECT_TRUE(viewer->annotateButton()->isEnabled());
    viewer->reject();
    // The viewer is a child of the list and must be gone after closing, or closed viewers would
    // pile up there. The pointer must not be used from here on.
    EXPECT_TRUE(waitUntil([&] { return !list.findChild<ImageViewerDialog *>(); }));
}
