/*
 * Keeps one table from game id to screen factory, and closes a hosted room either at once or after
 * the screen's own confirmation.
 */
#include "presentation/gamehub/game_screen_registry.h"

#include "platform/async.h"

#include <QHash>
#include <QPointer>

namespace vantrel {

namespace {

QHash<QString, GameScreenFactory> &factories()
{
    static QHash<QString, GameScreenFactory> registry;
    return registry;
}

} // namespace

void registerGameScreen(const QString &gameId, GameScreenFactory factory)
{
    factories().insert(gameId, std::move(factory));
}

GameScreenFactory gameScreenFactory(const QString &gameId)
{
    return factories().value(gameId);
}

void closeHostedRoomOnceAgreed(QWidget *screen, HostedRoomScreen &hosted,
                               std::function<void()> close)
{
    if (!hosted.hostsOtherDevices() || !screen->isVisible()) {
        if (close)
            close();
        return;
    }
    // The coroutine takes everything as parameters because they live in its frame; captures would
    // go with the lambda, which is gone once this function returns. After the wait only `guard`
    // tells whether the screen still exists.
    auto ask = [](QPointer<QWidget> guard, HostedRoomScreen *hosted,
                  std::function<void()> close) -> QCoro::Task<void> {
        auto asking = hosted->confirmClosingRoom();
        const bool confirmed = co_await asking;
        if (confirmed && guard && close)
            close();
    };
    spawn(ask(screen, &hosted, std::move(close)), QStringLiteral("close hosted room"));
}

} // namespace vantrel
