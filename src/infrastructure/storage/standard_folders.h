// Where the platform keeps the user's standard folders. Requests may be slow
// on some platforms, so they are asynchronous; nothing means "no such folder".
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class StandardFolders
{
public:
    virtual ~StandardFolders() = default;
    virtual QCoro::Task<std::optional<QString>> applicationSupportFolder() = 0;
    virtual QCoro::Task<std::optional<QString>> downloadsFolder() = 0;
    virtual QCoro::Task<std::optional<QString>> documentsFolder() = 0;
    virtual QString temporaryFolder() = 0;
};

// The folders QStandardPaths names for this user.
class PlatformStandardFolders : public StandardFolders
{
public:
    QCoro::Task<std::optional<QString>> applicationSupportFolder() override;
    QCoro::Task<std::optional<QString>> downloadsFolder() override;
    QCoro::Task<std::optional<QString>> documentsFolder() override;
    QString temporaryFolder() override;

    static std::shared_ptr<StandardFolders> instance();
};

} // namespace vantrel
