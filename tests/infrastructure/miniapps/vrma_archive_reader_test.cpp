/*
 * Packs, inspects and extracts small VRMA archives in a temporary folder and checks the digests,
 * entry lists and errors that come back. The archives have two sources: the project's own
 * packager, and a Python zip writer that can produce unusual orders, spellings and sizes. Packager
 * output serves as the reference, so a hand-built archive can be compared with its digests. The
 * reader is driven through awaited calls as well as the direct calls ending in Now.
 */
#include "domain/miniapps/mini_app_errors.h"
#include "domain/miniapps/mini_app_json.h"
#include "infrastructure/miniapps/vrma_archive_reader.h"
#include "infrastructure/miniapps/vrma_packager.h"
#include "platform/crypto.h"
#include "platform/file_system.h"
#include "support/await.h"
#include "support/mini_app_packages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

const QString kArchiveId = u"com.example.archive-test"_s;

// GoogleTest builds a new fixture for each test, so names such as "out" or "p.vrma" cannot clash
// between tests. QTemporaryDir deletes the folder when the fixture is destroyed.
class VrmaArchive : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

    // A package written by python3 with the given entries, plus a valid
    // manifest and signature unless the entries name them.
    QString pythonPackage(const QString &name, Json entries, const Json &extra = Json::object())
    {
        Json spec = {{"out", path(name)}, {"entries", std::move(entries)}};
        // update() adds or overwrites top-level keys, so extra can carry options such as stateSize
        // beside the entries, and would replace "out" or "entries" if it named them.
        spec.update(extra);
        writePythonZip(spec);
        return path(name);
    }

    static Json fileEntry(const char *name, const QString &data)
    {
        return Json{{"name", name}, {"data", data}};
    }
};

} // namespace

TEST_F(VrmaArchive, PackedPackageInspectsExtractsAndValidates)
{
    // The archive is left in the folder as id-version.vrma, here
    // com.example.archive-test-1.2.0.vrma, which is the name opened below.
    const auto packed = packTestApp(dir.path(), kArchiveId, u"1.2.0"_s);
    const VrmaArchiveReader reader;
    const VrmaArchiveBundle bundle = await(reader.inspect(path(kArchiveId + u"-1.2.0.vrma"_s)));
    EXPECT_EQ(bundle.archiveSha256, packed.archiveSha256);
    EXPECT_EQ(bundle.signedPayloadSha256, packed.payloadSha256);
    EXPECT_EQ(bundle.signature, packed.signature);
    EXPECT_EQ(bundle.manifest, packed.manifest);
    QStringList paths;
    for (const auto &entry : bundle.entries)
        paths.append(entry.path);
    // Comparing whole lists checks the order too: paths are expected sorted, with the manifest and
    // signature listed among the app's own files.
    EXPECT_EQ(paths, (QStringList{u"assets/style.css"_s, u"manifest.json"_s,
                                  u"pages/index/index.js"_s, u"signature.json"_s}));
    // What inspect returns has to be enough for the validator by itself, so nothing here is taken
    // from packed.
    EXPECT_TRUE(
        MiniAppPackageValidator(testMiniAppPolicy())
            .validate(bundle.manifest, bundle.signature, bundle.entries, bundle.signedPayloadSha256)
            .accepted());

    await(reader.extract(path(kArchiveId + u"-1.2.0.vrma"_s), path(u"out"_s)));
    EXPECT_EQ(readWholeFile(path(u"out/assets/style.css"_s)), "body { margin: 0; }\n");
    // The manifest is compared byte for byte with its stable JSON form. The signature below is
    // parsed first, so its exact layout in the archive is left open.
    EXPECT_EQ(readWholeFile(path(u"out/manifest.json"_s)), stableJson(packed.manifest.toJson()));
    EXPECT_EQ(MiniAppSignature::fromJson(parseJson(readWholeFile(path(u"out/signature.json"_s)))),
              packed.signature);
    // The same files pack to the same bytes.
    EXPECT_EQ(packTestApp(dir.path(), kArchiveId, u"1.2.0"_s).archiveSha256, packed.archiveSha256);
}

TEST_F(VrmaArchive, PayloadDigestIgnoresOrderAndFoldersButArchiveDigestDoesNot)
{
    const auto packed = packTestApp(dir.path(), kArchiveId, u"1.0.0"_s);
    const QByteArray manifest = stableJson(packed.manifest.toJson());
    const QString manifestText = QString::fromUtf8(manifest);
    const QString signature = QString::fromUtf8(stableJson(packed.signature.toJson()));
    // This text has to equal what packTestApp writes for version 1.0.0, because one differing
    // character would change the payload digest compared below.
    const QString entry = u"console.log('version \"1.0.0\"');\n"_s;
    const QString css = u"body { margin: 0; }\n"_s;
    // The same four files as in the packed archive, but with the signature first, the manifest
    // last, two folder entries added and one path spelled with a backslash.
    const QString reordered = pythonPackage(
        u"reordered.vrma"_s,
        Json::array({fileEntry("signature.json", signature), Json{{"name", "pages/"}},
                     Json{{"name", "pages/index/"}}, fileEntry("pages/index/index.js", entry),
                     fileEntry("assets\\style.css", css),
                     fileEntry("manifest.json", manifestText)}));
    const VrmaArchiveBundle bundle = VrmaArchiveReader().inspectNow(reordered);
    EXPECT_EQ(bundle.signedPayloadSha256, packed.payloadSha256);
    EXPECT_NE(bundle.archiveSha256, packed.archiveSha256);
    // The archive digest is the lower-case hex SHA-256 of the raw file, so entry order and folder
    // entries do count here.
    EXPECT_EQ(bundle.archiveSha256,
              QString::fromLatin1(crypto::sha256(readWholeFile(reordered)).toHex()));
    // Six entries were written; the two folder entries are dropped, which leaves four files.
    EXPECT_EQ(bundle.entries.size(), 4);
    VrmaArchiveReader().extractNow(reordered, path(u"out"_s));
    EXPECT_EQ(readWholeFile(path(u"out/assets/style.css"_s)), css.toUtf8());
}

TEST_F(VrmaArchive, HostileArchivesAreRefusedBeforeAnythingEscapes)
{
    const QString manifest =
        QString::fromUtf8(compactJson(testManifestJson(kArchiveId, u"1.0.0"_s)));
    struct Case
    {
        const char *name;
        Json entries;
        Json extra;
        // Empty: any archive failure will do.
        QString message;
        // Extraction needs no documents, so it refuses only the entries.
        bool extractionRefuses = true;
    };
    // Both documents are present so that the added entry is the one thing left to refuse. A
    // signature of {} is enough, since missing signature fields read as empty strings.
    const auto withDocuments = [&](Json extraEntry) {
        return Json::array({fileEntry("manifest.json", manifest),
                            fileEntry("signature.json", u"{}"_s), std::move(extraEntry)});
    };
    const QString unsafe = u"VrmaArchiveException: VRMA archive contains an unsafe entry path."_s;
    // "./manifest.json" reduces to the same path as manifest.json and so counts as a duplicate,
    // though the message quotes the spelling as stored. The last row states 1000 bytes, well under
    // the reader's limit, so its stated size alone does not exceed that limit and the refusal has
    // to come from elsewhere.
    const Case cases[] = {
        {"parent path", withDocuments(fileEntry("a/../../x.js", u"x"_s)), {}, unsafe},
        {"backslash parent", withDocuments(fileEntry("..\\evil.js", u"x"_s)), {}, unsafe},
        {"absolute path", withDocuments(fileEntry("/abs.js", u"x"_s)), {}, unsafe},
        {"link",
         withDocuments(Json{{"name", "link.js"}, {"symlink", true}, {"data", "/etc/passwd"}}),
         {},
         u"VrmaArchiveException: VRMA archive contains a symbolic link: link.js"_s},
        {"duplicate spelling",
         withDocuments(fileEntry("./manifest.json", u"{}"_s)),
         {},
         u"VrmaArchiveException: VRMA archive contains a duplicate entry path: ./manifest.json"_s},
        {"no signature",
         Json::array({fileEntry("manifest.json", manifest)}),
         {},
         u"VrmaArchiveException: VRMA archive is missing signature.json."_s,
         false},
        {"no manifest",
         Json::array({fileEntry("signature.json", u"{}"_s)}),
         {},
         u"VrmaArchiveException: VRMA archive is missing manifest.json."_s,
         false},
        {"manifest not an object",
         Json::array({fileEntry("manifest.json", u"[1]"_s), fileEntry("signature.json", u"{}"_s)}),
         {},
         u"VrmaArchiveException: VRMA metadata must be a JSON object."_s,
         false},
        {"bomb stated honestly",
         withDocuments(Json{{"name", "zeros.bin"}, {"zeros", 3}}),
         {},
         u"VrmaArchiveException: VRMA archive is too large when unpacked."_s},
        {"bomb that lies about its size", withDocuments(Json{{"name", "zeros.bin"}, {"zeros", 1}}),
         Json{{"stateSize", {{"name", "zeros.bin"}, {"size", 1000}}}}, QString()},
    };
    // 2 << 20 is 2,097,152 bytes. The low limit lets a small test entry count as too large.
    const VrmaArchiveReader reader({.maxUnpackedBytes = 2 << 20});
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        // Rows written with {} hold a null Json, which update() in pythonPackage does not accept,
        // so an empty object is passed for them.
        const QString file = pythonPackage(name + u".vrma"_s, c.entries,
                                           c.extra.is_null() ? Json::object() : c.extra);
        const QString destination = path(u"out-"_s + name);
        // ADD_FAILURE records the problem and carries on, so one accepted archive does not hide
        // the later rows. An exception of another type is not caught here and ends the test as
        // failed.
        const auto expectRefused = [&](auto read) {
            try {
                read();
                ADD_FAILURE() << c.name << " was read";
            } catch (const VrmaArchiveException &error) {
                if (!c.message.isEmpty()) {
                    EXPECT_EQ(error.displayText(), c.message) << c.name;
                }
            }
        };
        expectRefused([&] { reader.inspectNow(file); });
        if (c.extractionRefuses)
            expectRefused([&] { reader.extractNow(file, destination); });
        // Nothing landed outside the destination, and no bomb inflated past its word.
        EXPECT_FALSE(QFileInfo::exists(path(u"x.js"_s)) || QFileInfo::exists(u"/abs.js"_s));
        // QFileInfo reports size 0 for a missing file, so this also holds for rows without
        // zeros.bin and for extractions that left nothing behind.
        EXPECT_LE(QFileInfo(destination + u"/zeros.bin"_s).size(), 1000) << c.name;
    }
}

TEST_F(VrmaArchive, NotAZipAndMistypedManifestFailTheRead)
{
    writeFileAtomically(path(u"junk.vrma"_s), "not a zip at all");
    try {
        VrmaArchiveReader().inspectNow(path(u"junk.vrma"_s));
        ADD_FAILURE();
    } catch (const VrmaArchiveException &error) {
        // Only the prefix is fixed; the detail after it may vary.
        EXPECT_TRUE(error.message().startsWith(u"VRMA archive is not a valid zip: "_s));
    }
    // This manifest is valid JSON and an object, so it passes the metadata check. The mistyped
    // field then surfaces as a FormatError.
    const QString file = pythonPackage(
        u"types.vrma"_s, Json::array({fileEntry("manifest.json", uR"({"permissions":"all"})"_s),
                                      fileEntry("signature.json", u"{}"_s)}));
    EXPECT_THROW(VrmaArchiveReader().inspectNow(file), FormatError);
}

TEST_F(VrmaArchive, PackagerSkipsStrayFilesAndChecksItsSource)
{
    const QString source =
        writeTestAppSource(path(u"src"_s), testManifestJson(kArchiveId, u"1.0.0"_s));
    // A signature.json in the source counts as stray because the archive gets a newly made one.
    // The text "stray" is not JSON, so packing this copy would break the inspection below.
    for (const char *stray : {"/signature.json", "/.DS_Store", "/assets/._style.css"})
        writeFileAtomically(source + QString::fromUtf8(stray), "stray");
    const VrmaPackagerOptions options{u"k"_s, u"a"_s, u"v"_s};
    const auto packed = VrmaPackager().packDirectoryNow(options, path(u"p.vrma"_s), source);
    // The key id matches none of the three option strings, while the signature value is the third
    // of them, passed through unchanged.
    EXPECT_EQ(packed.signature.keyId, u"vantrel-miniapp-beta"_s);
    EXPECT_EQ(packed.signature.value, u"v"_s);
    const auto bundle = VrmaArchiveReader().inspectNow(path(u"p.vrma"_s));
    EXPECT_EQ(bundle.entries.size(), 4);
    EXPECT_EQ(MiniAppSignature::fromJson(parseJson(QByteArray("{}"))).value, QString());

    // The manifest still names this script as its entry file, so packing has to stop with the path
    // in the message.
    QFile::remove(source + u"/pages/index/index.js"_s);
    try {
        VrmaPackager().packDirectoryNow(options, path(u"q.vrma"_s), source);
        ADD_FAILURE();
    } catch (const VrmaPackagerException &error) {
        EXPECT_EQ(error.message(), u"Manifest entry file is missing: pages/index/index.js"_s);
    }
    // A refused run must leave no archive at the target path.
    EXPECT_FALSE(QFileInfo::exists(path(u"q.vrma"_s)));
    QFile::link(u"/etc/hostname"_s, source + u"/outside.txt"_s);
    // Putting the entry file back clears the previous error, so the link out of the source folder
    // is what remains to be refused.
    writeFileAtomically(source + u"/pages/index/index.js"_s, "x");
    EXPECT_THROW(VrmaPackager().packDirectoryNow(options, path(u"q.vrma"_s), source),
                 VrmaPackagerException);
    EXPECT_THROW(VrmaPackager().packDirectoryNow(options, path(u"q.vrma"_s), path(u"none"_s)),
                 VrmaPackagerException);
}
