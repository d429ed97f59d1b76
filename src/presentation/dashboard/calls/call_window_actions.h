// What the call windows' buttons do: one callback each, called without
// arguments and never awaited; an absent one leaves its control disabled.
#pragma once

#include <functional>

namespace vantrel {

struct CallWindowActions
{
    std::function<void()> accept;
    std::function<void()> reject;
    std::function<void()> end;
    std::function<void()> toggleMute;
    std::function<void()> toggleSpeaker;
    std::function<void()> toggleCamera;
    std::function<void()> switchCamera;
    std::function<void()> toggleScreenShare;
    std::function<void()> shareFile;
    std::function<void()> fullscreen;
    std::function<void()> minimize;
    std::function<void()> restore;
};

} // namespace vantrel
