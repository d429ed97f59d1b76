// The composer's dialogs: the receive-PIN prompt after a refused PIN, sending
// to several devices with files chosen and one device unticked, and the
// choices for files the application was opened with.
#include "presentation/dashboard/composer/launch_inputs.h"
#include "presentation/dashboard/composer/send_to_devices_dialog.h"
#include "presentation/texts/transfer_strings.h"
#include "sample_data.h"
#include "screenshot_registry.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace vantrel::screenshots {

namespace {

// Opens three composer dialogs on sample data, each built directly without a dashboard behind it.
// composerCases holds a builder per dialog; two of them share the file list from sampleFiles, and
// two take their devices from sampleDevices. All texts follow the language of the context, and
// each builder returns a new dialog to its caller.
QStringList sampleFiles(const ScreenshotContext &context)
{
    const QDir samples(context.samples);
    // filePath only joins the folder and the name, without checking that the file exists. A
    // missing sample therefore still gives a list of five paths.
    return {samples.filePath(u"photo.jpg"_s), samples.filePath(u"Quarterly report 2025.pdf"_s),
            samples.filePath(u"notes.txt"_s), samples.filePath(u"voice.m4a"_s),
            samples.filePath(u"slides.key"_s)};
}

QList<ScreenshotCase> composerCases()
{
    return {
        {u"receive_pin_prompt"_s,
         {440},
         0,
         [](const ScreenshotContext &context) -> QWidget * {
             // Must not be empty, since the prompt takes its name from first().
             const QList<RemoteDevice> devices = sampleDevices(context.language, context.samples);
             return new ReceivePinDialog(devices.first().name, true,
                                         TransferStrings(context.language));
         },
         {}},
        {u"send_to_devices"_s,
         {468},
         0,
         [](const ScreenshotContext &context) -> QWidget * {
             const QList<RemoteDevice> devices = sampleDevices(context.language, context.samples);
             auto *dialog = new SendToDevicesDialog(devices, sampleFiles(context),
                                                    TransferStrings(context.language));
             // Devices are addressed by id, not by position. The last one is unticked, so at least
             // two sample devices are needed for the picture to show a chosen one beside it.
             dialog->setDeviceSelected(devices.last().id, false);
             return dialog;
         },
         {}},
        {u"launch_files_action"_s,
         {488},
         0,
         [](const ScreenshotContext &context) -> QWidget * {
             // The numbers 1 and 2 are fixed and not worked out from the file list, so changing
             // sampleFiles does not change them.
             return new LaunchFilesActionDialog(sampleFiles(context), 1, 2,
                                                TransferStrings(context.language));
         },
         {}},
    };
}

} // namespace

VANTREL_SCREENSHOTS(composerCases);

} // namespace vantrel::screenshots
