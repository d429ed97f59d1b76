// The settings kept in "settings.json" in a folder.
#pragma once

#include "infrastructure/storage/app_settings_store.h"

namespace vantrel {

class FileAppSettingsStore : public AppSettingsStore
{
public:
    explicit FileAppSettingsStore(QString directory);

    // A missing file, or a document that is not a JSON object, gives the
    // defaults. Invalid JSON or a value of the wrong kind fails the load and
    // leaves the file as it is. Never creates the folder or the file.
    QCoro::Task<AppSettings> load() override;
    // Replaces the whole document atomically, two-space indented.
    QCoro::Task<void> save(AppSettings settings) override;

    QString settingsFile() const;

private:
    QString _directory;
};

} // namespace vantrel
