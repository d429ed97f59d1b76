/*
 * Checks how a failed transfer is offered a way back: which tasks qualify for the LAN or the
 * offline panel, what the panels say, and which buttons they show. The rules are first tested as
 * plain functions over tables of tasks and provider diagnostics. The panel contents are then drawn
 * into a Scene and read back as texts. The last test runs the offline panel as a widget, from the
 * unfinished diagnostics request through its answer to the actions its buttons trigger.
 */
#include "presentation/widgets/transfer_recovery_panel.h"
#include "view_fixtures.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

const TransferStrings kEnglish(TransferLanguage::english);
using State = OfflinePeerProviderDiagnosticState;
using Kind = OfflinePeerTransportKind;

// Message and reason are both optional strings side by side, so swapping them compiles. The order
// matters to the tests, which place the same kind of hint in one or the other.
OfflinePeerProviderDiagnostic diagnostic(Kind kind, State state,
                                         std::optional<QString> message = std::nullopt,
                                         std::optional<QString> reason = std::nullopt,
                                         ChannelValue details = ChannelValue::emptyMap())
{
    return OfflinePeerProviderDiagnostic{kind, state, std::move(message), std::move(reason),
                                         std::move(details)};
}

} // namespace

TEST(TransferRecovery, EachFailedSendGetsThePanelOfItsRoute)
{
    FileTransferTask keyless = reachableSend(u"k"_s, FileTransferStatus::failed);
    // reachableSend fills in everything a resend needs, so taking away the key alone shows that it
    // is required.
    keyless.remotePublicKey.reset();
    FileTransferTask receive =
        transferTask(u"r"_s, FileTransferDirection::receive, FileTransferStatus::failed);
    const struct
    {
        FileTransferTask task;
        bool lan;
        bool offline;
    } cases[] = {
        {reachableSend(u"a"_s, FileTransferStatus::failed), true, false},
        {reachableSend(u"b"_s, FileTransferStatus::rejected, u"offline-nearby"_s), false, true},
        {reachableSend(u"c"_s, FileTransferStatus::paused), false, false},
        {reachableSend(u"d"_s, FileTransferStatus::paused, u"offline-nearby"_s), false, false},
        {keyless, false, false},
        {receive, false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isRecoverableLanTransfer(c.task), c.lan) << c.task.id.toStdString();
        EXPECT_EQ(isFailedOfflineTransfer(c.task), c.offline) << c.task.id.toStdString();
    }
    // One failed offline send in the list is enough. In the second list the LAN send has failed
    // and the offline one is only paused, so neither counts.
    EXPECT_TRUE(hasFailedOfflineTransfer({cases[0].task, cases[1].task}));
    EXPECT_FALSE(hasFailedOfflineTransfer({cases[0].task, cases[3].task}));
}

TEST(TransferRecovery, ProviderStatusNamesTheFirstRuleThatApplies)
{
    const struct
    {
        OfflinePeerDiagnostics diagnostics;
        const char16_t *expected;
    } cases[] = {
        {{}, u"Offline peer provider: not available on this platform"},
        {{diagnostic(Kind::googleNearby, State::available),
          diagnostic(Kind::huaweiNearby, State::active)},
         u"Offline peer provider: Huawei Nearby selected"},
        {{diagnostic(Kind::harmonySoftBus, State::unavailable),
          diagnostic(Kind::googleNearby, State::available)},
         u"Offline peer provider: Google Nearby available"},
        {{diagnostic(Kind::googleNearby, State::unavailable),
          diagnostic(Kind::huaweiNearby, State::discoveryFailed, u"No permission"_s)},
         u"Offline peer provider: Huawei Nearby failed (No permission)"},
        {{diagnostic(Kind::googleNearby, State::checkFailed)},
         u"Offline peer provider: Google Nearby failed (unavailable)"},
        {{diagnostic(Kind::harmonySoftBus, State::unavailable)},
         u"Offline peer provider: Harmony NEXT unavailable"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(offlinePeerProviderStatusLabel(kEnglish, c.diagnostics),
                  QString::fromUtf16(c.expected));
}

TEST(TransferRecovery, LocationHintsAreFoundAtAnyDepth)
{
    // Puts the hint three levels down, in a map inside a list inside a map, so a search of the top
    // level alone would not find it.
    const ChannelValue nested = ChannelValue::map(
        {{u"attempts"_s, ChannelValue(ChannelValue::List{ChannelValue::map(
                             {{u"error"_s, u"Location is OFF on the device"_s}})})}});
    const struct
    {
        OfflinePeerProviderDiagnostic diagnostic;
        bool underStatus;
        bool amongActions;
    } cases[] = {
        {diagnostic(Kind::googleNearby, State::checkFailed, std::nullopt,
                    u"missing_permission_access_fine_location"_s),
         true, false},
        {diagnostic(Kind::googleNearby, State::discoveryFailed, u"Location permission denied"_s),
         false, true},
        {diagnostic(Kind::googleNearby, State::discoveryFailed, u"Enable location services"_s),
         true, true},
        {diagnostic(Kind::huaweiNearby, State::unavailable, std::nullopt, std::nullopt, nested),
         true, false},
        {diagnostic(Kind::huaweiNearby, State::advertisingFailed, u"location"_s), false, false},
    };
    for (const auto &c : cases) {
        const OfflinePeerDiagnostics list{c.diagnostic};
        EXPECT_EQ(offlinePeerProviderNeedsLocationSettings(list), c.underStatus);
        EXPECT_EQ(offlinePeerDiscoveryNeedsLocation(list), c.amongActions);
        // Both tests holding show both buttons.
        Scene scene;
        addOfflineRecoveryPanel(scene, QPointF(), 320, list, kEnglish, 0);
        // Both buttons carry the same text, so the count tells them apart: 2 when both rules hold,
        // 1 for either, 0 for none.
        EXPECT_EQ(scene.texts().count(u"Open location settings"_s),
                  int(c.underStatus) + int(c.amongActions));
    }
}

TEST(TransferRecovery, TheLanPanelResumesFromTheLargerCount)
{
    FileTransferTask task = reachableSend(u"a"_s, FileTransferStatus::failed);
    const struct
    {
        qint64 transferred;
        qint64 resumed;
        const char16_t *size;
    } cases[] = {{0, 4096, u"4.0 KB"}, {0, 0, u"0 B"}, {3'145'728, 1024, u"3.0 MB"}};
    for (const auto &c : cases) {
        task.transferredBytes = c.transferred;
        task.resumedBytes = c.resumed;
        // A new scene each round, so a text from the case before cannot satisfy the check.
        Scene scene;
        addLanRecoveryPanel(scene, QPointF(), 320, task, kEnglish, 0);
        EXPECT_TRUE(scene.texts().contains(kEnglish.lanResumePoint(QString::fromUtf16(c.size))));
    }
}

TEST(TransferRecovery, TheOfflinePanelChecksUntilTheProvidersAnswer)
{
    QStringList log;
    // Makes an action that records its name when run. It refers to the log, which is declared
    // before the panels and so outlives them; the name is a literal and lives for the whole
    // program.
    const auto note = [&log](const char *what) -> PanelAction {
        return [&log, what]() -> QCoro::Task<void> {
            log.append(QString::fromLatin1(what));
            co_return;
        };
    };
    // Handed over unfinished, which holds the panel in its checking state until the test completes
    // it.
    OfflinePeerDiagnosticsFuture future;
    OfflineTransferRecoveryPanel panel(kEnglish, note("refresh"), note("probe"), note("location"),
                                       future);
    panel.resize(340, 200);
    panel.show();
    EXPECT_TRUE(panel.scene().texts().contains(u"Checking offline peer providers..."_s));
    future.complete(OfflinePeerDiagnostics{
        diagnostic(Kind::googleNearby, State::discoveryFailed, u"Location permission denied"_s)});
    ASSERT_TRUE(waitUntil([&] { return panel.diagnostics().has_value(); }));
    EXPECT_TRUE(panel.scene().texts().contains(
        u"Offline peer provider: Google Nearby failed (Location permission denied)"_s));
    panel.triggerAction(recoveryProbe);
    panel.triggerAction(recoveryLocationSettings);
    // For this diagnostic only the button among the actions exists, so triggering the one under
    // the status does nothing and the log stays at two entries.
    panel.triggerAction(recoveryStatusLocationSettings);
    settle();
    EXPECT_EQ(log, (QStringList{u"probe"_s, u"location"_s})) << "no button under the status";

    // A failed request leaves it checking; the actions still work.
    OfflinePeerDiagnosticsFuture failing;
    OfflineTransferRecoveryPanel stuck(kEnglish, note("refresh"), note("probe"), note("location"),
                                       failing);
    failing.completeError(std::runtime_error("channel gone"));
    settle();
    EXPECT_FALSE(stuck.diagnostics());
    // Retrying the network runs the refresh action, even with no diagnostics to show. Both panels
    // write to the same log, hence the look at its last entry only.
    stuck.triggerAction(recoveryRetryNetwork);
    settle();
    EXPECT_EQ(log.last(), u"refresh"_s);
}
