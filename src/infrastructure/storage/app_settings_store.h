// Loads and saves the user settings.
#pragma once

#include "domain/core/app_settings.h"

#include <qcoro/qcorotask.h>

namespace vantrel {

class AppSettingsStore
{
public:
    virtual ~AppSettingsStore() = default;
    virtual QCoro::Task<AppSettings> load() = 0;
    virtual QCoro::Task<void> save(AppSettings settings) = 0;
};

} // namespace vantrel
