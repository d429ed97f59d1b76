// What the application was started with: files, shared text and a connection
// offer read from the command line.
#pragma once

#include "platform/json_fwd.h"

#include <QString>
#include <QStringList>

namespace vantrel {

struct LaunchSharePayload
{
    // Identity paths of existing files, no path twice, in order of first mention.
    QStringList files;
    // Every launch text joined by line feeds and trimmed; empty when none.
    QString text;
    // The connection text of the last connect link; empty when none.
    QString connectionPayload;

    // {"files": [...], "text": ..., "connectionPayload": ...}
    Json toJson() const;
};

// Reads the arguments that followed the program's name:
//   "--text T" / "-t T"        T is a launch text, whatever it looks like
//   "--text=T" / "-t=T"        the text after the first "="
//   "vantrel://share?..."      its text, url and link parameters
//   "vantrel://connect?..."    a connection offer; the last one wins
//   any other "-..."           ignored
//   anything else              a file path or "file:" URI; kept when a file
//                              (not a folder) exists there
// Never fails; looks at the file system for file paths only.
LaunchSharePayload launchSharePayloadFromArgs(const QStringList &arguments);

} // namespace vantrel
