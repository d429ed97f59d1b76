// The online device list and the device registry.
#include "presentation/widgets/device_registry_panel.h"
#include "presentation/widgets/device_tile_list.h"
#include "presentation/widgets/online_device_list.h"
#include "sample_data.h"
#include "screenshot_registry.h"

using namespace Qt::StringLiterals;

namespace vantrel::screenshots {

namespace {

// Builds the online device list and the device registry for their screenshots. deviceList and
// registry work alike: create the widget, set its callbacks, fill a model from the shared sample
// data and apply it once. Their empty flag skips the sample data, leaving the model's lists as
// they were constructed. Both use the callbacks made here, so the same peers count as unread in
// each widget, and deviceCases picks the tab, flag and size of each picture.
DevicePanelCallbacks callbacks()
{
    DevicePanelCallbacks callbacks;
    // True for two of the sample ids and false for any other, so the remaining rows stay without
    // an unread mark.
    callbacks.hasUnreadMessagesFor = [](const QString &id) {
        return id == u"peer-2"_s || id == u"peer-1"_s;
    };
    return callbacks;
}

QWidget *deviceList(const ScreenshotContext &context, bool empty)
{
    auto *view = new OnlineDeviceList;
    view->setCallbacks(callbacks());
    OnlineDeviceList::Model model;
    model.language = context.language;
    model.title = TransferStrings(context.language).nearbyDevices();
    if (!empty) {
        model.devices = sampleDevices(context.language, context.samples);
        // Taken from the model's own list, so the selection matches a listed device. first()
        // relies on the sample list not being empty.
        model.selectedDevice = model.devices.first();
        model.offersSendToMultipleDevices = true;
    } else {
        // The local QR code is offered only for the empty list, and sending to several devices
        // only for the filled one.
        model.offersLocalQr = true;
    }
    view->apply(model);
    return view;
}

QWidget *registry(const ScreenshotContext &context, DeviceRegistryTab tab, bool empty)
{
    auto *view = new DeviceRegistryPanel;
    view->setCallbacks(callbacks(), {});
    DeviceRegistryPanel::Model model;
    model.language = context.language;
    model.tab = tab;
    // The tab is set either way, so an empty registry still opens on the tab that was asked for.
    if (!empty) {
        model.devices = sampleDevices(context.language, context.samples);
        model.trustedDevices = sampleTrustedDevices(context.language);
        model.blockedDevices = sampleBlockedDevices();
        model.selectedDevice = model.devices.first();
        model.offersSendToMultipleDevices = true;
    }
    view->apply(model);
    return view;
}

bool avatarsReady(QWidget *)
{
    // The one avatar picture decodes in a moment; the settle time covers it.
    return true;
}

// Cases that end in {} supply no readiness check of their own; the online lists name avatarsReady
// instead.
QList<ScreenshotCase> deviceCases()
{
    return {
        {u"device-list"_s,
         {360},
         620,
         [](const ScreenshotContext &c) { return deviceList(c, false); },
         avatarsReady},
        {u"device-list-empty"_s,
         {360},
         900,
         [](const ScreenshotContext &c) { return deviceList(c, true); },
         {}},
        {u"device-registry-online"_s,
         {336},
         620,
         [](const ScreenshotContext &c) { return registry(c, DeviceRegistryTab::online, false); },
         avatarsReady},
        {u"device-registry-trusted"_s,
         {336},
         320,
         [](const ScreenshotContext &c) { return registry(c, DeviceRegistryTab::trusted, false); },
         {}},
        {u"device-registry-blocked"_s,
         {336},
         220,
         [](const ScreenshotContext &c) { return registry(c, DeviceRegistryTab::blocked, false); },
         {}},
        {u"device-registry-empty-trusted"_s,
         {336},
         260,
         [](const ScreenshotContext &c) { return registry(c, DeviceRegistryTab::trusted, true); },
         {}},
    };
}

} // namespace

VANTREL_SCREENSHOTS(deviceCases);

} // namespace vantrel::screenshots
