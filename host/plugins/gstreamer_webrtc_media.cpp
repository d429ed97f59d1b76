// WebRTC media: GStreamer's webrtcbin. Whether it is there is looked up at
// the first question, not at start-up.
#include "plugins/host_plugins.h"

#include <gst/gst.h>

namespace vantrel::host {

namespace {

class GStreamerWebRtcMedia : public PlatformWebRtcMedia
{
public:
    bool isAvailable() const override
    {
        if (!_checked) {
            _checked = true;
            if (gst_init_check(nullptr, nullptr, nullptr)) {
                if (GstElementFactory *factory = gst_element_factory_find("webrtcbin")) {
                    _available = true;
                    gst_object_unref(factory);
                }
            }
        }
        return _available;
    }

    QString backendName() const override { return QStringLiteral("gstreamer-webrtcbin"); }

private:
    mutable bool _checked = false;
    mutable bool _available = false;
};

} // namespace

std::shared_ptr<PlatformWebRtcMedia> createGStreamerWebRtcMedia()
{
    return std::make_shared<GStreamerWebRtcMedia>();
}

} // namespace vantrel::host
