#include "plugins/host_plugins.h"

namespace vantrel::host {

PlatformPlugins registerHostPlugins(QWidget *window)
{
    PlatformPlugins plugins;
    const auto registered = [&plugins](const char *name) {
        plugins.registrationOrder.append(QString::fromLatin1(name));
    };
    plugins.audioPlayback = qtAudioPlayerFactory();
    registered("audio_playback");
    plugins.fileDrop = createWindowFileDrop(window);
    registered("file_drop");
    plugins.fileDialogs = createQtFileDialogs();
    registered("file_dialogs");
    plugins.webRtcMedia = createGStreamerWebRtcMedia();
    registered("webrtc_media");
    plugins.clipboard = createQtClipboard();
    registered("clipboard");
    plugins.audioRecording = createQtAudioRecorder();
    registered("audio_recording");
    plugins.urlLauncher = createDesktopUrlLauncher();
    registered("url_launcher");
    return plugins;
}

} // namespace vantrel::host
