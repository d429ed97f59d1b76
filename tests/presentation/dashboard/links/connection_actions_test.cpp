// Connection invites and manual connection on the dashboard: the invite's
// fallbacks, the QR dialog with its refresh, copy notices and expiry line,
// one manual connection at a time with one sentence per kind of failure,
// paste and clear, and a launch payload that connects at once.
#include "link_actions_fixture.h"

#include "domain/connection/connection_payload.h"
#include "domain/connection/expired_connection_offer_error.h"
#include "infrastructure/peer/remote_room_empty_error.h"
#include "presentation/dashboard/links/link_rules.h"
#include "presentation/widgets/device_registry_panel.h"
#include "presentation/widgets/device_tile_list.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

using test::LinkActionsFixture;
using test::settleViews;
using test::snackText;

// Devices built here differ only in their id, so a test that needs to know which device was opened
// has to compare ids; name, host and port are the same for p0 and p1.
RemoteDevice peer(const QString &id)
{
    RemoteDevice device;
    device.id = id;
    device.name = u"Mia"_s;
    device.host = u"10.0.0.3"_s;
    device.port = 5000;
    return device;
}

// The expiry is given as wall-clock time on the day the fixture's clock stands at, then converted
// to UTC. The fixture's now is 10:00 local, so QTime(10, 15) is 900 seconds ahead, and a label
// that shows local time reads 10:15 in whatever zone the test runs.
QString endpointLink(const QString &endpoint, QTime localExpiry)
{
    return ConnectionPayload::encodeEndpoint(endpoint,
                                             QDateTime(QDate(2026, 3, 1), localExpiry).toUTC());
}

using ConnectionActions = LinkActionsFixture;

TEST_F(ConnectionActions, InviteFallsBackFromRoomToLocalOfferToEndpointLink)
{
    const QString local = endpointLink(u"10.0.0.2:5000"_s, QTime(10, 15));
    const struct
    {
        // Printed with a failing expectation, since the whole table runs inside one test and the
        // values alone would not tell which row broke.
        const char *what;
        bool canRoom;
        std::optional<QString> room;
        std::optional<QString> local;
        QString expected;
        // The recorded operations tell a room that was tried and failed from one that was not
        // tried. Both rows end in the local offer, but "room server down" must leave one "room"
        // entry and "no room server" none.
        QStringList calls;
    } cases[] = {
        {"room",
         true,
         u"vantrel://connect?room"_s,
         local,
         u"vantrel://connect?room"_s,
         {u"room"_s}},
        {"room server down", true, std::nullopt, local, local, {u"room"_s}},
        {"no room server", false, std::nullopt, local, local, {}},
        {"no identity yet",
         false,
         std::nullopt,
         std::nullopt,
         ConnectionPayload::encodeEndpoint(u"10.0.0.2:5000"_s, now.addSecs(900)),
         {}},
    };
    // One dashboard serves all rows. The rows change the shared operations object, which the
    // actions read again at each invite.
    make();
    for (const auto &c : cases) {
        // The recorder keeps appending for as long as it lives, so without this the second row
        // would still hold the first row's "room" entry.
        operations->calls.clear();
        operations->canRoom = c.canRoom;
        operations->roomLink = c.room;
        operations->localPayload = c.local;
        // With canRoom set and no room link, the recording operation throws PeerConnectionError.
        // The invite must absorb that and go on to the local offer, and with no local offer
        // either, encode the bare endpoint with an expiry of now plus 900 seconds, 10:15 on the
        // fixture's clock.
        EXPECT_EQ(test::await(actions->createConnectionInvitePayload(u"10.0.0.2:5000"_s)),
                  c.expected)
            << c.what;
        EXPECT_EQ(operations->calls, c.calls) << c.what;
    }
}

TEST_F(ConnectionActions, CopiedInviteNoticeNamesItsExpiry)
{
    make();
    // The entry point is filled in by make(), so it can't be called earlier. It hands back nothing
    // to await, which is why the next line polls the clipboard.
    entry.copyLocalConnectionLink();
    ASSERT_TRUE(test::waitUntil([&] { return !clipboard.isEmpty(); }));
    // Without identity or room: the endpoint link, 900 seconds from now.
    EXPECT_EQ(ConnectionPayload::decodeOffer(clipboard)->expiresAt, now.addSecs(900));
    // The expected time goes through the same formatter as the notice, so this checks which expiry
    // is named, not how a time is written.
    EXPECT_EQ(snackText(dashboard.get()), u"Connection link copied. Expires at "_s +
                                              formatInviteExpiry(now.addSecs(900)) + u"."_s);
}

// The invite's four buttons pair up only while both labels fit; otherwise
// each takes a row, so no label is cut (the column is 368 wide up to tall windows).
TEST_F(ConnectionActions, TheInvitesButtonsShowTheirWholeLabels)
{
    // One narrow and one wide window, because the pairing of buttons depends on the room they get.
    // Each make() replaces the dashboard of the pass before.
    for (const int width : {420, 1100}) {
        make(width);
        entry.showLocalQr();
        auto *dialog = openDialog<ConnectionQrDialog>();
        ASSERT_TRUE(dialog);
        // Labels are read only after pending layout work has run; before that, widths may not be
        // final.
        settleViews();
        for (const QString &name : {u"copyLink"_s, u"refresh"_s, u"copyAddress"_s, u"close"_s}) {
            const QPushButton *shown = button(dialog, name);
            ASSERT_TRUE(shown) << name.toStdString();
            // The tooltip serves as the reference for the whole label: a text shortened to fit its
            // button would no longer equal it.
            EXPECT_EQ(shown->text(), shown->toolTip()) << width << " " << name.toStdString();
        }
        dialog->reject();
    }
}

TEST_F(ConnectionActions, QrDialogShowsTheInviteRefreshesOnceAtATimeAndCopies)
{
    operations->canRoom = true;
    // The room link is a real encoded offer here, not a plain string, because the dialog's expiry
    // line is read out of the invite itself.
    operations->roomLink = endpointLink(u"10.0.0.2:5000"_s, QTime(10, 15));
    make();
    entry.showLocalQr();
    auto *dialog = openDialog<ConnectionQrDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->qrData(), *operations->roomLink);
    EXPECT_EQ(dialog->qrView()->text(), *operations->roomLink);
    EXPECT_EQ(dialog->expiryLabel()->text(), u"Expires at 10:15"_s);
    EXPECT_EQ(dialog->findChild<QPlainTextEdit *>(u"qrValue"_s)->toPlainText(),
              *operations->roomLink);
    EXPECT_EQ(dialog->findChild<QLabel *>(u"endpointText"_s)->text(), u"10.0.0.2:5000"_s);

    // Two presses make one new room.
    operations->calls.clear();
    // Opening the dialog already recorded one "room" call, hence the clear above. The gate is set
    // only now so that the first invite could arrive at once while the next one hangs until the
    // test completes it.
    operations->roomGate = Completer<QString>();
    QPushButton *refresh = button(dialog, u"refresh"_s);
    refresh->click();
    refresh->click();
    // The direct call gets past the disabled button, so the rule of one refresh at a time has to
    // hold inside refreshInvite() and not just in the button's state.
    spawn(dialog->refreshInvite());
    settleViews();
    EXPECT_EQ(operations->calls, QStringList{u"room"_s});
    EXPECT_TRUE(dialog->isRefreshing());
    EXPECT_FALSE(refresh->isEnabled());
    const QString renewed = endpointLink(u"10.0.0.2:5000"_s, QTime(10, 45));
    // roomLink still holds the 10:15 invite, so a 10:45 code can only have come through the gate.
    operations->roomGate->complete(renewed);
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->isRefreshing(); }));
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_EQ(dialog->qrView()->text(), renewed);
    EXPECT_EQ(dialog->expiryLabel()->text(), u"Expires at 10:45"_s);
    EXPECT_EQ(snackText(dialog), u"Connection invite refreshed"_s);

    // The main copy takes what the code shows now; the second takes the address.
    button(dialog, u"copyLink"_s)->click();
    // Comparing with the renewed link shows that the copy reads the dialog's current data; the
    // link it was opened with would be the 10:15 one.
    EXPECT_EQ(clipboard, renewed);
    EXPECT_EQ(snackText(dialog), u"Connection link copied. Expires at 10:45."_s);
    button(dialog, u"copyAddress"_s)->click();
    EXPECT_EQ(clipboard, u"10.0.0.2:5000"_s);
    EXPECT_EQ(snackText(dialog), u"Address copied"_s);
    button(dialog, u"close"_s)->click();
    EXPECT_TRUE(test::waitUntil([&] { return !dialog->isVisible(); }));
}

TEST(ConnectionQrDialogTest, AFailedRefreshKeepsTheCodeAndFreesTheButton)
{
    QWidget window;
    window.resize(1000, 900);
    ConnectionQrDialog::Options options;
    options.title = u"Connection invite"_s;
    options.endpointText = u"10.0.0.2:5000"_s;
    options.initialData = u"first"_s;
    options.copyAddressLabel = u"Copy address"_s;
    options.closeLabel = u"Close"_s;
    options.refreshedMessage = u"Connection invite refreshed"_s;
    options.onCopyLink = [](QWidget *, const QString &) {};
    // The short sleep makes the task suspend before it throws, so the failure arrives while a
    // refresh is under way and not during the call that starts it.
    options.onRefresh = []() -> QCoro::Task<QString> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        throw StateError(u"room server down"_s);
    };
    ConnectionQrDialog dialog(options, &window);
    dialog.show();
    // refreshInvite() passes the failure on to whoever awaits it, yet must first restore its own
    // state: the checks below want the old code kept, the refreshing flag down and the button
    // enabled again.
    EXPECT_THROW(test::await(dialog.refreshInvite()), StateError);
    EXPECT_EQ(dialog.qrData(), u"first"_s);
    EXPECT_FALSE(dialog.isRefreshing());
    EXPECT_TRUE(dialog.findChild<QPushButton *>(u"refresh"_s)->isEnabled());
    EXPECT_NE(snackText(&dialog), u"Connection invite refreshed"_s);
    // A text that is no offer has no expiry line.
    EXPECT_FALSE(dialog.findChild<QWidget *>(u"expiryRow"_s)->isVisibleTo(&dialog));
}

// The rows agree with the smaller of two bounds, each held between 180 and 420: the height less
// 560 with a main copy button or less 360 without, and the shortest side less 96. For 500 x 1200
// with the button, 1200 - 560 = 640 is held to 420 and 500 - 96 = 404, so 404 wins.
TEST(ConnectionQrDialogTest, CodeSideFollowsTheWindow)
{
    const struct
    {
        QSize window;
        bool mainCopy;
        int side;
    } cases[] = {
        {{1400, 1000}, true, 420}, // both bounds clamp to 420
        {{800, 500}, false, 180},  // a bound below 180 is raised to 180
        {{700, 900}, true, 340},   // 900 - 560
        {{700, 900}, false, 420},  // 900 - 360 clamps to 420; 700 - 96 = 604
        {{500, 1200}, true, 404},  // the shortest side less 96
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConnectionQrDialog::qrSide(c.window, c.mainCopy), c.side)
            << c.window.width() << "x" << c.window.height();
}

TEST(ConnectionQrDialogTest, TheCodeFollowsTheWindowAndAnOfferWithoutExpiryShowsNoExpiryLine)
{
    QWidget window;
    // Both window sizes in this test give the same side with or without a main copy button: 1000 -
    // 560 and 1000 - 360 are each held to 420, while 500 - 560 and 500 - 360 are each raised to
    // 180.
    window.resize(1400, 1000);
    ConnectionQrDialog::Options options;
    options.title = u"Connection invite"_s;
    options.endpointText = u"10.0.0.2:5000"_s;
    // An offer, but one without an expiry.
    options.initialData = u"10.0.0.2:5000"_s;
    options.linkLabel = u"Connection link"_s;
    options.copyAddressLabel = u"Copy address"_s;
    options.closeLabel = u"Close"_s;
    // A builder is supplied on purpose: the expiry row must stay hidden because the offer has no
    // expiry, not because there is nothing to build its label with.
    options.expiryLabelBuilder = [](const QDateTime &) { return u"Expires"_s; };
    options.onCopyLink = [](QWidget *, const QString &) {};
    ConnectionQrDialog dialog(options, &window);
    window.show();
    dialog.show();
    EXPECT_EQ(dialog.qrView()->width(), 420);
    window.resize(800, 500);
    // The code is resized in answer to the window's resize, so pending events must run before the
    // new width can be read.
    settleViews();
    EXPECT_EQ(dialog.qrView()->width(), 180);
    EXPECT_FALSE(dialog.findChild<QWidget *>(u"expiryRow"_s)->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.findChild<QPlainTextEdit *>(u"qrValue"_s)->toPlainText(), u"10.0.0.2:5000"_s);
}

TEST_F(ConnectionActions, EachFailureEndsInOneSentenceAndOnlyExpiryRaisesASnackBar)
{
    const QUrl url(u"http://10.0.0.3:5000/identity"_s);
    const struct
    {
        const char *what;
        // Each row throws through a callable because the exceptions have different types, and
        // storing them in one common base would lose the type that picks the sentence.
        std::function<void()> fail;
        QString text;
        // True where the sentence must also appear as a snack bar in this layout, in addition to
        // the panel's error label.
        bool snack;
    } cases[] = {
        {"format", [] { throw FormatError(u"bad"_s); },
         u"Use IP:port, a 4-digit nearby group code, a Vantrel connection code, or a room code."_s,
         false},
        {"unreachable", [url] { throw PeerConnectionError(u"refused"_s, url); },
         u"Could not reach that address. Check the IP, port, Wi-Fi, and receiver app."_s, false},
        {"identity", [url] { throw PeerHttpError(u"HTTP 500"_s, 500, QString(), url); },
         u"The device answered, but its identity could not be read."_s, false},
        {"empty room", [] { throw RemoteRoomEmptyError(); },
         u"Connection failed. Check the address and try again."_s, false},
        {"expired", [] { throw ExpiredConnectionOfferError(); },
         u"This connection link has expired. Ask the other device to generate a new invite."_s,
         true},
    };
    for (const auto &c : cases) {
        // The callable is copied into the closure, and the closure lives in operations->connect.
        // That matters because a coroutine lambda reads its captures from the closure object: it
        // must not be replaced before the task has ended, which the await below ensures.
        operations->connect = [fail = c.fail](QString) -> QCoro::Task<RemoteDevice> {
            fail();
            co_return RemoteDevice();
        };
        // A fresh dashboard for each row, so that neither an error nor a snack bar from the
        // previous row can satisfy the checks.
        make(600);
        test::await(actions->connectToEndpoint(u"x"_s));
        EXPECT_EQ(state().manualConnectionError, c.text) << c.what;
        EXPECT_FALSE(state().isConnectingManually) << c.what;
        const ManualConnectionPanel *panel = actions->manualConnectionPanel();
        EXPECT_EQ(panel->errorLabel()->text(), c.text) << c.what;
        // Compared as two booleans, so one line covers both directions: the snack bar must carry
        // the sentence for the expired offer and must not for the others.
        EXPECT_EQ(snackText(dashboard.get()) == c.text, c.snack) << c.what;
    }
}

TEST_F(ConnectionActions, OneConnectionAtATimeThenTheNewDeviceOpens)
{
    Completer<RemoteDevice> answer;
    // The connection hangs on the completer until the test answers it, which leaves time to try
    // starting a second and a third one.
    operations->connect = [&](QString) -> QCoro::Task<RemoteDevice> { co_return co_await answer; };
    GroupConversation group;
    group.id = u"g1"_s;
    source->state.groups = {group};
    source->state.devices = {peer(u"p1"_s)};
    auto &view = make(600);
    // A selected group and the "me" tab are the opposite of the expected end state, so the checks
    // after the answer can't pass just because nothing changed.
    view.selectGroup(group);
    view.updateState([](TransferDashboard::State &s) { s.mobileTab = MobileTab::me; });

    ManualConnectionPanel *panel = actions->manualConnectionPanel();
    QTest::keyClicks(panel->field(), u" 10.0.0.3:5000"_s);
    EXPECT_EQ(actions->manualEndpointText(), u" 10.0.0.3:5000"_s);
    panel->connectButton()->click();
    QTest::keyClick(panel->field(), Qt::Key_Return);
    // Third attempt after the click and the Return key. It bypasses the widgets, so the guard must
    // sit in connectManually() itself.
    spawn(actions->connectManually());
    settleViews();
    // The text goes untrimmed; the controller trims it.
    EXPECT_EQ(operations->calls, QStringList{u"connect  10.0.0.3:5000"_s});
    EXPECT_TRUE(state().isConnectingManually);
    EXPECT_FALSE(panel->connectButton()->isEnabled());
    EXPECT_EQ(panel->connectButton()->text(), u"Connecting"_s);

    answer.complete(peer(u"p1"_s));
    ASSERT_TRUE(test::waitUntil([&] { return !state().isConnectingManually; }));
    EXPECT_EQ(state().mobileTab, MobileTab::conversations);
    ASSERT_TRUE(state().selection.device);
    EXPECT_EQ(state().selection.device->id, u"p1"_s);
    // Opening the device must replace the group selected earlier; the two are not kept side by
    // side.
    EXPECT_FALSE(state().selection.group);
    EXPECT_EQ(panel->field()->text(), QString());
    EXPECT_TRUE(panel->connectButton()->isEnabled());
    EXPECT_FALSE(state().manualConnectionError);
}

TEST_F(ConnectionActions, PasteTakesTrimmedTextAndBlankClipboardChangesNothing)
{
    make(600);
    // No connect handler is set, so the recording operation throws its default FormatError and
    // whatever text is given leaves an error behind.
    test::await(actions->connectToEndpoint(u"nonsense"_s));
    const auto error = state().manualConnectionError;
    ASSERT_TRUE(error);
    ManualConnectionPanel *panel = actions->manualConnectionPanel();
    // Typing leaves the earlier error standing, and connectToEndpoint() did not put its own text
    // in the field, so "typed" is all it holds.
    QTest::keyClicks(panel->field(), u"typed"_s);

    // Nothing but whitespace, which trims to an empty text. Such a paste must count as no paste:
    // it may neither empty the field nor remove the error.
    clipboardToPaste = u" \n\t "_s;
    actions->pasteManualEndpoint();
    EXPECT_EQ(panel->field()->text(), u"typed"_s);
    EXPECT_EQ(state().manualConnectionError, error);

    clipboardToPaste = u"  10.0.0.3:5000 \n"_s;
    actions->pasteManualEndpoint();
    EXPECT_EQ(panel->field()->text(), u"10.0.0.3:5000"_s);
    // The trimmed address has 13 characters, so the cursor stands at its end, ready for more
    // typing.
    EXPECT_EQ(panel->field()->cursorPosition(), 13);
    EXPECT_FALSE(state().manualConnectionError);

    // The paste removed the error, so a new one is raised to give the clear something to remove.
    test::await(actions->connectToEndpoint(u"nonsense"_s));
    actions->clearManualEndpoint();
    EXPECT_EQ(panel->field()->text(), QString());
    EXPECT_FALSE(state().manualConnectionError);
    EXPECT_FALSE(panel->errorLabel()->isVisibleTo(panel));
}

// In a window 420 wide the field is too narrow for its hint, which then shows
// whole under it instead of cut inside it.
TEST_F(ConnectionActions, TheManualFieldsHintShowsWholeInANarrowWindow)
{
    make(420);
    ManualConnectionPanel *panel = actions->manualConnectionPanel();
    settleViews();
    const QString hint = u"IP:port, 4-digit code, connection code, or room QR"_s;
    const QString inside = panel->field()->placeholderText();
    // Whether the hint fits depends on the font of the machine, so both outcomes are accepted.
    // What is ruled out is a hint inside the field that is wider than the field less 24 pixels.
    if (inside.isEmpty()) {
        EXPECT_TRUE(panel->hintLabel()->isVisibleTo(panel));
        EXPECT_EQ(panel->hintLabel()->text(), hint);
    } else {
        EXPECT_EQ(inside, hint);
        EXPECT_LE(panel->field()->fontMetrics().horizontalAdvance(inside),
                  panel->field()->width() - 24);
    }
}

TEST_F(ConnectionActions, TextSetFromOutsideShowsInTheFieldAndClearsTheError)
{
    make(600);
    test::await(actions->connectToEndpoint(u"nonsense"_s));
    ASSERT_TRUE(state().manualConnectionError);
    // Unlike typing, setting the text from code drops the old error along with its label, since
    // that error belonged to another text.
    actions->setManualEndpointText(u"10.0.0.3:5000"_s);
    EXPECT_EQ(actions->manualConnectionPanel()->field()->text(), u"10.0.0.3:5000"_s);
    EXPECT_FALSE(state().manualConnectionError);
    EXPECT_FALSE(actions->manualConnectionPanel()->errorLabel()->isVisibleTo(
        actions->manualConnectionPanel()));
}

TEST_F(ConnectionActions, AFailedLaunchLinkIsAnnouncedWhereNoPanelShowsIt)
{
    const QString invalid =
        u"Use IP:port, a 4-digit nearby group code, a Vantrel connection code, or a room code."_s;
    const struct
    {
        int width;
        bool snack;
    } cases[] = {{1100, true}, {600, false}};
    // At 1100 wide the panel is not in view, so the snack bar is the only place the failure can be
    // seen. At 600 the panel shows it and a snack bar would say it twice. The state carries the
    // error in both.
    for (const auto &c : cases) {
        make(c.width);
        test::await(actions->connectToLaunchPayload(u"garbage"_s));
        EXPECT_EQ(state().manualConnectionError, invalid) << c.width;
        EXPECT_EQ(snackText(dashboard.get()) == invalid, c.snack) << c.width;
    }
}

// Connected, the dialog gives way to the device's conversation, with the
// device selected in the list beside it, whatever the sidebar showed before.
// The wide layout's manual connection dialog lies over the conversation with
// a surface of its own. The × in its header closes it; the clear button
// beside the field only empties the field.
TEST_F(ConnectionActions, TheManualDialogsCloseButtonClosesItAndClearOnlyEmptiesTheField)
{
    make(1100);
    entry.showManualConnectionDialog();
    // A guarded pointer, because the dialog may be deleted once it closes; the wait below
    // therefore accepts a null pointer as closed.
    QPointer<QDialog> dialog = openDialog<QDialog>();
    ASSERT_TRUE(dialog);
    test::expectOwnSurface(dialog);
    // The dialog holds a panel of its own, separate from the one actions->manualConnectionPanel()
    // returns. The two share the typed text, which the end of this test relies on.
    auto *panel = dialog->findChild<ManualConnectionPanel *>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(dialog->focusWidget(), panel->field());
    QTest::keyClicks(panel->field(), u"10.0.0.3:5000"_s);
    QTest::mouseClick(panel->clearButton(), Qt::LeftButton);
    EXPECT_EQ(panel->field()->text(), QString());
    EXPECT_TRUE(dialog->isVisible());

    QTest::keyClicks(panel->field(), u"10.0.0.3:5000"_s);
    ASSERT_TRUE(panel->closeButton()->isVisible());
    EXPECT_EQ(panel->closeButton()->toolTip(), u"Close"_s);
    QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    // The typed text waits for the next time.
    EXPECT_EQ(actions->manualConnectionPanel()->field()->text(), u"10.0.0.3:5000"_s);
    // Typing, clearing and closing must not start a connection.
    EXPECT_TRUE(operations->calls.isEmpty());
    // The narrow chats tab's card closes nothing.
    EXPECT_TRUE(actions->manualConnectionPanel()->closeButton()->isHidden());
}

TEST_F(ConnectionActions, TheWideDialogSharesTheFieldAndClosesOnTheOpenedConversation)
{
    operations->connect = [](QString) -> QCoro::Task<RemoteDevice> { co_return peer(u"p1"_s); };
    // Two devices, with the one to be opened second, so that its row in the list is 1 and a mark
    // on the first row would not pass.
    source->state.devices = {peer(u"p0"_s), peer(u"p1"_s)};
    make(1100);
    // Starting in another section makes the later switch to conversations visible.
    dashboard->updateState(
        [](TransferDashboard::State &s) { s.desktopSection = DesktopSection::receivedFiles; });
    // Typed into the other panel before the dialog exists; the dialog must open with this text
    // already in its field.
    QTest::keyClicks(actions->manualConnectionPanel()->field(), u"10.0.0.3:5000"_s);
    entry.showManualConnectionDialog();
    QPointer<QDialog> dialog = openDialog<QDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_LE(dialog->maximumWidth(), 440);
    auto *panel = dialog->findChild<ManualConnectionPanel *>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->field()->text(), u"10.0.0.3:5000"_s);
    EXPECT_FALSE(panel->model().asCard);
    panel->connectButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return state().selection.device.has_value(); }));
    EXPECT_EQ(state().selection.device->id, u"p1"_s);
    EXPECT_EQ(state().desktopSection, DesktopSection::conversations);
    EXPECT_TRUE(test::waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    EXPECT_EQ(actions->manualConnectionPanel()->field()->text(), QString());
    auto *registry = dashboard->findChild<DeviceRegistryPanel *>();
    ASSERT_TRUE(registry);
    // Fatal on a wrong count, because the next line reaches for row 1.
    ASSERT_EQ(registry->tileList()->tileModel()->rowCount(), 2);
    const auto icons = registry->tileList()->sceneOf(1)->icons();
    EXPECT_NE(std::find(icons.begin(), icons.end(), IconKind::checkCircle), icons.end())
        << "the device shows selected in the list";
}

} // namespace
} // namespace vantrel
