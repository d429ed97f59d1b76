// The dashboard with its link actions over a recording seam: the controller
// operations answer what the test sets (or wait at a gate), and the
// clipboard, pickers, clock and password source are recorded.
#pragma once

#include "../../widgets/view_fixtures.h"
#include "infrastructure/peer/peer_http_client.h"
#include "platform/async.h"
#include "presentation/dashboard/links/connection_qr_dialog.h"
#include "presentation/dashboard/links/link_actions.h"
#include "presentation/dashboard/links/manual_connection_panel.h"
#include "presentation/dashboard/transfer_dashboard.h"
#include "presentation/kit/qr_code_view.h"
#include "support/recording_dashboard_source.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vantrel::test {

// Stands in for the controller behind the link actions. Each operation that does work first
// records its name and arguments in calls, then answers from the public fields, so a test steers
// the outcome by setting fields and reads back what was asked. The plain queries answer without
// being recorded.
class RecordingLinkOperations : public LinkOperations
{
public:
    QStringList calls;
    bool canRoom = false;
    // The room's link, or a failure when none.
    std::optional<QString> roomLink;
    // Rooms wait here while set.
    std::optional<Completer<QString>> roomGate;
    std::optional<QString> localPayload;
    // What connectManually does with the text; a format error by default.
    std::function<QCoro::Task<RemoteDevice>(QString)> connect;
    bool reachable = true;
    QString uploadLink = QStringLiteral("http://10.0.0.2:5000/web?token=upload-1");
    QString downloadLink = QStringLiteral("http://10.0.0.2:5000/web/download?token=dl-1");
    // When set, all three web link operations throw StateError with this text; the calls are
    // recorded even so.
    std::optional<QString> linkFailure;
    QList<TrustedDevice> trusted;

    bool canCreateRemoteRoom() const override { return canRoom; }
    QCoro::Task<QString> createRemoteConnectionPayload() override
    {
        // Recorded before the gate and before the failure, so calls counts attempts and not
        // successes.
        calls.append(QStringLiteral("room"));
        if (roomGate) {
            // The task waits on its own copy, so a test may reset or replace roomGate while a room
            // is pending. Copies share one result: completing the member wakes this wait. With a
            // gate set, roomLink is not looked at.
            Completer<QString> gate = *roomGate;
            co_return co_await gate;
        }
        if (!roomLink)
            throw PeerConnectionError(QStringLiteral("room server down"), QUrl());
        // A copy: co_return would move from the member.
        const QString link = *roomLink;
        co_return link;
    }
    std::optional<QString> localConnectionPayload() const override { return localPayload; }
    QCoro::Task<RemoteDevice> connectManually(QString text) override
    {
        // The text is recorded exactly as received, so spaces a caller left in place show up in
        // calls.
        calls.append(QStringLiteral("connect ") + text);
        if (connect)
            co_return co_await connect(text);
        throw FormatError(QStringLiteral("Use an IP:port address or Vantrel connection code."));
    }
    bool localWebEndpointReachableFromPeers() const override { return reachable; }
    QCoro::Task<QString> createWebUploadLink() override
    {
        calls.append(QStringLiteral("upload"));
        if (linkFailure)
            throw StateError(*linkFailure);
        const QString link = uploadLink;
        co_return link;
    }
    QCoro::Task<QString> createWebDownloadLink(QString file, QString password) override
    {
        // Recorded as one string, for example "download a.txt password=ABCDEFGH"; with an empty
        // password it ends right after the equals sign.
        calls.append(QStringLiteral("download ") + file + QStringLiteral(" password=") + password);
        if (linkFailure)
            throw StateError(*linkFailure);
        const QString link = downloadLink;
        co_return link;
    }
    QCoro::Task<QString> createWebDownloadArchiveLink(QStringList files, QString archiveName,
                                                      QString password) override
    {
        // File names are joined by commas inside brackets, as in "archive trip [a.txt,b.txt]
        // password=ABCDEFGH", so a test can check their order too.
        calls.append(QStringLiteral("archive ") + archiveName + QStringLiteral(" [") +
                     files.join(u',') + QStringLiteral("] password=") + password);
        if (linkFailure)
            throw StateError(*linkFailure);
        const QString link = downloadLink;
        co_return link;
    }
    QList<TrustedDevice> trustedDevices() const override { return trusted; }
};

// A test first sets source, operations and config as it needs them, then calls make(), and only
// after that may use dashboard, actions and entry. The recorded values stay in the fixture, so
// they carry over when a test calls make() again.
struct LinkActionsFixture : ::testing::Test
{
    // Declared ahead of the dashboard, which is built with views.actions: members are destroyed in
    // reverse order, so this one outlives it.
    Platform views;
    std::shared_ptr<RecordingDashboardSource> source = std::make_shared<RecordingDashboardSource>();
    std::shared_ptr<RecordingLinkOperations> operations =
        std::make_shared<RecordingLinkOperations>();
    std::unique_ptr<TransferDashboard> dashboard;
    // Null until make() runs, and replaced by each later make(); a pointer kept from before then
    // no longer belongs to the current dashboard.
    LinkActions *actions = nullptr;
    TransferDashboard::Config config;
    TransferDashboard::EntryPoints entry;
    QStringList consumed;
    QString clipboard;
    QString clipboardToPaste;
    QStringList chosenFiles;
    std::optional<QString> chosenFolder;
    // Fixed at 10:00 local time and held in UTC, so an expiry of 900 seconds comes out as 10:15 on
    // every run.
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(10, 0)).toUTC();
    QStringList passwords{QStringLiteral("ABCDEFGH"), QStringLiteral("JKLMNPQR")};
    int passwordsDrawn = 0;

    LinkActionsFixture()
    {
        source->state.languageCode = QStringLiteral("en");
        source->state.localEndpoint = QStringLiteral("10.0.0.2:5000");
        source->state.localWebEndpoint = QStringLiteral("http://10.0.0.2:5000/web");
        config.onLaunchFilesConsumed = [this](const QStringList &paths) { consumed += paths; };
    }

    LinkActions::Platform recordingPlatform()
    {
        LinkActions::Platform platform;
        platform.putClipboardText = [this](const QString &text) { clipboard = text; };
        platform.clipboardText = [this] { return clipboardToPaste; };
        platform.chooseFiles = [this](QWidget *, bool images) -> QCoro::Task<QStringList> {
            chosenKinds.append(images ? QStringLiteral("images") : QStringLiteral("files"));
            co_return chosenFiles;
        };
        platform.chooseFolder = [this](QWidget *) -> QCoro::Task<std::optional<QString>> {
            chosenKinds.append(QStringLiteral("folder"));
            co_return chosenFolder;
        };
        // The lambdas read the fixture's fields when called, so a test can change the clock, the
        // clipboard or the chosen files after make().
        platform.now = [this] { return now; };
        // Passwords are dealt in turn and start over at the end: draws 0, 1 and 2 give ABCDEFGH,
        // JKLMNPQR and ABCDEFGH again. passwordsDrawn tells how many were asked for.
        platform.newPassword = [this] { return passwords.at(passwordsDrawn++ % passwords.size()); };
        return platform;
    }
    QStringList chosenKinds;

    // The width decides the layout: tests pass 420 or 600 for the narrow one and 1100 for the wide
    // one.
    TransferDashboard &make(int width = 1100)
    {
        dashboard = std::make_unique<TransferDashboard>(source, config, nullptr, views.actions,
                                                        createQtMediaPlayback);
        actions = new LinkActions(dashboard.get(), operations, recordingPlatform());
        // bind() has to come before setEntryPoints(), which would otherwise hand the dashboard
        // entry points that do not lead to these actions yet.
        actions->bind(entry);
        dashboard->setEntryPoints(entry);
        dashboard->resize(width, 760);
        dashboard->show();
        settleViews();
        return *dashboard;
    }

    const TransferDashboard::State &state() const { return dashboard->state(); }

    // The dialog of this kind the dashboard shows, once it is there.
    template<typename Dialog> Dialog *openDialog()
    {
        // Stays null when no such dialog becomes visible before the wait gives up, so callers must
        // check the result. If several are visible, the last one found is returned.
        Dialog *found = nullptr;
        waitUntil([&] {
            for (Dialog *dialog : dashboard->findChildren<Dialog *>()) {
                if (dialog->isVisible())
                    found = dialog;
            }
            return found != nullptr;
        });
        return found;
    }

    // Finds a button by object name, not by its label, and returns null when there is none.
    static QPushButton *button(QWidget *dialog, const QString &name)
    {
        return dialog->findChild<QPushButton *>(name);
    }
};

} // namespace vantrel::test
