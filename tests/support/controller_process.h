// One controller_peer process inside a network namespace, driven by JSON
// commands on its input and read through the JSON events it prints. The
// including target defines VANTREL_CONTROLLER_PEER (the program's path).
#pragma once

#include "platform/json.h"
#include "support/await.h"
#include "support/json_lines.h"
#include "support/netns_harness.h"

#include <functional>
#include <memory>
#include <optional>

namespace vantrel::test {

using namespace Qt::StringLiterals;

inline const QString controllerProgram = QStringLiteral(VANTREL_CONTROLLER_PEER);

inline QString text(const Json &event, const char *key)
{
    return event.contains(key) ? event[key].get<QString>() : QString();
}

// One controller_peer process (or another program that speaks the same
// lines, such as dashboard_peer): its folder, its identity once it is ready.
// Its waits grow by the sanitizer build's slowdown, as the programs' pace,
// and end before the test's own limit.
struct ControllerProcess
{
    QString program = controllerProgram;
    std::unique_ptr<NetnsProcess> process;
    QString id;
    QString publicKey;
    int port = 0;
    QString error;

    bool start(const NetnsHarness &net, int peer, const QString &folder,
               const QStringList &options = {})
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        // No desktop session inside the namespace: notifications stay quiet.
        environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
        process = std::make_unique<NetnsProcess>(
            net, peer, program, QStringList{u"--data"_s, folder} + options, environment);
        std::optional<Json> ready;
        const bool started = process->waitForLine(
            [&](const QByteArray &line) {
                const auto event = eventOf(line);
                if (event && (isEvent(*event, "ready") || isEvent(*event, "startFailed")))
                    ready = event;
                return ready.has_value();
            },
            bound(std::chrono::seconds(20)));
        if (!started || !isEvent(*ready, "ready")) {
            error = QString::fromUtf8(process->lines().join('\n') + process->standardError());
            return false;
        }
        id = text(*ready, "id");
        publicKey = text(*ready, "publicKey");
        port = (*ready)["port"].get<int>();
        return true;
    }

    bool waitFor(const std::function<bool(const Json &)> &predicate)
    {
        return process->waitForLine(
            [&](const QByteArray &line) {
                const auto event = eventOf(line);
                return event && predicate(*event);
            },
            bound(std::chrono::seconds(20)));
    }

    bool seesDevice(const QString &deviceId, const QString &host, int port = 0)
    {
        return waitFor([&](const Json &event) {
            return isEvent(event, "device") && text(event, "id") == deviceId &&
                   text(event, "host") == host && (port == 0 || event["port"] == port);
        });
    }

    bool hasMessage(const QString &content, const QString &from, bool outbound,
                    const QString &groupId = {})
    {
        return waitFor([&](const Json &event) {
            return isEvent(event, "message") && text(event, "content") == content &&
                   text(event, "deviceId") == from && event["outbound"] == outbound &&
                   text(event, "groupId") == groupId;
        });
    }

    // Runs a command and waits for its result (a result printed before it
    // was written belongs to an earlier command).
    Json command(const Json &command, std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        const qsizetype earlier = process->lines().size();
        process->writeLine(compactJson(command));
        std::optional<Json> result;
        qsizetype index = 0;
        process->waitForLine(
            [&](const QByteArray &line) {
                const auto event = eventOf(line);
                if (index++ >= earlier && event && isEvent(*event, "result") &&
                    text(*event, "cmd") == text(command, "cmd"))
                    result = event;
                return result.has_value();
            },
            bound(timeout));
        return result.value_or(Json{{"ok", false}, {"error", "no result"}});
    }

    // Waits for a call event with this status ("ringing" ... "failed", "none").
    bool waitForCall(const char *status,
                     std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        return process->waitForLine(
            [&](const QByteArray &line) {
                const auto event = eventOf(line);
                return event && isEvent(*event, "call") && event->value("status", "") == status;
            },
            bound(timeout));
    }

    // Waits for the peer to report the tone it hears within 5 % of `hz`.
    bool hears(int hz, std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        return process->waitForLine(
            [&](const QByteArray &line) {
                const auto event = eventOf(line);
                return event && isEvent(*event, "heard") &&
                       std::abs(event->value("hz", 0) - hz) <= hz / 20;
            },
            bound(timeout));
    }

    static std::chrono::milliseconds bound(std::chrono::milliseconds timeout)
    {
        return std::min(timeout * sanitizerSlowdown, timeLeftInTest());
    }

    QString log() const
    {
        return QString::fromUtf8(process->lines().join('\n') +
                                 "\nstderr: " + process->standardError() +
                                 (process->isRunning() ? "\n(running)" : "\n(ended)"));
    }
};

} // namespace vantrel::test
