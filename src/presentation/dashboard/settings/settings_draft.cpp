/*
 * Turns the application's current settings into an editable draft and writes the edited draft
 * back. Reading is a plain copy, with fallbacks for a missing identity or a blank version. Saving
 * is a chain of awaited writes, each run through attempt, which turns an exception into a failure
 * value that names its step. The operations object is held weakly and looked up again by live
 * before each write, because it may be destroyed while an earlier write is awaited.
 */
#include "presentation/dashboard/settings/settings_draft.h"

#include "platform/errors.h"
#include "presentation/dashboard/settings/profile_avatar_files.h"
#include "presentation/dashboard/settings/receive_pin_digest.h"
#include "presentation/kit/snack_bar.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Runs one step; its failure becomes the step's failure.
template<typename Step>
QCoro::Task<std::optional<SettingsSaveFailure>> attempt(SettingsSaveStep step, Step run)
{
    try {
        // The task gets a name so that it lives until the await is over. An exception thrown by
        // run itself, such as the StateError from live, lands in the same catch as one from the
        // awaited task.
        auto running = run();
        co_await running;
    } catch (const std::exception &error) {
        co_return SettingsSaveFailure{step, errorText(error)};
    }
    co_return std::nullopt;
}

// Called inside the lambdas given to attempt, so its throw becomes the failure of the step that
// was about to start.
SettingsOperations &live(const QPointer<SettingsOperations> &operations)
{
    if (!operations)
        throw StateError(u"The application is closing."_s);
    return *operations;
}

} // namespace

SettingsDraft SettingsDraft::from(const SettingsReading &reading,
                                  const std::optional<QString> &appVersion)
{
    SettingsDraft draft;
    const AppSettings &settings = reading.settings;
    if (reading.identity) {
        draft.name = reading.identity->name;
        const QString emoji = reading.identity->avatarEmoji;
        draft.avatarEmoji = emoji.isEmpty() ? u"👤"_s : emoji;
        draft.avatarImagePath = reading.identity->avatarImagePath;
    } else {
        draft.avatarEmoji = u"👤"_s;
    }
    draft.roomServer = reading.roomServerUrl;
    draft.saveLocation = settings.receiveDirectoryPath;
    // The limit is edited as text and parsed again at the end of Save: 250 is shown as "250" and
    // read back as 250.
    draft.historyLimit = QString::number(settings.historyLimit);
    if (appVersion && !appVersion->trimmed().isEmpty())
        draft.appVersion = appVersion->trimmed();
    draft.lanDiscoveryEnabled = settings.lanDiscoveryEnabled;
    draft.bluetoothDiscoveryEnabled = settings.bluetoothDiscoveryEnabled;
    draft.batchReceivePolicy = settings.batchReceivePolicy;
    draft.transferMode = settings.defaultFileTransferSecurityMode;
    draft.requirePinForUntrustedDevices = settings.requirePinForUntrustedDevices;
    draft.saveHistory = settings.saveHistory;
    return draft;
}

int historyLimitFromText(const QString &text)
{
    bool ok = false;
    // Surrounding spaces are dropped, so " 200 " gives 200, while "", "abc" and "12.5" leave ok
    // false and give the default. The range is not checked here: "-5" comes back as -5.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : AppSettings::defaultHistoryLimit;
}

QCoro::Task<std::optional<SettingsSaveFailure>>
saveSettingsDraft(QPointer<SettingsOperations> operations, SettingsDraft draft,
                  SettingsSaveServices services)
{
    using Step = SettingsSaveStep;

    // 1. A new PIN only when one was typed and the PIN is not being cleared.
    std::optional<ReceivePinDigest> newPin;
    // A PIN of nothing but spaces counts as not typed, so the stored one is kept.
    const QString pin = draft.pin.trimmed();
    if (!pin.isEmpty() && !draft.clearPin)
        newPin = receivePinHash(pin, newReceivePinSalt());
    // 2. Clearing the PIN also drops the requirement, whatever its switch shows.
    const bool requirePin = !draft.clearPin && draft.requirePinForUntrustedDevices;

    // 3. A newly chosen picture is copied into the support folder.
    const QString imagePath = draft.avatarImagePath.value_or(QString()).trimmed();
    // A picture that was not changed is passed on with the path it already has; only a new choice
    // replaces this with the path of its copy.
    std::optional<QString> profileImage = imagePath;
    std::optional<QString> copied;
    if (draft.avatarImageChanged && !imagePath.isEmpty()) {
        // This lambda is a coroutine that captures by reference. attempt keeps the lambda in its
        // own frame, and this function awaits that task, so the captured locals outlive the
        // copying.
        auto copying = attempt(Step::avatarImage, [&]() -> QCoro::Task<void> {
            if (services.isImage && !services.isImage(imagePath))
                throw ArgumentError(u"This image cannot be opened."_s);
            auto resolving = services.appSupportDirectory();
            const QString support = co_await resolving;
            const qint64 now =
                services.epochMs ? services.epochMs() : QDateTime::currentMSecsSinceEpoch();
            copied = copyAvatarImageToSupportDirectory(imagePath, support, now);
        });
        if (auto failure = co_await copying)
            co_return failure;
        profileImage = copied;
    }
    // An empty path alone is no request to remove the picture; it counts as one only when the user
    // changed the picture.
    const bool clearImage = draft.avatarImageChanged && imagePath.isEmpty();

    // 4. The profile; a copy it did not take is not left behind.
    auto profile = attempt(Step::profile, [&] {
        return live(operations)
            .updateProfile(draft.avatarEmoji, profileImage, clearImage, draft.name);
    });
    if (auto failure = co_await profile) {
        // Only a copy made during this save is removed; copied stays empty when no new picture was
        // chosen.
        if (copied)
            QFile::remove(*copied);
        co_return failure;
    }

    // 5 to 9, each after the one before.
    auto room = attempt(Step::roomServer,
                        [&] { return live(operations).updateRoomServerUrl(draft.roomServer); });
    if (auto failure = co_await room)
        co_return failure;
    auto discovery = attempt(Step::discovery, [&] {
        return live(operations)
            .updateDiscoverySettings(draft.lanDiscoveryEnabled, draft.bluetoothDiscoveryEnabled);
    });
    if (auto failure = co_await discovery)
        co_return failure;
    auto transfer = attempt(Step::transferMode, [&] {
        return live(operations).updateTransferSettings(draft.transferMode);
    });
    if (auto failure = co_await transfer)
        co_return failure;
    std::optional<QString> pinHash;
    std::optional<QString> pinSalt;
    if (draft.clearPin) {
        // Three cases reach the receive step: clearing passes two values that are set but empty, a
        // new PIN passes its digest and salt, and otherwise both stay unset, which keeps the
        // stored pair.
        pinHash = QString();
        pinSalt = QString();
    } else if (newPin) {
        pinHash = newPin->hash;
        pinSalt = newPin->salt;
    }
    auto receive = attempt(Step::receiveSettings, [&] {
        return live(operations)
            .updateReceiveSettings(draft.batchReceivePolicy, draft.saveLocation, pinHash, pinSalt,
                                   requirePin);
    });
    if (auto failure = co_await receive)
        co_return failure;
    auto history = attempt(Step::history, [&] {
        return live(operations)
            .updateHistorySettings(historyLimitFromText(draft.historyLimit), draft.saveHistory);
    });
    if (auto failure = co_await history)
        co_return failure;
    co_return std::nullopt;
}

} // namespace vantrel
