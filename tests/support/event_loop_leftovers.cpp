#include "support/event_loop_leftovers.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace vantrel::test {

void deliverEventLoopLeftovers()
{
    for (int round = 0; round < 5; ++round) {
        QThreadPool::globalInstance()->waitForDone(10000);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace vantrel::test
