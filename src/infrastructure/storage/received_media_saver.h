// Hands a received image to the platform's photo gallery. Callers ignore the
// outcome and any failure.
#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class ReceivedMediaSaver
{
public:
    virtual ~ReceivedMediaSaver() = default;
    // The saved location, or nothing.
    virtual QCoro::Task<std::optional<QString>> saveImage(QString filePath, QString fileName,
                                                          QString mimeType, QString extension) = 0;
};

} // namespace vantrel
