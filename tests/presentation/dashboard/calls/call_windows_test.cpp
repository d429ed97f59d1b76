// The call windows over a dashboard: the window each call shows, the panel's
// contents and buttons, dragging and measuring, minimize and restore through
// the dashboard's mark, the video stage and its swap, the full-screen dialog,
// the compact bar and the failure snack bar, against a recording call source.
#include "../../widgets/view_fixtures.h"
#include "presentation/dashboard/calls/call_actions.h"
#include "presentation/dashboard/calls/call_controls.h"
#include "presentation/dashboard/calls/call_operations.h"
#include "presentation/dashboard/calls/call_panel_surface.h"
#include "presentation/dashboard/calls/call_video_window.h"
#include "presentation/dashboard/calls/call_windows.h"
#include "presentation/dashboard/calls/fullscreen_call_dialog.h"
#include "presentation/dashboard/calls/video_call_stage.h"
#include "presentation/kit/line_limited_label.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/kit/theme.h"
#include "support/await.h"
#include "support/recording_call_window_source.h"
#include "support/recording_dashboard_source.h"
#include "tools/layout_check.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

using test::callOf;

using test::FakeCallMedia;

// Puts the call windows on a real dashboard whose two sources are recording fakes, so a test sets
// state, publishes it and reads the widgets. Presses travel the other way: from a button through
// the handlers to the call source, which logs each operation as a short text such as "muted
// false". Minimizing is kept in the dashboard's state, while the call, its media and its flags are
// in the call source. Whatever a test changes in these has to be set before the publish that shows
// it, and the views have to settle before they are read.
struct CallWindowsFixture : ::testing::Test
{
    // Members are destroyed in reverse order, so the dashboard goes before the platform and the
    // sources it was built with.
    test::Platform platform;
    std::shared_ptr<test::RecordingDashboardSource> board =
        std::make_shared<test::RecordingDashboardSource>();
    std::shared_ptr<test::RecordingCallWindowSource> calls =
        std::make_shared<test::RecordingCallWindowSource>();
    std::unique_ptr<TransferDashboard> dashboard;
    // Neither of these two is deleted by the fixture; both are created with the dashboard as their
    // first argument.
    CallWindows *windows = nullptr;
    CallActions *handlers = nullptr;
    // The clock the windows read. The tests expect an elapsed time of 01:07 here, which puts the
    // start of the sample calls at 09:00:00.
    QDateTime now = QDateTime(QDate(2026, 1, 5), QTime(9, 1, 7));
    // The windows read this through a callback. Changing it sends no signal, so a test publishes
    // afterwards.
    qreal keyboard = 0;

    CallWindowsFixture()
    {
        // English is fixed because many tests compare with literal English texts.
        board->state.languageCode = u"en"_s;
        // One controller feeds both: a call change is a dashboard change too.
        QObject::connect(calls.get(), &CallWindowSource::changed, board.get(),
                         [this] { board->publish(); });
        TransferDashboard::Config config;
        config.onGameEntry = [] {};
        dashboard = std::make_unique<TransferDashboard>(board, config, nullptr, platform.actions,
                                                        createQtMediaPlayback);
        // At 1100 wide there is room for the widest panel, 720, with space on both sides.
        dashboard->resize(1100, 800);
        windows = new CallWindows(dashboard.get(), calls, [this] { return now; });
        // The dashboard's call handlers, as the application binds them.
        handlers =
            new CallActions(dashboard.get(), std::make_shared<test::CallSourceOperations>(calls));
        windows->useHandlers(handlers);
        windows->setKeyboardInset([this] { return keyboard; });
        // A Qt widget counts as visible only when its ancestors are shown, so the visibility
        // checks depend on this.
        dashboard->show();
        test::settleViews();
    }

    CallSessionOverlay *overlay() const { return windows->overlay(); }
    CallPanelSurface *panel() const { return overlay()->panel(); }

    // Replaces call and media together and publishes once. Leaving out the media argument sets it
    // to null, so media from an earlier step does not carry over, but flags and status message do.
    void show(std::optional<LanCallSession> call, FakeCallMedia *media = nullptr)
    {
        calls->state.call = std::move(call);
        calls->state.media = media;
        calls->publish();
        test::settleViews();
    }

    // Clicks the middle of a widget that must be visible. A failed check leaves this helper, not
    // the test that called it. The widget is not touched after the click, because the click may
    // have deleted it.
    void click(QWidget *widget)
    {
        ASSERT_TRUE(widget);
        ASSERT_TRUE(widget->isVisible());
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        test::settleViews();
    }
};

TEST_F(CallWindowsFixture, WithoutACallTheLayerIsHiddenAndRunsNoTimer)
{
    show(std::nullopt);
    EXPECT_EQ(overlay()->form(), CallWindowForm::none);
    EXPECT_FALSE(overlay()->isVisible());
    // The small windows do not exist at all without a call, which is more than being hidden.
    EXPECT_FALSE(overlay()->miniWindow());
    EXPECT_FALSE(overlay()->compactBar());
    EXPECT_TRUE(overlay()->findChildren<QTimer *>().isEmpty() ||
                std::none_of(overlay()->findChildren<QTimer *>().begin(),
                             overlay()->findChildren<QTimer *>().end(),
                             [](QTimer *t) { return t->isActive(); }));
}

TEST_F(CallWindowsFixture, PanelWidthAndContentsFollowTheCall)
{
    struct Case
    {
        LanCallSession call;
        bool minimized;
        qreal keyboard;
        int width;
        bool stage;
        bool acceptDecline;
        bool close;
        bool controls;
    };
    // Voice panels are 520 wide and video panels 720. The second row is minimized with the
    // keyboard open and still expects the full panel, since a ringing incoming call has to offer
    // accept and decline. A failed call swaps the control row for the close button but keeps its
    // stage.
    const Case cases[] = {
        // A voice call never shrinks, minimized or with the keyboard open.
        {callOf(LanCallKind::audio, LanCallDirection::outgoing, LanCallStatus::active), true, 300,
         520, false, false, false, true},
        {callOf(LanCallKind::video, LanCallDirection::incoming, LanCallStatus::ringing), true, 300,
         720, false, true, false, false},
        {callOf(LanCallKind::video, LanCallDirection::outgoing, LanCallStatus::failed), true, 0,
         720, true, false, true, false},
        {callOf(LanCallKind::video, LanCallDirection::outgoing, LanCallStatus::ringing), false, 0,
         720, true, false, false, true},
    };
    for (const Case &c : cases) {
        keyboard = c.keyboard;
        // The minimized mark counts for the call whose id is stored with it, so the row's own id
        // goes in as well. Keyboard and mark are set before show(), which publishes.
        dashboard->updateState([&](TransferDashboard::State &state) {
            state.isCallWindowMinimized = c.minimized;
            state.minimizedCallId = c.call.callId;
        });
        show(c.call);
        // Names the failing row by its status text.
        SCOPED_TRACE(
            callStatusText(TransferStrings(TransferLanguage::english), c.call).toStdString());
        ASSERT_EQ(overlay()->form(), CallWindowForm::panel);
        EXPECT_EQ(panel()->width(), c.width);
        EXPECT_EQ(panel()->stage()->isVisible(), c.stage);
        EXPECT_EQ(panel()->acceptButton()->isVisible(), c.acceptDecline);
        EXPECT_EQ(panel()->declineButton()->isVisible(), c.acceptDecline);
        EXPECT_EQ(panel()->closeButton()->isVisible(), c.close);
        EXPECT_EQ(panel()->controls()->isVisible(), c.controls);
        // Centred 12 below the top, once measured.
        EXPECT_EQ(panel()->y(), 12);
        // In a layer 1100 wide the voice panel stands at x 290 and a video panel at 190.
        EXPECT_EQ(panel()->x(), (overlay()->width() - c.width) / 2);
    }
    // Pointer input outside the panel goes to the layout below.
    EXPECT_EQ(overlay()->mask(), QRegion(panel()->geometry()));
}

// On a phone held upright the connected call's panel keeps its whole row of
// controls inside it, the red end button too, in the languages with the
// longest labels.
TEST_F(CallWindowsFixture, AtPhoneWidthEveryControlStandsInsideThePanel)
{
    // Narrower than the wide layout allows: it goes narrow first.
    for (int step = 0; step < 2; ++step) {
        dashboard->resize(360, 780);
        test::settleViews();
    }
    // Were the window still wider than 360, the checks below could pass without testing the narrow
    // case.
    ASSERT_EQ(dashboard->width(), 360);
    // The dashboard owns this media through the parent, so it lasts through all four languages.
    auto *media = new FakeCallMedia(LanCallKind::video);
    media->setParent(dashboard.get());
    // Assigning the whole struct puts the flags not named here back to their defaults.
    calls->state.flags = {.hasMedia = true, .isSpeakerOn = true, .canSwitchCamera = true};
    for (const char *code : {"es", "zh", "ru", "en"}) {
        SCOPED_TRACE(code);
        // No separate publish is needed: show() publishes the call source, and the fixture's
        // connection passes that on to the dashboard source.
        board->state.languageCode = QString::fromLatin1(code);
        show(callOf(LanCallKind::video, LanCallDirection::outgoing, LanCallStatus::active), media);
        ASSERT_EQ(overlay()->form(), CallWindowForm::panel);
        const QRect inside = panel()->rect();
        for (CallControlButton *button : panel()->controls()->buttons()) {
            // A button's own geometry is relative to its direct parent, so it is mapped into the
            // panel before the comparison.
            const QRect box(button->mapTo(panel(), QPoint(0, 0)), button->size());
            EXPECT_TRUE(inside.contains(box)) << button->text().toStdString();
            // Spaces and line breaks are dropped on both sides, so a label wrapped as "End" and
            // "call" still equals "End call", while a shortened one does not.
            const auto bare = [](QString text) { return text.remove(u' ').remove(u'\n'); };
            EXPECT_EQ(bare(button->shownLabel()), bare(button->text()))
                << "the label is cut: " << button->shownLabel().toStdString();
        }
        const Json found = test::layoutFaults();
        EXPECT_TRUE(found["faults"].empty()) << found["faults"].dump();
    }
}

TEST_F(CallWindowsFixture, ButtonsReachTheirOperations)
{
    show(callOf(LanCallKind::video, LanCallDirection::incoming, LanCallStatus::ringing));
    click(panel()->acceptButton());
    // The recording source logs the accept without changing the call, so the panel is still
    // ringing and decline can be pressed too.
    click(panel()->declineButton());
    EXPECT_EQ(calls->calls, (QStringList{u"accept"_s, u"reject"_s}));

    FakeCallMedia media;
    // Both flags start as true, so their toggles must send false. The speaker flag also gives its
    // button the active look checked below.
    calls->state.flags.isMuted = true;
    calls->state.flags.isSpeakerOn = true;
    show(callOf(LanCallKind::video, LanCallDirection::incoming, LanCallStatus::active), &media);
    // Accept and reject are still in the log from the first part.
    calls->calls.clear();
    // The row is fetched once and used again after the next show(), so it relies on the panel
    // keeping its control row while the call changes.
    CallControlRow *row = panel()->controls();
    click(row->button(CallControl::mute));
    click(row->button(CallControl::speaker));
    click(row->button(CallControl::camera));
    click(row->button(CallControl::end));
    // Each toggle passes the opposite of the current flag.
    EXPECT_EQ(calls->calls,
              (QStringList{u"muted false"_s, u"speaker false"_s, u"camera false"_s, u"end"_s}));
    EXPECT_EQ(row->button(CallControl::speaker)->entry().look, CallControlLook::active);

    // Without media the media buttons do nothing.
    show(callOf(LanCallKind::video, LanCallDirection::outgoing, LanCallStatus::ringing));
    calls->calls.clear();
    EXPECT_FALSE(row->button(CallControl::mute)->isEnabled());
    // The press is sent to the disabled button all the same, and the log has to stay empty.
    QTest::mouseClick(row->button(CallControl::mute), Qt::LeftButton);
    EXPECT_TRUE(calls->calls.isEmpty());
}

TEST_F(CallWindowsFixture, AFailedOperationShowsTheTranslatedSnackBar)
{
    // Makes the source's operations fail with this text.
    calls->failure = u"Another LAN call is already in progress."_s;
    show(callOf(LanCallKind::audio, LanCallDirection::outgoing, LanCallStatus::active));
    click(panel()->controls()->button(CallControl::end));
    // The message may come later than the settling in click(), so the test waits for it.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !SnackBarHost::of(dashboard.get())->currentText().isEmpty(); }));
    const TransferStrings en(TransferLanguage::english);
    // The source's raw reason goes through the translation table before it is put behind the
    // prefix.
    EXPECT_EQ(SnackBarHost::of(dashboard.get())->currentText(),
              u"LAN call failed: "_s + en.callErrorMessage(*calls->failure));
    EXPECT_FALSE(SnackBarHost::of(dashboard.get())->currentText().contains(u"Bad state"_s));
}

TEST_F(CallWindowsFixture, AFailedCallShowsItsReasonAndClosesThroughEnd)
{
    // The reason has to be in the state before show() publishes the failed call.
    calls->state.statusMessage = u"Call declined."_s;
    show(callOf(LanCallKind::video, LanCallDirection::outgoing, LanCallStatus::failed));
    const TransferStrings en(TransferLanguage::english);
    EXPECT_EQ(panel()->statusText(), u"Call failed"_s);
    EXPECT_EQ(panel()->errorText(), en.callErrorMessage(u"Call declined."_s));
    click(panel()->closeButton());
    // Closing a failed call has no operation of its own: it sends the same "end" as the red
    // button.
    EXPECT_EQ(calls->calls, QStringList{u"end"_s});
    calls->state.statusMessage = u""_s;
    show(callOf(LanCallKind::video, LanCallDirection::outgoing, LanCallStatus::failed));
    EXPECT_TRUE(panel()->errorText().isEmpty());
}

// The line that carries a failed call's reason also carries the notice about a missing device
// while a call is running.
TEST_F(CallWindowsFixture, ACallWithoutMicrophoneOrCameraSaysSoUnderItsStatus)
{
    calls->state.flags.isMicrophoneMissing = true;
    show(callOf(LanCallKind::audio, LanCallDirection::outgoing, LanCallStatus::active));
    EXPECT_EQ(panel()->statusText(), u"In voice call with Office PC"_s);
    // The voice note's words for the same missing microphone.
    EXPECT_EQ(panel()->errorText(), u"No microphone to record from."_s);
    // Replacing all the flags also clears the missing microphone, so the camera's text has to
    // stand alone.
    calls->state.flags = {.isCameraMissing = true};
    show(callOf(LanCallKind::video, LanCallDirection::outgoing, LanCallStatus::active));
    EXPECT_EQ(panel()->errorText(), TransferStrings(TransferLanguage::english).noCamera());
    // With both devices back, the next publish has to empty the line again.
    calls->state.flags = {};
    show(callOf(LanCallKind::video, LanCallDirection::outgoing, LanCallStatus::active));
    EXPECT_TRUE(panel()->errorText().isEmpty());
}

// The panel's size is known only after a first layout, so one more pass places it by that size. A
// second measurement that asked for yet another pass could go on without end, and the counter
// guards against that.
TEST_F(CallWindowsFixture, MeasuringSettlesAfterOneRelayout)
{
    show(callOf(LanCallKind::audio, LanCallDirection::outgoing, LanCallStatus::active));
    ASSERT_TRUE(overlay()->panelSize());
    EXPECT_EQ(*overlay()->panelSize(), QSizeF(panel()->size()));
    EXPECT_EQ(overlay()->measureRelayouts(), 1);
    // Publishing an unchanged call must not start another pass.
    calls->publish();
    calls->publish();
    test::settleViews();
    EXPECT_EQ(overlay()->measureRelayouts(), 1);
}

TEST_F(CallWindowsFixture, DraggingMovesThePanelWithinTheLayerAndANewCallResetsIt)
{
    show(callOf(LanCallKind::audio, LanCallDirection::outgoing, LanCallStatus::active));
    const QPoint start = panel()->pos();
    const QPoint grip(20, panel()->height() / 2);
    QTest::mousePress(panel(), Qt::LeftButton, {}, grip);
    // The move names the left button as held and no button as its cause, which is what a widget
    // receives during a drag. Local and global positions both carry the same shift, and the panel
    // has to follow by exactly that much.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(-60, 40)),
                     panel()->mapToGlobal(QPointF(grip + QPoint(-60, 40))), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(panel(), &move);
    EXPECT_EQ(panel()->pos(), start + QPoint(-60, 40));
    // Far beyond the edge: clamped 8 inside.
    const QPoint far = panel()->mapFromGlobal(QPoint(-5000, -5000));
    QMouseEvent away(QEvent::MouseMove, QPointF(far), QPointF(-5000, -5000), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(panel(), &away);
    QTest::mouseRelease(panel(), Qt::LeftButton, {}, panel()->rect().center());
    EXPECT_EQ(panel()->pos(), QPoint(8, 8));
    // The stored offset is the clamped position inside the layer, not the distance dragged.
    EXPECT_EQ(overlay()->panelOffset(), QPointF(8, 8));

    // The same call again keeps the place; a smaller window clamps it again.
    overlay()->resize(400, 300);
    EXPECT_EQ(panel()->pos(), QPoint(8, 8));
    // The layer gets its width back before the centre is worked out again.
    overlay()->resize(1100, 800);

    // A different call id drops the dragged place. At 1100 wide the panel returns to x 290, y 12.
    show(
        callOf(LanCallKind::audio, LanCallDirection::outgoing, LanCallStatus::active, u"call-2"_s));
    EXPECT_FALSE(overlay()->panelOffset());
    EXPECT_EQ(panel()->pos(), QPoint((overlay()->width() - 520) / 2, 12));
}

TEST_F(CallWindowsFixture, MinimizeShowsTheMiniWindowAndATapRestores)
{
    FakeCallMedia media;
    // A voice call and a ringing video call cannot be minimized.
    show(callOf(LanCallKind::audio, LanCallDirection::outgoing, LanCallStatus::active), &media);
    // The action is called directly, so the refusal is tested whether or not such a call offers it
    // in a menu.
    windows->actions().minimize();
    EXPECT_FALSE(dashboard->state().isCallWindowMinimized);
    show(callOf(LanCallKind::video, LanCallDirection::outgoing, LanCallStatus::ringing), &media);
    windows->actions().minimize();
    EXPECT_FALSE(dashboard->state().isCallWindowMinimized);

    show(callOf(LanCallKind::video, LanCallDirection::outgoing, LanCallStatus::active), &media);
    QMenu *menu = panel()->controls()->moreMenu();
    ASSERT_TRUE(menu);
    QAction *minimize = nullptr;
    // The entry is found by its data and not its text, so the lookup does not depend on the
    // language.
    for (QAction *action : menu->actions()) {
        if (action->data().toInt() == int(CallMoreAction::minimize))
            minimize = action;
    }
    ASSERT_TRUE(minimize);
    minimize->trigger();
    test::settleViews();
    // The id is stored beside the flag so that the mark belongs to this call and a later one opens
    // at full size.
    EXPECT_EQ(dashboard->state().minimizedCallId, u"call-1"_s);
    ASSERT_EQ(overlay()->form(), CallWindowForm::miniWindow);
    FloatingCallMiniWindow *mini = overlay()->miniWindow();
    ASSERT_TRUE(mini);
    // The window is 184 x 124 and keeps 14 from the top and the right edge: in a layer 1100 wide
    // it stands at x 902.
    EXPECT_EQ(mini->geometry(), QRect(overlay()->width() - 184 - 14, 14, 184, 124));
    EXPECT_EQ(mini->nameText(), u"Office PC"_s);
    EXPECT_EQ(mini->elapsedText(), u"01:07"_s);
    // The media is there but no video has been attached, so the placeholder shows.
    EXPECT_EQ(mini->video()->placeholderText(), u"Preparing call media..."_s);
    EXPECT_EQ(overlay()->mask(), QRegion(mini->geometry()));

    // Dragging moves it and is no tap.
    QTest::mousePress(mini, Qt::LeftButton, {}, QPoint(40, 40));
    // From the press at 40, 40 to 10, 60 is 30 to the left and 20 down, so the top goes from 14 to
    // 34.
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 60), mini->mapToGlobal(QPointF(10, 60)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(mini, &move);
    QTest::mouseRelease(mini, Qt::LeftButton, {}, QPoint(10, 60));
    test::settleViews();
    EXPECT_EQ(mini->pos(), QPoint(overlay()->width() - 184 - 14 - 30, 34));
    EXPECT_TRUE(dashboard->state().isCallWindowMinimized);

    // The elapsed time follows the clock once a second.
    now = now.addSecs(3600);
    ASSERT_TRUE(test::waitUntil([&] { return mini->elapsedText() == u"1:01:07"_s; }));

    // The end button ends; a tap anywhere else restores.
    click(mini->endButton());
    EXPECT_EQ(calls->calls.back(), u"end"_s);
    QTest::mouseClick(mini, Qt::LeftButton, {}, QPoint(30, 30));
    test::settleViews();
    EXPECT_FALSE(dashboard->state().isCallWindowMinimized);
    EXPECT_EQ(overlay()->form(), CallWindowForm::panel);
    // Restoring deletes the small window instead of hiding it.
    EXPECT_FALSE(overlay()->miniWindow());

    // A minimized call that fails shows the panel again.
    windows->actions().minimize();
    show(callOf(LanCallKind::video, LanCallDirection::outgoing, LanCallStatus::failed), &media);
    EXPECT_EQ(overlay()->form(), CallWindowForm::panel);
}

TEST_F(CallWindowsFixture, EndingFromASmallWindowRemovesItSafely)
{
    // The controller clears the call and notifies while the end button's
    // click is still being handled: the window must outlive that click.
    calls->endClearsCall = true;
    FakeCallMedia media;
    const auto active =
        callOf(LanCallKind::video, LanCallDirection::outgoing, LanCallStatus::active);
    // The mark is set before the call appears, with the same id, so the first publish already
    // opens the mini window.
    dashboard->updateState([&](TransferDashboard::State &state) {
        state.isCallWindowMinimized = true;
        state.minimizedCallId = active.callId;
    });
    show(active, &media);
    ASSERT_TRUE(overlay()->miniWindow());
    // A QPointer turns null when its object is destroyed, so the check below proves that the
    // window was deleted. The settling in click() gives a delayed deletion time to run.
    QPointer<FloatingCallMiniWindow> mini = overlay()->miniWindow();
    click(mini->endButton());
    EXPECT_EQ(overlay()->form(), CallWindowForm::none);
    EXPECT_FALSE(mini);

    // Another call (not minimized) while the keyboard is open.
    keyboard = 200;
    // This id differs from the minimized one, so the open keyboard decides and the compact bar
    // shows instead of the mini window.
    show(callOf(LanCallKind::video, LanCallDirection::outgoing, LanCallStatus::active, u"call-2"_s),
         &media);
    ASSERT_TRUE(overlay()->compactBar());
    QPointer<CompactCallMiniBar> bar = overlay()->compactBar();
    click(bar->controls()->button(CallControl::end));
    EXPECT_EQ(overlay()->form(), CallWindowForm::none);
    EXPECT_FALSE(bar);
    EXPECT_EQ(calls->calls, (QStringList{u"end"_s, u"end"_s}));
}

TEST_F(CallWindowsFixture, TheKeyboardShowsTheCompactBar)
{
    keyboard = 280;
    show(callOf(LanCallKind::video, LanCallDirection::outgoing, LanCallStatus::connecting));
    ASSERT_EQ(overlay()->form(), CallWindowForm::compactBar);
    CompactCallMiniBar *bar = overlay()->compactBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->width(), 560);
    // QRect::bottom() is one less than the real edge, hence the added 1. In a layer 800 high the
    // bar ends at 724, and the keyboard's 280 does not enter into that.
    EXPECT_EQ(bar->geometry().bottom() + 1, overlay()->height() - 76);
    QList<bool> enabled;
    for (CallControlButton *button : bar->controls()->buttons())
        enabled.append(button->isEnabled());
    // Without media the last button alone works, so a call that is still connecting can be ended.
    EXPECT_EQ(enabled, (QList<bool>{false, false, false, false, true}));
    EXPECT_EQ(bar->thumbnail()->size(), QSize(54, 44));
    EXPECT_EQ(bar->elapsedText(), u"01:07"_s);

    FakeCallMedia media;
    show(callOf(LanCallKind::video, LanCallDirection::outgoing, LanCallStatus::active), &media);
    enabled.clear();
    // The same bar is read after show(), so it has to survive the call becoming active.
    for (CallControlButton *button : bar->controls()->buttons())
        enabled.append(button->isEnabled());
    EXPECT_EQ(enabled, (QList<bool>{true, true, true, true, true}));
    click(bar->controls()->button(CallControl::mute));
    EXPECT_EQ(calls->calls, QStringList{u"muted true"_s});

    // The publish makes the layer read the keyboard height again, which brings back the panel and
    // removes the bar.
    keyboard = 0;
    calls->publish();
    test::settleViews();
    EXPECT_EQ(overlay()->form(), CallWindowForm::panel);
    EXPECT_FALSE(overlay()->compactBar());
}

TEST_F(CallWindowsFixture, TheStageShowsPlaceholdersSwapsAndMirrors)
{
    FakeCallMedia media;
    show(callOf(LanCallKind::video, LanCallDirection::outgoing, LanCallStatus::connecting), &media);
    VideoCallStage *stage = panel()->stage();
    ASSERT_TRUE(stage->isVisible());
    // The stage is 16 to 9 in whole pixels: 640 wide gives 360 high.
    EXPECT_EQ(stage->height(), stage->width() * 9 / 16);
    // Before any video: preparing, no thumbnail, no swap.
    EXPECT_EQ(stage->mainWindow()->placeholderText(), u"Preparing call media..."_s);
    EXPECT_FALSE(stage->thumbnail()->isVisible());
    EXPECT_FALSE(stage->mainWindow()->isSwappable());
    // With nothing to swap, a press on the large video must not change which side it shows.
    QTest::mouseClick(stage->mainWindow(), Qt::LeftButton);
    EXPECT_FALSE(stage->showsLocalInMain());
    EXPECT_EQ(stage->labelText(), u"LAN video call"_s);

    // The peer's video arrived without a frame yet.
    media.attachRemote();
    calls->publish();
    test::settleViews();
    EXPECT_EQ(stage->mainWindow()->placeholderText(), u"Waiting for remote video..."_s);

    // The two videos have different sizes, so the frame size alone tells whose video is in the
    // large window.
    media.attachRemote({640, 360});
    media.attachLocal({320, 180});
    calls->publish();
    test::settleViews();
    EXPECT_EQ(stage->mainWindow()->shows(), CallVideoWindowView::Shows::video);
    EXPECT_EQ(stage->mainWindow()->frameSize(), QSize(640, 360));
    EXPECT_TRUE(stage->thumbnail()->isVisible());
    // The thumbnail keeps 10 from the right and bottom edges: in a stage of 640 x 360 it stands at
    // 502, 272.
    EXPECT_EQ(stage->thumbnail()->geometry(),
              QRect(stage->width() - 128 - 10, stage->height() - 78 - 10, 128, 78));
    EXPECT_TRUE(stage->thumbnail()->isMirrored());

    click(stage->thumbnail());
    // Mirroring goes with the own video and not with the window, so it moves into the large one
    // with the swap.
    EXPECT_TRUE(stage->showsLocalInMain());
    EXPECT_EQ(stage->mainWindow()->frameSize(), QSize(320, 180));
    EXPECT_TRUE(stage->mainWindow()->isMirrored());

    // Sharing the screen: the own video is not mirrored.
    calls->state.flags.isScreenSharing = true;
    calls->publish();
    test::settleViews();
    EXPECT_FALSE(stage->mainWindow()->isMirrored());
    EXPECT_EQ(stage->labelText(), u"Sharing screen"_s);

    // The own video goes away: the peer's is large again.
    media.detachLocal();
    calls->publish();
    test::settleViews();
    EXPECT_FALSE(stage->showsLocalInMain());
    EXPECT_FALSE(stage->thumbnail()->isVisible());
    EXPECT_EQ(stage->mainWindow()->frameSize(), QSize(640, 360));
}

TEST_F(CallWindowsFixture, FullScreenFollowsTheCallMinimizesAndClosesWhenItEnds)
{
    FakeCallMedia media;
    media.attachRemote({1280, 720});
    media.attachLocal({320, 180});
    show(callOf(LanCallKind::video, LanCallDirection::outgoing, LanCallStatus::active), &media);
    // Before media the stage's full-screen button is disabled.
    EXPECT_TRUE(panel()->stage()->fullscreenButton()->isEnabled());
    // The panel is swapped first, so the check that the dialog opens with the peer large shows
    // that it does not take over the panel's swap.
    click(panel()->stage()->thumbnail());
    ASSERT_TRUE(panel()->stage()->showsLocalInMain());

    click(panel()->stage()->fullscreenButton());
    FullscreenCallDialog *dialog = nullptr;
    // The dialog is looked up again on each try, because it may not exist or be visible right
    // after the click.
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = dashboard->findChild<FullscreenCallDialog *>();
        return dialog && dialog->isVisible();
    }));
    // A second press opens no second dialog.
    windows->actions().fullscreen();
    test::settleViews();
    EXPECT_EQ(dashboard->findChildren<FullscreenCallDialog *>().size(), 1);
    // It opens with the peer's video large, fitted whole.
    EXPECT_FALSE(dialog->showsLocalInMain());
    EXPECT_EQ(dialog->mainWindow()->frameSize(), QSize(1280, 720));
    EXPECT_EQ(dialog->mainWindow()->model().fit, CallVideoFit::contain);
    EXPECT_EQ(dialog->thumbnail()->size(), QSize(180, 112));
    EXPECT_EQ(dialog->titleText(), u"In video call with Office PC"_s);

    // The media flags reach its controls.
    calls->state.flags.isMuted = true;
    calls->publish();
    test::settleViews();
    EXPECT_EQ(dialog->controls()->button(CallControl::mute)->entry().tooltip, u"Unmute"_s);

    // Minimize inside: the dialog closes, then the mini window shows.
    QPointer<FullscreenCallDialog> guard(dialog);
    click(dialog->minimizeButton());
    ASSERT_TRUE(test::waitUntil([&] { return !guard || !guard->isVisible(); }));
    ASSERT_TRUE(test::waitUntil([&] { return overlay()->form() == CallWindowForm::miniWindow; }));

    // Open again from the restored panel; the call ends: it closes by itself.
    windows->actions().restore();
    test::settleViews();
    windows->actions().fullscreen();
    ASSERT_TRUE(test::waitUntil([&] {
        // The earlier dialog may be gone, so the pointer is fetched anew.
        dialog = dashboard->findChild<FullscreenCallDialog *>();
        return dialog && dialog->isVisible();
    }));
    guard = dialog;
    // No button is pressed: the missing call alone has to close the dialog.
    show(std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return !guard || !guard->isVisible(); }));
    EXPECT_EQ(overlay()->form(), CallWindowForm::none);
}

TEST_F(CallWindowsFixture, TextsFollowTheDashboardLanguage)
{
    board->state.languageCode = u"zh"_s;
    board->publish();
    show(callOf(LanCallKind::video, LanCallDirection::incoming, LanCallStatus::ringing));
    const TransferStrings zh(TransferLanguage::chinese);
    // The expected text comes from the same table as the panel's, so the check against the literal
    // English below is needed to catch a table that falls back to English.
    EXPECT_EQ(panel()->statusText(), zh.incomingCallFrom(u"Office PC"_s, LanCallKind::video));
    EXPECT_NE(panel()->statusText(), u"Incoming video call from Office PC"_s);
}

TEST_F(CallWindowsFixture, TheDashboardsHandlersDriveTheWindowsAndTheirFullScreenDialog)
{
    show(callOf(LanCallKind::video, LanCallDirection::incoming, LanCallStatus::ringing));
    click(panel()->acceptButton());
    EXPECT_EQ(calls->calls, QStringList{u"accept"_s});

    FakeCallMedia media;
    media.attachRemote({640, 360});
    show(callOf(LanCallKind::video, LanCallDirection::incoming, LanCallStatus::active), &media);
    click(panel()->controls()->button(CallControl::mute));
    EXPECT_EQ(calls->calls.back(), u"muted true"_s);

    // Full screen opens this layer's dialog; its minimize closes it and the
    // mini window shows.
    click(panel()->stage()->fullscreenButton());
    FullscreenCallDialog *dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // A dialog closed earlier could still be among the children, so the search takes one that
        // is visible.
        for (FullscreenCallDialog *open : dashboard->findChildren<FullscreenCallDialog *>()) {
            if (open->isVisible())
                dialog = open;
        }
        return dialog != nullptr;
    }));
    EXPECT_EQ(dialog->mainWindow()->frameSize(), QSize(640, 360));
    QPointer<FullscreenCallDialog> guard(dialog);
    click(dialog->minimizeButton());
    ASSERT_TRUE(test::waitUntil([&] { return !guard || !guard->isVisible(); }));
    ASSERT_TRUE(test::waitUntil([&] { return overlay()->form() == CallWindowForm::miniWindow; }));
    // The handlers must report the same minimized state as the window shows.
    EXPECT_TRUE(handlers->isLanCallWindowMinimized());

    // Restoring through the mini window is the handlers' too.
    QTest::mouseClick(overlay()->miniWindow(), Qt::LeftButton, {}, QPoint(30, 30));
    test::settleViews();
    EXPECT_EQ(overlay()->form(), CallWindowForm::panel);
    EXPECT_FALSE(dashboard->state().isCallWindowMinimized);
}

TEST(LineLimitedText, ALongStatusIsCutOnItsLastLine)
{
    // The same font goes to limitToLines() and to the metrics below, otherwise the widths could
    // not be compared.
    const QFont font = Theme::font(TextStyle::title, QFont::Bold);
    const QFontMetrics metrics(font);
    const QString name = u"Design review \u00B7 Q3 launch with a rather long device name"_s;
    struct Case
    {
        QString text;
        int width;
        int lines;
        bool cut;
    };
    // The first three texts are too long for two lines. The second holds a run of 60 letters
    // without a space, and the third begins in Chinese, so breaking at spaces alone is not enough
    // to rely on. The last two fit and have to come back untouched.
    const Case cases[] = {
        {u"In video call with "_s + name, 220, 2, true},
        {u"Incoming video call from "_s + QString(60, u'x'), 180, 2, true},
        {u"正在与 "_s + name + u" 视频通话"_s, 160, 2, true},
        {u"Call failed"_s, 220, 2, false},
        {u"In video call with Office PC"_s, 400, 1, false},
    };
    for (const Case &c : cases) {
        const QString shown = limitToLines(c.text, font, c.width, c.lines);
        // The result carries its line breaks inside the text, so splitting gives the lines as they
        // would be drawn.
        const QStringList lines = shown.split(u'\n');
        EXPECT_LE(lines.size(), c.lines) << shown.toStdString();
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), c.width) << line.toStdString();
        // The character 0x2026 is the ellipsis that marks a cut. "Call failed" may use two lines
        // but needs one, so it must return without an added break.
        if (c.cut)
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        else
            EXPECT_EQ(shown, c.text);
    }
}

} // namespace
} // namespace vantrel
