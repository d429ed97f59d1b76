// URL launcher: the desktop's default application for a link or a local file.
#include "plugins/host_plugins.h"

#include <QDesktopServices>

namespace vantrel::host {

namespace {

class DesktopUrlLauncher : public PlatformUrlLauncher
{
public:
    QCoro::Task<bool> launch(QUrl url) override { co_return QDesktopServices::openUrl(url); }
};

} // namespace

std::shared_ptr<PlatformUrlLauncher> createDesktopUrlLauncher()
{
    return std::make_shared<DesktopUrlLauncher>();
}

} // namespace vantrel::host
