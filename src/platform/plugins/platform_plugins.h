// What the host program hands the application library: its native plug-ins,
// in the order it registered them. A member left empty is a plug-in the host
// does not have; the feature behind it is unavailable, never fatal.
#pragma once

#include "platform/plugins/platform_audio_player.h"
#include "platform/plugins/platform_audio_recorder.h"
#include "platform/plugins/platform_clipboard.h"
#include "platform/plugins/platform_file_dialogs.h"
#include "platform/plugins/platform_file_drop.h"
#include "platform/plugins/platform_url_launcher.h"
#include "platform/plugins/platform_webrtc_media.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace vantrel {

struct PlatformPlugins
{
    using AudioPlayerFactory =
        std::function<std::unique_ptr<PlatformAudioPlayer>(const QString &playerId)>;

    // Registration names, in the order the host registered the plug-ins.
    QStringList registrationOrder;

    AudioPlayerFactory audioPlayback;
    std::shared_ptr<PlatformFileDrop> fileDrop;
    std::shared_ptr<PlatformFileDialogs> fileDialogs;
    std::shared_ptr<PlatformWebRtcMedia> webRtcMedia;
    std::shared_ptr<PlatformClipboard> clipboard;
    std::shared_ptr<PlatformAudioRecorder> audioRecording;
    std::shared_ptr<PlatformUrlLauncher> urlLauncher;
};

} // namespace vantrel
