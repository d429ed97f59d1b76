// A receiving service alone, for the tests that kill it mid-transfer and
// start it again on the same folders.
//
//   transfer_receiver_peer --folder F --identity I
//     Receives every offer into F. The device identity is read from the file
//     I, or made and written there the first time, so a restarted service
//     can still open what was sealed for the first. Prints
//     "ready port=<port> key=<public key>" once listening; ends when standard
//     input closes. Logs go to standard error.
#include "domain/core/device_identity.h"
#include "infrastructure/http/http_router.h"
#include "infrastructure/http/http_server.h"
#include "infrastructure/peer/transfer/transfer_receiver.h"
#include "platform/file_system.h"
#include "platform/json.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <cstdio>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

QString option(const QStringList &arguments, const QString &name)
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString();
}

DeviceIdentity loadIdentity(const QString &path)
{
    if (QFileInfo::exists(path))
        return DeviceIdentity::fromJson(parseJson(readWholeFile(path)));
    const DeviceIdentity identity = DeviceIdentity::create(u"receiver"_s);
    writeFileAtomically(path, compactJson(identity.toStorageJson()));
    return identity;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const DeviceIdentity identity = loadIdentity(option(arguments, u"--identity"_s));
    HttpRouter router;
    TransferReceiveSettings settings;
    settings.receiveDirectory = option(arguments, u"--folder"_s);
    settings.batchPolicy = BatchReceivePolicy::acceptAll;
    TransferReceiver receiver({[identity] { return identity; }, {}, {}}, settings);
    receiver.install(router);
    HttpServer server([&](std::shared_ptr<HttpRequest> request, std::shared_ptr<HttpReply> reply) {
        return router.handle(std::move(request), std::move(reply));
    });
    server.listen();
    std::printf("ready port=%u key=%s\n", unsigned(server.port()), qPrintable(identity.publicKey));
    std::fflush(stdout);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (std::fgets(buffer, sizeof buffer, stdin) == nullptr)
            app.quit();
    });
    return app.exec();
}
