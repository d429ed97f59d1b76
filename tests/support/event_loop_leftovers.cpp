#include "support/event_loop_leftovers.h"

#include "support/await.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QThreadPool>

namespace vantrel::test {

namespace {

// Requests of the application's network managers still there as the loop ends.
bool networkRequestsLeft()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return false;
    const auto managers =
        application->findChildren<QNetworkAccessManager *>(Qt::FindDirectChildrenOnly);
    for (const QNetworkAccessManager *manager : managers) {
        if (!manager->findChildren<QNetworkReply *>().isEmpty())
            return true;
    }
    return false;
}

} // namespace

void deliverEventLoopLeftovers()
{
    const bool requestsLeft = networkRequestsLeft();
    for (int round = 0; round < 5; ++round) {
        QThreadPool::globalInstance()->waitForDone(10000);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A request ended above is ended for good by Qt's network thread, on that
    // thread's loop. The manager stops the thread as it goes without running
    // what is still queued there, and the leak checker would find the
    // request's work left behind; so the thread gets a moment first. Nothing
    // here can tell when it is done.
    if (leakCheckRuns && requestsLeft)
        QThread::msleep(200);
}

} // namespace vantrel::test
