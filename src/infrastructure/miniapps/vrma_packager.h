// Builds a VRMA package from a source folder: the normalized manifest, every
// file of the folder (links resolved, nothing from outside it), and last the
// signature document over their digests. No cryptographic signature is made:
// the signature value is passed through unchanged.
#pragma once

#include "domain/miniapps/mini_app_manifest.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace vantrel {

struct VrmaPackagerOptions
{
    QString keyId;
    QString algorithm;
    QString signatureValue;
};

struct VrmaPackageResult
{
    MiniAppManifest manifest;
    MiniAppSignature signature;
    QString archiveSha256;
    qint64 archiveSizeBytes = 0;
    QString payloadSha256;
};

class VrmaPackager
{
public:
    // Throws VrmaPackagerException; FormatError for a manifest that is not
    // UTF-8 JSON. The output replaces any file there.
    QCoro::Task<VrmaPackageResult> packDirectory(VrmaPackagerOptions options, QString outputFile,
                                                 QString sourceFolder) const;
    VrmaPackageResult packDirectoryNow(const VrmaPackagerOptions &options,
                                       const QString &outputFile,
                                       const QString &sourceFolder) const;
};

} // namespace vantrel
