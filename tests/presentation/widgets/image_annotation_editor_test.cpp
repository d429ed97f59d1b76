// The annotation editor driven as a user would: pointer sequences become
// strokes in normalised picture coordinates, the bar's settings follow their
// limits, the export has the picture's own pixel size with lines scaled as on
// screen, and two editors joined through two real local services converge.
#include "infrastructure/peer/transfer_client.h"
#include "presentation/kit/round_button.h"
#include "presentation/kit/wrapping_layout.h"
#include "presentation/widgets/annotation_bottom_bar.h"
#include "presentation/widgets/annotation_canvas.h"
#include "presentation/widgets/annotation_text_dialog.h"
#include "presentation/widgets/color_swatch.h"
#include "presentation/widgets/image_annotation_editor.h"
#include "support/await.h"
#include "support/peer_http_fixture.h"
#include "support/temp_folder.h"
#include "view_fixtures.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Draws on the annotation canvas by turning fractions of a generated picture into canvas
// positions, then checks the strokes, the events sent, the painted frames and the exported file.
// Editor wraps one dialog whose session merely logs what it sends, while AnnotationPeer gives the
// last test a real local service that posts events to the other side. Points can be mapped only
// once the picture is decoded, so the helpers wait for hasImage() before drawing. Sending and text
// entry run through the event loop, so tests flush or wait before they read the results.
QString writePicture(const QTemporaryDir &folder, const QString &name, QSize size,
                     QColor fill = Qt::white)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(fill);
    const QString path = folder.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// The width and height an exported PNG declares in its header, read without Qt.
QSize pngSize(const QString &path)
{
    const QByteArray bytes = readFile(path);
    // A PNG starts with 8 signature bytes, then 4 bytes of length and the type IHDR at offset 12.
    // Width and height follow at 16 and 20 in big-endian order, so 24 bytes are needed. Any other
    // content gives an invalid size, which no expected size equals.
    if (bytes.size() < 24 || !bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.mid(12, 4) != "IHDR")
        return {};
    return QSize(int(qFromBigEndian<quint32>(bytes.constData() + 16)),
                 int(qFromBigEndian<quint32>(bytes.constData() + 20)));
}

// Shared between the test and the send function, and kept in the order of sending.
struct SentLog
{
    QList<AnnotationEvent> events;
    QList<AnnotationEventKind> kinds() const
    {
        QList<AnnotationEventKind> list;
        for (const auto &event : events)
            list.append(event.kind);
        return list;
    }
};

// The folder is declared before the dialog, so the dialog is destroyed first and its picture file
// exists for as long as it does.
struct Editor
{
    QTemporaryDir folder;
    QString picture;
    std::shared_ptr<SentLog> sent = std::make_shared<SentLog>();
    std::unique_ptr<ImageAnnotationDialog> dialog;

    explicit Editor(QSize size = {400, 200}, QSize window = {1000, 700})
    {
        picture = writePicture(folder, u"picture.png"_s, size);
        SharedAnnotationSession session;
        session.sessionId = u"call"_s;
        session.assetId = u"asset"_s;
        session.senderDeviceId = u"me"_s;
        // The send function holds its own share of the log and not a pointer to this Editor, so
        // the log lives as long as the function does.
        auto log = sent;
        session.send = [log](AnnotationEvent event) -> QCoro::Task<void> {
            log->events.append(event);
            co_return;
        };
        // The note is given with blanks around it on purpose; the export tests expect "a note".
        dialog =
            std::make_unique<ImageAnnotationDialog>(picture, u"  a note  "_s, kEnglish, session);
        dialog->resize(window);
        dialog->show();
        // A small picture may be decoded before the constructor returns.
        EXPECT_TRUE(waitUntil([this] { return dialog->canvas()->hasImage(); }));
    }

    AnnotationCanvas *canvas() const { return dialog->canvas(); }
    // Where a normalised point of the picture shows in the canvas.
    QPointF at(qreal x, qreal y) const
    {
        // The fraction is first placed on the fitted picture and then moved by zoom and pan; the
        // order matters because the transform works on canvas positions. With a picture fitted 800
        // wide, x = 0.1 lies 80 from its left edge before any zoom.
        return canvas()->transform().toViewport(projectPoint({x, y}, canvas()->fittedImageRect()));
    }
    void flush() const
    {
        // More than one pass, because work done in one pass can post events for the next.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

// Compares with a small tolerance, since the points went to canvas positions and back in floating
// point. The size is asserted first so that the loop cannot index past the end; that assert leaves
// just this helper, not the calling test.
void expectPoints(const QList<QPointF> &actual, const QList<QPointF> &expected,
                  const std::string &what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x(), expected[i].x(), 1e-9) << what << " point " << i;
        EXPECT_NEAR(actual[i].y(), expected[i].y(), 1e-9) << what << " point " << i;
    }
}

} // namespace

TEST(ImageAnnotationEditor, PointerSequencesMakeStrokesInPictureCoordinates)
{
    using K = AnnotationEventKind;
    // The black margin above the picture (400 x 200 in a taller area).
    const QPointF outside(-1, -1);
    struct Step
    {
        enum
        {
            down,
            move,
            up,
        } what;
        int pointer;
        QPointF point;
    };
    // One pointer sequence with the stroke it must leave and the exact list of events it must
    // send.
    struct Case
    {
        std::string name;
        AnnotationTool tool;
        QList<Step> steps;
        QList<QPointF> points; // of the one stroke left; empty: no stroke
        bool visible;
        QList<K> sent;
    };
    // In the pen case the move outside adds no point and sends nothing, so one press and three
    // moves give three points and two updates. Lifting at the last point adds no further one. The
    // rectangle click stays in the local list although it is never committed, and after the second
    // pointer's erase the remaining moves and lifts have no effect.
    const Case cases[] = {
        {"pen samples every point inside and goes on after leaving",
         AnnotationTool::pen,
         {{Step::down, 1, {0.1, 0.1}},
          {Step::move, 1, {0.2, 0.2}},
          {Step::move, 1, outside},
          {Step::move, 1, {0.3, 0.4}},
          {Step::up, 1, {0.3, 0.4}}},
         {{0.1, 0.1}, {0.2, 0.2}, {0.3, 0.4}},
         true,
         {K::strokeStarted, K::strokeUpdated, K::strokeUpdated, K::strokeCommitted}},
        {"an arrow keeps its start and its last end",
         AnnotationTool::arrow,
         {{Step::down, 1, {0.1, 0.5}},
          {Step::move, 1, {0.6, 0.5}},
          {Step::move, 1, {0.8, 0.25}},
          {Step::up, 1, {0.8, 0.25}}},
         {{0.1, 0.5}, {0.8, 0.25}},
         true,
         {K::strokeStarted, K::strokeUpdated, K::strokeUpdated, K::strokeCommitted}},
        {"a click with a shape is an invisible stroke, never committed",
         AnnotationTool::rectangle,
         {{Step::down, 1, {0.5, 0.5}}, {Step::up, 1, {0.5, 0.5}}},
         {{0.5, 0.5}, {0.5, 0.5}},
         false,
         {K::strokeStarted}},
        {"a stroke cannot start outside the picture",
         AnnotationTool::oval,
         {{Step::down, 1, outside}, {Step::move, 1, {0.5, 0.5}}, {Step::up, 1, {0.5, 0.5}}},
         {},
         false,
         {}},
        {"a second pointer erases the stroke being drawn",
         AnnotationTool::pen,
         {{Step::down, 1, {0.1, 0.1}},
          {Step::move, 1, {0.2, 0.2}},
          {Step::down, 2, {0.7, 0.7}},
          {Step::move, 1, {0.3, 0.3}},
          {Step::up, 1, {0.3, 0.3}},
          {Step::up, 2, {0.7, 0.7}}},
         {},
         false,
         {K::strokeStarted, K::strokeUpdated, K::erase}},
    };
    for (const Case &c : cases) {
        Editor editor;
        editor.dialog->setTool(c.tool);
        AnnotationCanvas *canvas = editor.canvas();
        for (const Step &step : c.steps) {
            // The marker (-1, -1) is not a fraction of the picture, so it is swapped for a real
            // place: the middle of the canvas, 2 below its top edge, which lies in the margin.
            const QPointF position = step.point == outside
                                         ? QPointF(canvas->width() / 2.0, 2)
                                         : editor.at(step.point.x(), step.point.y());
            if (step.what == Step::down)
                canvas->pointerDown(step.pointer, position);
            else if (step.what == Step::move)
                canvas->pointerMove(step.pointer, position);
            else
                canvas->pointerUp(step.pointer, position);
        }
        // Events leave through the event loop, so the log is complete only after this.
        editor.flush();
        const QList<AnnotationStroke> &strokes = editor.dialog->strokes();
        if (c.points.isEmpty()) {
            EXPECT_TRUE(strokes.isEmpty()) << c.name;
        } else {
            // Stops here on a wrong count, because the lines below read the first stroke.
            ASSERT_EQ(strokes.size(), 1) << c.name;
            EXPECT_EQ(strokes[0].tool, c.tool) << c.name;
            EXPECT_EQ(strokes[0].isVisible(), c.visible) << c.name;
            EXPECT_EQ(strokes[0].color, QColor::fromRgb(0xFFEF4444)) << c.name;
            EXPECT_EQ(strokes[0].width, 2) << c.name;
            expectPoints(strokes[0].points, c.points, c.name);
        }
        EXPECT_EQ(editor.sent->kinds(), c.sent) << c.name;
        // Holds for the cancelled and refused strokes too, so no leftover id can catch the next
        // press.
        EXPECT_FALSE(canvas->activeStrokeId()) << c.name;
        // Undo and clear follow the list, invisible strokes included.
        EXPECT_EQ(editor.dialog->bottomBar()->undoButton()->isEnabled(), !strokes.isEmpty())
            << c.name;
    }
}

TEST(ImageAnnotationEditor, AMouseDragDrawsAndMoveModeMovesThePictureInstead)
{
    Editor editor;
    AnnotationCanvas *canvas = editor.canvas();
    // Mouse events carry whole pixels, so the start is checked to 0.01 here and not to the tight
    // tolerance used for direct pointer calls.
    QTest::mousePress(canvas, Qt::LeftButton, {}, editor.at(0.25, 0.5).toPoint());
    QTest::mouseMove(canvas, editor.at(0.5, 0.5).toPoint());
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, editor.at(0.75, 0.5).toPoint());
    ASSERT_EQ(editor.dialog->strokes().size(), 1);
    EXPECT_GE(editor.dialog->strokes()[0].points.size(), 2);
    EXPECT_NEAR(editor.dialog->strokes()[0].points.first().x(), 0.25, 0.01);

    // Strokes land on the same spot of the picture at any zoom.
    editor.dialog->setZoom(2);
    // at() reads the transform at the moment of the call, so these positions already include the
    // zoom of 2.
    canvas->pointerDown(1, editor.at(0.2, 0.3));
    canvas->pointerMove(1, editor.at(0.4, 0.6));
    canvas->pointerUp(1, editor.at(0.4, 0.6));
    expectPoints(editor.dialog->strokes().last().points, {{0.2, 0.3}, {0.4, 0.6}}, "zoomed pen");

    editor.dialog->bottomBar()->modeButton()->click();
    EXPECT_FALSE(editor.dialog->drawingMode());
    EXPECT_EQ(editor.dialog->bottomBar()->modeButton()->toolTip(), u"Draw annotations"_s);
    const QPointF before = canvas->transform().translation();
    // Plain canvas positions will do here, since moving needs no point of the picture. From (500,
    // 300) to (450, 280) is a shift of (-50, -20), and the translation must change by just that.
    canvas->pointerDown(1, {500, 300});
    canvas->pointerMove(1, {450, 280});
    canvas->pointerUp(1, {450, 280});
    EXPECT_EQ(canvas->transform().translation(), before + QPointF(-50, -20));
    // The two strokes drawn earlier are still there and the drag has added none.
    EXPECT_EQ(editor.dialog->strokes().size(), 2);
    // Picking a tool turns drawing back on.
    editor.dialog->bottomBar()->toolButton(AnnotationTool::oval)->click();
    EXPECT_TRUE(editor.dialog->drawingMode());
    EXPECT_EQ(editor.dialog->tool(), AnnotationTool::oval);
}

TEST(ImageAnnotationEditor, TheCachedLayerPaintsWhatAFullRedrawPaints)
{
    Editor editor({400, 200}, {700, 500});
    AnnotationCanvas *canvas = editor.canvas();
    // Returning true reports the strokes as changed though nothing was touched, which makes the
    // canvas draw its layer anew. The grab then gives the reference picture.
    const auto fresh = [canvas] {
        canvas->editStrokes([](QList<AnnotationStroke> &) { return true; });
        return canvas->grab().toImage();
    };
    // Strokes finished one after another are painted onto the cached layer.
    for (int i = 0; i < 3; ++i) {
        editor.dialog->setTool(i == 1 ? AnnotationTool::oval : AnnotationTool::pen);
        canvas->pointerDown(1, editor.at(0.1 + 0.2 * i, 0.2));
        canvas->pointerMove(1, editor.at(0.15 + 0.2 * i, 0.5));
        canvas->pointerMove(1, editor.at(0.25 + 0.2 * i, 0.7));
        // Paints with the stroke still active, so that finishing it has to add to a layer already
        // used for a frame.
        canvas->grab(); // a frame while drawing
        canvas->pointerUp(1, editor.at(0.25 + 0.2 * i, 0.7));
    }
    EXPECT_EQ(canvas->grab().toImage(), fresh());

    // With many points a zoom first shows the layer scaled, then draws it afresh.
    QList<AnnotationStroke> many;
    // Ten strokes of 500 points make 5000 in all, enough to take the path with the scaled layer.
    // The x values run from 0.05 to just under 0.95 and the rows from 0.05 to 0.86, so every point
    // is inside the picture.
    for (int s = 0; s < 10; ++s) {
        AnnotationStroke stroke;
        stroke.id = u"m%1"_s.arg(s);
        stroke.color = Qt::red;
        for (int p = 0; p < 500; ++p)
            stroke.points.append({0.05 + 0.9 * p / 500.0, 0.05 + 0.09 * s});
        many.append(stroke);
    }
    canvas->editStrokes([&many](QList<AnnotationStroke> &strokes) {
        strokes = many;
        return true;
    });
    // Builds the layer at the old zoom; without it there would be nothing to show scaled after the
    // zoom.
    canvas->grab();
    editor.dialog->setZoom(2);
    EXPECT_TRUE(canvas->showsScaledLayer());
    canvas->grab();
    // The sharp layer comes later through the event loop, so the test waits for it and does not
    // ask for a redraw itself.
    ASSERT_TRUE(waitUntil([canvas] { return !canvas->showsScaledLayer(); }));
    // Kept in a variable before fresh() runs, because fresh() replaces the layer that is being
    // judged.
    const QImage settled = canvas->grab().toImage();
    EXPECT_EQ(settled, fresh());
}

// Every control of the bar is on screen at 420 wide, the groups of tools
// wrapped onto more rows (one row in a wide window), and the width's caption
// stands right on its field.
TEST(ImageAnnotationEditor, EveryToolIsOnScreenInANarrowWindow)
{
    for (const int width : {420, 1280}) {
        SCOPED_TRACE(width);
        Editor editor({400, 200}, {width, 760});
        settleViews();
        ImageAnnotationDialog *dialog = editor.dialog.get();
        AnnotationBottomBar *bar = dialog->bottomBar();
        QList<QWidget *> controls;
        // Buttons and swatches are collected by type, so one added to the bar later is checked as
        // well, and the count below has to be raised with it.
        for (RoundButton *button : bar->findChildren<RoundButton *>())
            controls.append(button);
        for (ColorSwatch *swatch : bar->findChildren<ColorSwatch *>())
            controls.append(swatch);
        controls << bar->widthField() << bar->widthLabel() << bar->closeButton()
                 << bar->sendButton();
        // 18 controls found by type and the 4 named just above make 22. A search that found too
        // few would otherwise let the loop pass without checking them.
        ASSERT_EQ(controls.size(), 6 + 1 + 6 + 5 + 4);
        for (QWidget *control : controls) {
            // The controls sit in nested parents, so their places are mapped to the dialog before
            // they are compared with its area.
            const QRect place(control->mapTo(dialog, QPoint(0, 0)), control->size());
            EXPECT_TRUE(control->isVisibleTo(dialog)) << control->objectName().toStdString();
            EXPECT_TRUE(dialog->rect().contains(place))
                << control->objectName().toStdString() << " at " << place.x() << "," << place.y();
        }
        const auto *flow = dynamic_cast<WrappingLayout *>(bar->toolsArea()->layout());
        ASSERT_TRUE(flow);
        // The wide window must give one row; for the narrow one the exact number of rows is left
        // open.
        if (width >= 1280)
            EXPECT_EQ(flow->rowCount(), 1);
        else
            EXPECT_GT(flow->rowCount(), 1);

        const auto *caption = bar->findChild<QLabel *>(u"widthCaption"_s);
        ASSERT_TRUE(caption);
        const QRect label(caption->mapTo(bar, QPoint(0, 0)), caption->size());
        const QRect field(bar->widthField()->mapTo(bar, QPoint(0, 0)), bar->widthField()->size());
        // QRect's bottom() is the last row inside the rectangle, so a caption directly on its
        // field gives 1 and not 0. With a top of 10 and a height of 14 the bottom is 23, and the
        // field starts at 24.
        EXPECT_GE(field.top() - label.bottom(), 0);
        EXPECT_LE(field.top() - label.bottom(), 4);
        // Centres are whole numbers, so different parity of the two widths can shift them by one.
        EXPECT_LE(std::abs(label.center().x() - field.center().x()), 1);
    }
}

TEST(ImageAnnotationEditor, ZoomAndWidthStayWithinTheirLimits)
{
    Editor editor;
    ImageAnnotationDialog &dialog = *editor.dialog;
    // 7 × 1.25 would be 8.75 and is held at 8.
    dialog.setZoom(7);
    dialog.zoomBy(1.25);
    EXPECT_EQ(editor.canvas()->transform().scale(), 8);
    // 0.8 × 0.8 would be 0.64 and is raised to 0.75.
    dialog.setZoom(0.8);
    dialog.zoomBy(0.8);
    EXPECT_EQ(editor.canvas()->transform().scale(), 0.75);
    const QSizeF area(editor.canvas()->size());
    EXPECT_EQ(editor.canvas()->transform().toViewport(QPointF(area.width() / 2, area.height() / 2)),
              QPointF(area.width() / 2, area.height() / 2))
        << "zoom keeps the centre of the area in place";
    dialog.resetZoom();
    EXPECT_TRUE(editor.canvas()->transform().isIdentity());

    QLineEdit *field = dialog.bottomBar()->widthField();
    EXPECT_EQ(field->text(), u"2"_s);
    // The order matters, because a refused entry keeps the width from the one before: "abc" leaves
    // the initial 2 and "nan" leaves 3.5. Numbers out of range move to the nearest limit, 30 to 24
    // and 0.1 to 0.5, and blanks around a number are ignored.
    const std::pair<QString, qreal> typed[] = {
        {u"abc"_s, 2}, {u"30"_s, 24}, {u"0.1"_s, 0.5}, {u" 3.5 "_s, 3.5}, {u"nan"_s, 3.5}};
    for (const auto &[text, width] : typed) {
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(dialog.strokeWidth(), width) << text.toStdString();
        // The field is rewritten with the width in force, so refused text does not stay in it.
        EXPECT_EQ(field->text(), formatStrokeWidth(width)) << text.toStdString();
    }
    // The label shows one decimal, so 2.25 reads as 2.3.
    dialog.setStrokeWidth(2.25);
    EXPECT_EQ(dialog.bottomBar()->widthLabel()->text(), u"2.3 px"_s);
    QMenu *menu = dialog.bottomBar()->makeWidthMenu();
    ASSERT_EQ(menu->actions().size(), 9);
    EXPECT_EQ(menu->actions().first()->text(), u"0.5 px"_s);
    // The last entry is 12, though a typed width may go up to 24.
    menu->actions()[8]->trigger();
    EXPECT_EQ(dialog.strokeWidth(), 12);
    // The test deletes the menu it asked for, as it is not shown and closed like a normal one.
    delete menu;

    dialog.bottomBar()->swatch(3)->click();
    EXPECT_EQ(dialog.color(), QColor::fromRgb(0xFF3B82F6));
}

TEST(ImageAnnotationEditor, UndoAndClearActOnEveryStrokeAndTellThePeer)
{
    Editor editor;
    AnnotationCanvas *canvas = editor.canvas();
    // A click with the rectangle leaves an invisible stroke, which undo and clear must count like
    // the others.
    editor.dialog->setTool(AnnotationTool::rectangle);
    canvas->pointerDown(1, editor.at(0.5, 0.5));
    canvas->pointerUp(1, editor.at(0.5, 0.5));
    editor.dialog->setTool(AnnotationTool::pen);
    canvas->pointerDown(1, editor.at(0.1, 0.1));
    canvas->pointerMove(1, editor.at(0.2, 0.1));
    canvas->pointerUp(1, editor.at(0.2, 0.1));
    // Copied before the undo, which takes the stroke and its id out of the list.
    const QString penId = editor.dialog->strokes().last().id;
    editor.dialog->bottomBar()->undoButton()->click();
    ASSERT_EQ(editor.dialog->strokes().size(), 1);
    EXPECT_FALSE(editor.dialog->strokes()[0].isVisible()) << "undo took the newest, the pen";
    editor.dialog->bottomBar()->clearButton()->click();
    EXPECT_TRUE(editor.dialog->strokes().isEmpty());
    EXPECT_FALSE(editor.dialog->bottomBar()->clearButton()->isEnabled());
    editor.dialog->clearAnnotations(); // nothing left: nothing sent
    editor.dialog->undoLastAnnotation();
    editor.flush();
    const QList<AnnotationEvent> &sent = editor.sent->events;
    ASSERT_GE(sent.size(), 2);
    // Undo and clear are the last two events, so the two calls on the empty list sent nothing.
    EXPECT_EQ(sent[sent.size() - 2].kind, AnnotationEventKind::undo);
    EXPECT_EQ(sent[sent.size() - 2].strokeId, penId);
    EXPECT_EQ(sent.last().kind, AnnotationEventKind::clear);
    // Sequence numbers start at 1 and have no gaps. Here the rectangle sends one event, the pen
    // three, and undo and clear one each, so the last number is 6.
    EXPECT_EQ(sent.last().sequence, sent.size());
}

TEST(ImageAnnotationEditor, TextLabelsAreAskedForAndBlankOnesAddNothing)
{
    Editor editor;
    editor.dialog->setTool(AnnotationTool::text);
    // Taps the picture and answers the text prompt that opens. The prompt appears through the
    // event loop, so the helper waits for it to show and then for it to go.
    const auto tapAndAnswer = [&](QPointF point, const QString &answer) {
        editor.canvas()->pointerDown(1, editor.at(point.x(), point.y()));
        editor.canvas()->pointerUp(1, editor.at(point.x(), point.y()));
        AnnotationTextDialog *ask = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            ask = editor.dialog->findChild<AnnotationTextDialog *>();
            return ask && ask->isVisible();
        }));
        // EXPECT does not stop the test, so a prompt that never came has to end the helper before
        // it is used.
        if (!ask)
            return;
        // Focus can be demanded only if the prompt's window is active, which the platform may not
        // grant during a test run.
        EXPECT_TRUE(ask->field()->hasFocus() || !ask->isActiveWindow());
        ask->field()->setPlainText(answer);
        ask->insertButton()->click();
        // Waits until the prompt is gone, so the next tap cannot find this one and answer it
        // again.
        waitUntil([&] { return !editor.dialog->findChild<AnnotationTextDialog *>(); });
        editor.flush();
    };
    tapAndAnswer({0.25, 0.5}, u"  Look here  "_s);
    ASSERT_EQ(editor.dialog->strokes().size(), 1);
    // A reference into the stroke list, used only before the next tap can change that list.
    const AnnotationStroke &label = editor.dialog->strokes()[0];
    EXPECT_EQ(label.text, u"Look here"_s);
    expectPoints(label.points, {{0.25, 0.5}}, "label");
    // A label goes out as one event, without the start and commit of a drawn stroke.
    EXPECT_EQ(editor.sent->kinds(), QList<AnnotationEventKind>{AnnotationEventKind::textAdded});
    tapAndAnswer({0.5, 0.5}, u"   "_s);
    EXPECT_EQ(editor.dialog->strokes().size(), 1);
}

TEST(ImageAnnotationEditor, ExportsAtThePicturesOwnSizeWithLinesScaledAsOnScreen)
{
    // A 4000-pixel-wide picture shown 800 wide: a 2-pixel line exports 10 wide.
    Editor editor({4000, 1000}, {816, 700});
    // The red count at the end rests on this width: 4000 / 800 gives a factor of 5.
    ASSERT_EQ(editor.canvas()->fittedImageRect().width(), 800);
    AnnotationCanvas *canvas = editor.canvas();
    // The line runs level at half the height, from column 400 to column 3600 of the exported
    // picture, so it crosses column 2000 near row 500.
    canvas->pointerDown(1, editor.at(0.1, 0.5));
    canvas->pointerMove(1, editor.at(0.5, 0.5));
    canvas->pointerMove(1, editor.at(0.9, 0.5));
    canvas->pointerUp(1, editor.at(0.9, 0.5));
    await(editor.dialog->exportImage());
    const auto result = editor.dialog->annotatedResult();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->exported);
    EXPECT_EQ(result->note, u"a note"_s);
    const QFileInfo file(result->file);
    EXPECT_TRUE(file.fileName().startsWith(u"annotated-"_s) && file.suffix() == u"png"_s);
    EXPECT_TRUE(file.dir().dirName().startsWith(u"vantrel_annotated_"_s));
    EXPECT_EQ(pngSize(result->file), QSize(4000, 1000));

    const QImage exported(result->file);
    int red = 0;
    for (int y = 0; y < exported.height(); ++y) {
        const QColor pixel = exported.pixelColor(2000, y);
        red += pixel.red() > 200 && pixel.green() < 128;
    }
    EXPECT_GE(red, 9);
    EXPECT_LE(red, 11);

    removeAnnotatedExport(*result);
    // dir().exists() asks the disk again, so it sees the removal although the file info was made
    // before it.
    EXPECT_FALSE(file.dir().exists());
    EXPECT_TRUE(QFileInfo::exists(editor.picture)) << "the picture itself is never removed";
}

TEST(ImageAnnotationEditor, NothingVisibleSendsThePictureItselfAndCloseSendsNothing)
{
    Editor editor;
    editor.dialog->setTool(AnnotationTool::arrow);
    editor.canvas()->pointerDown(1, editor.at(0.5, 0.5));
    editor.canvas()->pointerUp(1, editor.at(0.5, 0.5));
    await(editor.dialog->exportImage());
    // The arrow is in the list but has no extent, so no file is written: the result names the
    // original picture and its exported flag is false.
    EXPECT_EQ(editor.dialog->annotatedResult(),
              (AnnotatedImageResult{editor.picture, u"a note"_s, false}));
    EXPECT_EQ(editor.dialog->result(), QDialog::Accepted);

    QTemporaryDir folder;
    const QString picture = writePicture(folder, u"p.png"_s, {50, 50});
    // The second half goes through the function that opens the editor over a window, without a
    // shared session.
    QWidget window;
    window.resize(600, 400);
    window.show();
    auto shown = showImageAnnotationEditor(&window, picture, QString(), kEnglish);
    ImageAnnotationDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return dialog = window.findChild<ImageAnnotationDialog *>(); }));
    EXPECT_EQ(dialog->geometry(), window.geometry()) << "the editor covers the window";
    dialog->bottomBar()->closeButton()->click();
    // Closing gives an empty result, unlike the accepted one above, which carries the unchanged
    // picture.
    EXPECT_FALSE(await(std::move(shown)));
}

TEST(ImageAnnotationEditor, APictureThatDoesNotDecodeSaysSoAndIsSentUnchanged)
{
    QTemporaryDir folder;
    const QString broken = folder.filePath(u"broken.jpg"_s);
    // The name says JPEG but the content is plain text, so decoding has to fail.
    writeFile(broken, "not a picture");
    ImageAnnotationDialog dialog(broken, QString(), kEnglish);
    dialog.resize(800, 600);
    dialog.show();
    ASSERT_TRUE(waitUntil([&] { return dialog.canvas()->imageFailed(); }));
    EXPECT_TRUE(dialog.canvas()->imageFailed());
    // Painting must still produce a frame when there is no picture to draw.
    EXPECT_FALSE(dialog.canvas()->grab().isNull());
    // Plain canvas positions, because without a picture there is no fitted area to map fractions
    // onto.
    dialog.canvas()->pointerDown(1, {400, 300});
    dialog.canvas()->pointerUp(1, {400, 300});
    EXPECT_TRUE(dialog.strokes().isEmpty());
    await(dialog.exportImage());
    ASSERT_TRUE(dialog.annotatedResult());
    EXPECT_EQ(dialog.annotatedResult()->file, broken);
}

namespace {

// One side of a call as far as annotation goes: its own local service, the
// controller's record of annotation events (each id once, the newest 200) and
// a send that posts to the other side's service before recording the event.
class AnnotationPeer
{
public:
    // The identity is completed before the service is built from it, so the service has its name
    // from the start.
    explicit AnnotationPeer(const QString &name)
        : service([&] {
              DeviceIdentity identity = DeviceIdentity::create(u"default"_s);
              identity.name = name;
              return identity;
          }())
    {
        // The queued connection lets record() run from the notifier's event loop and not inside
        // the server's signal. With the notifier as context, the connection ends when the notifier
        // is destroyed.
        QObject::connect(
            service.server.get(), &LocalHttpServer::annotationEventReceived, &notifier,
            [this](const AnnotationEvent &event) { record(event); }, Qt::QueuedConnection);
    }

    // The functions in the session point back to this peer, so it must outlive the editors that
    // use them. The other peer is needed only during this call, since its address is copied.
    SharedAnnotationSession session(const AnnotationPeer &other, const QString &asset)
    {
        SharedAnnotationSession s;
        s.sessionId = u"call-42"_s;
        s.assetId = asset;
        s.senderDeviceId = service.identity.id;
        s.peerDeviceId = other.service.identity.id;
        // A plain QObject already has the objectNameChanged signal, so this class needs no signal
        // of its own. The context is the connection's receiver, so the listener is dropped when
        // that object goes.
        s.listen = [this](QObject *context, std::function<void()> listener) {
            return QObject::connect(&notifier, &QObject::objectNameChanged, context,
                                    [listener](const QString &) { listener(); });
        };
        s.events = [this] { return events; };
        const RemoteDevice device = other.service.asRemoteDevice();
        // The event is taken by value because the coroutine pauses while posting, and a reference
        // could outlive what it points to.
        s.send = [this, device](AnnotationEvent event) -> QCoro::Task<void> {
            event.senderDeviceId = service.identity.id;
            // A send can still be on its way when the test ends.
            const QPointer<QObject> alive(&notifier);
            const TransferClient client;
            co_await client.sendAnnotationEvent(device, event, service.identity,
                                                service.endpoint());
            // The peer may have been destroyed during the post, so the notifier is checked before
            // any member is touched.
            if (alive)
                record(event);
        };
        return s;
    }

    PeerService service;
    QList<AnnotationEvent> events;

private:
    // Takes events from both directions, those received and those sent. A known id returns early,
    // so a repeat neither grows the list nor wakes the listeners.
    void record(const AnnotationEvent &event)
    {
        for (const AnnotationEvent &known : std::as_const(events)) {
            if (known.eventId == event.eventId)
                return;
        }
        events.append(event);
        // The 201st event pushes out the oldest, which keeps the newest 200.
        while (events.size() > 200)
            events.removeFirst();
        // Any change notifies the listeners.
        notifier.setObjectName(QString::number(++_changes));
    }

    // Declared after the service and the event list, so it is destroyed before them and its
    // connections end while the list still exists.
    QObject notifier;
    // Grows with each recorded event because setObjectName() emits its signal only when the name
    // really changes.
    int _changes = 0;
};

// The strokes as both sides must agree on them: order, id, tool, colour,
// width, points and text, whoever drew them.
QStringList picture(const QList<AnnotationStroke> &strokes)
{
    QStringList lines;
    for (const AnnotationStroke &s : strokes) {
        QStringList points;
        // Six decimals hide tiny rounding differences that a point may pick up on its way through
        // a message.
        for (const QPointF &p : s.points)
            points.append(u"%1,%2"_s.arg(p.x(), 0, 'f', 6).arg(p.y(), 0, 'f', 6));
        // The remote flag is left out, since it differs between the two sides for the same stroke.
        // A stroke with no text and one with empty text look the same here.
        lines.append(u"%1 %2 %3 %4 [%5] %6"_s.arg(s.id, toWire(s.tool), s.color.name())
                         .arg(s.width)
                         .arg(points.join(u' '), s.text.value_or(QString())));
    }
    return lines;
}

} // namespace

TEST(SharedLiveAnnotation, TwoEditorsOverTwoLocalServicesConvergeThroughUndoAndClear)
{
    QTemporaryDir folder;
    const QString picture1 = writePicture(folder, u"one.png"_s, {600, 300});
    // Both peers are declared before the editors, so they are destroyed after them.
    AnnotationPeer alice(u"Alice"_s);
    AnnotationPeer bob(u"Bob"_s);
    // The two sessions share the call id and the asset id "a1", which is what ties the editors to
    // one picture.
    ImageAnnotationDialog aliceEditor(picture1, QString(), kEnglish, alice.session(bob, u"a1"_s));
    ImageAnnotationDialog bobEditor(picture1, QString(), kEnglish, bob.session(alice, u"a1"_s));
    // Different window sizes: the points are fractions of the picture either way.
    aliceEditor.resize(900, 700);
    bobEditor.resize(500, 900);
    for (ImageAnnotationDialog *editor : {&aliceEditor, &bobEditor}) {
        editor->show();
        ASSERT_TRUE(waitUntil([editor] { return editor->canvas()->hasImage(); }));
    }
    const auto draw = [](ImageAnnotationDialog &editor, AnnotationTool tool,
                         QList<QPointF> points) {
        editor.setTool(tool);
        AnnotationCanvas *canvas = editor.canvas();
        const auto at = [canvas](QPointF p) {
            return canvas->transform().toViewport(projectPoint(p, canvas->fittedImageRect()));
        };
        canvas->pointerDown(7, at(points.first()));
        // The first point was used by the press, so the moves start with the second; the lift
        // repeats the last point and adds none.
        for (const QPointF &p : points.mid(1))
            canvas->pointerMove(7, at(p));
        canvas->pointerUp(7, at(points.last()));
    };
    const auto converged = [&](qsizetype count) {
        const bool same = waitUntil(
            [&] {
                // The count is needed beside the comparison, because two lists that have not yet
                // changed are equal as well. Checking it on one side is enough, as equal lists
                // have equal length.
                return aliceEditor.strokes().size() == count &&
                       picture(aliceEditor.strokes()) == picture(bobEditor.strokes());
            },
            std::chrono::seconds(20));
        // On failure both lists are printed, which shows which side lacks a stroke or holds it in
        // another order.
        EXPECT_TRUE(same) << picture(aliceEditor.strokes()).join(u'\n').toStdString() << "\n--\n"
                          << picture(bobEditor.strokes()).join(u'\n').toStdString();
        return same;
    };

    draw(aliceEditor, AnnotationTool::pen, {{0.1, 0.1}, {0.2, 0.15}, {0.3, 0.3}, {0.35, 0.5}});
    // Each step waits for both sides to agree before the next stroke, so the expected order of the
    // list is fixed.
    ASSERT_TRUE(converged(1));
    // Events travel concurrently; strokes keep one order once each has arrived.
    draw(aliceEditor, AnnotationTool::arrow, {{0.9, 0.1}, {0.6, 0.4}});
    ASSERT_TRUE(converged(2));
    // Adds the label directly, without the prompt that a tap with the text tool would open.
    aliceEditor.canvas()->addTextStroke({0.4, 0.7}, u"here"_s);
    ASSERT_TRUE(converged(3));
    // Settings that differ from the defaults show that colour and width travel with the stroke.
    bobEditor.setColor(QColor::fromRgb(0xFF22C55E));
    bobEditor.setStrokeWidth(6);
    // A rectangle keeps its start and its last end, so the middle point is gone on both sides:
    // (0.5, 0.5) and (0.9, 0.8) remain.
    draw(bobEditor, AnnotationTool::rectangle, {{0.5, 0.5}, {0.7, 0.6}, {0.9, 0.8}});
    ASSERT_TRUE(converged(4));
    EXPECT_TRUE(aliceEditor.strokes().last().remote);
    EXPECT_FALSE(bobEditor.strokes().last().remote);

    // An editor opened later on the same picture replays the peer's strokes
    // (its own are never applied from the record); another picture of the
    // same call is not touched.
    {
        const QString picture2 = writePicture(folder, u"two.png"_s, {300, 300});
        ImageAnnotationDialog late(picture1, QString(), kEnglish, bob.session(alice, u"a1"_s));
        // The asset "a1x" begins with "a1", so comparing just the start of the id would wrongly
        // replay strokes here.
        ImageAnnotationDialog other(picture2, QString(), kEnglish, bob.session(alice, u"a1x"_s));
        // The record holds Alice's three strokes and Bob's rectangle. The late editor uses Bob's
        // own session, so the rectangle is left out and the first three remain. They are there as
        // soon as the constructor returns, without a wait.
        EXPECT_EQ(picture(late.strokes()), picture(bobEditor.strokes()).mid(0, 3));
        EXPECT_TRUE(other.strokes().isEmpty());
    }

    // Bob takes back his rectangle, then clears everything; Alice draws again.
    bobEditor.undoLastAnnotation();
    // The undo reaches Alice as well and takes only the rectangle, so her three strokes are left.
    ASSERT_TRUE(converged(3));
    bobEditor.clearAnnotations();
    // A clear removes the strokes of both sides, not just those of the one who asked for it.
    ASSERT_TRUE(converged(0));
    draw(aliceEditor, AnnotationTool::oval, {{0.2, 0.2}, {0.4, 0.5}});
    // One stroke on both sides shows that the earlier clear, still in the record, does not remove
    // what is drawn after it.
    ASSERT_TRUE(converged(1));
    EXPECT_EQ(bobEditor.strokes()[0].tool, AnnotationTool::oval);
    EXPECT_TRUE(bobEditor.strokes()[0].remote);
}
