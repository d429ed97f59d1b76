// How a file send ends when the receiver (or the user) stops it.
#pragma once

#include "platform/errors.h"

namespace vantrel {

class FileTransferRejectedException : public VantrelError
{
public:
    FileTransferRejectedException()
        : VantrelError(QStringLiteral("The receiver rejected the file."))
    {
    }
};

class FileTransferCancelledException : public VantrelError
{
public:
    FileTransferCancelledException() : VantrelError(QStringLiteral("The transfer was cancelled."))
    {
    }
};

// The receiver demands its receive PIN: the code says whether it was missing,
// wrong or locked for this device.
class FileTransferReceivePinException : public VantrelError
{
public:
    explicit FileTransferReceivePinException(const QString &code)
        : VantrelError(textFor(code)), _code(code)
    {
    }
    const QString &code() const { return _code; }

    static QString textFor(const QString &code)
    {
        if (code == u"receive_pin_invalid")
            return QStringLiteral("The receiver PIN was incorrect.");
        if (code == u"receive_pin_locked")
            return QStringLiteral("The receiver locked PIN attempts for this device.");
        return QStringLiteral("The receiver requires a PIN.");
    }

private:
    QString _code;
};

} // namespace vantrel
