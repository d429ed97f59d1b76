// Failures of the mini-app components. Each text form is the class name, ": "
// and the message; the install controller shows a failed install by it.
#pragma once

#include "platform/errors.h"

namespace vantrel {

class MiniAppComponentError : public VantrelError
{
public:
    const QString &message() const { return _message; }

protected:
    MiniAppComponentError(QStringView className, const QString &message);

private:
    QString _message;
};

#define VANTREL_MINI_APP_ERROR(Name)                                                               \
    class Name : public MiniAppComponentError                                                      \
    {                                                                                              \
    public:                                                                                        \
        explicit Name(const QString &message) : MiniAppComponentError(u"" #Name, message) {}       \
    };

VANTREL_MINI_APP_ERROR(VrmaArchiveException)
VANTREL_MINI_APP_ERROR(VrmaPackagerException)
VANTREL_MINI_APP_ERROR(VrmaDownloadException)
VANTREL_MINI_APP_ERROR(MiniAppInstallException)
VANTREL_MINI_APP_ERROR(MiniAppRuntimeFileServerException)

#undef VANTREL_MINI_APP_ERROR

} // namespace vantrel
