// A shown dashboard over a recording source, for the tests of the
// operations that live beside it (calls, dialogs).
#pragma once

#include "../widgets/view_fixtures.h"
#include "presentation/dashboard/transfer_dashboard.h"
#include "support/recording_dashboard_source.h"

#include <QApplication>
#include <QDialog>

namespace vantrel::test {

struct DashboardHost
{
    Platform platform;
    std::shared_ptr<RecordingDashboardSource> source = std::make_shared<RecordingDashboardSource>();
    std::unique_ptr<TransferDashboard> dashboard;

    DashboardHost(QString languageCode = QStringLiteral("en"))
    {
        source->state.languageCode = languageCode;
        source->state.devices = {lanDevice(QStringLiteral("a"), QStringLiteral("Mia")),
                                 lanDevice(QStringLiteral("b"), QStringLiteral("Noah"))};
        GroupConversation group;
        group.id = QStringLiteral("g1");
        group.name = QStringLiteral("Family");
        source->state.groups = {group};
        TransferDashboard::Config config;
        config.onGameEntry = [] {};
        dashboard = std::make_unique<TransferDashboard>(source, config, nullptr, platform.actions,
                                                        createQtMediaPlayback);
        dashboard->resize(1100, 760);
        dashboard->show();
        settleViews();
    }

    ~DashboardHost()
    {
        // Dialogs still open close with their window.
        for (QDialog *dialog : dashboard->findChildren<QDialog *>())
            dialog->reject();
        settleViews();
    }

    TransferDashboard *operator->() const { return dashboard.get(); }
    const TransferDashboard::State &state() const { return dashboard->state(); }

    // The open dialog of the given name, once it is shown.
    template<typename Dialog = QDialog> Dialog *openDialog(const QString &name)
    {
        Dialog *found = nullptr;
        waitUntil([&] {
            found = dashboard->findChild<Dialog *>(name);
            return found && found->isVisible();
        });
        return found;
    }
};

} // namespace vantrel::test
