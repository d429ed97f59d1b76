// The desktop has no photo gallery: saving does nothing and gives nothing.
#pragma once

#include "infrastructure/storage/received_media_saver.h"

namespace vantrel {

class PlatformReceivedMediaSaver : public ReceivedMediaSaver
{
public:
    QCoro::Task<std::optional<QString>> saveImage(QString filePath, QString fileName,
                                                  QString mimeType, QString extension) override;
};

} // namespace vantrel
