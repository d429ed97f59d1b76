#include "fuzz_support.h"

#include "platform/base64url.h"
#include "platform/crypto.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace vantrel::fuzz {

namespace {

DeviceIdentity fixedIdentity(char seed, const QString &name)
{
    const QByteArray encryptionPrivate(32, seed);
    const QByteArray signingPrivate(32, char(seed + 1));
    DeviceIdentity identity;
    identity.id = QStringLiteral("fuzz-") + QChar::fromLatin1(seed);
    identity.name = name;
    identity.platform = QStringLiteral("linux");
    identity.publicKey = base64UrlEncode(crypto::x25519PublicKey(encryptionPrivate));
    identity.privateKey = base64UrlEncode(encryptionPrivate);
    identity.signingPublicKey = base64UrlEncode(crypto::ed25519PublicKey(signingPrivate));
    identity.signingPrivateKey = base64UrlEncode(signingPrivate);
    identity.createdAt = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    identity.instanceId = QStringLiteral("instance-") + QChar::fromLatin1(seed);
    return identity;
}

} // namespace

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "vantrel_fuzzer";
    static char *argv[] = {name, nullptr};
    // Lives as long as the process: libFuzzer never returns to main.
    new QCoreApplication(argc, argv);
    // The diagnostics of refused inputs would drown the fuzzer's own output;
    // FUZZ_VERBOSE=1 keeps them.
    if (!qEnvironmentVariableIsSet("FUZZ_VERBOSE"))
        QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
}

const DeviceIdentity &receiverIdentity()
{
    static const DeviceIdentity identity = fixedIdentity('s', QStringLiteral("Receiver"));
    return identity;
}

const DeviceIdentity &senderIdentity()
{
    static const DeviceIdentity identity = fixedIdentity('c', QStringLiteral("Sender"));
    return identity;
}

void runToEnd(QCoro::Task<void> task, std::chrono::milliseconds bound)
{
    bool done = false;
    QEventLoop loop;
    // The closure outlives the coroutine, which reads its captures.
    auto body = [&]() -> QCoro::Task<void> {
        try {
            co_await task;
        } catch (...) {
            // The caller only cares that the task ends.
        }
        done = true;
        loop.quit();
    };
    auto running = body();
    if (!done) {
        // A timer of our own, gone with this frame: a single-shot timer would
        // outlive the input and count as its allocation.
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(bound);
        loop.exec();
    }
    if (!done) {
        std::fprintf(stderr, "fuzz: the task did not end within %lld ms\n",
                     static_cast<long long>(bound.count()));
        std::abort();
    }
}

void settle(std::chrono::milliseconds bound)
{
    QElapsedTimer clock;
    clock.start();
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    int quietTurns = 0;
    while (quietTurns < 3 && clock.elapsed() < bound.count()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool worked = dispatcher && dispatcher->processEvents(QEventLoop::AllEvents);
        quietTurns = worked ? 0 : quietTurns + 1;
    }
}

} // namespace vantrel::fuzz
