// The host's seven native plug-ins, registered in this order: audio playback,
// file drop, file dialogs, WebRTC media, image and file clipboard, audio
// recording, URL launcher.
#pragma once

#include "platform/plugins/platform_plugins.h"

class QMimeData;
class QWidget;

namespace vantrel::host {

PlatformPlugins registerHostPlugins(QWidget *window);

// The local files among dragged or copied data, in order.
QStringList localPathsOf(const QMimeData *data);

// One factory per plug-in (one file each).
PlatformPlugins::AudioPlayerFactory qtAudioPlayerFactory();
std::shared_ptr<PlatformFileDrop> createWindowFileDrop(QWidget *window);
std::shared_ptr<PlatformFileDialogs> createQtFileDialogs();
std::shared_ptr<PlatformWebRtcMedia> createGStreamerWebRtcMedia();
std::shared_ptr<PlatformClipboard> createQtClipboard();
// The microphone by default; a GStreamer bin description (a test's sound
// source) in its place when given.
std::shared_ptr<PlatformAudioRecorder> createGStreamerAudioRecorder(QString sourceDescription = {});
std::shared_ptr<PlatformUrlLauncher> createDesktopUrlLauncher();

} // namespace vantrel::host
