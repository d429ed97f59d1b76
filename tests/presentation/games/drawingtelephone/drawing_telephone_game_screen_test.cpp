#include "presentation/games/drawingtelephone/drawing_telephone_game_screen.h"

#include "application/drawingtelephone/drawing_telephone_lan_client_binding.h"
#include "platform/errors.h"
#include "presentation/kit/elided_label.h"
#include "presentation/kit/wrapping_label.h"

#include "support/await.h"
#include "support/fake_clock.h"
#include "support/game_frames.h"
#include "support/lan_game_bus.h"
#include "support/lan_table_time.h"

#include <QApplication>
#include <QJsonArray>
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

// The player's screen on the bus, joining `room` when one is given.
void openScreen(Player &player, std::optional<DrawingTelephoneLanRoomAnnouncement> room,
                DrawingTelephoneSession::Options options = {})
{
    DrawingTelephoneGameScreen::Model model;
    model.link = player.peer;
    model.identity =
        DrawingTelephoneSession::Identity{player.peer->deviceId(), player.peer->name()};
    model.joinRoom = std::move(room);
    model.sessionOptions = std::move(options);
    player.screen = std::make_unique<DrawingTelephoneGameScreen>(std::move(model));
    player.screen->resize(420, 900);
    player.screen->show();
    DrawingTelephoneGameScreen *screen = player.screen.get();
    player.peer->onFrame = [screen](const LanGameFrame &envelope) {
        screen->session().handleFrame(envelope);
    };
}

// Screens for the names on the bus, the first hosting a room the others
// joined, on one fake clock.
std::vector<Player> openRoom(LanGameBus &bus, const std::shared_ptr<FakeClock> &clock,
                             const QStringList &names)
{
    std::vector<Player> players;
    for (const QString &name : names) {
        Player player;
        player.peer = &bus.addPeer(name.toLower(), name);
        player.peer->setInstanceId(name.toLower() + u"-1"_s);
        DrawingTelephoneSession::Options options;
        options.clock = clock;
        openScreen(player, std::nullopt, options);
        players.push_back(std::move(player));
    }
    players[0].screen->session().startLanRoom();
    bus.settle();
    const auto room = await(players[1].peer->fetchFrame(players[0].peer->asDevice()));
    DrawingTelephoneLanClientBinding reader;
    reader.handleFrame(frameFrom(players[0].peer->deviceId(), *room));
    for (std::size_t i = 1; i < players.size(); ++i)
        players[i].screen->session().joinLanRoom(reader.rooms().first());
    bus.settle();
    return players;
}

void closeAll(LanGameBus &bus, std::vector<Player> &players)
{
    for (Player &player : players) {
        player.peer->onFrame = nullptr;
        player.screen.reset();
    }
    bus.settle();
}

// A joined device's card for a room it is no longer in says why in one
// heading, without a clock or "Waiting for host" above it.
void expectRoomOverSaid(DrawingTelephoneGameScreen &screen, const QString &why)
{
    const QStringList texts = shownTexts(screen);
    EXPECT_EQ(texts.count(why), 1) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.contains(u"Waiting for host"_s)) << texts.join(u'|').toStdString();
    auto *heading = screen.findChild<QLabel *>(u"drawing-telephone-room-heading"_s);
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->text(), why);
}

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
    session.refuse(StateError(u"stale-assignment"_s));
    QCoreApplication::processEvents();
    EXPECT_TRUE(shownTexts(screen).contains(u"Bad state: stale-assignment"_s));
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
    const auto make = [](Player &player, std::optional<DrawingTelephoneLanRoomAnnouncement> room) {
        openScreen(player, std::move(room));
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

    // A request that does not reach the host says so, without the failure's own text.
    bus.setDown(u"hana"_s, true);
    QTest::mouseClick(shown<QPushButton>(*players[2].screen, u"Again"_s), Qt::LeftButton);
    bus.settle();
    const QStringList failed = shownTexts(*players[2].screen);
    EXPECT_TRUE(failed.contains(u"New round request failed. Check that the host is still on the "
                                u"network, then try again."_s))
        << failed.join(u'|').toStdString();
    EXPECT_FALSE(failed.join(u'|').contains(u"unreachable"_s)) << failed.join(u'|').toStdString();
    bus.setDown(u"hana"_s, false);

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
    expectRoomOverSaid(*players[2].screen, u"The host closed this room."_s);
    for (Player &player : players) {
        player.peer->onFrame = nullptr;
        player.screen.reset();
    }
    bus.settle();
}

// What a host answers is shown only as the refusal it names: another
// device's words, or a refusal naming a player, become the general line. A
// step that does not reach the host says so without the failure's text.
TEST(DrawingTelephoneGameScreen, AHostsRefusalIsShownInTheTablesOwnWords)
{
    LanGameBus bus;
    auto clock = std::make_shared<FakeClock>();
    std::vector<Player> players = openRoom(bus, clock, {u"Hana"_s, u"Ari"_s, u"Bo"_s});
    DrawingTelephoneGameScreen &host = *players[0].screen;
    DrawingTelephoneGameScreen &ari = *players[1].screen;
    QTest::mouseClick(shown<QPushButton>(host, u"Start Round"_s), Qt::LeftButton);
    bus.settle();
    const auto room = ari.session().shownRoom();
    ASSERT_TRUE(room);
    const auto says = [&](const QString &text) -> ::testing::AssertionResult {
        const QStringList texts = shownTexts(ari);
        if (texts.contains(text))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << texts.join(u'|').toStdString();
    };
    const QString general = u"Host rejected the action."_s;
    const struct
    {
        const char *reason;
        QString shown;
    } cases[] = {
        {"Sign in again at http://vantrel-update.example", general},
        {"Invalid argument(s): Player \"ari\" is not assigned to chain \"chain-0-1\".", general},
        {"Bad state: stale-assignment", u"Host rejected the action: Bad state: stale-assignment"_s},
        {"Invalid argument(s): guess exceeds 160 characters.",
         u"Host rejected the action: Invalid argument(s): guess exceeds 160 characters."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        Json refusal = Json::object();
        refusal["type"] = "action-rejected";
        refusal["protocolVersion"] = 1;
        refusal["packageId"] = "drawing_telephone";
        refusal["roomId"] = room->room.id;
        refusal["roomToken"] = room->roomToken;
        refusal["actionType"] = "submit-step";
        refusal["deviceId"] = "ari";
        refusal["reasonCode"] = c.reason;
        await(players[0].peer->sendFrame(players[1].peer->asDevice(), refusal));
        bus.settle();
        EXPECT_TRUE(says(c.shown));
        for (const QString &text : shownTexts(ari)) {
            EXPECT_FALSE(text.contains(u"example"_s) || text.contains(u"chain-0"_s))
                << text.toStdString();
        }
    }

    // A refusal on this device that the table has no words for.
    ari.session().refuse(std::runtime_error("No space left on /home/ari"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(says(u"That move can't be made now."_s));

    // The host's program is gone: Ari's step is not sent.
    bus.setDown(u"hana"_s, true);
    ASSERT_TRUE(playTurn(ari, u"a red kite"_s));
    bus.settle();
    EXPECT_TRUE(says(u"LAN submit failed. Check that the host is still on the network, then "
                     u"submit again."_s));
    for (const QString &text : shownTexts(ari))
        EXPECT_FALSE(text.contains(u"unreachable"_s)) << text.toStdString();
    // The typed prompt stays for the next try.
    EXPECT_EQ(ari.promptField()->toPlainText(), u"a red kite"_s);
    bus.setDown(u"hana"_s, false);
    closeAll(bus, players);
}

// A guest's program is killed mid-round: once it is silent, every screen
// names it away, the next player is told its clue never came, and the
// reveal says which steps went by empty. Then the host's program is killed:
// the guest's screen says the host has gone and leaves the round.
TEST(DrawingTelephoneGameScreen, AwayPlayersAndAVanishedHostAreShownInWords)
{
    LanGameBus bus;
    auto clock = std::make_shared<FakeClock>();
    const auto pass = [&](std::chrono::milliseconds span) { passAtTable(*clock, bus, span); };
    std::vector<Player> players;
    for (const QString &name : {u"Hana"_s, u"Ari"_s, u"Bo"_s}) {
        Player player;
        player.peer = &bus.addPeer(name.toLower(), name);
        DrawingTelephoneSession::Options options;
        options.clock = clock;
        openScreen(player, std::nullopt, options);
        players.push_back(std::move(player));
    }
    DrawingTelephoneGameScreen &host = *players[0].screen;
    DrawingTelephoneGameScreen &ari = *players[1].screen;
    host.session().startLanRoom();
    bus.settle();
    const auto room = await(players[1].peer->fetchFrame(players[0].peer->asDevice()));
    DrawingTelephoneLanClientBinding reader;
    reader.handleFrame(frameFrom(u"hana"_s, *room));
    for (int i : {1, 2})
        players[i].screen->session().joinLanRoom(reader.rooms().first());
    bus.settle();
    QTest::mouseClick(shown<QPushButton>(host, u"Start Round"_s), Qt::LeftButton);
    bus.settle();

    bus.setDown(u"bo"_s, true);
    ASSERT_TRUE(playTurn(host, u"a red kite"_s));
    ASSERT_TRUE(playTurn(ari, u"a blue boat"_s));
    bus.settle();
    pass(std::chrono::seconds(12));
    const QString away = u"Away, their turns go by empty: Bo"_s;
    for (DrawingTelephoneGameScreen *screen : {&host, &ari}) {
        EXPECT_TRUE(shownTexts(*screen).contains(away))
            << shownTexts(*screen).join(u'|').toStdString();
        EXPECT_EQ(screen->scenarioSummary()[u"away"_s].toArray(), QJsonArray{u"bo"_s});
        EXPECT_EQ(title(*screen), u"Drawing Round"_s);
    }
    // One of the two drew from the prompt that never came.
    const QString noClue =
        u"Nothing came down this chain: its player was away. Make up your own."_s;
    EXPECT_TRUE(shownTexts(host).contains(noClue) || shownTexts(ari).contains(noClue));
    while (playTurn(host, u"a guess"_s) | playTurn(ari, u"a guess"_s))
        bus.settle();
    EXPECT_EQ(title(host), u"Gallery Reveal"_s);
    EXPECT_EQ(shownTexts(host).count(u"Skipped: the player was away."_s), 3);

    bus.setDown(u"hana"_s, true);
    pass(std::chrono::seconds(21));
    expectRoomOverSaid(ari, u"The host has gone quiet. This room is over."_s);
    EXPECT_FALSE(ari.session().joined());
    EXPECT_TRUE(shown<QPushButton>(ari, u"Leave Room"_s));
    for (Player &player : players) {
        player.peer->onFrame = nullptr;
        player.screen.reset();
    }
    bus.settle();
}

// Three play to the reveal and one closes the screen. The guest still there
// presses "Again": it is told why no round comes and what it can do, and the
// host, who pressed nothing, is told who asked and why; the host's own
// "Again" is answered in words too. No raw error text anywhere.
TEST(DrawingTelephoneGameScreen, ANewRoundWithTwoLeftIsRefusedInWordsOnBothSides)
{
    LanGameBus bus;
    auto clock = std::make_shared<FakeClock>();
    std::vector<Player> players = openRoom(bus, clock, {u"Hana"_s, u"Ari"_s, u"Bo"_s});
    DrawingTelephoneGameScreen &host = *players[0].screen;
    DrawingTelephoneGameScreen &ari = *players[1].screen;
    QTest::mouseClick(shown<QPushButton>(host, u"Start Round"_s), Qt::LeftButton);
    bus.settle();
    while (playTurn(host, u"a kite"_s) | playTurn(ari, u"a kite"_s) |
           playTurn(*players[2].screen, u"a kite"_s))
        bus.settle();
    ASSERT_EQ(title(host), u"Gallery Reveal"_s);
    ASSERT_EQ(title(ari), u"Gallery Reveal"_s);
    QTest::mouseClick(
        players[2].screen->findChild<QToolButton *>(u"drawing-telephone-close-button"_s),
        Qt::LeftButton);
    bus.settle();
    ASSERT_EQ(host.session().lanPlayers().size(), 2);

    const auto says = [](DrawingTelephoneGameScreen &screen,
                         const QString &text) -> ::testing::AssertionResult {
        const QStringList texts = shownTexts(screen);
        if (texts.contains(text))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << texts.join(u'|').toStdString();
    };
    QTest::mouseClick(shown<QPushButton>(ari, u"Again"_s), Qt::LeftButton);
    bus.settle();
    EXPECT_TRUE(says(ari, u"The host can't deal a new round: a round needs at least 3 players "
                          u"here. Wait for an away player to come back, or leave and join "
                          u"another room."_s));
    EXPECT_TRUE(says(host, u"Ari asked for a new round, but a round needs at least 3 players "
                           u"here. Wait for an away player to come back, or close this room and "
                           u"open a new one that others can join."_s));
    QTest::mouseClick(shown<QPushButton>(host, u"Again"_s), Qt::LeftButton);
    bus.settle();
    EXPECT_TRUE(says(host, u"A new round needs at least 3 players here. Wait for an away player "
                           u"to come back, or close this room and open a new one that others "
                           u"can join."_s));
    for (DrawingTelephoneGameScreen *screen : {&host, &ari}) {
        EXPECT_EQ(title(*screen), u"Gallery Reveal"_s);
        for (const QString &text : shownTexts(*screen))
            EXPECT_FALSE(text.contains(u"Bad state"_s)) << text.toStdString();
    }
    EXPECT_EQ(host.session().game()->roundIndex(), 0);
    closeAll(bus, players);
}

// A second running copy of a joined device opens the room: the host answers
// it at once, and it says in words that the seat is held elsewhere; the
// first copy keeps its seat.
TEST(DrawingTelephoneGameScreen, ASecondCopyOfAJoinedDeviceIsToldItsSeatIsHeld)
{
    LanGameBus bus;
    auto clock = std::make_shared<FakeClock>();
    std::vector<Player> players = openRoom(bus, clock, {u"Hana"_s, u"Ari"_s});
    ASSERT_TRUE(players[1].screen->session().joined());
    const auto room = players[1].screen->session().shownRoom();
    ASSERT_TRUE(room);

    Player copy;
    copy.peer = &bus.addCopy(u"ari"_s);
    copy.peer->setInstanceId(u"ari-2"_s);
    bus.routeTo(u"ari"_s, copy.peer);
    DrawingTelephoneSession::Options options;
    options.clock = clock;
    openScreen(copy, *room, options);
    passAtTable(*clock, bus, std::chrono::seconds(3));
    expectRoomOverSaid(*copy.screen,
                       u"This device already has a seat in this room, in another running copy of "
                       u"Vantrel. Play from that copy, or close it and join again."_s);
    EXPECT_TRUE(players[1].screen->session().joined());
    EXPECT_EQ(players[0].screen->session().lanPlayers().size(), 2);
    copy.peer->onFrame = nullptr;
    copy.screen.reset();
    closeAll(bus, players);
}

// The mode picker at common window sizes: its two choices show below the
// cover without scrolling, however wide the window.
TEST(DrawingTelephoneGameScreen, TheModeChoicesShowWithoutScrollingAtCommonSizes)
{
    for (const QSize size : {QSize(1920, 1040), QSize(1280, 860), QSize(1280, 720),
                             QSize(1366, 768), QSize(420, 800)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        DrawingTelephoneGameScreen screen({});
        screen.resize(size);
        screen.show();
        QCoreApplication::processEvents();
        auto *area = screen.findChild<QScrollArea *>();
        ASSERT_TRUE(area);
        const QRect view(area->viewport()->mapTo(&screen, QPoint(0, 0)), area->viewport()->size());
        for (const QString &mode :
             {u"drawing-telephone-create-lan-room"_s, u"drawing-telephone-start-local-play"_s}) {
            auto *button = screen.findChild<QPushButton *>(mode);
            ASSERT_TRUE(button);
            const QRect box(button->mapTo(&screen, QPoint(0, 0)), button->size());
            EXPECT_TRUE(view.contains(box)) << mode.toStdString() << " at y " << box.top() << ".."
                                            << box.bottom() << " in a view to " << view.bottom();
        }
    }
}
