// Prepares network access before the local service starts. This desktop build
// needs no permission or set-up, so it is always ready at once.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace vantrel {

struct PlatformNetworkReadiness
{
    bool ready = false;
    QString message;
};

class PlatformNetworkPreparation
{
public:
    QCoro::Task<PlatformNetworkReadiness> prepare();
};

} // namespace vantrel
