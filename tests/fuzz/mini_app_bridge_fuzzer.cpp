// libFuzzer harness for the mini-app bridge: every line of the input is one
// request a page sends, handed to one runtime controller (all permissions,
// local rooms) in turn, so that storage, rooms and the log build up across
// lines. Every request must get a reply of the wire form, whatever it holds,
// and the controller must keep its limits.
// Built and run by cmake/VantrelFuzz.cmake and scripts/fuzz.
#include "application/miniapps/mini_app_runtime_controller.h"
#include "application/miniapps/remote_mini_app_room_transport.h"
#include "fuzz_support.h"
#include "infrastructure/miniapps/mini_app_runtime_file_server.h"
#include "platform/file_system.h"
#include "platform/json.h"

#include <QDir>
#include <QTemporaryDir>

using namespace vantrel;
using namespace vantrel::fuzz;

namespace {

[[noreturn]] void finding(const char *why, const Json &reply)
{
    std::fprintf(stderr, "fuzz: bridge %s: %s\n", why, compactJson(reply).constData());
    std::abort();
}

// An installed package with every permission, written once for the process.
const InstalledMiniAppPackage &fuzzPackage()
{
    static QTemporaryDir folder;
    static const InstalledMiniAppPackage package = [] {
        const QString root = folder.path();
        QDir().mkpath(root + QStringLiteral("/pages"));
        writeFileAtomically(root + QStringLiteral("/pages/index.js"), "void 0;\n");
        InstalledMiniAppPackage installed;
        installed.manifest.id = QStringLiteral("com.example.fuzz");
        installed.manifest.entry = QStringLiteral("pages/index.js");
        installed.manifest.permissions = {
            MiniAppPermission::roomCreate,    MiniAppPermission::roomJoin,
            MiniAppPermission::roomMessage,   MiniAppPermission::nearbyDiscoverPeers,
            MiniAppPermission::storageLocal,  MiniAppPermission::uiToast,
            MiniAppPermission::uiKeepScreenOn};
        installed.installPath = root;
        installed.status = MiniAppInstallStatus::installed;
        return installed;
    }();
    return package;
}

void checkReply(const Json &reply)
{
    static const QStringList statuses{QStringLiteral("ok"), QStringLiteral("invalidRequest"),
                                      QStringLiteral("denied"), QStringLiteral("unsupported")};
    if (!reply.is_object() || !reply.contains("id") || !reply["id"].is_string() ||
        !reply.contains("ok") || !reply["ok"].is_boolean() || !reply.contains("status"))
        finding("reply without its fields", reply);
    const QString status = reply["status"].get<QString>();
    if (!statuses.contains(status) || reply["ok"].get<bool>() != (status == QStringLiteral("ok")))
        finding("reply with a wrong status", reply);
    if (reply.contains("result") && (!reply["result"].is_object() || reply["result"].empty()))
        finding("reply with an empty or odd result", reply);
    if (!reply["ok"].get<bool>() && !reply.contains("errorMessage"))
        finding("refusal without a message", reply);
    // The reply must travel as JSON text and read back the same.
    if (parseJson(compactJson(reply)) != reply)
        finding("reply does not read back", reply);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    MiniAppRuntimeController controller(fuzzPackage(),
                                        std::make_unique<MiniAppRuntimeFileServer>());
    for (const QByteArray &line : bytesOf(data, size).split('\n')) {
        const auto reply = resultOf(controller.handleJsonMessageAsync(QString::fromUtf8(line)));
        if (!reply)
            finding("request failed instead of being answered", Json(line.toStdString()));
        checkReply(reply->toJson());
        // The synchronous form answers the same request too.
        Json message;
        try {
            message = parseJson(line);
        } catch (const std::exception &) {
            continue;
        }
        checkReply(controller.handleMessage(message).toJson());
        if (controller.inspect().events.size() > MiniAppRuntimeController::maxEvents)
            finding("log over its size", Json(line.toStdString()));
    }
    return 0;
}
