// Runs the GoogleTest cases inside a QApplication on the offscreen platform.
#include <QApplication>
#include <QThreadPool>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the host program says it: the mini-app web view needs it before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // What the last case left queued (a coroutine's resumption, a deferred
    // delete) runs before the application goes, as a running event loop would
    // run it; dropped, its frames would be reported as leaks. Work still on
    // the thread pool (a call's media stopping) ends first and posts its own;
    // the wait is bounded so that stuck work cannot hang the run.
    for (int round = 0; round < 5; ++round) {
        QThreadPool::globalInstance()->waitForDone(10000);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return result;
}
