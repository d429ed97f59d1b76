/*
 * Sorts command-line arguments into texts, a connection offer and file paths in one pass. Each
 * argument is tested against the forms in a fixed order, and the first match settles it; links
 * come before the file test, which would otherwise take them for paths.
 */
#include "app/launch_share_payload.h"

#include "infrastructure/links/launch_links.h"
#include "infrastructure/storage/local_folders.h"
#include "platform/json.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace vantrel {

Json LaunchSharePayload::toJson() const
{
    Json json = Json::object();
    json["files"] = files;
    json["text"] = text;
    json["connectionPayload"] = connectionPayload;
    return json;
}

LaunchSharePayload launchSharePayloadFromArgs(const QStringList &arguments)
{
    LaunchSharePayload payload;
    QStringList texts;
    QSet<QString> takenPaths;
    const auto addText = [&texts](const QString &text) {
        if (!text.trimmed().isEmpty())
            texts.append(text);
    };

    // The body may advance the index as well: "--text", "-x", "a.txt" gives the text "-x" and then
    // tries a.txt as a file. A "--text" at the very end is dropped.
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        const QString argument = arguments.at(index).trimmed();
        if (argument.isEmpty())
            continue;
        if (argument == u"--text"_s || argument == u"-t"_s) {
            // The next argument is the text, even when it looks like an option.
            if (index + 1 < arguments.size())
                addText(arguments.at(++index));
            continue;
        }
        if (argument.startsWith(u"--text="_s) || argument.startsWith(u"-t="_s)) {
            // Cuts at the first equals sign only, so "-t=a=b" gives "a=b".
            addText(argument.mid(argument.indexOf(u'=') + 1));
            continue;
        }
        if (const auto shared = vantrelShareTextFromUri(argument)) {
            texts.append(*shared);
            continue;
        }
        if (const auto connection = vantrelConnectPayloadFromUri(argument)) {
            payload.connectionPayload = *connection;
            continue;
        }
        if (argument.startsWith(u'-'))
            continue;
        // Duplicates are judged by identity path, not by the spelling given.
        const auto identityPath = localFileIdentityPath(localFilePathFromLaunchArg(argument));
        if (!identityPath || takenPaths.contains(*identityPath))
            continue;
        takenPaths.insert(*identityPath);
        payload.files.append(*identityPath);
    }
    payload.text = texts.join(u'\n').trimmed();
    return payload;
}

} // namespace vantrel
