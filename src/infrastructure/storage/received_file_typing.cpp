/*
 * Lets contents win over the name: the name decides only when the file cannot be opened or its
 * first bytes match no known signature.
 */
#include "infrastructure/storage/received_file_typing.h"

#include <QFile>

namespace vantrel {

QCoro::Task<ReceivedFileType> detectReceivedFileType(QString filePath, QString fileName)
{
    QFile file(filePath);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(receivedFileSignatureBytes);
        if (const ReceivedFileType type = ReceivedFileType::fromSignature(head);
            type.isRecognised())
            co_return type;
    }
    co_return ReceivedFileType::fromFileName(fileName);
}

} // namespace vantrel
