// People drag their window's corner while they use the program: each screen
// in turn (the dashboard's pages, the Game Center, the dialogs, every game
// table in play, the host's and a joined seat's) is taken step by step from
// a wide window to a phone's width and back, at a tall and a short height
// (in fewer steps under the sanitizers), in English and in Chinese. At each
// step the program is still up, its layout settles, and its named controls
// and texts lie inside the window, clear of each other, and are not cut
// short where their box has room (see tests/tools/layout_check.h).
#include "support/await.h"
#include "support/program_peers.h"
#include "tools/layout_check.h"

#include "presentation/texts/transfer_strings.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSize>

#include <functional>
#include <iostream>
#include <map>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Named apart from the other scenarios' helpers, which share one unity build.
namespace resize_sweep {

// From a desktop to a phone held upright at one height, and back out to a
// wide screen at a shorter one: the breakpoints people cross (640, 700,
// 840), the phone widths (360 to 430) and a landscape phone (840 x 600).
const QList<QSize> everyStep = {
    {1280, 860}, {1024, 860}, {840, 860},  {640, 860},  {520, 860},  {430, 860}, {420, 860},
    {360, 860},  {360, 600},  {420, 600},  {430, 600},  {520, 600},  {640, 600}, {840, 600},
    {1024, 600}, {1280, 600}, {1920, 600}, {1920, 860}, {1280, 800},
};

// The same walk in fewer steps, for the sanitizer build: one width of each
// band between the layouts' breakpoints that it visits (360, 430, 520, 640,
// 840, 1024, 1280 and up) at one height or the other, so every breakpoint is
// crossed both ways; the narrowest and the widest at both heights, and the
// landscape phone.
const QList<QSize> bandSteps = {
    {1280, 860}, {840, 860}, {520, 860},  {360, 860},  {360, 600},  {430, 600},
    {640, 600},  {840, 600}, {1024, 600}, {1920, 600}, {1920, 860}, {1280, 800},
};

const QList<QSize> &resizePath = sweepsTakeEverySize ? everyStep : bandSteps;

// The narrow end alone, for a table that keeps playing under it.
const QList<QSize> narrowPath = {
    {640, 860}, {520, 860}, {430, 860}, {420, 860}, {360, 860},
    {360, 600}, {420, 600}, {430, 600}, {520, 600}, {1280, 800},
};

// The screen every program draws on: as wide as the widest step, as high as
// a laptop's, so a dialog taller than that reaches past it.
const QString screenSize = u"1920x900"_s;

QString sizeText(const QSize &size)
{
    return QString::number(size.width()) + u'x' + QString::number(size.height());
}

// What a screen must show at a size beyond a tidy layout, as a fault's
// description, or nothing.
using StepCheck = std::function<QString(ProgramPeer &, const QSize &)>;

// Drags the person's window through the sizes, one step after another, and
// checks the layout at each; the faults found, with the sizes they were
// found at, make the failure.
::testing::AssertionResult sweep(ProgramPeer &person, const QString &screen,
                                 const QList<QSize> &path = resizePath,
                                 const StepCheck &alsoCheck = {})
{
    std::map<QString, QStringList> found;
    for (const QSize &size : path) {
        const Json resized = person.command(
            Json{{"cmd", "resize"}, {"width", size.width()}, {"height", size.height()}}, 60s);
        const Json checked =
            resized.value("ok", false) ? person.command(Json{{"cmd", "layout"}}, 60s) : resized;
        if (!checked.value("ok", false))
            return ::testing::AssertionFailure()
                   << "program " << person.index() << ", " << screen.toStdString() << " at "
                   << sizeText(size).toStdString() << ": "
                   << checked.value("error", QString()).toStdString() << "\n--- its last lines:\n"
                   << person.logTail().toStdString();
        if (qEnvironmentVariableIsSet("VANTREL_SWEEP_SHOTS") && !checked["faults"].empty())
            std::cerr << screen.toStdString() << " " << sizeText(size).toStdString() << " "
                      << checked["faults"].dump() << "\n";
        for (const Json &fault : checked["faults"])
            found[faultLine(fault)].append(sizeText(size));
        if (const QByteArray shots = qgetenv("VANTREL_SWEEP_SHOTS"); !shots.isEmpty()) {
            // For a person who wants to look: every step as a picture.
            QString file = screen + u'-' + sizeText(size);
            file.replace(QRegularExpression(u"[^A-Za-z0-9-]+"_s), u"_"_s);
            person.shot(QString::fromLocal8Bit(shots) + u"/p"_s + QString::number(person.index()) +
                        u'-' + file + u".png"_s);
        }
        if (alsoCheck) {
            if (const QString fault = alsoCheck(person, size); !fault.isEmpty())
                found[fault].append(sizeText(size));
        }
    }
    if (found.empty())
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << "program " << person.index() << ", " << screen.toStdString() << ":";
    for (const auto &[line, sizes] : found)
        failure << "\n  " << line.toStdString() << " at " << sizes.join(u", "_s).toStdString();
    return failure;
}

::testing::AssertionResult resizeTo(ProgramPeer &person, const QSize &size)
{
    const Json resized = person.command(
        Json{{"cmd", "resize"}, {"width", size.width()}, {"height", size.height()}}, 60s);
    if (resized.value("ok", false))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << resized.value("error", QString()).toStdString();
}

// Whether the program still answers.
bool isUp(ProgramPeer &person)
{
    return person.command(Json{{"cmd", "list"}, {"prefix", "-"}}, 30s).value("ok", false);
}

ProgramSetup sweepPrograms(const char *language)
{
    return scenarioPrograms({u"--screen"_s, screenSize, u"--reduced-motion"_s, u"--language"_s,
                             QString::fromLatin1(language)});
}

TransferLanguage languageOf(const char *code)
{
    return QString::fromLatin1(code) == u"zh"_s ? TransferLanguage::chinese
                                                : TransferLanguage::english;
}

::testing::AssertionResult
inTurn(std::initializer_list<std::function<::testing::AssertionResult()>> steps)
{
    for (const auto &step : steps) {
        if (auto taken = step(); !taken)
            return taken;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult openGameCenter(ProgramPeer &person, const TransferStrings &strings)
{
    return person.clickHotspot(u"workspaceRail"_s, strings.gameCenter());
}

// A person opens the Game Center and the game from its card.
::testing::AssertionResult openGame(ProgramPeer &person, const TransferStrings &strings,
                                    const QString &package)
{
    return inTurn({
        [&] { return openGameCenter(person, strings); },
        [&] { return person.click(u"game-home-open-"_s + package); },
    });
}

// A person finds the room in their Game Center and joins it from its card.
::testing::AssertionResult joinFromGameCenter(ProgramPeer &person, const TransferStrings &strings,
                                              const QString &room)
{
    return inTurn({
        [&] { return openGameCenter(person, strings); },
        [&] { return person.waitShown(u"game-join-room-"_s + room, 30s); },
        [&] { return person.click(u"game-join-room-"_s + room); },
    });
}

// The exit confirmation of a game window, looked at through the sweep and
// then answered "Keep playing".
void sweepExitConfirmation(ProgramPeer &person, const QString &exit, const QString &screen)
{
    ASSERT_TRUE(person.click(exit));
    ASSERT_TRUE(person.waitShown(u"game-exit-keep-playing"_s));
    EXPECT_TRUE(sweep(person, screen));
    ASSERT_TRUE(person.click(u"game-exit-keep-playing"_s));
    ASSERT_TRUE(person.waitFor(Json{{"name", "game-exit-confirmation"}, {"gone", true}}));
}

// ---- The dashboard ------------------------------------------------------------

void sweepDashboard(const char *language)
{
    ProgramPeers programs(2, sweepPrograms(language));
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &person = programs[0];
    const TransferStrings strings(languageOf(language));

    // The other device is listed.
    ASSERT_TRUE(person.clickHotspot(u"workspaceRail"_s, strings.devices()));
    EXPECT_TRUE(sweep(person, u"devices"_s));
    // A new group, its chat and its game picker.
    ASSERT_TRUE(person.clickHotspot(u"groupList"_s, strings.createGroup()));
    ASSERT_TRUE(person.waitShown(u"groupName"_s));
    EXPECT_TRUE(sweep(person, u"new group dialog"_s));
    ASSERT_TRUE(person.type(u"groupName"_s, u"Friday cards"_s, true));
    ASSERT_TRUE(person.click(u"create"_s));
    ASSERT_TRUE(person.waitShown(u"gameButton"_s));
    ASSERT_TRUE(person.type(u"messageField"_s, u"Cards at eight?"_s));
    EXPECT_TRUE(sweep(person, u"group chat"_s));
    ASSERT_TRUE(person.click(u"gameButton"_s));
    ASSERT_TRUE(person.waitShown(u"game-picker-package-guandan"_s));
    EXPECT_TRUE(sweep(person, u"group game picker"_s));
    ASSERT_TRUE(person.command(Json{{"cmd", "key"}, {"key", "Escape"}}).value("ok", false));
    ASSERT_TRUE(person.waitFor(Json{{"name", "game-picker-package-guandan"}, {"gone", true}}));
    // The other pages and the settings.
    ASSERT_TRUE(person.clickHotspot(u"workspaceRail"_s, strings.receivedFiles()));
    EXPECT_TRUE(sweep(person, u"received files"_s));
    ASSERT_TRUE(person.clickHotspot(u"workspaceRail"_s, strings.manualConnection()));
    ASSERT_TRUE(person.waitShown(u"manualEndpointField"_s));
    EXPECT_TRUE(sweep(person, u"manual connection"_s));
    ASSERT_TRUE(person.command(Json{{"cmd", "key"}, {"key", "Escape"}}).value("ok", false));
    ASSERT_TRUE(person.waitFor(Json{{"name", "manualEndpointField"}, {"gone", true}}));
    ASSERT_TRUE(person.clickHotspot(u"workspaceRail"_s, strings.settings()));
    ASSERT_TRUE(person.waitShown(u"settingsDialog"_s));
    EXPECT_TRUE(sweep(person, u"settings"_s));
    ASSERT_TRUE(person.command(Json{{"cmd", "key"}, {"key", "Escape"}}).value("ok", false));
    ASSERT_TRUE(person.waitFor(Json{{"name", "settingsDialog"}, {"gone", true}}));
    ASSERT_TRUE(openGameCenter(person, strings));
    EXPECT_TRUE(sweep(person, u"Game Center"_s));
}

// ---- Color Clash --------------------------------------------------------------

const QString clashScreen = u"color-clash-game-screen"_s;

Json clashStateIs(const char *path, const Json &value)
{
    return Json{{"state", clashScreen}, {"path", path}, {"equals", value}};
}

// One move of whoever holds the turn on the host's table: a playable card,
// else a draw, else a pass; a robot's move is waited for.
::testing::AssertionResult clashMove(ProgramPeer &host, ProgramPeer &guest)
{
    const Json table = host.state(clashScreen);
    const Json moved{{"any", Json::array({Json{{"state", clashScreen},
                                               {"path", "/turnSequence"},
                                               {"differs", table["turnSequence"]}},
                                          clashStateIs("/phase", "roundOver")})}};
    ProgramPeer *person = nullptr;
    for (ProgramPeer *candidate : {&host, &guest}) {
        if (candidate->state(clashScreen).value("localPlayer", "") == table.value("turn", ""))
            person = candidate;
    }
    if (!person)
        return host.waitFor(moved, 30s);
    // A joined seat's table may still show the turn before, with the card it
    // just played, when the same player moves again.
    if (auto caughtUp = person->waitFor(clashStateIs("/turnSequence", table["turnSequence"]), 30s);
        !caughtUp)
        return caughtUp;
    if (auto shown = person->waitFor(clashStateIs("/myTurn", true), 30s); !shown)
        return shown;
    const Json mine = person->state(clashScreen);
    ::testing::AssertionResult acted = ::testing::AssertionSuccess();
    if (!mine["playable"].empty())
        acted = person->click(u"color-clash-card-%1"_s.arg(mine["playable"][0].get<int>()));
    else if (person->read(u"color-clash-draw-button"_s).value("enabled", false))
        acted = person->click(u"color-clash-draw-button"_s);
    else
        acted = person->click(u"color-clash-pass-button"_s);
    if (!acted)
        return acted;
    return host.waitFor(moved, 30s);
}

void sweepColorClash(const char *language)
{
    ProgramPeers programs(2, sweepPrograms(language));
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    ProgramPeer &guest = programs[1];
    const TransferStrings strings(languageOf(language));

    ASSERT_TRUE(openGame(host, strings, u"color_clash"_s));
    ASSERT_TRUE(host.waitShown(u"color-clash-create-lan-room"_s));
    EXPECT_TRUE(sweep(host, u"Color Clash modes"_s));
    ASSERT_TRUE(host.click(u"color-clash-create-lan-room"_s));
    ASSERT_TRUE(host.click(u"color-clash-settings-button"_s));
    ASSERT_TRUE(host.waitShown(u"color-clash-settings-apply"_s));
    EXPECT_TRUE(sweep(host, u"Color Clash settings"_s));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(host.click(u"color-clash-stepper-bots-minus"_s));
    ASSERT_TRUE(host.click(u"color-clash-settings-apply"_s));
    ASSERT_TRUE(host.waitFor(clashStateIs("/mode", "host")));
    const QString room = QString::fromStdString(host.state(clashScreen).value("room", ""));
    ASSERT_FALSE(room.isEmpty());
    ASSERT_TRUE(joinFromGameCenter(guest, strings, room));
    ASSERT_TRUE(guest.waitFor(clashStateIs("/status", "joined"), 30s));

    // A few moves, so that the history strip has something to say.
    for (int move = 0; move < 6; ++move)
        ASSERT_TRUE(clashMove(host, guest)) << "move " << move;
    EXPECT_TRUE(sweep(host, u"Color Clash table, host"_s));
    EXPECT_TRUE(sweep(guest, u"Color Clash table, joined seat"_s));
    for (int move = 0; move < 300; ++move) {
        if (host.state(clashScreen).value("phase", "") == "roundOver")
            break;
        ASSERT_TRUE(clashMove(host, guest)) << "move " << move;
    }
    for (ProgramPeer *person : {&host, &guest})
        ASSERT_TRUE(person->waitShown(u"color-clash-round-result-summary"_s, 30s));
    EXPECT_TRUE(sweep(host, u"Color Clash round over, host"_s));
    EXPECT_TRUE(sweep(guest, u"Color Clash round over, joined seat"_s));
}

// ---- Werewolf -----------------------------------------------------------------

const QString werewolfScreen = u"werewolf-game-screen"_s;

Json werewolfStateIs(const char *path, const Json &value)
{
    return Json{{"state", werewolfScreen}, {"path", path}, {"equals", value}};
}

void sweepWerewolf(const char *language)
{
    ProgramPeers programs(2, sweepPrograms(language));
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    ProgramPeer &seat = programs[1];
    const TransferStrings strings(languageOf(language));

    ASSERT_TRUE(openGame(host, strings, u"werewolf"_s));
    ASSERT_TRUE(host.waitFor(werewolfStateIs("/face", "setup")));
    EXPECT_TRUE(sweep(host, u"Werewolf setup"_s));
    ASSERT_TRUE(host.click(u"werewolf-remove-seat"_s));
    ASSERT_TRUE(host.click(u"werewolf-start-round"_s));
    ASSERT_TRUE(host.waitFor(werewolfStateIs("/hosting", true)));
    const QString room = host.state(werewolfScreen).value("room", QString());
    ASSERT_FALSE(room.isEmpty());
    ASSERT_TRUE(joinFromGameCenter(seat, strings, room));
    ASSERT_TRUE(seat.waitFor(werewolfStateIs("/face", "lanSeat"), 30s));
    ASSERT_TRUE(seat.waitFor(werewolfStateIs("/phase", "night"), 30s));
    EXPECT_TRUE(sweep(host, u"Werewolf table, host"_s));
    EXPECT_TRUE(sweep(seat, u"Werewolf table, joined seat"_s));
    ASSERT_NO_FATAL_FAILURE(
        sweepExitConfirmation(host, u"werewolf-exit-button"_s, u"Werewolf close confirmation"_s));
}

// ---- Drawing Telephone ----------------------------------------------------------

const QString sketchScreen = u"drawing-telephone-game-screen"_s;

Json sketchStateIs(const char *path, const Json &value)
{
    return Json{{"state", sketchScreen}, {"path", path}, {"equals", value}};
}

// A prompt of one long word, as a person may paste one, and an emoji.
const QString longPrompt = QString(150, u'w') + u"🦜"_s;

::testing::AssertionResult sketchTurn(ProgramPeer &person, const char *step, const QString &words)
{
    if (auto shown = person.waitFor(sketchStateIs("/step", step), 30s); !shown)
        return shown;
    if (QString::fromLatin1(step) == u"drawing"_s) {
        return inTurn({
            [&] {
                return person.drag(u"drawing-telephone-sketch-canvas"_s,
                                   {{0.2, 0.3}, {0.5, 0.7}, {0.8, 0.3}});
            },
            [&] { return person.click(u"drawing-telephone-submit-drawing"_s); },
        });
    }
    const bool prompt = QString::fromLatin1(step) == u"prompt"_s;
    return inTurn({
        [&] {
            return person.type(prompt ? u"drawing-telephone-prompt-field"_s
                                      : u"drawing-telephone-guess-field"_s,
                               words, true);
        },
        [&] {
            return person.click(prompt ? u"drawing-telephone-submit-prompt"_s
                                       : u"drawing-telephone-submit-guess"_s);
        },
    });
}

void sweepDrawingTelephone(const char *language)
{
    ProgramPeers programs(3, sweepPrograms(language));
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    ProgramPeer *people[] = {&programs[0], &programs[1], &programs[2]};
    const TransferStrings strings(languageOf(language));

    ASSERT_TRUE(openGame(host, strings, u"drawing_telephone"_s));
    ASSERT_TRUE(host.waitShown(u"drawing-telephone-create-lan-room"_s));
    EXPECT_TRUE(sweep(host, u"Drawing Telephone modes"_s));
    ASSERT_TRUE(host.click(u"drawing-telephone-create-lan-room"_s));
    ASSERT_TRUE(host.waitFor(sketchStateIs("/mode", "lanHost")));
    const QString room = host.state(sketchScreen).value("room", QString());
    ASSERT_FALSE(room.isEmpty());
    ASSERT_TRUE(joinFromGameCenter(*people[1], strings, room));
    // The room's card in a Game Center while its host gathers players.
    ASSERT_TRUE(openGameCenter(*people[2], strings));
    ASSERT_TRUE(people[2]->waitShown(u"game-join-room-"_s + room, 30s));
    EXPECT_TRUE(sweep(*people[2], u"Game Center with a Drawing Telephone room"_s));
    ASSERT_TRUE(people[2]->click(u"game-join-room-"_s + room));
    for (int i = 1; i < 3; ++i)
        ASSERT_TRUE(people[i]->waitFor(sketchStateIs("/joined", true), 30s));
    ASSERT_TRUE(host.waitFor(sketchStateIs("/lanPlayers", 3), 30s));
    EXPECT_TRUE(sweep(host, u"Drawing Telephone room, host"_s));
    ASSERT_TRUE(host.click(u"drawing-telephone-start-round"_s));

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(sketchTurn(*people[i], "prompt", i == 0 ? longPrompt : u"a kite"_s)) << i;
    // Whoever draws the long word sees it above the pad, as everyone their own.
    for (ProgramPeer *person : people) {
        ASSERT_TRUE(person->waitFor(sketchStateIs("/step", "drawing"), 30s));
        EXPECT_TRUE(sweep(*person, u"Drawing Telephone drawing turn"_s));
    }
    for (ProgramPeer *person : people)
        ASSERT_TRUE(sketchTurn(*person, "drawing", QString()));
    for (ProgramPeer *person : people)
        ASSERT_TRUE(sketchTurn(*person, "guess", u"a bird"_s));
    for (ProgramPeer *person : people) {
        ASSERT_TRUE(person->waitFor(sketchStateIs("/phase", "reveal"), 30s));
        EXPECT_TRUE(sweep(*person, u"Drawing Telephone reveal"_s));
    }
    ASSERT_NO_FATAL_FAILURE(sweepExitConfirmation(host, u"drawing-telephone-close-button"_s,
                                                  u"Drawing Telephone close confirmation"_s));
}

// ---- Texas Hold'em ----------------------------------------------------------------

const QString holdemScreen = u"texas-holdem-session-game-screen"_s;
const QString holdemRoom = u"phone-demo-holdem"_s;

Json holdemStateIs(const char *path, const Json &value)
{
    return Json{{"state", holdemScreen}, {"path", path}, {"equals", value}};
}

// The person's own stack is on their table at every size: the tray under
// their cards reads it.
QString ownStackShown(ProgramPeer &person, const QSize &)
{
    const Json table = person.state(holdemScreen);
    const std::string me = table.value("localPlayer", "");
    for (const Json &seat : table.value("seats", Json::array())) {
        if (seat.value("id", "") != me)
            continue;
        const QString stack = QString::number(seat.value("stack", qint64(-1)));
        const Json tray = person.read(u"texas-holdem-local-hole-cards-tray"_s);
        if (!tray.value("text", QString()).contains(stack))
            return u"own stack "_s + stack + u" not shown"_s;
    }
    return {};
}

// The person whose turn it is on the host's table: the guest folds, the host
// checks or calls; a robot's turn is waited for.
::testing::AssertionResult holdemTurn(ProgramPeer &host, ProgramPeer &guest)
{
    const Json hosted = host.state(holdemScreen);
    const std::string turn = hosted.value("turn", "");
    const Json moved{
        {"any",
         Json::array({Json{{"state", holdemScreen},
                           {"path", "/street"},
                           {"differs", hosted.value("street", Json())}},
                      Json{{"state", holdemScreen}, {"path", "/turn"}, {"differs", turn}}})}};
    for (auto [person, action] : {std::pair{&host, u"texas-holdem-check-call-button"_s},
                                  std::pair{&guest, u"texas-holdem-fold-button"_s}}) {
        if (person->state(holdemScreen).value("localPlayer", "") != turn)
            continue;
        if (auto live = person->waitFor(holdemStateIs("/canAct", true), 30s); !live)
            return live;
        if (auto acted = person->click(action); !acted)
            return acted;
    }
    return host.waitFor(moved, 30s);
}

void sweepHoldem(const char *language)
{
    ProgramPeers programs(2, sweepPrograms(language));
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    ProgramPeer &guest = programs[1];
    const TransferStrings strings(languageOf(language));

    ASSERT_TRUE(openGame(host, strings, u"texas_holdem"_s));
    ASSERT_TRUE(host.waitShown(u"texas-holdem-home-create-room-button"_s));
    EXPECT_TRUE(sweep(host, u"Hold'em home"_s));
    ASSERT_TRUE(host.click(u"texas-holdem-home-create-room-button"_s));
    ASSERT_TRUE(host.waitFor(holdemStateIs("/view", "lobby")));
    for (int seats = 10; seats > 3; --seats)
        ASSERT_TRUE(host.click(u"texas-holdem-seat-count-stepper-minus"_s));
    ASSERT_TRUE(host.click(u"texas-holdem-bot-fill-switch"_s));
    EXPECT_TRUE(sweep(host, u"Hold'em lobby"_s));
    ASSERT_TRUE(joinFromGameCenter(guest, strings, holdemRoom));
    ASSERT_TRUE(guest.waitFor(holdemStateIs("/view", "waitingForStart"), 30s));
    EXPECT_TRUE(sweep(guest, u"Hold'em waiting for the deal"_s));
    ASSERT_TRUE(host.click(u"texas-holdem-start-table-button"_s));
    ASSERT_TRUE(guest.waitFor(holdemStateIs("/hand", 1), 30s));
    EXPECT_TRUE(sweep(host, u"Hold'em hand, host"_s, resizePath, ownStackShown));
    EXPECT_TRUE(sweep(guest, u"Hold'em hand, joined seat"_s, resizePath, ownStackShown));

    // The guest folds; the host and the robot go on to the showdown.
    const Json over{{"any", Json::array({holdemStateIs("/street", "showdown"),
                                         holdemStateIs("/street", "handComplete")})}};
    for (int turn = 0; turn < 40 && !host.waitFor(over, 1ms); ++turn)
        ASSERT_TRUE(holdemTurn(host, guest)) << "turn " << turn;
    for (ProgramPeer *person : {&host, &guest})
        ASSERT_TRUE(person->waitFor(over, 30s));
    EXPECT_TRUE(sweep(host, u"Hold'em hand over, host"_s, resizePath, ownStackShown));
    EXPECT_TRUE(sweep(guest, u"Hold'em hand over, folded seat"_s, resizePath, ownStackShown));
}

// ---- Guandan ----------------------------------------------------------------

const QString guandanScreen = u"guandan-session-screen"_s;

Json guandanStateIs(const std::string &path, const Json &value)
{
    return Json{{"state", guandanScreen}, {"path", path}, {"equals", value}};
}

// The row of window controls the Guandan window's "…" reveals, looked at
// at each step: opened, the screen's layout holds as well as with it closed.
QString revealedRowFaults(ProgramPeer &person, const QSize &size)
{
    if (auto opened = person.click(u"guandan-overlay-controls-reveal"_s); !opened)
        return u"the … control does not open: "_s + QString::fromStdString(opened.message());
    const Json settled = person.command(
        Json{{"cmd", "resize"}, {"width", size.width()}, {"height", size.height()}}, 60s);
    const Json checked =
        settled.value("ok", false) ? person.command(Json{{"cmd", "layout"}}, 60s) : settled;
    QStringList faults;
    if (!checked.value("ok", false))
        faults.append(checked.value("error", QString()));
    for (const Json &fault : checked["faults"]) {
        QString line = fault.value("fault", QString()) + u' ' + fault.value("name", QString());
        if (fault.contains("by") && fault["by"].is_string())
            line += u" by "_s + fault.value("by", QString());
        faults.append(line);
    }
    if (auto closed = person.click(u"guandan-window-hide-controls"_s); !closed)
        faults.append(u"the row does not close: "_s + QString::fromStdString(closed.message()));
    return faults.isEmpty() ? QString() : u"with the … row open: "_s + faults.join(u"; "_s);
}

// The Guandan window: its lobby and effects page, a LAN table of two people
// and two robots playing on auto-play while both windows are dragged narrow
// and wide again and again, the shared table, and the minimised window's
// chip over the Game Center; the window's "…" row is opened at each step of
// the lobby, the effects page and the tables. Guandan speaks Chinese in
// every language.
TEST(ResizeSweepScenario, GuandanLobbyEffectsTablesInPlayAndMinimisedChip)
{
    ProgramPeers programs(2, sweepPrograms("zh"));
    if (!programs.isReady())
        GTEST_SKIP() << programs.error().toStdString();
    ASSERT_TRUE(programs.start());
    ProgramPeer &host = programs[0];
    ProgramPeer &guest = programs[1];
    const TransferStrings strings(TransferLanguage::chinese);

    ASSERT_TRUE(openGameCenter(host, strings));
    ASSERT_TRUE(host.click(u"game-home-open-guandan"_s));
    ASSERT_TRUE(host.waitShown(u"guandan-create-room-button"_s));
    EXPECT_TRUE(sweep(host, u"Guandan lobby"_s, resizePath, revealedRowFaults));
    ASSERT_TRUE(host.click(u"guandan-effects-debug-button"_s));
    ASSERT_TRUE(host.waitShown(u"guandan-effects-preview"_s));
    EXPECT_TRUE(sweep(host, u"Guandan effects page"_s, resizePath, revealedRowFaults));
    ASSERT_TRUE(host.click(u"guandan-effects-preview-back"_s));

    // A table of the two and two robots.
    ASSERT_TRUE(inTurn({
        [&] { return host.click(u"guandan-create-room-button"_s); },
        [&] { return host.click(u"guandan-robot-count-2"_s); },
        [&] { return host.click(u"guandan-create-room-confirm-button"_s); },
        [&] { return host.waitFor(guandanStateIs("/seats/south", "player-3")); },
    }));
    const std::string room = host.state(guandanScreen).value("room", "");
    ASSERT_FALSE(room.empty());
    ASSERT_TRUE(openGameCenter(guest, strings));
    ASSERT_TRUE(guest.click(u"game-join-room-"_s + QString::fromStdString(room)));
    ASSERT_TRUE(guest.waitFor(guandanStateIs("/room", room), 30s));
    ASSERT_TRUE(guest.click(u"guandan-ready-button"_s));
    ASSERT_TRUE(host.click(u"guandan-ready-button"_s));
    for (ProgramPeer *person : {&host, &guest}) {
        ASSERT_TRUE(person->waitFor(guandanStateIs("/phase", "playing"), 30s));
        ASSERT_TRUE(person->click(u"guandan-robot-delegation-button"_s));
    }
    EXPECT_TRUE(sweep(host, u"Guandan table, host"_s, resizePath, revealedRowFaults));
    EXPECT_TRUE(sweep(guest, u"Guandan table, joined seat"_s, resizePath, revealedRowFaults));

    // The hands change as the round plays on by itself; both windows are
    // dragged through the narrow sizes again and again meanwhile.
    QElapsedTimer played;
    played.start();
    std::map<int, bool> told;
    while (played.elapsed() < 40000 && host.state(guandanScreen).value("rounds", 0) < 1) {
        for (ProgramPeer *person : {&host, &guest}) {
            const auto swept = sweep(*person, u"Guandan table in play"_s, narrowPath);
            ASSERT_TRUE(isUp(*person)) << swept.message();
            if (!swept && !std::exchange(told[person->index()], true))
                ADD_FAILURE() << swept.message();
        }
    }
    // The shared table, as a tablet at the table shows it; upright, the
    // table's top bar offers the switch.
    ASSERT_TRUE(resizeTo(host, QSize(420, 860)));
    ASSERT_TRUE(host.click(u"guandan-phone-table-button"_s));
    ASSERT_TRUE(host.waitShown(u"guandan-tablet-table"_s));
    EXPECT_TRUE(sweep(host, u"Guandan shared table"_s, resizePath, revealedRowFaults));
    ASSERT_TRUE(host.click(u"guandan-table-phone-button"_s));
    ASSERT_TRUE(host.waitFor(Json{{"name", "guandan-tablet-table"}, {"gone", true}}));

    // Minimised, the window leaves its chip over the dashboard; the Game
    // Center lists the table in its place.
    ASSERT_TRUE(host.click(u"guandan-overlay-controls-reveal"_s));
    ASSERT_TRUE(host.click(u"guandan-window-minimize"_s));
    ASSERT_TRUE(host.waitShown(u"guandan-minimized-window"_s));
    EXPECT_TRUE(sweep(host, u"dashboard under the minimised Guandan window"_s));
    ASSERT_TRUE(openGameCenter(host, strings));
    EXPECT_TRUE(sweep(host, u"Game Center under the minimised Guandan window"_s));
}

TEST(ResizeSweepScenario, DashboardPagesChatsAndDialogsInEnglish)
{
    sweepDashboard("en");
}

TEST(ResizeSweepScenario, DashboardPagesChatsAndDialogsInChinese)
{
    sweepDashboard("zh");
}

TEST(ResizeSweepScenario, ColorClashTableHostAndJoinedInEnglish)
{
    sweepColorClash("en");
}

TEST(ResizeSweepScenario, ColorClashTableHostAndJoinedInChinese)
{
    sweepColorClash("zh");
}

TEST(ResizeSweepScenario, WerewolfTableHostAndJoinedInEnglish)
{
    sweepWerewolf("en");
}

TEST(ResizeSweepScenario, WerewolfTableHostAndJoinedInChinese)
{
    sweepWerewolf("zh");
}

TEST(ResizeSweepScenario, DrawingTelephoneRoundHostAndJoinedInEnglish)
{
    sweepDrawingTelephone("en");
}

TEST(ResizeSweepScenario, DrawingTelephoneRoundHostAndJoinedInChinese)
{
    sweepDrawingTelephone("zh");
}

TEST(ResizeSweepScenario, HoldemHandHostAndJoinedInEnglish)
{
    sweepHoldem("en");
}

TEST(ResizeSweepScenario, HoldemHandHostAndJoinedInChinese)
{
    sweepHoldem("zh");
}

} // namespace resize_sweep
