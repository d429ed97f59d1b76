// One entry of the in-memory call diagnostics: a dotted event name such as
// "state.active", the call and device it concerns and an optional detail.
// Anything written to a log from it goes through diagnosticFingerprint for the
// ids and names (text_format.h).
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace vantrel {

struct LanCallDiagnosticEvent
{
    // Local time of the entry.
    QDateTime time;
    QString name;
    std::optional<QString> callId;
    std::optional<QString> deviceId;
    std::optional<QString> deviceName;
    std::optional<QString> detail;

    bool operator==(const LanCallDiagnosticEvent &) const = default;
};

} // namespace vantrel
