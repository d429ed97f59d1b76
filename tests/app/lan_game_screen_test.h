// The base of the tests that open game screens through the hub's registry on
// real controllers of this machine, their frames crossing the HTTP service.
#pragma once

#include "app/game_screens.h"
#include "application/transfer_app_controller/controller_fixture.h"

#include <gtest/gtest.h>

namespace vantrel::test {

class LanGameScreenTest : public ::testing::Test
{
protected:
    // The machine's address the controllers reach each other on.
    QString address;

    void SetUp() override
    {
        address = machineAddress();
        if (address.isEmpty())
            GTEST_SKIP() << "this machine has no address besides loopback";
        registerGameScreens();
    }

    // Each side knows the other, as after a scan.
    void introduce(TransferAppController &host, TransferAppController &seat) const
    {
        TransferAppControllerProbe::rememberDevice(seat, deviceOf(host, address));
        TransferAppControllerProbe::rememberDevice(host, deviceOf(seat, address));
    }
};

} // namespace vantrel::test
