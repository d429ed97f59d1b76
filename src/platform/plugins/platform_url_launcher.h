// The host's URL launcher plug-in: opens web links and local files with the
// desktop's default application.
#pragma once

#include <QUrl>
#include <qcoro/qcorotask.h>

namespace vantrel {

class PlatformUrlLauncher
{
public:
    virtual ~PlatformUrlLauncher() = default;
    // Whether the desktop accepted the request.
    virtual QCoro::Task<bool> launch(QUrl url) = 0;
};

} // namespace vantrel
