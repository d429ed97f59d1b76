// Runs the GoogleTest cases inside a QApplication on the offscreen platform.
#include "support/await.h"
#include "support/event_loop_leftovers.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the host program says it: the mini-app web view needs it before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    vantrel::test::watchTestLimit();
    const int result = RUN_ALL_TESTS();
    // A call's media stopping on the thread pool, say, ends and posts its own.
    vantrel::test::deliverEventLoopLeftovers();
    return result;
}
