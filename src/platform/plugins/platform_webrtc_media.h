// The host's WebRTC media plug-in: peer connections with capture and
// rendering. The call media sessions are made through the application
// controller's media factory; this tells whether the platform can carry them.
#pragma once

#include <QString>

namespace vantrel {

class PlatformWebRtcMedia
{
public:
    virtual ~PlatformWebRtcMedia() = default;
    // Whether peer connections can be made on this machine.
    virtual bool isAvailable() const = 0;
    // What carries them, for diagnostics ("gstreamer-webrtcbin").
    virtual QString backendName() const = 0;
};

} // namespace vantrel
