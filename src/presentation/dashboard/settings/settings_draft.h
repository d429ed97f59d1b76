// What the settings dialog edits before Save writes it, and Save itself: the
// steps in their fixed order, each awaited before the next.
#pragma once

#include "presentation/dashboard/settings/settings_operations.h"

#include <QPointer>
#include <functional>
#include <optional>

namespace vantrel {

// The edited values, read from the application once when the dialog opens.
struct SettingsDraft
{
    QString name;
    QString roomServer;
    QString saveLocation;
    QString historyLimit;
    // Never stored: only a salt and a digest of it are.
    QString pin;
    std::optional<QString> appVersion;
    QString avatarEmoji;
    std::optional<QString> avatarImagePath;
    bool avatarImageChanged = false;
    bool lanDiscoveryEnabled = true;
    bool bluetoothDiscoveryEnabled = true;
    BatchReceivePolicy batchReceivePolicy = BatchReceivePolicy::askOnce;
    FileTransferSecurityMode transferMode = FileTransferSecurityMode::secure;
    bool clearPin = false;
    bool requirePinForUntrustedDevices = false;
    bool saveHistory = true;

    // The version trimmed (none when blank); "👤" without an avatar emoji.
    static SettingsDraft from(const SettingsReading &reading,
                              const std::optional<QString> &appVersion);
};

// The history limit text as a decimal number, 100 when it is none (the
// controller clamps it to 10..500).
int historyLimitFromText(const QString &text);

// The steps of Save that write something, in their order.
enum class SettingsSaveStep
{
    avatarImage,
    profile,
    roomServer,
    discovery,
    transferMode,
    receiveSettings,
    history,
};

// The first step that failed and its failure's text form.
struct SettingsSaveFailure
{
    SettingsSaveStep step;
    QString text;
};

struct SettingsSaveServices
{
    // The application-support folder, parent of "profile_avatars".
    std::function<QCoro::Task<QString>()> appSupportDirectory;
    // Milliseconds since the epoch: names the avatar copy.
    std::function<qint64()> epochMs;
    // Whether a newly chosen avatar is a picture (read again at Save).
    std::function<bool(const QString &path)> isImage;
};

// Writes the draft: a new PIN salt and digest, the avatar copy, then profile,
// room server, discovery, transfer mode, receive settings and history.
// Stops at the first failing step and gives it; the steps before it stay
// written, and an avatar copy that its profile step did not take is removed.
QCoro::Task<std::optional<SettingsSaveFailure>>
saveSettingsDraft(QPointer<SettingsOperations> operations, SettingsDraft draft,
                  SettingsSaveServices services);

} // namespace vantrel
