// Manual connection end to end: the dashboard the shell builds over one
// controller reaches a second controller on this machine by typed address and
// opens its conversation; a closed port ends in the unreachable sentence.
#include "app/chat_dashboard_builder.h"

#include "application/transfer_app_controller/controller_fixture.h"
#include "domain/connection/connection_payload.h"
#include "presentation/dashboard/links/manual_connection_panel.h"
#include "presentation/dashboard/transfer_dashboard.h"
#include "support/await.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

TEST(ManualConnection, TypedAddressOfAnotherControllerOpensItsConversation)
{
    // A loopback address counts as this device: the peer is reached on the
    // machine's own address.
    const QString address = machineAddress();
    if (address.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    ControllerSide local;
    ControllerSide remote;
    TransferAppController &controller = local.started();
    TransferAppController &other = remote.started();
    ASSERT_TRUE(TransferAppControllerProbe::httpService(other));
    const quint16 port = TransferAppControllerProbe::httpService(other)->port();

    DashboardInputs inputs;
    inputs.controller = &controller;
    QWidget window;
    window.resize(600, 800);
    const DashboardSlot slot = chatDashboardBuilder()(inputs, &window);
    slot.widget->resize(600, 800);
    window.show();
    auto *dashboard = qobject_cast<TransferDashboard *>(slot.widget);
    ASSERT_TRUE(dashboard);
    auto *panel = dashboard->findChild<ManualConnectionPanel *>();
    ASSERT_TRUE(panel);

    // Nothing listens on a closed port.
    QTest::keyClicks(panel->field(), u"127.0.0.1:"_s + QString::number(closedPort()));
    panel->connectButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dashboard->state().manualConnectionError.has_value(); }));
    EXPECT_EQ(panel->errorLabel()->text(),
              u"Could not reach that address. Check the IP, port, Wi-Fi, and receiver app."_s);

    panel->findChild<QToolButton *>(u"clearAddress"_s)->click();
    EXPECT_FALSE(dashboard->state().manualConnectionError);
    QTest::keyClicks(panel->field(), address + u':' + QString::number(port));
    QTest::keyClick(panel->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return dashboard->state().selection.device.has_value(); }))
        << dashboard->state().manualConnectionError.value_or(u"no error"_s).toStdString()
        << " devices=" << controller.devices().size()
        << " connecting=" << dashboard->state().isConnectingManually;
    EXPECT_EQ(dashboard->state().selection.device->id, other.identity()->id);
    EXPECT_FALSE(dashboard->state().manualConnectionError);
    EXPECT_EQ(panel->field()->text(), QString());
    // The device is remembered, not trusted.
    EXPECT_TRUE(controller.trustedDevices().isEmpty());
}

// A connection link the application was opened with goes into the field and
// connects at once.
TEST(ManualConnection, ALaunchLinkConnectsAtOnce)
{
    const QString address = machineAddress();
    if (address.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    ControllerSide local;
    ControllerSide remote;
    TransferAppController &controller = local.started();
    TransferAppController &other = remote.started();
    const QString endpoint =
        address + u':' + QString::number(TransferAppControllerProbe::httpService(other)->port());

    DashboardInputs inputs;
    inputs.controller = &controller;
    inputs.launchConnectionPayload =
        ConnectionPayload::encodeEndpoint(endpoint, local.clock->now().addSecs(900));
    QWidget window;
    window.resize(1100, 800);
    const DashboardSlot slot = chatDashboardBuilder()(inputs, &window);
    slot.widget->resize(1100, 800);
    window.show();
    auto *dashboard = qobject_cast<TransferDashboard *>(slot.widget);
    ASSERT_TRUE(dashboard);
    ASSERT_TRUE(waitUntil([&] { return dashboard->state().selection.device.has_value(); }))
        << dashboard->state().manualConnectionError.value_or(u"no error"_s).toStdString();
    EXPECT_EQ(dashboard->state().selection.device->id, other.identity()->id);
    EXPECT_EQ(dashboard->state().lastLaunchConnectionPayload, inputs.launchConnectionPayload);
}

} // namespace
