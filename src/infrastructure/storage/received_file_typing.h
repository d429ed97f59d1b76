// Recognising a received file as an image, by its first bytes and then by
// its name. Never fails: an unreadable file is typed by its name alone.
#pragma once

#include "domain/core/received_file_type.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace vantrel {

QCoro::Task<ReceivedFileType> detectReceivedFileType(QString filePath, QString fileName);

} // namespace vantrel
