// What the fuzz harnesses share: the Qt application they run in, the rule
// that a refusal is any std::exception, fixed identities (so that seeds can
// carry their keys and signatures), and a bounded run of a coroutine that
// reports a hang as a finding.
#pragma once

#include "domain/core/device_identity.h"
#include "platform/json.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

namespace vantrel::fuzz {

// Creates the one QCoreApplication of the process on first use.
void ensureApplication();

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Runs `read`; a std::exception is the reader's refusal, which is what every
// malformed input must come to. Anything else (a crash, a sanitizer report,
// a foreign exception) is a finding.
template<typename Read> void refusedOrRead(Read read)
{
    try {
        read();
    } catch (const std::exception &) {
    }
}

// A record that was read but does not survive its own JSON: a finding.
[[noreturn]] inline void unstable(const char *record, const Json &written, const char *why)
{
    std::fprintf(stderr, "fuzz: %s %s: %s\n", record, why, compactJson(written).constData());
    std::abort();
}

// Reads `json` as a Record; what was read is written and must read back to
// the same JSON.
template<typename Record> void readAndWriteBack(const char *name, const Json &json)
{
    std::optional<Record> record;
    refusedOrRead([&] { record = Record::fromJson(json); });
    if (!record)
        return;
    const Json written = record->toJson();
    Json again;
    try {
        again = Record::fromJson(written).toJson();
    } catch (const std::exception &) {
        unstable(name, written, "does not read back");
    }
    if (again != written)
        unstable(name, written, "reads back changed");
}

// The two identities of the seed corpora, with both key pairs derived from
// fixed private keys (so that seeds can carry their keys and signatures):
// the receiving device ("fuzz-s") and the peer that sends to it ("fuzz-c").
const DeviceIdentity &receiverIdentity();
const DeviceIdentity &senderIdentity();

// Turns the event loop until the task has ended (its error is ignored) or the
// bound passes; a task still running then is a hang and aborts the process.
void runToEnd(QCoro::Task<void> task,
              std::chrono::milliseconds bound = std::chrono::milliseconds(10000));

// The value of a task run as runToEnd runs it; nothing when it failed.
template<typename T> std::optional<T> resultOf(QCoro::Task<T> task)
{
    std::optional<T> value;
    auto keep = [](QCoro::Task<T> task, std::optional<T> &value) -> QCoro::Task<void> {
        value = co_await task;
    };
    runToEnd(keep(std::move(task), value));
    return value;
}

// Turns the event loop until nothing is left to do now (posted events,
// zero-time timers, deferred deletes), at most `bound`.
void settle(std::chrono::milliseconds bound = std::chrono::milliseconds(2000));

} // namespace vantrel::fuzz
