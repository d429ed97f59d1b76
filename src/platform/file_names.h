// Names and folder paths that come from elsewhere (a peer, a browser, the
// user) made safe to use as one file name or as folders inside a given
// folder, and the numbered names that keep new files apart.
#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace vantrel::file_names {

// How a name is cleaned. The defaults are those of names a peer offers over
// HTTP; the offline link and the download archives differ where noted.
struct Cleaning
{
    // What a name that cleans to nothing (or to "." or "..") becomes.
    QString fallback = QStringLiteral("received-file");
    // \ / : * ? < > | and the double quote become "_".
    bool replaceUnsafeCharacters = true;
    // U+0000 to U+001F are removed (after trimming).
    bool removeControlCharacters = false;
    // The name is the last non-empty part between separators; otherwise the
    // text after the last separator, even when that is empty.
    bool lastNonEmptyPart = true;
    // Names of the receiver's own state folders (".vantrel-...") get a
    // leading "_", so that nothing from outside is written into them.
    bool guardStateFolders = true;
};

// Names of files received over a nearby link.
Cleaning offlineLink();
// Names inside a download archive (written, not received).
Cleaning downloads();

// One file name from a name or path; "/" and "\" both separate.
QString fileName(const QString &name, const Cleaning &cleaning = {});

// One folder name: trimmed; blank, "." and ".." give the empty text.
QString pathPart(const QString &part, const Cleaning &cleaning = {});

// A relative folder path: "\" becomes "/", blank parts, "." and ".." go and
// every other part is cleaned with pathPart; nothing for none or when no part
// is left.
std::optional<QString> relativePath(const std::optional<QString> &path,
                                    const Cleaning &cleaning = {});
// The sender's form of a relative path: separators unified, blank parts, "."
// and ".." dropped, the rest as given; nothing only for none or a blank path.
std::optional<QString> offeredRelativePath(const std::optional<QString> &path);

// The stem of the record files kept for an id, from the id's encoded form
// (which must write "%" as "%25"; a record file is stem + kind ending +
// ".json"). When that form ends in one of `kindEndings` (".done",
// ".cancelled", letter case aside) its dots are written "%2E": the files of
// one id and kind then never take the name of another id's files, and every
// other id keeps its plain name.
QString recordFileStem(const QString &encodedId, const QStringList &kindEndings);

// `text` without U+0000 to U+001F.
QString withoutControlCharacters(const QString &text);

// How numbered names are formed: "stem (n).ext".
struct Numbering
{
    int first = 1;
    // A name that ends in its only dot after the first character ("a.") has
    // the extension "."; otherwise it has none.
    bool trailingDotIsExtension = true;
};

// `name` when `taken` refuses it not, else the first numbered form of it that
// is not taken. The extension starts at the last dot unless that dot is the
// name's first character.
QString unusedName(const QString &name, const std::function<bool(const QString &)> &taken,
                   const Numbering &numbering = {});

} // namespace vantrel::file_names
