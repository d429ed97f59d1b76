#include "application/transfer_app_controller/controller_support.h"

#include "platform/errors.h"
#include "platform/logging.h"

namespace vantrel {

void runGuarded(const char *what, const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::exception &error) {
        qCWarning(lcVantrel).noquote() << "dropped:" << what << "error=" << errorText(error);
    }
}

QCoro::Task<void> ignoringErrors(QCoro::Task<void> task)
{
    try {
        co_await task;
    } catch (...) {
        // Nobody is told: the caller's work goes on without it.
    }
}

} // namespace vantrel
