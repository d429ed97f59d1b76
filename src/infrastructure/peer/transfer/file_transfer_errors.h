// How a file send ends when the receiver (or the user) stops it.
#pragma once

#include "infrastructure/peer/transfer/transfer_protocol.h"
#include "platform/errors.h"

namespace vantrel {

class FileTransferRejectedError : public VantrelError
{
public:
    FileTransferRejectedError() : VantrelError(QStringLiteral("The receiver rejected the file.")) {}
};

class FileTransferCancelledError : public VantrelError
{
public:
    FileTransferCancelledError() : VantrelError(QStringLiteral("The transfer was cancelled.")) {}
};

// The receiver demands its receive PIN: the code says whether it was missing,
// wrong or locked for this device.
class FileTransferReceivePinError : public VantrelError
{
public:
    explicit FileTransferReceivePinError(const QString &code)
        : VantrelError(textFor(code)), _code(code)
    {
    }
    const QString &code() const { return _code; }

    static QString textFor(const QString &code)
    {
        if (code == QLatin1String(transfer_protocol::error::receivePinInvalid))
            return QStringLiteral("The receiver PIN was incorrect.");
        if (code == QLatin1String(transfer_protocol::error::receivePinLocked))
            return QStringLiteral("The receiver locked PIN attempts for this device.");
        return QStringLiteral("The receiver requires a PIN.");
    }

private:
    QString _code;
};

} // namespace vantrel
