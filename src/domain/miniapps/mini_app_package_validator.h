// The package validator: whether a package may be installed. Every rule adds
// an issue and the validator goes on; it never fails.
#pragma once

#include "domain/miniapps/mini_app_manifest.h"

#include <QList>
#include <QSet>
#include <QString>

namespace vantrel {

// One file of a package as the archive reader lists it.
struct MiniAppArchiveEntry
{
    // Normalized, "/" separated.
    QString path;
    // The uncompressed size the archive states.
    qint64 sizeBytes = 0;
    // Lowercase hex SHA-256 of the uncompressed bytes.
    QString sha256;

    // Native code of any platform (.so, .dll, .dylib, .exe, .apk, .aab,
    // .ipa, or inside a .framework folder).
    bool isNativeExecutable() const;

    bool operator==(const MiniAppArchiveEntry &) const = default;
};

enum class MiniAppValidationSeverity
{
    blocked,
    attention,
};

struct MiniAppValidationIssue
{
    QString field;
    MiniAppValidationSeverity severity = MiniAppValidationSeverity::blocked;
    QString message;

    bool operator==(const MiniAppValidationIssue &) const = default;
};

struct MiniAppValidationResult
{
    QList<MiniAppValidationIssue> issues;

    QList<MiniAppValidationIssue> blockers() const;
    // No blocked issue (attention never prevents acceptance).
    bool accepted() const;
};

struct MiniAppValidationPolicy
{
    QSet<QString> developerAllowlist;
    QSet<MiniAppTargetPlatform> allowedTargetPlatforms;
    QSet<MiniAppPermission> allowedPermissions;
    qint64 maxArchiveBytes = 0;
};

class MiniAppPackageValidator
{
public:
    explicit MiniAppPackageValidator(MiniAppValidationPolicy policy);

    const MiniAppValidationPolicy &policy() const { return _policy; }

    // `entries` in archive order; `signedPayloadSha256` as the archive reader
    // computed it from the package's files.
    MiniAppValidationResult validate(const MiniAppManifest &manifest,
                                     const MiniAppSignature &signature,
                                     const QList<MiniAppArchiveEntry> &entries,
                                     const QString &signedPayloadSha256) const;

private:
    void validateManifest(const MiniAppManifest &manifest,
                          QList<MiniAppValidationIssue> &issues) const;
    void validateSignature(const MiniAppManifest &manifest, const MiniAppSignature &signature,
                           const QString &signedPayloadSha256,
                           QList<MiniAppValidationIssue> &issues) const;
    void validateArchiveEntries(const MiniAppManifest &manifest,
                                const QList<MiniAppArchiveEntry> &entries,
                                QList<MiniAppValidationIssue> &issues) const;

    MiniAppValidationPolicy _policy;
};

// The system's policy: the given developers, android, ios and the three
// desktops, the seven permissions, packages up to 20 MiB.
MiniAppValidationPolicy miniAppSystemValidationPolicy(QSet<QString> developerAllowlist);

// Android together with at least one of windows, macos and linux.
bool targetsAndroidAndDesktop(const QList<MiniAppTargetPlatform> &platforms);

} // namespace vantrel
