/*
 * Builds the set of native plug-ins for one window and picks local paths out of dropped or copied
 * data. registerHostPlugins fills a field of the result and then notes its name in
 * registrationOrder, which main prints when test reporting is on.
 */
#include "plugins/host_plugins.h"

#include <QMimeData>
#include <QUrl>

namespace vantrel::host {

QStringList localPathsOf(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    // Web links are skipped, so the result can be shorter than the URL list, or empty.
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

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
    plugins.audioRecording = createGStreamerAudioRecorder();
    registered("audio_recording");
    plugins.urlLauncher = createDesktopUrlLauncher();
    registered("url_launcher");
    return plugins;
}

} // namespace vantrel::host
