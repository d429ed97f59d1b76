// libFuzzer harness for the mini-app readers of outside JSON: "manifest.json"
// and "signature.json" of a package, the install registry's records and the
// catalog server's answer with its package entries. Any document must be
// read or refused; a record that was read must write JSON that reads back to
// the same JSON, and the validator must judge any manifest without failing.
// Built and run by cmake/VantrelFuzz.cmake and scripts/fuzz.
#include "domain/gamehub/game_catalog.h"
#include "domain/miniapps/installed_mini_app_package.h"
#include "domain/miniapps/mini_app_center_catalog.h"
#include "domain/miniapps/mini_app_package_validator.h"
#include "fuzz_support.h"
#include "platform/json.h"

using namespace vantrel;
using namespace vantrel::fuzz;

namespace {

void validate(const Json &json)
{
    refusedOrRead([&] {
        const MiniAppManifest manifest = MiniAppManifest::fromJson(json);
        const MiniAppSignature signature = MiniAppSignature::fromJson(json);
        MiniAppValidationPolicy policy;
        policy.maxArchiveBytes = 20971520;
        const QList<MiniAppArchiveEntry> entries{
            {manifest.entry, manifest.entry.size(), manifest.id},
            {manifest.iconAsset.value_or(QString()), -1, signature.archiveSha256}};
        MiniAppPackageValidator(policy).validate(manifest, signature, entries, manifest.version);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    const QByteArray bytes = bytesOf(data, size);
    refusedOrRead([&] { parseMiniAppCenterCatalog(bytes, QStringLiteral("1.0.8")); });
    Json json;
    try {
        json = parseJson(bytes);
    } catch (const std::exception &) {
        return 0;
    }
    readAndWriteBack<MiniAppManifest>("manifest", json);
    readAndWriteBack<MiniAppSignature>("signature", json);
    readAndWriteBack<InstalledMiniAppPackage>("installed package", json);
    if (json.is_object())
        readAndWriteBack<GamePackageManifest>("catalog package", json);
    validate(json);
    return 0;
}
