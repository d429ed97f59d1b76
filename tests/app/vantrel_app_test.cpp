// The root view: merging launch inputs, watching the version, and keeping the
// native call window in step with the controller's call.
#include "app/vantrel_app.h"

#include "application/transfer_app_controller/controller_fixture.h"
#include "infrastructure/call_window/platform_call_window_control.h"
#include "support/await.h"
#include "support/platform_channel_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Each test builds its own VantrelApp from inputs() and drives it through setInputs(), setCall()
// or handleApplicationState(). What the view sends to the native call window is recorded by
// callWindow, which belongs to the fixture and not to the view, so pushes() still works after a
// view is gone.
struct RootViewFixture : ::testing::Test
{
    QTemporaryDir folder;
    ControllerSide side;
    // Initialised from side, so side has to stay declared above it. The pointer is borrowed and
    // must not be deleted here.
    TransferAppController *controller = &side.make();
    PlatformChannelFixture callWindow{u"vantrel/call_window"_s};

    void SetUp() override
    {
        // Both answers are in place before a test builds its view, because the view pushes its
        // first state without waiting for a call to exist.
        callWindow.answer(u"setCallWindowState"_s, ChannelValue());
        callWindow.answer(u"enterFloatingCallWindow"_s, true);
    }

    // Writes the file on first use, with its own name as content, and a later request for the same
    // name leaves it alone. Writing comes first because canonicalFilePath() is empty for a missing
    // file. The canonical form matters where the temporary folder lies behind a symbolic link: the
    // tests compare these strings with launchFiles() exactly.
    QString file(const QString &name)
    {
        const QString path = folder.filePath(name);
        if (!QFileInfo::exists(path))
            writeFile(path, name.toUtf8());
        return QFileInfo(path).canonicalFilePath();
    }

    // Every call starts from new Inputs, so its appVersion is a different future from that of an
    // earlier call. The version test depends on this.
    VantrelApp::Inputs inputs(QStringList files = {}, QString text = {})
    {
        VantrelApp::Inputs inputs;
        inputs.controller = controller;
        inputs.launchFiles = std::move(files);
        inputs.launchText = std::move(text);
        return inputs;
    }

    // The (active, video) pairs pushed so far.
    QList<std::pair<bool, bool>> pushes() const
    {
        QList<std::pair<bool, bool>> pairs;
        // One pair per recorded call, oldest first and with repeats kept, so a test notices a
        // superfluous push as well as a lacking one.
        for (const ChannelValue &arguments : callWindow.argumentsOf(u"setCallWindowState"_s))
            pairs.append({arguments.value(u"active").toBool(), arguments.value(u"video").toBool()});
        return pairs;
    }

    // Sets the controller's call and lets its change notification arrive.
    void setCall(std::optional<LanCallSession> call)
    {
        // The call is set first, then a new warning text makes the controller announce a change;
        // the counter keeps the texts distinct ("change 1", "change 2"). wait() counts only
        // signals emitted while it runs, so this relies on the notification coming through the
        // event loop.
        TransferAppControllerProbe::setActiveCall(*controller, std::move(call));
        QSignalSpy changed(controller, &TransferAppController::changed);
        TransferAppControllerProbe::rememberLocalNetworkWarning(
            *controller, u"change "_s + QString::number(++_changes));
        // A failed assertion here returns from this helper only; the calling test carries on.
        ASSERT_TRUE(changed.wait(5000));
        QCoreApplication::processEvents();
    }

    static LanCallSession call(LanCallStatus status, LanCallKind kind)
    {
        LanCallSession session;
        session.callId = u"call-1"_s;
        session.deviceId = u"peer"_s;
        session.kind = kind;
        session.status = status;
        return session;
    }

    static void settle()
    {
        // Several passes give work queued by one pass a chance to run in the next. No time is
        // waited for, so anything slower needs QTest::qWaitFor.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

private:
    int _changes = 0;
};

} // namespace

TEST_F(RootViewFixture, LaunchFilesMergeWithoutRepeatsAndRebuildOnlyOnChange)
{
    const QString a = file(u"a.txt"_s);
    const QString b = file(u"b.txt"_s);
    // Three entries go in and one stays: the second a is a repeat, and the folder is not taken as
    // a launch file.
    VantrelApp app(inputs({a, a, folder.path()}));
    EXPECT_EQ(app.launchFiles(), QStringList{a});

    const int builds = app.buildCount();
    app.setInputs(inputs({a}));
    EXPECT_EQ(app.buildCount(), builds) << "repeating a present file does not rebuild";

    app.setInputs(inputs({a, b}));
    EXPECT_EQ(app.launchFiles(), (QStringList{a, b}));
    EXPECT_EQ(app.buildCount(), builds + 1);

    // A file deleted since drops out at the next merge.
    ASSERT_TRUE(QFile::remove(a));
    const QString c = file(u"c.txt"_s);
    // Only c is handed in, yet b stays, since new inputs add to the list: a and b, less the
    // deleted a, plus c.
    app.setInputs(inputs({c}));
    EXPECT_EQ(app.launchFiles(), (QStringList{b, c}));
}

TEST_F(RootViewFixture, ABlankLaunchTextKeepsTheOldOneAndANewOneReplacesIt)
{
    VantrelApp app(inputs({}, u"  hello  "_s));
    EXPECT_EQ(app.launchText(), u"hello"_s);
    // Surrounding spaces are trimmed, so three spaces leave nothing and count as no new text.
    app.setInputs(inputs({}, u"   "_s));
    EXPECT_EQ(app.launchText(), u"hello"_s);
    app.setInputs(inputs({}, u" world "_s));
    EXPECT_EQ(app.launchText(), u"world"_s);
}

TEST_F(RootViewFixture, RemovingLaunchFilesChangesOnlyWhatItNames)
{
    const QString a = file(u"a.txt"_s);
    const QString b = file(u"b.txt"_s);
    VantrelApp app(inputs({a, b}));
    const int builds = app.buildCount();
    // Neither an empty list nor a path the view does not hold may cost a rebuild.
    app.removeLaunchFiles({});
    app.removeLaunchFiles({folder.filePath(u"other.txt"_s)});
    EXPECT_EQ(app.buildCount(), builds);
    EXPECT_EQ(app.launchFiles(), (QStringList{a, b}));
    app.removeLaunchFiles({a});
    EXPECT_EQ(app.launchFiles(), QStringList{b});
    EXPECT_EQ(app.buildCount(), builds + 1);
}

TEST_F(RootViewFixture, TheCallWindowHearsOnlyChangesOfItsTwoValues)
{
    {
        // The inner scope ends the view before the test does, so that the push made on its removal
        // can be checked below.
        VantrelApp app(inputs());
        settle();
        EXPECT_EQ(pushes(), (QList<std::pair<bool, bool>>{{false, false}}));

        setCall(call(LanCallStatus::ringing, LanCallKind::audio));
        app.handleApplicationState(Qt::ApplicationInactive);
        settle();
        EXPECT_EQ(pushes().size(), 1) << "a ringing call does not float";
        EXPECT_FALSE(callWindow.methodsCalled().contains(u"enterFloatingCallWindow"_s));

        setCall(call(LanCallStatus::connecting, LanCallKind::audio));
        // Connecting and active together add a single (true, false), and leaving the foreground
        // now asks for the floating window exactly once.
        setCall(call(LanCallStatus::active, LanCallKind::audio));
        app.handleApplicationState(Qt::ApplicationInactive);
        settle();
        EXPECT_EQ(pushes(), (QList<std::pair<bool, bool>>{{false, false}, {true, false}}));
        EXPECT_EQ(callWindow.methodsCalled().count(u"enterFloatingCallWindow"_s), 1);

        setCall(call(LanCallStatus::active, LanCallKind::video));
        setCall(std::nullopt);
        // The second hang-up repeats (false, false) and is not pushed, which leaves four pairs.
        setCall(std::nullopt);
        EXPECT_EQ(pushes(), (QList<std::pair<bool, bool>>{
                                {false, false}, {true, false}, {true, true}, {false, false}}));
    }
    settle();
    // The last pair was already (false, false), so a fifth shows that removal pushes without
    // comparing.
    EXPECT_EQ(pushes().size(), 5) << "removing the view always pushes (no, no)";
    EXPECT_EQ(pushes().back(), (std::pair<bool, bool>{false, false}));
}

TEST_F(RootViewFixture, AnotherControllerIsToldToTheCallWindowEvenWhenNothingDiffers)
{
    VantrelApp app(inputs());
    settle();
    ControllerSide other;
    VantrelApp::Inputs next = inputs();
    next.controller = &other.make();
    app.setInputs(next);
    settle();
    // Neither controller has a call, so the second pair can only come from the switch.
    EXPECT_EQ(pushes(), (QList<std::pair<bool, bool>>{{false, false}, {false, false}}));
}

TEST_F(RootViewFixture, OnlyTheWatchedVersionFutureCountsAndOnlyWhileTheViewExists)
{
    VantrelApp::Inputs first = inputs();
    VantrelApp app(first);
    VantrelApp::Inputs second = inputs();
    app.setInputs(second);
    // The local Inputs share their future with the copy the view received, so completing it here
    // is what a watching view would hear.
    first.appVersion.complete(u"0.9 (1)"_s);
    settle();
    EXPECT_EQ(app.appVersion(), std::nullopt) << "a replaced future is ignored";
    second.appVersion.complete(u"1.0.8 (202606180047)"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.appVersion().has_value(); }, 5000));
    EXPECT_EQ(app.appVersion(), u"1.0.8 (202606180047)"_s);

    VantrelApp::Inputs late = inputs();
    {
        VantrelApp removed(late);
    }
    // There is nothing to compare afterwards; the test passes if the late completion runs without
    // harm.
    late.appVersion.complete(u"2.0"_s); // must not touch the removed view
    settle();
}

// The dashboard's games entry opens the hub over the packaged catalog; a
// refresh, the version's arrival and a return to the foreground each give the
// home a new snapshot.
TEST_F(RootViewFixture, TheGamesEntryShowsTheHubAndEachReloadGivesANewSnapshot)
{
    VantrelApp::Inputs in = inputs();
    in.gameCatalogPath =
        QStringLiteral(VANTREL_TEST_SOURCE_DIR "/../assets/game_catalog/local_catalog.json");
    std::function<void()> gameEntry;
    // A bare widget stands in for the dashboard. The builder keeps the games entry it is given,
    // and the slot's second member replaces it when newer inputs arrive. gameEntry is captured by
    // reference and so is declared before app.
    VantrelApp app(in, [&](const DashboardInputs &dashboard, QWidget *parent) -> DashboardSlot {
        gameEntry = dashboard.onGameEntry;
        return {new QWidget(parent),
                [&](const DashboardInputs &next) { gameEntry = next.onGameEntry; }};
    });
    app.resize(1280, 720);
    app.show();
    ASSERT_TRUE(gameEntry);
    gameEntry();
    ASSERT_TRUE(app.home()->gameHomeScreen());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return app.home()->displayedSnapshot().has_value(); }, 30000));
    // The five games, and in a build with the sample catalog (the default)
    // the eight sample mini apps after them, served by the program itself.
    QStringList ids;
    for (const GamePackageManifest &package : app.home()->displayedSnapshot()->runnablePackages())
        ids.append(package.id);
    const QStringList builtIn{u"guandan"_s, u"texas_holdem"_s, u"color_clash"_s,
                              u"drawing_telephone"_s, u"werewolf"_s};
    if (VANTREL_TEST_MINI_APP_SAMPLES) {
        ASSERT_EQ(ids.size(), 13) << ids.join(u' ').toStdString();
        EXPECT_EQ(ids.mid(0, 5), builtIn);
        for (const GamePackageManifest &package :
             app.home()->displayedSnapshot()->runnablePackages().mid(5)) {
            EXPECT_EQ(package.packageFormat, GamePackageFormat::vrma);
            // A missing address becomes an empty string and fails the prefix check.
            EXPECT_TRUE(package.artifactUrl.value_or(QString()).startsWith(u"http://127.0.0.1:"_s));
        }
    } else {
        EXPECT_EQ(ids, builtIn);
    }

    // Futures are compared by identity, since reloading the same catalog may give equal content.
    const VantrelApp::GameHomeSnapshotFuture first = app.gameHomeSnapshotFuture();
    app.home()->refreshGameHome();
    const VantrelApp::GameHomeSnapshotFuture second = app.gameHomeSnapshotFuture();
    EXPECT_FALSE(second.isSameAs(first));
    app.handleApplicationState(Qt::ApplicationActive);
    EXPECT_FALSE(app.gameHomeSnapshotFuture().isSameAs(second));
    in.appVersion.complete(u"1.2.0"_s);
    // Read before the event loop runs again: the version's arrival is delivered there, so this is
    // still the future from before it.
    const VantrelApp::GameHomeSnapshotFuture third = app.gameHomeSnapshotFuture();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !app.gameHomeSnapshotFuture().isSameAs(third); }, 5000));
}
