// Real mini-app packages for tests: source folders written to disk and packed
// by our packager, or ZIP files written by python3's zipfile (any order,
// links, duplicates, lying sizes) through fixtures/vrma_zip.py.
#pragma once

#include "domain/miniapps/mini_app_package_validator.h"
#include "infrastructure/miniapps/vrma_packager.h"
#include "platform/file_system.h"
#include "platform/json.h"

#include <QDir>
#include <QProcess>
#include <QString>
#include <stdexcept>

namespace vantrel::test {

inline const QString kSampleDeveloper = QStringLiteral("vantrel-first-party-games-dev");

inline MiniAppValidationPolicy testMiniAppPolicy()
{
    return miniAppSystemValidationPolicy({kSampleDeveloper});
}

// A manifest that validates, with `changes` merged over it.
inline Json testManifestJson(const QString &id, const QString &version,
                             const Json &changes = Json::object())
{
    Json manifest = {{"id", id},
                     {"name", "Test App"},
                     {"version", version},
                     {"runtime", "vantrel-miniapp-v1"},
                     {"type", "game"},
                     {"entry", "pages/index/index.js"},
                     {"minVantrelVersion", "1.0.0"},
                     {"developerId", kSampleDeveloper},
                     {"permissions", Json::array({"ui.showToast"})},
                     {"ageRating", "everyone"},
                     {"targetPlatforms", Json::array({"android", "linux"})}};
    manifest.update(changes);
    return manifest;
}

// Writes a source folder: manifest.json, the entry script (whose text names
// the version, so tests can tell versions apart) and a style sheet.
inline QString writeTestAppSource(const QString &folder, const Json &manifest)
{
    writeFileAtomically(folder + QStringLiteral("/manifest.json"), indentedJson(manifest));
    writeFileAtomically(folder + QStringLiteral("/pages/index/index.js"),
                        "console.log('version " + compactJson(manifest["version"]) + "');\n");
    writeFileAtomically(folder + QStringLiteral("/assets/style.css"), "body { margin: 0; }\n");
    return folder;
}

inline VrmaPackageResult packTestApp(const QString &workFolder, const QString &id,
                                     const QString &version, const Json &changes = Json::object())
{
    const QString source = workFolder + QStringLiteral("/src-") + id + QLatin1Char('-') + version;
    writeTestAppSource(source, testManifestJson(id, version, changes));
    return VrmaPackager().packDirectoryNow({QStringLiteral("vantrel-miniapp-beta"),
                                            QStringLiteral("vantrel-ed25519-v1"),
                                            QStringLiteral("test-signature")},
                                           workFolder + QStringLiteral("/") + id +
                                               QLatin1Char('-') + version + QStringLiteral(".vrma"),
                                           source);
}

// Runs fixtures/vrma_zip.py with {"out": ..., "entries": [...], ...}.
inline void writePythonZip(const Json &spec)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(VANTREL_TEST_SOURCE_DIR "/fixtures/vrma_zip.py")});
    if (!python.waitForStarted(10000))
        throw std::runtime_error("python3 did not start");
    python.write(compactJson(spec));
    python.closeWriteChannel();
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        throw std::runtime_error("vrma_zip.py failed: " +
                                 python.readAllStandardError().toStdString());
}

} // namespace vantrel::test
