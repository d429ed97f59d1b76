/*
 * Runs only the first route whose type matches, in list order, and hands back its answer; an
 * exception from it reaches the caller.
 */
#include "application/gamehub/lan_frame_routes.h"

#include "domain/gamehub/lan_game_protocol.h"

namespace vantrel {

bool routeLanFrame(const Json &frame, std::initializer_list<LanFrameRoute> routes)
{
    if (!LanGameProtocol::isCurrentProtocolFrame(frame))
        return false;
    for (const LanFrameRoute &route : routes) {
        if (LanGameProtocol::hasType(frame, route.type))
            return route.take();
    }
    return false;
}

} // namespace vantrel
