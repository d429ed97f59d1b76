// A peer program in a network namespace that takes JSON commands a line and
// prints JSON events a line (controller_peer, dashboard_peer): started until
// it reports "ready", then waited on event by event.
#pragma once

#include "support/json_lines.h"
#include "support/netns_harness.h"

#include <functional>
#include <memory>
#include <optional>

namespace vantrel::test {

// The event's text at `key`, empty when absent.
QString eventText(const Json &event, const char *key);

struct JsonLinePeer
{
    std::unique_ptr<NetnsProcess> process;
    QString id;
    QString publicKey;
    int port = 0;
    QString error;

    // Starts `program --data folder options...` and waits for "ready" (or "startFailed").
    bool start(const NetnsHarness &net, int peer, const QString &program, const QString &folder,
               const QStringList &options = {});
    bool waitFor(const std::function<bool(const Json &)> &predicate);
    // Runs a command and waits for its result (a result printed before it
    // was written belongs to an earlier command).
    Json command(const Json &command);
    QString log() const;
};

} // namespace vantrel::test
