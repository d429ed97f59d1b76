// The frame dispatch every room game's bindings share: a frame of the current
// protocol goes to the handler of its "type"; anything else changes nothing.
#pragma once

#include "platform/json_fwd.h"

#include <QStringView>
#include <functional>
#include <initializer_list>

namespace vantrel {

struct LanFrameRoute
{
    QStringView type;
    // True when the frame changed the binding; may raise for a malformed frame.
    std::function<bool()> take;
};

// What the route of the frame's "type" answers; false for another protocol
// version or a type no route names.
bool routeLanFrame(const Json &frame, std::initializer_list<LanFrameRoute> routes);

} // namespace vantrel
