// Every user setting, kept as one JSON document ("settings.json").
#pragma once

#include "domain/core/batch_receive_policy.h"
#include "domain/core/file_transfer_enums.h"
#include "domain/core/trusted_device.h"
#include "platform/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vantrel {

struct AppSettings
{
    static constexpr int defaultHistoryLimit = 100;
    static constexpr int minimumHistoryLimit = 10;
    static constexpr int maximumHistoryLimit = 500;

    // Empty when no room server is set.
    QString roomServerUrl;
    // Empty until the user chooses a language.
    QString languageCode;
    // Empty means the default receive folder.
    QString receiveDirectoryPath;
    // No operation of the application changes it.
    QString marketRegion;
    BatchReceivePolicy batchReceivePolicy = BatchReceivePolicy::askOnce;
    // Digest and salt of the receive PIN; empty when no PIN is set.
    QString receivePinHash;
    QString receivePinSalt;
    bool requirePinForUntrustedDevices = false;
    QStringList blockedDeviceIds;
    QList<TrustedDevice> trustedDevices;
    bool lanDiscoveryEnabled = true;
    bool bluetoothDiscoveryEnabled = true;
    FileTransferSecurityMode defaultFileTransferSecurityMode = FileTransferSecurityMode::secure;
    bool saveHistory = true;
    // 10..500.
    int historyLimit = defaultHistoryLimit;
    QString guandanVoicePackId;
    // The Guandan table shows every effect at its final picture at once.
    bool guandanReducedMotion = false;

    // Texts and booleans must be of their kind (FormatError); the lists are
    // read leniently and the history limit is parsed and clamped.
    static AppSettings fromJson(const Json &json);
    Json toJson() const;

    // The history limit's reading rule: an integer, or a text holding one,
    // else 100; clamped to 10..500.
    static int historyLimitFromJson(const Json *value);
    static int clampHistoryLimit(qint64 limit);

    struct Changes
    {
        std::optional<BatchReceivePolicy> batchReceivePolicy;
        std::optional<QStringList> blockedDeviceIds;
        std::optional<bool> bluetoothDiscoveryEnabled;
        std::optional<FileTransferSecurityMode> defaultFileTransferSecurityMode;
        std::optional<bool> guandanReducedMotion;
        std::optional<QString> guandanVoicePackId;
        // Not clamped here: the caller clamps first.
        std::optional<int> historyLimit;
        std::optional<bool> lanDiscoveryEnabled;
        std::optional<QString> languageCode;
        std::optional<QString> receiveDirectoryPath;
        std::optional<QString> receivePinHash;
        std::optional<QString> receivePinSalt;
        std::optional<bool> requirePinForUntrustedDevices;
        std::optional<QString> roomServerUrl;
        std::optional<bool> saveHistory;
        std::optional<QList<TrustedDevice>> trustedDevices;
    };
    // The market region is always kept.
    AppSettings copyWith(const Changes &changes) const;

    bool operator==(const AppSettings &) const = default;
};

} // namespace vantrel
