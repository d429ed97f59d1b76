// Validating and installing a large mini-app package: 2,000 files of
// incompressible data, about 20 MiB packed (just under the package size
// limit). Prints the time of the inspection with validation and of the
// whole install, and the peak memory each step added; fails when the peak
// passes the package size plus 32 MiB, the archive reader's memory bound.
#include "domain/miniapps/mini_app_package_validator.h"
#include "infrastructure/miniapps/mini_app_install_store.h"
#include "infrastructure/miniapps/vrma_archive_reader.h"
#include "infrastructure/miniapps/vrma_packager.h"
#include "platform/file_system.h"
#include "platform/json.h"
#include "platform/secure_random.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <qcoro/qcorotask.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// 2,000 files of 10,000 bytes make 20,000,000 bytes, about 19.1 MiB, before the archive's own
// overhead.
constexpr int fileCount = 2000;
constexpr int fileBytes = 10000;
constexpr qint64 headroom = qint64(32) << 20;

// Peak resident memory of the process in bytes; reset() starts a new peak.
struct PeakMemory
{
    // Writing "5" to clear_refs makes Linux lower VmHWM to the present resident size, so the next
    // bytes() covers just what ran since. If the file can't be opened, the earlier peak stays in
    // force.
    static void reset()
    {
        QFile clear(u"/proc/self/clear_refs"_s);
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
    }
    // Reads the kernel's high-water mark, given in kB: from "VmHWM:   20480 kB" the label is cut,
    // the first word is taken and 20480 * 1024 gives 20,971,520 bytes. Returns 0 if the file or
    // the entry is absent.
    static qint64 bytes()
    {
        QFile status(u"/proc/self/status"_s);
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
        return 0;
    }
    // Resident size at this moment rather than its peak; main subtracts it from later peaks to get
    // what a step added.
    static qint64 current()
    {
        QFile status(u"/proc/self/status"_s);
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
        return 0;
    }
};

// Names the same developer id that makeSource writes into the manifest, so change the two
// together.
MiniAppValidationPolicy policy()
{
    return miniAppSystemValidationPolicy({u"vantrel-first-party-games-dev"_s});
}

// Fills the folder with a manifest, an entry script and the random assets, then hands the path
// back so that the call can stand directly as an argument of the packager.
QString makeSource(const QString &folder)
{
    const Json manifest = {{"id", "com.example.large-bench"},
                           {"name", "Large"},
                           {"version", "1.0.0"},
                           {"runtime", "vantrel-miniapp-v1"},
                           {"type", "game"},
                           {"entry", "pages/index/index.js"},
                           {"minVantrelVersion", "1.0.0"},
                           {"developerId", "vantrel-first-party-games-dev"},
                           {"ageRating", "everyone"},
                           {"targetPlatforms", Json::array({"android", "linux"})}};
    writeFileAtomically(folder + u"/manifest.json"_s, compactJson(manifest));
    writeFileAtomically(folder + u"/pages/index/index.js"_s, "console.log(1);\n");
    for (int i = 0; i < fileCount; ++i) {
        // Spreads the assets over 20 folders of 100: file 0 lands in assets/0 and file 1999 in
        // assets/19.
        QFile file(folder + u"/assets/%1/file-%2.bin"_s.arg(i / 100).arg(i));
        ensureDirectory(QFileInfo(file).path());
        file.open(QIODevice::WriteOnly);
        // Random bytes don't compress, which keeps the archive about as large as its contents.
        file.write(secureRandomBytes(fileBytes));
    }
    return folder;
}

// Drives a coroutine to its end from plain synchronous code, and returns its result or rethrows
// its exception here. It needs a QCoreApplication and must not be called while that application's
// loop is already running.
template<typename T> T run(QCoro::Task<T> task)
{
    // An optional lets T lack a default constructor, and shows below whether the task has
    // finished.
    std::optional<T> value;
    std::exception_ptr error;
    auto body = [&]() -> QCoro::Task<void> {
        try {
            value.emplace(co_await task);
        } catch (...) {
            error = std::current_exception();
        }
        QCoreApplication::quit();
    };
    // The task object and the lambda have to live until the loop returns, because the coroutine
    // reaches value and error through the lambda's captures.
    auto started = body();
    // A task that never suspends has finished by now, and its quit() came before there was a loop
    // to stop. Entering exec() then would wait forever.
    if (!value && !error)
        QCoreApplication::exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    const QString package = work.filePath(u"large.vrma"_s);
    // makeSource runs while the arguments are evaluated, so the source folder is complete before
    // packing starts.
    const VrmaPackageResult packed = VrmaPackager().packDirectoryNow(
        {{}, {}, u"bench"_s}, package, makeSource(work.filePath(u"source"_s)));
    const double packageMiB = double(packed.archiveSizeBytes) / (1 << 20);
    std::printf("package: %d files, %.1f MiB\n", fileCount + 2, packageMiB);

    const auto reader = std::make_shared<VrmaArchiveReader>();
    // Taken after packing, so that memory the process already holds is not charged to the steps
    // measured below.
    const qint64 baseline = PeakMemory::current();
    PeakMemory::reset();
    QElapsedTimer timer;
    timer.start();
    const VrmaArchiveBundle bundle = run(reader->inspect(package));
    const bool accepted =
        MiniAppPackageValidator(policy())
            .validate(bundle.manifest, bundle.signature, bundle.entries, bundle.signedPayloadSha256)
            .accepted();
    const qint64 validateMs = timer.elapsed();
    const qint64 validatePeak = PeakMemory::bytes() - baseline;

    MiniAppInstallStore store(work.filePath(u"mini_apps"_s), reader, Clock::system());
    // Without a second reset the install would inherit the inspection's peak. The baseline stays
    // the same, so whatever is still held from the inspection, such as the bundle, counts in the
    // install's figure too.
    PeakMemory::reset();
    timer.restart();
    run(store.installArchive(
        package, [](const MiniAppManifest &) { return true; }, {},
        MiniAppPackageValidator(policy())));
    const qint64 installMs = timer.elapsed();
    const qint64 installPeak = PeakMemory::bytes() - baseline;

    // A package of 20 MiB, for instance, may add less than 52 MiB in either step.
    const qint64 bound = packed.archiveSizeBytes + headroom;
    std::printf("inspect + validate: %lld ms, peak +%.1f MiB (accepted: %s)\n",
                (long long)validateMs, double(validatePeak) / (1 << 20), accepted ? "yes" : "no");
    std::printf("install:            %lld ms, peak +%.1f MiB\n", (long long)installMs,
                double(installPeak) / (1 << 20));
    std::printf("memory bound:       %.1f MiB (package + 32 MiB)\n", double(bound) / (1 << 20));
    // The times are printed for information; acceptance and the two peaks alone decide the exit
    // code.
    const bool ok = accepted && validatePeak < bound && installPeak < bound;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
