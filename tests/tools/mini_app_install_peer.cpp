// Installs a mini-app package into a store root and kills itself at the
// named step of the folder swap ("extracted", "oldSetAside", "newInPlace",
// "recorded"), as a crash or power cut would: the store tests then open the
// root again and check what is left.
#include "infrastructure/miniapps/mini_app_install_store.h"
#include "support/await.h"
#include "support/mini_app_packages.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>

using namespace vantrel;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: mini_app_install_peer <root> <package> <step>\n");
        return 2;
    }
    const QString killAt = args[3];
    MiniAppInstallStore store(args[1], std::make_shared<VrmaArchiveReader>(), Clock::system());
    store.setSwapObserver([killAt](MiniAppInstallStore::SwapStep step) {
        static const char *const names[] = {"extracted", "oldSetAside", "newInPlace", "recorded"};
        if (killAt == QLatin1String(names[int(step)]))
            std::raise(SIGKILL);
    });
    test::await(store.installArchive(
        args[2], [](const MiniAppManifest &) { return true; }, {},
        MiniAppPackageValidator(test::testMiniAppPolicy())));
    return 0;
}
