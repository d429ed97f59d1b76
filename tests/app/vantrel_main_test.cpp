// The application library's start-up and end in this process, in a home of
// its own: the root view and its screens go before the controller they still
// send through as they close.
#include "app/vantrel_main.h"

#include "app/game_screens.h"
#include "application/transfer_app_controller/transfer_app_controller.h"
#include "platform/async.h"
#include "support/await.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QPointer>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

TEST(VantrelMain, TheViewsGoBeforeTheControllerTheyStillSendThrough)
{
    // The standard folders of a home of its own, with discovery off.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QList<QByteArray> variables{"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"};
    QList<QByteArray> previous;
    for (const QByteArray &variable : variables)
        previous.append(qgetenv(variable.constData()));
    const auto restore = qScopeGuard([&] {
        for (qsizetype i = 0; i < variables.size(); ++i)
            qputenv(variables[i].constData(), previous[i]);
    });
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(u".local/share"_s)));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(u".config"_s)));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(u".cache"_s)));
    const QString support = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    ASSERT_TRUE(QDir().mkpath(support));
    writeFile(support + u"/settings.json"_s,
              R"({"lanDiscoveryEnabled": false, "bluetoothDiscoveryEnabled": false})");

    registerGameScreens();
    auto *content = new QWidget;
    VantrelApp *root = nullptr;
    VantrelMainOptions options;
    options.content = content;
    options.rootViewReady = [&root](VantrelApp *ready) { root = ready; };
    spawn(vantrelMain(options), u"start-up"_s);
    ASSERT_TRUE(waitUntil(
        [&] { return root && root->controller()->isStarted() && root->controller()->identity(); }));

    // A room hosted here: its screen closes it as it goes, through the controller.
    TransferAppController *controller = root->controller();
    GameOpenOptions open;
    open.hostRoom = GameRoomLaunch{u"room-1"_s, controller->identity()->id};
    root->home()->openGame(LanGame::drawingTelephone, open);
    ASSERT_TRUE(root->home()->gameState(LanGame::drawingTelephone).roomActive);

    const QPointer<TransferAppController> standing(controller);
    bool controllerStoodAsTheViewsWent = false;
    QObject::connect(root, &QObject::destroyed,
                     [&] { controllerStoodAsTheViewsWent = !standing.isNull(); });
    delete content;
    EXPECT_TRUE(controllerStoodAsTheViewsWent);
    EXPECT_TRUE(standing.isNull()) << "the controller goes with the content";
}

} // namespace
