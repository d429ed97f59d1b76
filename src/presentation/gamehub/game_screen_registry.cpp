#include "presentation/gamehub/game_screen_registry.h"

#include <QHash>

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

} // namespace vantrel
