// A warning the network layer raised for the person: what kind it is, which
// screens word in the person's language, and the system's own sentence, which
// the status line and the log keep.
#pragma once

#include <QString>

namespace vantrel {

enum class LocalNetworkWarningKind
{
    // The system's service discovery could not start: local network access
    // may be denied.
    localNetworkAccess,
    // The nearby (non-IP) link could not start.
    offlinePeerDiscovery,
    // Another copy of the program uses this device's identity.
    identityInUse,
};

struct LocalNetworkWarning
{
    LocalNetworkWarningKind kind;
    QString text;

    bool operator==(const LocalNetworkWarning &) const = default;
};

} // namespace vantrel
