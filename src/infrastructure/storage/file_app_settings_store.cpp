#include "infrastructure/storage/file_app_settings_store.h"

#include "platform/file_system.h"
#include "platform/json.h"

#include <QDir>
#include <QFileInfo>

namespace vantrel {

FileAppSettingsStore::FileAppSettingsStore(QString directory) : _directory(std::move(directory)) {}

QString FileAppSettingsStore::settingsFile() const
{
    return QDir(_directory).filePath(QStringLiteral("settings.json"));
}

QCoro::Task<AppSettings> FileAppSettingsStore::load()
{
    const QString path = settingsFile();
    // A folder (or anything else that is not a file) at the path counts as no file.
    if (!QFileInfo(path).isFile())
        co_return AppSettings{};
    const Json document = parseJson(readWholeFile(path));
    if (!document.is_object())
        co_return AppSettings{};
    co_return AppSettings::fromJson(document);
}

QCoro::Task<void> FileAppSettingsStore::save(AppSettings settings)
{
    writeFileAtomically(settingsFile(), indentedJson(settings.toJson()));
    co_return;
}

} // namespace vantrel
