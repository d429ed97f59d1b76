/*
 * Holds one route for each listed game, with identifiers and message texts derived from a label
 * and a title. The table is built on first use and shared afterwards, and a lookup is a plain
 * index into it.
 */
#include "infrastructure/peer/lan_game_route.h"

namespace vantrel {

namespace {

// The label forms the identifiers and the title the readable texts: "color_clash" and "Color
// Clash" give "invalid_color_clash_frame" and "Encrypted Color Clash frame is required."
LanGameRoute route(LanGame game, const QString &path, const QString &label, const QString &title)
{
    return LanGameRoute{game,
                        path,
                        label + QStringLiteral("_frame"),
                        label + QStringLiteral("_frame_snapshot"),
                        QStringLiteral("invalid_") + label + QStringLiteral("_frame"),
                        title + QStringLiteral(" frame failed with HTTP "),
                        title + QStringLiteral(" frame lookup failed with HTTP "),
                        QStringLiteral("Encrypted ") + title +
                            QStringLiteral(" frame is required.")};
}

} // namespace

const std::array<LanGameRoute, 5> &lanGameRoutes()
{
    static const std::array<LanGameRoute, 5> routes{
        route(LanGame::guandan, QStringLiteral("/guandan/frame"), QStringLiteral("guandan"),
              QStringLiteral("Guandan")),
        route(LanGame::texasHoldem, QStringLiteral("/texas-holdem/frame"),
              QStringLiteral("texas_holdem"), QStringLiteral("Texas Holdem")),
        route(LanGame::colorClash, QStringLiteral("/color-clash/frame"),
              QStringLiteral("color_clash"), QStringLiteral("Color Clash")),
        route(LanGame::werewolf, QStringLiteral("/werewolf/frame"), QStringLiteral("werewolf"),
              QStringLiteral("Werewolf")),
        route(LanGame::drawingTelephone, QStringLiteral("/drawing-telephone/frame"),
              QStringLiteral("drawing_telephone"), QStringLiteral("Drawing Telephone")),
    };
    return routes;
}

const LanGameRoute &lanGameRoute(LanGame game)
{
    // The enumerator's value is the index, so the rows above must stay in the order of LanGame,
    // starting at 0; a new game needs its row at the matching place.
    return lanGameRoutes()[std::size_t(game)];
}

} // namespace vantrel
