/*
 * Runs a helper program as a child process and speaks with it in lines of JSON: commands go in
 * through writeLine, events come back as printed lines. start has to come first, since it creates
 * the process that waiting, commands and the log all use. Each wait hands the printed lines to
 * eventOf, so a line that is not a JSON object is passed over instead of ending the wait.
 */
#include "support/json_line_peer.h"

#include <QProcessEnvironment>

using namespace Qt::StringLiterals;

namespace vantrel::test {

QString eventText(const Json &event, const char *key)
{
    return event.contains(key) ? event[key].get<QString>() : QString();
}

bool JsonLinePeer::start(const NetnsHarness &net, int peer, const QString &program,
                         const QString &folder, const QStringList &options)
{
    auto environment = QProcessEnvironment::systemEnvironment();
    // No desktop session inside the namespace: notifications stay quiet.
    environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    process = std::make_unique<NetnsProcess>(
        net, peer, program, QStringList{u"--data"_s, folder} + options, environment);
    std::optional<Json> ready;
    // Either event ends the wait, so a program that reports "startFailed" is told apart at once
    // and does not use up the time-out.
    const bool started = process->waitForLine([&](const QByteArray &line) {
        const auto event = eventOf(line);
        if (event && (isEvent(*event, "ready") || isEvent(*event, "startFailed")))
            ready = event;
        return ready.has_value();
    });
    // The order matters: `ready` is empty when the wait failed, and testing `started` first keeps
    // it from being dereferenced then.
    if (!started || !isEvent(*ready, "ready")) {
        error = QString::fromUtf8(process->lines().join('\n') + process->standardError());
        return false;
    }
    id = eventText(*ready, "id");
    publicKey = eventText(*ready, "publicKey");
    port = (*ready)["port"].get<int>();
    return true;
}

bool JsonLinePeer::waitFor(const std::function<bool(const Json &)> &predicate)
{
    return process->waitForLine([&](const QByteArray &line) {
        const auto event = eventOf(line);
        return event && predicate(*event);
    });
}

Json JsonLinePeer::command(const Json &command)
{
    // Counted before the command is written, so lines already there cannot answer it: with 5 lines
    // printed, indexes 0 to 4 are skipped and a result counts from index 5.
    const qsizetype earlier = process->lines().size();
    process->writeLine(compactJson(command));
    std::optional<Json> result;
    qsizetype index = 0;
    process->waitForLine([&](const QByteArray &line) {
        const auto event = eventOf(line);
        // The increment stands first in the condition so that every line is counted, also those
        // that are no event; otherwise the index would fall behind `earlier`.
        if (index++ >= earlier && event && isEvent(*event, "result") &&
            eventText(*event, "cmd") == eventText(command, "cmd"))
            result = event;
        return result.has_value();
    });
    // Without a result in time the caller still gets an object with "ok" false, so it can be read
    // like a refused command.
    return result.value_or(Json{{"ok", false}, {"error", "no result"}});
}

QString JsonLinePeer::log() const
{
    return QString::fromUtf8(process->lines().join('\n') + "\nstderr: " + process->standardError() +
                             (process->isRunning() ? "\n(running)" : "\n(ended)"));
}

} // namespace vantrel::test
