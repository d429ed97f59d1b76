/*
 * Builds the shared text form once, keeping the bare message available separately through
 * message().
 */
#include "domain/miniapps/mini_app_errors.h"

using namespace Qt::StringLiterals;

namespace vantrel {

MiniAppComponentError::MiniAppComponentError(QStringView className, const QString &message)
    : VantrelError(className.toString() + u": "_s + message), _message(message)
{
}

} // namespace vantrel
