// Where the mini-app centre's catalog comes from: the catalog server, or the
// local sample catalog of a build with samples.
#pragma once

#include "domain/miniapps/mini_app_center_catalog.h"

#include <qcoro/qcorotask.h>

namespace vantrel {

class MiniAppCenterCatalogSnapshotClient
{
public:
    virtual ~MiniAppCenterCatalogSnapshotClient() = default;
    virtual QCoro::Task<MiniAppCenterCatalogSnapshot> loadCatalog(GameCatalogContext context) = 0;
};

} // namespace vantrel
