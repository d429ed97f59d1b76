/*
 * Drives the dashboard's call handlers against a recording fake and checks what the user would
 * see. A handler calls CallOperations, and a failure thrown there comes back as a translated
 * snack, so the tests look at the recorded calls, the snack text and the dashboard state.
 * CallFixture ties these together; a test sets the call, the failures or the picked files on it
 * before running a handler. A handler that opens a dialog is started first and awaited only once
 * the dialog is told to close, because its task lasts as long as the dialog. The diagnostics tests
 * cover the log lines and the dialog that shows and copies them.
 */
#include "dashboard_host.h"
#include "platform/errors.h"
#include "platform/text_format.h"
#include "presentation/dashboard/calls/call_actions.h"
#include "presentation/dashboard/calls/call_diagnostics_dialog.h"
#include "presentation/dashboard/calls/call_operations.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

using test::DashboardHost;
using test::settleViews;
using test::snackText;
using test::waitUntil;

// Records each operation as "<name> <argument>"; an operation whose name has
// a failure set throws it.
class RecordingCallOperations : public CallOperations
{
public:
    // Holds the whole recorded texts in call order, including those of operations that went on to
    // throw.
    QStringList calls;
    // A key is either the whole recorded text, such as "send /tmp/two.pdf", or the bare name. The
    // function throws by itself, so one map can hold failures of different exception types.
    QHash<QString, std::function<void()>> failures;
    std::optional<LanCallSession> call;
    bool muted = false;
    bool speakerOn = false;
    bool cameraEnabled = true;
    QList<LanCallDiagnosticEvent> log;

    std::optional<LanCallSession> activeCall() const override { return call; }
    bool isCallMuted() const override { return muted; }
    bool isCallSpeakerOn() const override { return speakerOn; }
    bool isCallCameraEnabled() const override { return cameraEnabled; }
    QList<LanCallDiagnosticEvent> callDiagnostics() const override { return log; }

    // record() throws inside the coroutine, so the failure is kept in the returned task and
    // reaches the handler where it awaits, not where it makes the call. The other operations work
    // the same way.
    QCoro::Task<void> startLanCall(RemoteDevice device, LanCallKind kind) override
    {
        co_return record(u"start"_s,
                         device.id + (kind == LanCallKind::video ? u" video"_s : u" audio"_s));
    }
    QCoro::Task<void> acceptLanCall() override { co_return record(u"accept"_s); }
    QCoro::Task<void> rejectLanCall() override { co_return record(u"reject"_s); }
    QCoro::Task<void> endLanCall() override { co_return record(u"end"_s); }
    QCoro::Task<void> setLanCallMuted(bool value) override
    {
        co_return record(u"mute"_s, value ? u"true"_s : u"false"_s);
    }
    QCoro::Task<void> setLanCallSpeakerOn(bool value) override
    {
        co_return record(u"speaker"_s, value ? u"true"_s : u"false"_s);
    }
    QCoro::Task<void> setLanCallCameraEnabled(bool value) override
    {
        co_return record(u"camera"_s, value ? u"true"_s : u"false"_s);
    }
    QCoro::Task<void> switchLanCallCamera() override { co_return record(u"switch"_s); }
    QCoro::Task<void> toggleLanCallScreenShare() override { co_return record(u"screen"_s); }
    QCoro::Task<void> sendLanCallFile(QString file) override { co_return record(u"send"_s, file); }

    // Setting a public field sends no signal. A test that expects a listener to notice a new call
    // has to set the field first and then call this.
    void publish() { Q_EMIT changed(); }

private:
    void record(const QString &name, const QString &argument = {})
    {
        // Appended before the failure lookup, so a failed operation still counts as called.
        calls.append(argument.isEmpty() ? name : name + u' ' + argument);
        const QString key = argument.isEmpty() ? name : name + u' ' + argument;
        // The whole text is tried before the name, which lets a failure hit a single argument:
        // with a key for "send /tmp/two.pdf", sending /tmp/one.png still succeeds. Without an
        // argument both keys are the same.
        if (failures.contains(key))
            failures[key]();
        else if (failures.contains(name))
            failures[name]();
    }
};

// The peer is the same for each call made here, so tests tell calls apart by id alone.
LanCallSession callOf(const QString &id, LanCallKind kind, LanCallStatus status)
{
    LanCallSession call;
    call.callId = id;
    call.deviceId = u"a"_s;
    call.deviceName = u"Mia"_s;
    call.kind = kind;
    call.status = status;
    return call;
}

// The picker lambda keeps a pointer to the fixture, so a fixture must stay where it was built and
// must not be copied or moved. The operations are shared with CallActions, which lets a test
// change them after construction.
struct CallFixture
{
    DashboardHost host;
    std::shared_ptr<RecordingCallOperations> operations =
        std::make_shared<RecordingCallOperations>();
    QStringList picked;
    // Unset, the picker answers at once. Set, it stays open until the test calls complete(), which
    // makes the time in between observable.
    std::optional<Completer<void>> pickGate;
    CallActions *actions;

    explicit CallFixture(QString language = u"en"_s) : host(std::move(language))
    {
        actions = new CallActions(host.dashboard.get(), operations,
                                  [this](QWidget *) -> QCoro::Task<QStringList> {
                                      if (pickGate)
                                          co_await *pickGate;
                                      // Read after the gate has opened, so the answer is whatever
                                      // picked holds at that moment.
                                      co_return picked;
                                  });
    }
};

// Each row runs its handler twice in each language: first the operation succeeds and no snack may
// show, then the same operation fails and the snack must carry the translated reason.
TEST(CallActions, EachHandlerCallsItsOperationAndShowsItsFailureTranslated)
{
    const QString busy = u"Another LAN call is already in progress."_s;
    struct Case
    {
        const char *name;
        std::function<QCoro::Task<void>(CallActions &)> handler;
        QString expectedCall;
        std::function<void()> failure;
        // The text the translation is given.
        QString translated;
    };
    // The last value of a row is what remains of the exception as text. A StateError gives its
    // bare sentence, ArgumentError("no camera") becomes "Invalid argument(s): no camera", and a
    // std::runtime_error gives its what() text.
    const QList<Case> cases{
        {"start", [](CallActions &a) { return a.startLanCall(LanCallKind::audio); },
         u"start a audio"_s, [busy] { throw StateError(busy); }, busy},
        {"start video", [](CallActions &a) { return a.startLanCall(LanCallKind::video); },
         u"start a video"_s, [] { throw StateError(u"Local identity is not ready yet."_s); },
         u"Local identity is not ready yet."_s},
        {"accept", [](CallActions &a) { return a.acceptLanCall(); }, u"accept"_s,
         [] { throw StateError(u"No LAN call is active."_s); }, u"No LAN call is active."_s},
        {"reject", [](CallActions &a) { return a.rejectLanCall(); }, u"reject"_s,
         [] { throw VantrelError(u"SocketException: Connection refused"_s); },
         u"SocketException: Connection refused"_s},
        {"end", [](CallActions &a) { return a.endLanCall(); }, u"end"_s,
         [] { throw std::runtime_error("pipe closed"); }, u"pipe closed"_s},
        // Toggles pass the opposite of the controller's value (muted off,
        // speaker off, camera on in the fixture).
        {"mute", [](CallActions &a) { return a.toggleLanCallMute(); }, u"mute true"_s,
         [] { throw StateError(u"No LAN call is active."_s); }, u"No LAN call is active."_s},
        {"speaker", [](CallActions &a) { return a.toggleLanCallSpeaker(); }, u"speaker true"_s,
         [] { throw StateError(u"No LAN call is active."_s); }, u"No LAN call is active."_s},
        {"camera", [](CallActions &a) { return a.toggleLanCallCamera(); }, u"camera false"_s,
         [] { throw ArgumentError(u"no camera"_s); }, u"Invalid argument(s): no camera"_s},
        {"switch", [](CallActions &a) { return a.switchLanCallCamera(); }, u"switch"_s,
         [] { throw StateError(u"No LAN call is active."_s); }, u"No LAN call is active."_s},
        {"screen", [](CallActions &a) { return a.toggleLanCallScreenShare(); }, u"screen"_s,
         [] { throw StateError(u"No LAN call is active."_s); }, u"No LAN call is active."_s},
    };
    for (const char *language : {"en", "zh"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + language);
            // A new fixture for each row and language keeps recorded calls, failures and snacks
            // out of the next round.
            CallFixture f(QString::fromLatin1(language));
            // Starting a call needs a selected device. The first one has the id "a", which is the
            // middle word of "start a audio".
            f.host->selectDevice(f.host.source->state.devices.first());
            const TransferStrings strings(f.host.state().language);

            test::await(c.handler(*f.actions));
            EXPECT_EQ(f.operations->calls, QStringList{c.expectedCall});
            EXPECT_EQ(snackText(f.host.dashboard.get()), QString());

            f.operations->calls.clear();
            // The expected text doubles as the failure key, since record() looks up the whole text
            // first.
            f.operations->failures[c.expectedCall] = c.failure;
            // Taken between the two runs, so the comparison at the end covers the failing run
            // alone: a failed call operation must not touch the file-sending flag.
            const TransferDashboard::State before = f.host.state();
            test::await(c.handler(*f.actions));
            EXPECT_EQ(f.operations->calls, QStringList{c.expectedCall});
            // Chinese joins the two with its own full-width colon.
            const QString colon = strings.language() == TransferLanguage::chinese
                                      ? QString::fromUtf16(u"\uFF1A")
                                      : u": "_s;
            EXPECT_EQ(snackText(f.host.dashboard.get()),
                      strings.lanCallFailed() + colon + strings.callErrorMessage(c.translated));
            EXPECT_EQ(f.host.state().isSendingFiles, before.isSendingFiles);
        }
    }
}

TEST(CallActions, AStateErrorIsTranslatedFromItsBareSentence)
{
    // The Chinese text differs from the English sentence, so a "Bad state: "
    // prefix reaching the translation would show up here.
    const TransferStrings chinese(TransferLanguage::chinese);
    const QString sentence = u"Another LAN call is already in progress."_s;
    // If the translation equalled the sentence, the next check would also pass for text that was
    // never translated, so the test stops here in that case.
    ASSERT_NE(chinese.callErrorMessage(sentence), sentence);
    EXPECT_EQ(translatedCallFailure(chinese, StateError(sentence)),
              chinese.callErrorMessage(sentence));
    EXPECT_NE(translatedCallFailure(chinese, VantrelError(sentence)), sentence);
}

// Covers two ways of having no device: nothing selected at first, then a group selected. Neither
// may reach the operations.
TEST(CallActions, StartingWithoutASelectedDeviceDoesNothing)
{
    CallFixture f;
    test::await(f.actions->startLanCall(LanCallKind::audio));
    f.host->selectGroup(f.host.source->state.groups.first());
    test::await(f.actions->startLanCall(LanCallKind::video));
    EXPECT_TRUE(f.operations->calls.isEmpty());
}

// The failure arrives when the dashboard is no longer visible, and it must be dropped instead of
// leaving a snack behind.
TEST(CallActions, AFailureAfterTheDashboardWasHiddenShowsNothing)
{
    CallFixture f;
    f.operations->failures[u"end"_s] = [] { throw StateError(u"No LAN call is active."_s); };
    f.host->hide();
    test::await(f.actions->endLanCall());
    EXPECT_EQ(snackText(f.host.dashboard.get()), QString());
}

TEST(CallActions, SharingFilesStopsAtTheFirstFailureAndAlwaysEndsBusy)
{
    CallFixture f;
    f.host->updateState([](TransferDashboard::State &s) { s.fileError = u"old"_s; });
    f.picked = {u"/tmp/one.png"_s, u"/tmp/two.pdf"_s, u"/tmp/three.txt"_s};
    // Keyed by the whole text, so one.png goes through, two.pdf throws and three.txt is never
    // tried.
    f.operations->failures[u"send /tmp/two.pdf"_s] = [] {
        throw StateError(u"No LAN call is active."_s);
    };
    // Has to be set before the handler starts. Otherwise the picker answers at once and the busy
    // state may be over before the test can look at it.
    f.pickGate.emplace();
    auto sharing = f.actions->shareLanCallFile();
    // Busy while the picker is open, and a second press does nothing.
    ASSERT_TRUE(waitUntil([&] { return f.host.state().isSendingFiles; }));
    // Starting to share clears the error left in the state beforehand.
    EXPECT_FALSE(f.host.state().fileError);
    // This press must return while the gate is still shut. If it opened a second picker, it would
    // wait on the same gate, which opens only on the next line.
    test::await(f.actions->shareLanCallFile());
    f.pickGate->complete();
    test::await(std::move(sharing));

    EXPECT_EQ(f.operations->calls, (QStringList{u"send /tmp/one.png"_s, u"send /tmp/two.pdf"_s}));
    const TransferStrings en(TransferLanguage::english);
    // "No LAN call is active." translates to the general callFailed() text in English, so that is
    // what follows the colon.
    EXPECT_EQ(snackText(f.host.dashboard.get()), en.lanCallFailed() + u": "_s + en.callFailed());
    EXPECT_FALSE(f.host.state().isSendingFiles);

    // A cancelled picker sends nothing and ends busy too.
    f.operations->calls.clear();
    // With no gate the picker answers at once, and the empty list stands for a cancelled choice.
    f.pickGate.reset();
    f.picked.clear();
    test::await(f.actions->shareLanCallFile());
    EXPECT_TRUE(f.operations->calls.isEmpty());
    EXPECT_FALSE(f.host.state().isSendingFiles);
}

// A refused request is silent: for a ringing or failed video call, for a voice call and with no
// call at all, the state simply stays unminimized.
TEST(CallActions, OnlyAConnectingOrActiveVideoCallMinimizes)
{
    struct Case
    {
        LanCallKind kind;
        LanCallStatus status;
        bool minimizes;
    };
    const QList<Case> cases{
        {LanCallKind::video, LanCallStatus::active, true},
        {LanCallKind::video, LanCallStatus::connecting, true},
        {LanCallKind::video, LanCallStatus::ringing, false},
        {LanCallKind::video, LanCallStatus::failed, false},
        {LanCallKind::audio, LanCallStatus::active, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.status));
        CallFixture f;
        f.operations->call = callOf(u"c1"_s, c.kind, c.status);
        f.actions->minimizeLanCallWindow();
        // The first check reads the stored flag, the second the answer worked out for the current
        // call. They agree here because the call does not change in between; the next test shows
        // them apart.
        EXPECT_EQ(f.host.state().isCallWindowMinimized, c.minimizes);
        EXPECT_EQ(f.actions->isLanCallWindowMinimized(), c.minimizes);
    }

    CallFixture none;
    none.actions->minimizeLanCallWindow();
    EXPECT_FALSE(none.host.state().isCallWindowMinimized);
}

// The state keeps a flag together with the id of the call it was set for. The mark counts only
// while that call is the current one, so replacing c1 by c2 turns the answer to false without
// anything being cleared.
TEST(CallActions, AMinimizedMarkBelongsToItsCallAndRestoreClearsIt)
{
    CallFixture f;
    f.operations->call = callOf(u"c1"_s, LanCallKind::video, LanCallStatus::active);
    f.actions->minimizeLanCallWindow();
    EXPECT_EQ(f.host.state().minimizedCallId, u"c1"_s);

    // The call ends and a new video call starts: its window is not minimized,
    // though the old mark is still there.
    f.operations->call.reset();
    EXPECT_FALSE(f.actions->isLanCallWindowMinimized());
    f.operations->call = callOf(u"c2"_s, LanCallKind::video, LanCallStatus::active);
    EXPECT_TRUE(f.host.state().isCallWindowMinimized);
    EXPECT_FALSE(f.actions->isLanCallWindowMinimized());

    // Minimizing again moves the mark to c2. Restoring then has to clear both the flag and the id.
    f.actions->minimizeLanCallWindow();
    EXPECT_TRUE(f.actions->isLanCallWindowMinimized());
    f.actions->restoreLanCallWindow();
    EXPECT_FALSE(f.host.state().isCallWindowMinimized);
    EXPECT_FALSE(f.host.state().minimizedCallId);
    EXPECT_FALSE(f.actions->isLanCallWindowMinimized());
}

// Follows the dialog through its two ways of closing, the minimize callback and the end of the
// call. Each time the task from showFullscreenLanCall() must finish as well, or the await would
// not return.
TEST(CallActions, MinimizingFromTheFullScreenDialogClosesItFirst)
{
    CallFixture f;
    f.operations->call = callOf(u"c1"_s, LanCallKind::video, LanCallStatus::active);
    std::function<void()> minimize;
    // A QPointer, because the dialog may be deleted once it closes. The checks below therefore
    // accept a deleted dialog as well as a hidden one.
    QPointer<QDialog> made;
    // The factory keeps the callback that CallActions hands to the dialog, so the test can ask for
    // minimizing without a real call window.
    f.actions->setFullscreenDialogFactory([&](QWidget *parent, std::function<void()> onMinimize) {
        minimize = std::move(onMinimize);
        made = new QDialog(parent);
        made->setObjectName(u"fullscreenCall"_s);
        return made.data();
    });
    auto showing = f.actions->showFullscreenLanCall();
    ASSERT_TRUE(waitUntil([&] { return made && made->isVisible(); }));
    // One dialog at a time.
    test::await(f.actions->showFullscreenLanCall());

    // One callback has two effects: it closes the dialog, which ends the first task, and it marks
    // the call as minimized.
    minimize();
    test::await(std::move(showing));
    EXPECT_TRUE(!made || !made->isVisible());
    EXPECT_TRUE(f.actions->isLanCallWindowMinimized());

    // Open again; the call ends and the dialog goes with it.
    auto again = f.actions->showFullscreenLanCall();
    ASSERT_TRUE(waitUntil([&] { return made && made->isVisible(); }));
    f.operations->call.reset();
    // Clearing the call is silent, so the change has to be announced for the open dialog to react.
    f.operations->publish();
    test::await(std::move(again));
    EXPECT_TRUE(!made || !made->isVisible());
}

// The second must lie between 0 and 59, since QTime is invalid outside that range. The fixed 250
// milliseconds show up as ".250" in the formatted line.
LanCallDiagnosticEvent entry(const QString &name, int second)
{
    LanCallDiagnosticEvent e;
    e.time = QDateTime(QDate(2026, 1, 5), QTime(9, 3, second, 250));
    e.name = name;
    return e;
}

TEST(CallDiagnostics, LinesCarryTheTimeTheNameAndOnlyThePartsPresent)
{
    LanCallDiagnosticEvent full = entry(u"state.ringing"_s, 7);
    full.callId = u"call-1"_s;
    full.deviceName = u"Office PC"_s;
    full.deviceId = u"device-9"_s;
    full.detail = u"timeout"_s;
    LanCallDiagnosticEvent emptyParts = entry(u"signal.in.end"_s, 8);
    // Set but empty, unlike the fields of the state.idle entry below, which are never assigned.
    // The expected line keeps "call=" with nothing after it and has no detail part.
    emptyParts.callId = QString();
    emptyParts.detail = QString();

    // The expected lines use the same fingerprint function as the formatter, so this test fixes
    // where the fingerprints stand, not how they are computed.
    const QString callFp = diagnosticFingerprint(u"call-1"_s);
    const QString nameFp = diagnosticFingerprint(u"Office PC"_s);
    const QString idFp = diagnosticFingerprint(u"device-9"_s);
    const QList<std::pair<LanCallDiagnosticEvent, QString>> cases{
        {full, u"2026-01-05T09:03:07.250 | state.ringing | call="_s + callFp + u" | peer="_s +
                   nameFp + u" | peerId="_s + idFp + u" | detail=timeout"_s},
        {entry(u"state.idle"_s, 9), u"2026-01-05T09:03:09.250 | state.idle"_s},
        // A present but empty id still gives its part; an empty detail does not.
        {emptyParts, u"2026-01-05T09:03:08.250 | signal.in.end | call="_s},
    };
    for (const auto &[event, expected] : cases)
        EXPECT_EQ(formatCallDiagnostic(event), expected);
    // Ids and names leave the program only as fingerprints.
    EXPECT_FALSE(formatCallDiagnostic(full).contains(u"Office PC"_s));
    EXPECT_FALSE(formatCallDiagnostic(full).contains(u"device-9"_s));
}

// The dialog keeps the lines it had when it opened, while the copy button reads the log again on
// each click. Here three lines stay on the screen, newest first, and four are copied, oldest
// first.
TEST(CallDiagnostics, TheDialogShowsNewestFirstAndCopiesTheLogOfThatMomentOldestFirst)
{
    CallFixture f;
    f.operations->log = {entry(u"first"_s, 1), entry(u"second"_s, 2), entry(u"third"_s, 3)};
    auto showing = f.actions->showCallDiagnosticsDialog(TransferStrings(TransferLanguage::english));
    auto *dialog = f.host.openDialog<CallDiagnosticsDialog>(u"callDiagnosticsDialog"_s);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->shownLines(), (QStringList{formatCallDiagnostic(f.operations->log[2]),
                                                 formatCallDiagnostic(f.operations->log[1]),
                                                 formatCallDiagnostic(f.operations->log[0])}));
    EXPECT_EQ(dialog->windowTitle(), u"Call diagnostics"_s);
    auto *list = dialog->findChild<QScrollArea *>(u"callDiagnosticsList"_s);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->width(), CallDiagnosticsDialog::kContentWidth);
    // A short log may leave the list lower than the maximum; the test with a hundred lines expects
    // exactly the maximum.
    EXPECT_LE(list->height(), CallDiagnosticsDialog::kMaxListHeight);

    // The log grew since the dialog opened: the screen stays, the copy follows.
    f.operations->log.append(entry(u"fourth"_s, 4));
    ASSERT_TRUE(dialog->copyButton()->isEnabled());
    dialog->copyButton()->click();
    QStringList expected;
    for (const auto &e : f.operations->log)
        expected.append(formatCallDiagnostic(e));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected.join(u'\n'));
    EXPECT_EQ(dialog->shownLines().size(), 3);
    // The confirmation is looked up on the dialog, not on the dashboard as for failed calls.
    EXPECT_EQ(snackText(dialog), u"Call diagnostics copied"_s);

    // Closing comes before the await, because the task lasts as long as the dialog is open.
    dialog->closeButton()->click();
    test::await(std::move(showing));
}

TEST(CallDiagnostics, AManyLinedLogScrollsInsideItsHeight)
{
    CallFixture f;
    // The remainder keeps the seconds valid: the entries run from 0 to 59 and then from 0 to 39.
    for (int i = 0; i < 100; ++i)
        f.operations->log.append(entry(u"state.connecting"_s, i % 60));
    auto showing = f.actions->showCallDiagnosticsDialog(TransferStrings(TransferLanguage::english));
    auto *dialog = f.host.openDialog<CallDiagnosticsDialog>(u"callDiagnosticsDialog"_s);
    ASSERT_TRUE(dialog);
    auto *list = dialog->findChild<QScrollArea *>(u"callDiagnosticsList"_s);
    EXPECT_EQ(list->height(), CallDiagnosticsDialog::kMaxListHeight);
    // The content is taller than the list, so the surplus is reached by scrolling and the dialog
    // does not grow with the log.
    EXPECT_GT(list->widget()->height(), list->height());
    dialog->reject();
    test::await(std::move(showing));
}

TEST(CallDiagnostics, AnEmptyLogSaysSoAndCannotBeCopied)
{
    CallFixture f;
    // The clipboard is shared by the whole program and may hold text from another test. A known
    // text makes an unwanted copy visible.
    QGuiApplication::clipboard()->setText(u"kept"_s);
    auto showing = f.actions->showCallDiagnosticsDialog(TransferStrings(TransferLanguage::english));
    auto *dialog = f.host.openDialog<CallDiagnosticsDialog>(u"callDiagnosticsDialog"_s);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->emptyLabel());
    EXPECT_EQ(dialog->emptyLabel()->text(), u"No call diagnostics yet"_s);
    EXPECT_FALSE(dialog->copyButton()->isEnabled());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"kept"_s);
    dialog->reject();
    test::await(std::move(showing));
}

TEST(CallActions, TheBoundHandlersStartTheirOperations)
{
    CallFixture f;
    f.host->selectDevice(f.host.source->state.devices[1]);
    test::await(f.actions->startLanCall(LanCallKind::video));
    // The bound handlers are used as plain callbacks with nothing awaited, so the test waits for
    // their records to appear.
    const CallWindowActions handlers = f.actions->windowActions();
    handlers.accept();
    handlers.end();
    // Three records: the start awaited above, plus accept and end.
    ASSERT_TRUE(waitUntil([&] { return f.operations->calls.size() == 3; }));
    EXPECT_EQ(f.operations->calls, (QStringList{u"start b video"_s, u"accept"_s, u"end"_s}));
}

} // namespace
} // namespace vantrel
