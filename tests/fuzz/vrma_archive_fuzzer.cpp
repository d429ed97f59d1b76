// libFuzzer harness for the VRMA archive reader: any bytes as a package file
// must be inspected and extracted or refused, never crash, never inflate past
// the limits and never write outside the destination folder.
// Built and run by cmake/VantrelFuzz.cmake and scripts/fuzz.
#include "fuzz_support.h"
#include "infrastructure/miniapps/vrma_archive_reader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace vantrel;
using namespace vantrel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    static QTemporaryDir work;
    const QString package = work.filePath(QStringLiteral("input.vrma"));
    const QString destination = work.filePath(QStringLiteral("out/inside"));
    QDir(work.filePath(QStringLiteral("out"))).removeRecursively();
    {
        QFile file(package);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(bytesOf(data, size));
    }
    // Small limits keep each run fast; the bounds are what is tested.
    const VrmaArchiveReader reader({.maxEntries = 200, .maxUnpackedBytes = 4 << 20});
    refusedOrRead([&] { reader.inspectNow(package); });
    refusedOrRead([&] { reader.extractNow(package, destination); });
    QDirIterator it(work.filePath(QStringLiteral("out")),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    qint64 written = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        if (path != destination && !path.startsWith(destination + QLatin1Char('/'))) {
            std::fprintf(stderr, "fuzz: an entry escaped: %s\n", qPrintable(path));
            std::abort();
        }
        written += it.fileInfo().isFile() ? it.fileInfo().size() : 0;
    }
    if (written > (4 << 20)) {
        std::fprintf(stderr, "fuzz: %lld bytes written past the limit\n", (long long)written);
        std::abort();
    }
    return 0;
}
