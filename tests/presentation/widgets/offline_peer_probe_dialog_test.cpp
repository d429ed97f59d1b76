// The offline peer test dialog: without a native provider Start reports the
// missing plug-in; with a scripted provider the peers, their states and the
// actions follow the probe, and the provider is locked while it runs.
#include "presentation/offline_probe/offline_peer_probe_dialog.h"
#include "support/platform_channel_fixture.h"
#include "view_fixtures.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Folds the pairs into one map value. Each round builds on what with() returned in the round
// before, so its result has to be assigned back to map.
ChannelValue event(std::initializer_list<std::pair<QString, ChannelValue>> fields)
{
    ChannelValue map = ChannelValue::emptyMap();
    for (const auto &[key, value] : fields)
        map = map.with(key, value);
    return map;
}

ChannelValue peerFound(const QString &endpoint, const QString &name)
{
    return event({{u"type"_s, u"peer_found"_s}, {u"endpointId"_s, endpoint}, {u"name"_s, name}});
}

// A provider that answers the three calls of a start.
void answerStart(PlatformChannelFixture &native)
{
    // A start goes through these three calls, so each needs an answer before Start is clicked. The
    // stop call is left out on purpose of scope: a test that clicks Stop scripts that answer
    // itself.
    native.answer(u"isAvailable"_s, true);
    native.answer(u"startAdvertising"_s, {});
    native.answer(u"startDiscovery"_s, {});
}

// The log lines without their "[hh:mm:ss] " stamps, newest first.
QStringList logMessages(const OfflinePeerProbeDialog &dialog)
{
    QStringList lines;
    // The stamp is 11 characters long: two brackets, eight for the time and one space. The
    // placeholder text of an empty log carries no stamp and would be cut to "et", so tests compare
    // it against the log box directly.
    for (const QString &line : dialog.logBox()->toPlainText().split(u'\n'))
        lines.append(line.mid(11));
    return lines;
}

} // namespace

TEST(OfflinePeerProbeDialog, WithoutANativeProviderStartSaysWhyAndStopStaysOff)
{
    OfflinePeerProbeDialog dialog(kEnglish, u"Desk"_s);
    dialog.show();
    EXPECT_EQ(dialog.logBox()->toPlainText(), u"No events yet"_s);
    EXPECT_FALSE(dialog.stopButton()->isEnabled());
    for (QPushButton *button : {dialog.connectButton(), dialog.acceptButton(), dialog.pingButton(),
                                dialog.sampleFileButton()})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_TRUE(dialog.findChild<QWidget *>(u"noPeers"_s)->isVisible());

    dialog.startButton()->click();
    // The click returns before the start has failed, so the test waits for the notice instead of
    // reading it at once.
    ASSERT_TRUE(waitUntil([&] { return !snackText(&dialog).isEmpty(); }));
    EXPECT_EQ(snackText(&dialog),
              TransferStrings(TransferLanguage::english).offlinePeerProviderNoProvider());
    const QStringList log = logMessages(dialog);
    // Stops the test here if the count differs, because the next lines index the list. Newest
    // first puts the failure at 0 and the check that led to it at 1.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[1], u"Checking google_nearby"_s);
    EXPECT_TRUE(log[0].startsWith(u"Start failed: No implementation found"_s));
    EXPECT_FALSE(dialog.stopButton()->isEnabled());
    EXPECT_TRUE(dialog.startButton()->isEnabled());
}

TEST(OfflinePeerProbeDialog, AScriptedProviderShowsItsPeersAndLocksTheChoiceWhileRunning)
{
    // The channel name ends in the provider that is selected when the dialog opens. Declared
    // before the dialog, the fixture is destroyed after it, so the channel outlasts its user.
    PlatformChannelFixture native(u"vantrel/offline_peer/google_nearby"_s);
    answerStart(native);
    native.answer(u"acceptConnection"_s, {});
    native.answer(u"stop"_s, {});
    OfflinePeerProbeDialog dialog(kEnglish, u"   "_s);
    dialog.show();
    dialog.startButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialog.stopButton()->isEnabled(); }));
    EXPECT_EQ(native.argumentsOf(u"startAdvertising"_s).at(0).value(u"localName").toText(),
              u"Vantrel"_s)
        << "a blank local name advertises the application's name";
    EXPECT_FALSE(dialog.startButton()->isEnabled());
    // click() on a disabled button does nothing in Qt, so the kind staying the same shows the lock
    // at work.
    dialog.providerButton(OfflinePeerTransportKind::huaweiNearby)->click();
    EXPECT_EQ(dialog.kind(), OfflinePeerTransportKind::googleNearby) << "locked while running";
    EXPECT_FALSE(dialog.providerButton(OfflinePeerTransportKind::huaweiNearby)->isEnabled());

    native.emitEvent(peerFound(u"e1"_s, u"Phone"_s));
    native.emitEvent(event({{u"type"_s, u"connection_state"_s},
                            {u"endpointId"_s, u"e1"_s},
                            {u"state"_s, u"awaiting_acceptance"_s}}));
    ASSERT_TRUE(waitUntil([&] { return dialog.acceptButton()->isEnabled(); }));
    // The row's object name is "peer-" followed by the endpoint id, which is how the event for e1
    // is tied to its row.
    auto *row = dialog.findChild<QRadioButton *>(u"peer-e1"_s);
    ASSERT_TRUE(row);
    // No click selected this row: the single peer found is selected already, and connect, ping and
    // sample file are enabled along with it.
    EXPECT_TRUE(row->isChecked());
    EXPECT_EQ(row->text(), u"Phone\ne1 · awaiting_acceptance"_s);
    EXPECT_FALSE(dialog.findChild<QWidget *>(u"noPeers"_s)->isVisible());
    for (QPushButton *button :
         {dialog.connectButton(), dialog.pingButton(), dialog.sampleFileButton()})
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();

    dialog.acceptButton()->click();
    // Waits for the call to reach the provider. No new state event is emitted after it, so the
    // accept button going off comes from the accepting itself, not from the peer's reported state.
    ASSERT_TRUE(waitUntil([&] { return native.methodsCalled().contains(u"acceptConnection"_s); }));
    EXPECT_FALSE(dialog.acceptButton()->isEnabled()) << "accepted: nothing left to accept";

    dialog.stopButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialog.startButton()->isEnabled(); }));
    // The same click that was ignored during the run now switches the provider, and with it go the
    // old log, the peer row and the selection that enabled connect.
    dialog.providerButton(OfflinePeerTransportKind::huaweiNearby)->click();
    EXPECT_EQ(dialog.kind(), OfflinePeerTransportKind::huaweiNearby);
    EXPECT_EQ(dialog.logBox()->toPlainText(), u"No events yet"_s) << "a new probe, a new log";
    EXPECT_FALSE(dialog.findChild<QRadioButton *>(u"peer-e1"_s));
    EXPECT_FALSE(dialog.connectButton()->isEnabled());
}

TEST(OfflinePeerProbeDialog, AFailureAfterTheDialogClosedShowsNothing)
{
    PlatformChannelFixture native(u"vantrel/offline_peer/google_nearby"_s);
    answerStart(native);
    native.fail(u"requestConnection"_s, u"busy"_s, u"Radio busy."_s);
    QWidget window;
    window.show();
    // On the heap with a parent, so the test can delete the dialog while the window stays alive to
    // be searched for a notice.
    auto *dialog = new OfflinePeerProbeDialog(kEnglish, u"Desk"_s, {}, &window);
    dialog->show();
    dialog->startButton()->click();
    // Emitted without waiting for the start to finish; the wait for the connect button below
    // covers both.
    native.emitEvent(peerFound(u"e1"_s, u"Phone"_s));
    ASSERT_TRUE(waitUntil([&] { return dialog->connectButton()->isEnabled(); }));
    dialog->connectButton()->click();
    // Deleted straight after the click with no event processing in between, so a failure delivered
    // through the event loop finds the dialog gone.
    delete dialog;
    // An absence cannot be waited for, so a few rounds of the event loop give a late notice its
    // chance to appear before the check.
    settleViews();
    EXPECT_EQ(snackText(&window), QString());
}
