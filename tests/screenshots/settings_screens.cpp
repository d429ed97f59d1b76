// The settings dialog, scrolled to each of its sections, wide and narrow.
#include "presentation/dashboard/settings/settings_dialog.h"
#include "presentation/dashboard/settings/settings_dialog_pieces.h"
#include "sample_data.h"
#include "screenshot_registry.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace vantrel::screenshots {

namespace {

// A device with a PIN, a room server, trusted and blocked devices.
class SampleSettings : public SettingsOperations
{
public:
    // Fills the one reading that read() returns for the dialog's whole life. Only the trusted
    // devices depend on the interface language; the other values are the same in each run, so
    // pictures can be compared.
    explicit SampleSettings(TransferLanguage language, QObject *parent) : SettingsOperations(parent)
    {
        // The identity has to be put in place first, because the next two lines write through it
        // with "->".
        _reading.identity = DeviceIdentity{};
        _reading.identity->name = u"Mira's laptop"_s;
        _reading.identity->avatarEmoji = u"🚀"_s;
        _reading.settings.receiveDirectoryPath = u"/home/mira/Downloads/Vantrel"_s;
        _reading.settings.receivePinHash = u"digest"_s;
        _reading.settings.requirePinForUntrustedDevices = true;
        _reading.settings.historyLimit = 200;
        _reading.roomServerUrl = u"https://rooms.example.com"_s;
        _reading.trustedDevices = sampleTrustedDevices(language);
        _reading.blockedDevices = sampleBlockedDevices();
    }

    SettingsReading read() const override { return _reading; }
    QCoro::Task<OfflinePeerDiagnostics> offlinePeerProviderDiagnostics() override
    {
        co_return OfflinePeerDiagnostics{{OfflinePeerTransportKind::googleNearby,
                                          OfflinePeerProviderDiagnosticState::unavailable,
                                          std::nullopt, std::nullopt, ChannelValue::emptyMap()}};
    }
    // This and the other update calls finish without suspending and leave _reading as it is, so a
    // save made in the dialog completes but a later read() still gives the sample values.
    QCoro::Task<void> updateLanguageCode(QString) override { co_return; }
    QCoro::Task<void> removeTrustedDevice(QString) override { co_return; }
    QCoro::Task<void> unblockDevice(QString) override { co_return; }
    QCoro::Task<void> updateProfile(QString, std::optional<QString>, bool, QString) override
    {
        co_return;
    }
    QCoro::Task<void> updateRoomServerUrl(QString) override { co_return; }
    QCoro::Task<void> updateDiscoverySettings(bool, bool) override { co_return; }
    QCoro::Task<void> updateTransferSettings(FileTransferSecurityMode) override { co_return; }
    QCoro::Task<void> updateReceiveSettings(BatchReceivePolicy, QString, std::optional<QString>,
                                            std::optional<QString>, bool) override
    {
        co_return;
    }
    QCoro::Task<void> updateHistorySettings(int, bool) override { co_return; }

private:
    SettingsReading _reading;
};

QWidget *settingsDialog(const ScreenshotContext &context)
{
    // Made without a parent because the dialog that will own it needs it as a constructor
    // argument. The setParent() call below hands it over, so both are deleted together.
    auto *operations = new SampleSettings(context.language, nullptr);
    SettingsDialog::Hooks hooks;
    // Copied out of the context so that the hook holds its own value and does not depend on how
    // long the context lives.
    const TransferLanguage language = context.language;
    hooks.language = [language] { return language; };
    // The lambda captures nothing, so the coroutine never reads from a closure that may be gone,
    // and both hooks can share it.
    auto noDialog = [](QWidget *, TransferStrings) -> QCoro::Task<void> { co_return; };
    hooks.showOfflinePeerProbeDialog = noDialog;
    hooks.showCallDiagnosticsDialog = noDialog;
    auto *dialog = new SettingsDialog(operations, u"2.6.0 (build 418)"_s, std::move(hooks));
    operations->setParent(dialog);
    dialog->pinField()->setText(u"1234"_s);
    return dialog;
}

// Scrolls the body so that the section stands at its top (once laid out).
std::function<bool(QWidget *)> scrolledTo(int section)
{
    return [section](QWidget *view) {
        auto *dialog = static_cast<SettingsDialog *>(view);
        // An index without a section yields a null pointer here. The function then still returns
        // true and leaves the body unscrolled.
        QWidget *target = dialog->sections().value(section);
        if (!target)
            return true;
        // The scroll bar clamps the value to its range, so a short last section ends up lower in
        // the view instead of at its top.
        dialog->body()->verticalScrollBar()->setValue(target->y());
        return true;
    };
}

QList<ScreenshotCase> settingsCases()
{
    // The order must match the dialog's sections(), since the same index picks both name and
    // scroll target: i = 2 gives "settings-save-location" and scrolledTo(2).
    const QStringList names = {u"profile"_s, u"connection"_s, u"save-location"_s,
                               u"privacy"_s, u"devices"_s,    u"about"_s};
    QList<ScreenshotCase> list;
    for (int i = 0; i < names.size(); ++i)
        list.append(
            {u"settings-"_s + names[i], {760, 352, 312}, 820, settingsDialog, scrolledTo(i)});
    return list;
}

} // namespace

VANTREL_SCREENSHOTS(settingsCases);

} // namespace vantrel::screenshots
