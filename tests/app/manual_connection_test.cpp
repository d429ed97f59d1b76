// Manual connection end to end: the dashboard the shell builds over one
// controller reaches a second controller on this machine by typed address and
// opens its conversation; a closed port ends in the unreachable sentence.
#include "app/chat_dashboard_builder.h"

#include "application/face_to_face/face_to_face_group_controller.h"
#include "application/transfer_app_controller/controller_fixture.h"
#include "domain/connection/connection_payload.h"
#include "presentation/dashboard/links/manual_connection_panel.h"
#include "presentation/dashboard/transfer_dashboard.h"
#include "support/await.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// This device's controller with the dashboard the shell builds, and a second
// controller to reach. A loopback address counts as this device, so the
// peer is reached on the machine's own address.
struct TwoControllers : ::testing::Test
{
    ControllerSide local;
    ControllerSide remote;
    TransferAppController *controller = nullptr;
    TransferAppController *other = nullptr;
    QString endpoint;
    QWidget window;
    TransferDashboard *dashboard = nullptr;

    void SetUp() override
    {
        const QString address = machineAddress();
        if (address.isEmpty())
            GTEST_SKIP() << "this machine has no address besides loopback";
        controller = &local.started();
        other = &remote.started();
        ASSERT_TRUE(TransferAppControllerProbe::httpService(*other));
        endpoint = address + u':' +
                   QString::number(TransferAppControllerProbe::httpService(*other)->port());
    }

    void open(int width, QString launchConnectionPayload = {})
    {
        DashboardInputs inputs;
        inputs.controller = controller;
        inputs.launchConnectionPayload = std::move(launchConnectionPayload);
        window.resize(width, 800);
        const DashboardSlot slot = chatDashboardBuilder()(inputs, &window);
        slot.widget->resize(width, 800);
        window.show();
        dashboard = qobject_cast<TransferDashboard *>(slot.widget);
    }

    bool opensTheOtherDevice()
    {
        if (!waitUntil([&] { return dashboard->state().selection.device.has_value(); })) {
            ADD_FAILURE()
                << dashboard->state().manualConnectionError.value_or(u"no error"_s).toStdString();
            return false;
        }
        return dashboard->state().selection.device->id == other->identity()->id;
    }
};

TEST_F(TwoControllers, TypedAddressOfAnotherControllerOpensItsConversation)
{
    open(600);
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
    QTest::keyClicks(panel->field(), endpoint);
    QTest::keyClick(panel->field(), Qt::Key_Return);
    EXPECT_TRUE(opensTheOtherDevice());
    EXPECT_FALSE(dashboard->state().manualConnectionError);
    EXPECT_EQ(panel->field()->text(), QString());
    // The device is remembered, not trusted.
    EXPECT_TRUE(controller->trustedDevices().isEmpty());
}

// The wide layout's dialog: connected, it gives way to the device's
// conversation, the device listed among those online.
TEST_F(TwoControllers, TheWideDialogClosesOnTheConnectedDevicesConversation)
{
    open(1100);
    ASSERT_TRUE(dashboard);
    dashboard->entryPoints().showManualConnectionDialog();
    QPointer<QDialog> dialog;
    ASSERT_TRUE(waitUntil([&] {
        dialog = dashboard->findChild<QDialog *>(u"manualConnectionDialog"_s);
        return dialog && dialog->isVisible();
    }));
    auto *panel = dialog->findChild<ManualConnectionPanel *>();
    ASSERT_TRUE(panel);
    QTest::keyClicks(panel->field(), endpoint);
    QTest::keyClick(panel->field(), Qt::Key_Return);
    EXPECT_TRUE(opensTheOtherDevice());
    EXPECT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }))
        << "the dialog stays over the opened conversation";
    const QList<RemoteDevice> listed = dashboard->snapshot().devices;
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const RemoteDevice &device) {
        return device.id == other->identity()->id;
    }));
}

// A connection link the application was opened with connects at once.
TEST_F(TwoControllers, ALaunchLinkConnectsAtOnce)
{
    const QString link =
        ConnectionPayload::encodeEndpoint(endpoint, local.clock->now().addSecs(900));
    open(1100, link);
    ASSERT_TRUE(dashboard);
    EXPECT_TRUE(opensTheOtherDevice());
    EXPECT_EQ(dashboard->state().lastLaunchConnectionPayload, link);
}

// The four-digit code of a nearby group typed into the manual connection
// field: the device that shows the code takes this one as a participant,
// though the two knew each other before its session began, and the group it
// then makes reaches this device.
TEST_F(TwoControllers, AFaceToFaceCodeTypedInTheFieldJoinsTheNearbyGroup)
{
    const QString address = machineAddress();
    TransferAppControllerProbe::rememberDevice(*other, deviceOf(*controller, address));
    FaceToFaceGroupController session(*other);
    const FaceToFaceGroupSession started = session.startSession(u"Table"_s);
    ASSERT_TRUE(started.baselineDeviceIds.contains(controller->identity()->id));
    // What discovery hands this device of the session's advertisement.
    RemoteDevice advertiser = deviceOf(*other, address);
    advertiser.faceToFaceGroupCode = started.joinCode;
    advertiser.faceToFaceGroupSessionId = started.id;
    advertiser.faceToFaceGroupName = started.name;
    advertiser.faceToFaceGroupExpiresAt = local.clock->now().addSecs(600);
    TransferAppControllerProbe::rememberDevice(*controller, advertiser);

    open(600);
    ASSERT_TRUE(dashboard);
    auto *panel = dashboard->findChild<ManualConnectionPanel *>();
    ASSERT_TRUE(panel);
    QTest::keyClicks(panel->field(), started.joinCode);
    QTest::keyClick(panel->field(), Qt::Key_Return);
    EXPECT_TRUE(opensTheOtherDevice());
    ASSERT_TRUE(waitUntil([&] { return session.canCreateGroup(); }))
        << "the host still waits for nearby devices";
    ASSERT_EQ(session.participants().size(), 1);
    EXPECT_EQ(session.participants().first().device.id, controller->identity()->id);

    const GroupConversation group = await(session.createGroup(u"Nearby group created."_s));
    ASSERT_TRUE(waitUntil([&] { return controller->groups().size() == 1; }));
    EXPECT_EQ(controller->groups().first().id, group.id);
}

} // namespace
