#include "presentation/games/drawingtelephone/drawing_telephone_game_screen.h"

#include "application/drawingtelephone/drawing_telephone_lan_client_binding.h"
#include "presentation/kit/elided_label.h"
#include "presentation/kit/wrapping_label.h"

#include "support/await.h"
#include "support/game_frames.h"
#include "support/lan_game_bus.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

template<typename W> W *shown(QWidget &screen, const QString &text)
{
    for (W *widget : screen.findChildren<W *>()) {
        if (widget->text() == text && widget->isVisibleTo(&screen))
            return widget;
    }
    return nullptr;
}

QStringList shownTexts(QWidget &screen)
{
    QStringList texts;
    for (QLabel *label : screen.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&screen) && !label->text().isEmpty())
            texts.append(label->text());
    }
    for (WrappingLabel *label : screen.findChildren<WrappingLabel *>()) {
        if (label->isVisibleTo(&screen) && !label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

// Whether the screen's content is no wider than its window and `control`
// lies across it, inside the window.
void expectInsideTheWindow(DrawingTelephoneGameScreen &screen, QWidget *control)
{
    auto *area = screen.findChild<QScrollArea *>();
    ASSERT_TRUE(area && control);
    EXPECT_LE(area->widget()->width(), area->viewport()->width());
    const QRect box(control->mapTo(&screen, QPoint(0, 0)), control->size());
    EXPECT_GE(box.left(), 0);
    EXPECT_LE(box.right(), screen.width()) << control->objectName().toStdString();
}

QString title(QWidget &screen)
{
    return screen.findChild<ElidedLabel *>(u"drawing-telephone-title"_s)->fullText();
}

void draw(DrawingTelephoneGameScreen &screen)
{
    SketchCanvas *canvas = screen.findChild<SketchCanvas *>();
    const int far = QApplication::startDragDistance() + 30;
    QTest::mousePress(canvas, Qt::LeftButton, {}, {20, 20});
    QTest::mouseMove(canvas, {20 + far, 20});
    QTest::mouseMove(canvas, {20 + far, 20 + far});
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, {20 + far, 20 + far});
}

// Plays the open turn a screen shows, as its user would; false when it shows none.
bool playTurn(DrawingTelephoneGameScreen &screen, const QString &text)
{
    if (screen.findChild<SketchCanvas *>() &&
        screen.findChild<SketchCanvas *>()->isVisibleTo(&screen)) {
        draw(screen);
        QTest::mouseClick(shown<QPushButton>(screen, u"Submit Drawing"_s), Qt::LeftButton);
        return true;
    }
    for (QPlainTextEdit *field : {screen.promptField(), screen.guessField()}) {
        if (field->isVisibleTo(&screen)) {
            field->setFocus();
            QTest::keyClicks(field, text);
            QTest::mouseClick(shown<QPushButton>(screen, u"Submit"_s), Qt::LeftButton);
            return true;
        }
    }
    return false;
}

struct Player
{
    LanGameBus::Peer *peer = nullptr;
    std::unique_ptr<DrawingTelephoneGameScreen> screen;
};

} // namespace

TEST(DrawingTelephoneGameScreen, PassAndPlaySetupAndTurns)
{
    DrawingTelephoneGameScreen screen({});
    screen.resize(420, 800);
    screen.show();
    QPushButton *create = screen.findChild<QPushButton *>(u"drawing-telephone-create-lan-room"_s);
    EXPECT_FALSE(create->isEnabled());
    EXPECT_TRUE(
        shownTexts(screen).contains(u"Open from Vantrel after LAN is ready to create a room."_s));
    QTest::mouseClick(screen.findChild<QPushButton *>(u"drawing-telephone-start-local-play"_s),
                      Qt::LeftButton);
    EXPECT_TRUE(shownTexts(screen).contains(u"Pass-and-play sketch chain"_s));
    EXPECT_EQ(screen.nameField(3)->text(), u"Player 4"_s);
    screen.nameField(0)->setText({});
    QTest::keyClicks(screen.nameField(0), u" Zoe "_s);
    QTest::mouseClick(shown<QPushButton>(screen, u"Start Round"_s), Qt::LeftButton);
    ASSERT_TRUE(screen.session().game());
    EXPECT_EQ(title(screen), u"Prompt Round"_s);
    EXPECT_TRUE(shownTexts(screen).contains(u"Write a prompt · 4 left"_s));
    EXPECT_TRUE(
        shownTexts(screen).contains(u"Write a vivid prompt. Keep it drawable and friendly."_s));

    // An empty prompt is refused; the field takes at most 160 characters.
    QTest::mouseClick(shown<QPushButton>(screen, u"Submit"_s), Qt::LeftButton);
    EXPECT_TRUE(shownTexts(screen).contains(u"Invalid argument(s): prompt must not be empty."_s));
    screen.promptField()->insertPlainText(QString(200, u'x'));
    EXPECT_EQ(screen.promptField()->toPlainText().size(), 160);
    screen.promptField()->clear();
    // Characters count as a person sees them: an emoji is one, never cut apart.
    QString emoji;
    for (int i = 0; i < 200; ++i)
        emoji += u"😀"_s;
    screen.promptField()->insertPlainText(emoji);
    EXPECT_EQ(screen.promptField()->toPlainText(), emoji.left(320));
    EXPECT_TRUE(shownTexts(screen).contains(u"160/160"_s));
    screen.promptField()->clear();
    EXPECT_TRUE(shownTexts(screen).contains(u"0/160"_s));

    for (int turn = 0; turn < 4; ++turn)
        ASSERT_TRUE(playTurn(screen, u"a cat on a bike"_s));
    EXPECT_EQ(title(screen), u"Drawing Round"_s);
    EXPECT_TRUE(shownTexts(screen).contains(u"Draw this prompt"_s));
    // An empty sheet is refused.
    QTest::mouseClick(shown<QPushButton>(screen, u"Submit Drawing"_s), Qt::LeftButton);
    EXPECT_TRUE(shownTexts(screen).contains(u"Invalid argument(s): Draw at least one stroke."_s));
    while (playTurn(screen, u"a guess"_s)) {
    }
    EXPECT_EQ(title(screen), u"Gallery Reveal"_s);
    const QStringList texts = shownTexts(screen);
    EXPECT_TRUE(texts.contains(u"Chain 4"_s));
    EXPECT_TRUE(texts.contains(u"Zoe · Prompt"_s));
    // Two drawings in each of the four chains.
    EXPECT_EQ(screen.findChildren<SketchPreview *>().size(), 8);
}

// The mode picker on a phone held upright: each choice's title and subtitle
// wrap and show whole inside their button.
TEST(DrawingTelephoneGameScreen, ModeChoicesShowTheirWholeTextsOnANarrowWindow)
{
    DrawingTelephoneGameScreen screen({});
    screen.resize(360, 800);
    screen.show();
    QCoreApplication::processEvents();
    // Without LAN the room's choice says how to get one.
    const QList<std::pair<QString, QStringList>> modes{
        {u"drawing-telephone-create-lan-room"_s,
         {u"Create LAN room"_s, u"Open from Vantrel after LAN is ready to create a room."_s}},
        {u"drawing-telephone-start-local-play"_s,
         {u"Pass-and-play on this device"_s,
          u"Set up players, pass the device around, then reveal the gallery."_s}},
    };
    for (const auto &[mode, wanted] : modes) {
        SCOPED_TRACE(mode.toStdString());
        auto *button = screen.findChild<QPushButton *>(mode);
        ASSERT_TRUE(button);
        QStringList measured;
        for (QLabel *text : button->findChildren<QLabel *>()) {
            if (text->text().isEmpty())
                continue;
            measured.append(text->text());
            SCOPED_TRACE(text->text().toStdString());
            const QSize needed =
                text->wordWrap() ? QSize(0, text->heightForWidth(text->width())) : text->sizeHint();
            EXPECT_GE(text->width(), needed.width());
            EXPECT_GE(text->height(), needed.height());
            EXPECT_TRUE(button->rect().contains(QRect(text->pos(), text->size())));
        }
        EXPECT_EQ(measured, wanted);
    }
}

// A drawing turn in a 1280 x 860 window: the whole turn shows without
// scrolling, and status lines that come and go leave the sheet, a stroke under
// way and the Submit button where they are.
TEST(DrawingTelephoneGameScreen, ADrawingTurnFitsTheWindowAndStaysPutUnderNotices)
{
    DrawingTelephoneGameScreen screen({});
    screen.resize(1280, 860);
    screen.show();
    DrawingTelephoneSession &session = screen.session();
    session.startLocalPassAndPlay();
    session.startGame();
    while (session.game()->phase() == DrawingTelephonePhase::prompting)
        ASSERT_TRUE(playTurn(screen, u"a cat on a bike"_s));
    QCoreApplication::processEvents();
    QPushButton *submit = shown<QPushButton>(screen, u"Submit Drawing"_s);
    SketchCanvas *canvas = screen.findChild<SketchCanvas *>();
    ASSERT_TRUE(submit && canvas);
    const auto bottomOf = [&](QWidget *widget) {
        return widget->mapTo(&screen, QPoint(0, widget->height())).y();
    };
    EXPECT_LE(bottomOf(submit), screen.height());
    EXPECT_GE(canvas->width(), 400);
    EXPECT_EQ(canvas->height(), canvas->width() * 3 / 4);
    const QPoint submitAt = submit->mapTo(&screen, QPoint(0, 0));

    // A stroke is started; a notice arrives mid-stroke; the stroke goes on.
    QTest::mousePress(canvas, Qt::LeftButton, {}, {40, 40});
    QTest::mouseMove(canvas, {80, 40});
    session.setError(u"Host is no longer reachable."_s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shownTexts(screen).contains(u"Host is no longer reachable."_s));
    QTest::mouseMove(canvas, {80, 90});
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, {80, 90});
    ASSERT_EQ(screen.board().strokes().size(), 1);
    EXPECT_EQ(screen.board().strokes().first().points.size(), 3);
    EXPECT_EQ(shown<QPushButton>(screen, u"Submit Drawing"_s), submit);
    EXPECT_EQ(submit->mapTo(&screen, QPoint(0, 0)), submitAt);
}

// A prompt of one long unbroken word: it wraps anywhere, so the player who
// draws it keeps the whole sheet and its Submit button inside the window, and
// the reveal stays as wide as the window, "Again" included.
TEST(DrawingTelephoneGameScreen, ALongUnbrokenPromptWrapsInsideTheWindow)
{
    const QString word = QString(150, u'a') + u"🐉"_s;
    for (const int width : {420, 900, 1280}) {
        SCOPED_TRACE(width);
        DrawingTelephoneGameScreen screen({});
        screen.resize(width, 860);
        screen.show();
        DrawingTelephoneSession &session = screen.session();
        session.startLocalPassAndPlay();
        session.startGame();
        screen.promptField()->insertPlainText(word);
        QTest::mouseClick(shown<QPushButton>(screen, u"Submit"_s), Qt::LeftButton);
        // On to the drawing turn whose clue is the word.
        for (int turn = 0; turn < 12 && !shownTexts(screen).contains(word); ++turn)
            ASSERT_TRUE(playTurn(screen, u"a cat on a bike"_s));
        ASSERT_TRUE(shownTexts(screen).contains(word));
        QCoreApplication::processEvents();
        auto *canvas = screen.findChild<SketchCanvas *>();
        expectInsideTheWindow(screen, shown<QPushButton>(screen, u"Submit Drawing"_s));
        expectInsideTheWindow(screen, canvas);
        EXPECT_GE(canvas->width(), width >= DrawingTelephoneGameScreen::wideTurnFrom ? 400 : 320);

        while (playTurn(screen, u"a guess"_s)) {
        }
        ASSERT_EQ(session.game()->phase(), DrawingTelephonePhase::reveal);
        EXPECT_TRUE(shownTexts(screen).contains(word));
        QCoreApplication::processEvents();
        expectInsideTheWindow(screen, shown<QPushButton>(screen, u"Again"_s));
    }
}

TEST(DrawingTelephoneGameScreen, FourDevicesPlayToTheRevealOnTheirScreens)
{
    LanGameBus bus;
    std::vector<Player> players;
    const QStringList names = {u"Hana"_s, u"Ari"_s, u"Bo"_s, u"Cy"_s};
    for (const QString &name : names) {
        Player player;
        player.peer = &bus.addPeer(name.toLower(), name);
        players.push_back(std::move(player));
    }
    const auto make = [&](Player &player, std::optional<DrawingTelephoneLanRoomAnnouncement> room) {
        DrawingTelephoneGameScreen::Model model;
        model.link = player.peer;
        model.identity =
            DrawingTelephoneSession::Identity{player.peer->deviceId(), player.peer->name()};
        model.joinRoom = std::move(room);
        player.screen = std::make_unique<DrawingTelephoneGameScreen>(std::move(model));
        player.screen->resize(420, 900);
        player.screen->show();
        DrawingTelephoneGameScreen *screen = player.screen.get();
        player.peer->onFrame = [screen](const LanGameFrame &envelope) {
            screen->session().handleFrame(envelope);
        };
    };
    make(players[0], std::nullopt);
    DrawingTelephoneGameScreen &host = *players[0].screen;
    QTest::mouseClick(host.findChild<QPushButton *>(u"drawing-telephone-create-lan-room"_s),
                      Qt::LeftButton);
    bus.settle();
    EXPECT_FALSE(shown<QPushButton>(host, u"Start Round"_s)->isEnabled());

    const auto room = await(players[1].peer->fetchFrame(players[0].peer->asDevice()));
    DrawingTelephoneLanClientBinding reader;
    reader.handleFrame(frameFrom(u"hana"_s, *room));
    for (int i = 1; i < 4; ++i)
        make(players[i], reader.rooms().first());
    bus.settle();
    EXPECT_TRUE(shownTexts(*players[1].screen).contains(u"Joined LAN room"_s));
    EXPECT_TRUE(shownTexts(host).contains(u"4/8"_s));
    EXPECT_EQ(host.nameField(3)->text(), u"Cy"_s);

    QTest::mouseClick(shown<QPushButton>(host, u"Start Round"_s), Qt::LeftButton);
    bus.settle();
    EXPECT_TRUE(shownTexts(*players[2].screen).contains(u"Your turn"_s));

    // A joined device's empty sheet sends nothing.
    int rounds = 0;
    bool checkedEmptySheet = false;
    while (host.session().game()->phase() != DrawingTelephonePhase::reveal && rounds < 8) {
        for (int i = 0; i < 4; ++i) {
            DrawingTelephoneGameScreen &screen = *players[i].screen;
            if (i == 1 && !checkedEmptySheet && screen.findChild<SketchCanvas *>() &&
                screen.findChild<SketchCanvas *>()->isVisibleTo(&screen)) {
                bus.settle();
                const qsizetype before = bus.deliveries().size();
                QTest::mouseClick(shown<QPushButton>(screen, u"Submit Drawing"_s), Qt::LeftButton);
                bus.settle();
                EXPECT_EQ(bus.deliveries().size(), before);
                EXPECT_TRUE(shownTexts(screen).contains(
                    u"Invalid argument(s): Draw at least one stroke."_s));
                checkedEmptySheet = true;
            }
            playTurn(screen, names[i] + u" says hi"_s);
        }
        bus.settle();
        ++rounds;
    }
    EXPECT_TRUE(checkedEmptySheet);
    EXPECT_EQ(rounds, 4);
    for (Player &player : players) {
        EXPECT_EQ(title(*player.screen), u"Gallery Reveal"_s);
        EXPECT_TRUE(shownTexts(*player.screen).contains(u"Chain 4"_s));
    }

    // A guest's "Again" in the reveal starts the next round everywhere.
    QTest::mouseClick(shown<QPushButton>(*players[1].screen, u"Again"_s), Qt::LeftButton);
    bus.settle();
    EXPECT_EQ(title(host), u"Prompt Round"_s);
    EXPECT_TRUE(shownTexts(*players[1].screen).contains(u"New round started."_s));

    // Leaving brings the mode picker back; closing the room tells the others.
    players[3].screen->session().leaveLanRoom();
    bus.settle();
    EXPECT_TRUE(shownTexts(*players[3].screen).contains(u"Pass-and-play on this device"_s));
    EXPECT_TRUE(shownTexts(host).contains(u"Cy left."_s));
    host.session().closeLanRoom();
    bus.settle();
    EXPECT_EQ(players[2].screen->session().notice(), u"The host closed this room."_s);
    for (Player &player : players) {
        player.peer->onFrame = nullptr;
        player.screen.reset();
    }
    bus.settle();
}
