/*
 * Runs the media of one call in a GStreamer pipeline around webrtcbin. The factory starts
 * GStreamer and tries the microphone in the background; the session then builds the pipeline,
 * opens a camera for a video call and starts playing. GStreamer's callbacks run on its own
 * threads, read the shared WebRtcPipeline and hand copied data to the session through queued calls
 * on the event loop. Offers, answers and descriptions go through awaitPromise, which turns
 * webrtcbin's promises into awaits. Closing marks the session closed, fails the open waits and
 * only then stops the pipeline, again in the background.
 */
#include "infrastructure/media/webrtc_lan_call_media_session.h"

#include "infrastructure/media/lan_call_connection_watch.h"
#include "platform/async.h"
#include "platform/background.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QRegularExpression>

#define GST_USE_UNSTABLE_API
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

// Both payload numbers lie in RTP's dynamic range. Each is written twice in the pipeline text, in
// the payloader and in the caps behind it, and the two must agree or the link does not negotiate.
constexpr int opusPayload = 111;
constexpr int vp8Payload = 96;
// Received media wait this long for late packets; a LAN needs little.
constexpr int jitterLatencyMs = 60;
// The peer sends audio all the time (silence too). libnice notices a lost
// link only after tens of seconds, so a connection that received nothing for
// this long counts as disconnected until media arrives again.
constexpr std::chrono::milliseconds mediaSilenceLimit{2000};
// With this step a silence is noticed about 2.0 to 2.5 seconds after the last buffer. The watch
// then waits its own six seconds, so a lost link fails the call after roughly 8 to 8.5 seconds.
constexpr std::chrono::milliseconds mediaCheckInterval{500};

const QString notInitialized = u"Call media session is not initialized."_s;
// Sent in place of a microphone that is missing or delivers nothing.
const QString silentMicrophone = u"audiotestsrc is-live=true wave=silence"_s;
// How long a microphone may take to deliver its first sound when a call opens.
constexpr std::chrono::milliseconds microphoneProbeLimit{2000};

// Starts GStreamer once per process and keeps the outcome: later callers get the first failure
// again, without a new attempt. An empty text means success. Callers on other threads wait in
// call_once until the first start is done.
bool initializeGstreamer(QString *error)
{
    static std::once_flag once;
    static QString failure;
    std::call_once(once, [] {
        GError *gerror = nullptr;
        if (!gst_init_check(nullptr, nullptr, &gerror)) {
            failure = QString::fromUtf8(gerror ? gerror->message : "GStreamer did not start.");
            g_clear_error(&gerror);
        }
    });
    if (error)
        *error = failure;
    return failure.isEmpty();
}

// Runs `work` on the Qt event loop (GStreamer calls back on its own threads).
template<typename Work> void onEventLoop(Work work)
{
    // The receiver is the application object, not the session, so the work still runs after a
    // session is gone. Work that touches a session or renderer must capture a QPointer and check
    // it when it runs.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

// The media ids of a description's m-lines, in order.
QStringList midsOf(const QString &sdp)
{
    QStringList mids;
    // Trimming each line also removes the carriage return that SDP puts before the line feed.
    for (const QString &line : sdp.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u"m="))
            mids.append(QString());
        else if (trimmed.startsWith(u"a=mid:") && !mids.isEmpty())
            mids.last() = trimmed.mid(6);
    }
    // An m-line without a mid keeps an empty entry, so a list index is also the m-line index: an
    // audio section with mid "0" and a video section without one give "0" and "".
    return mids;
}

// A reply of webrtcbin's promise, copied so that it outlives the promise.
using Reply = std::shared_ptr<GstStructure>;

// Emits an action that answers through a promise and awaits the answer on
// the event loop. An error in the reply fails with its message.
QCoro::Task<Reply> awaitPromise(const char *action, std::function<void(GstPromise *)> emit,
                                Completer<Reply> completer)
{
    // The C callbacks take a plain pointer, so a copy of the completer goes to the heap. It
    // belongs to the promise, whose destroy notification below deletes it. Copies of a completer
    // stand for the same wait.
    auto *holder = new Completer<Reply>(completer);
    GstPromise *promise = gst_promise_new_with_change_func(
        [](GstPromise *promise, gpointer data) {
            auto *held = static_cast<Completer<Reply> *>(data);
            const GstStructure *reply = gst_promise_get_reply(promise);
            Reply copy(reply ? gst_structure_copy(reply) : nullptr, [](GstStructure *s) {
                if (s)
                    gst_structure_free(s);
            });
            // Copied out of the holder, which may be deleted before the queued call runs.
            Completer<Reply> target = *held;
            onEventLoop([target, copy]() mutable { target.complete(copy); });
        },
        holder,
        [](gpointer data) {
            // A promise dropped unanswered (its pipeline stopped first) must not
            // leave the wait, and the call steps behind it, suspended for good.
            // After an answer this comes later and is ignored.
            auto *held = static_cast<Completer<Reply> *>(data);
            onEventLoop([target = *held]() mutable {
                target.completeError(StateError(u"The call media stopped."_s));
            });
            delete held;
        });
    emit(promise);
    // webrtcbin keeps its own reference while the action is open, so this one is given back at
    // once. Keeping it would also keep a dropped promise alive, and its destroy notification would
    // not come.
    gst_promise_unref(promise);
    Reply reply = co_await completer;
    // webrtcbin answers a failed action with an ordinary reply that has an "error" field; without
    // this look the failure would pass for success.
    if (reply && gst_structure_has_field(reply.get(), "error")) {
        GError *error = nullptr;
        gst_structure_get(reply.get(), "error", G_TYPE_ERROR, &error, nullptr);
        const QString text = QString::fromUtf8(error ? error->message : "unknown");
        g_clear_error(&error);
        throw StateError(QString::fromLatin1(action) + u" failed: "_s + text);
    }
    co_return reply;
}

struct FreeDescription
{
    void operator()(GstWebRTCSessionDescription *description) const
    {
        gst_webrtc_session_description_free(description);
    }
};
using Description = std::unique_ptr<GstWebRTCSessionDescription, FreeDescription>;

// The description a reply of create-offer or create-answer carries under `field`.
Description descriptionOf(const Reply &reply, const char *field)
{
    // Stays null when there is no reply or no such field, and the caller turns that into an error.
    // Otherwise the structure hands out a copy, which the returned pointer owns.
    GstWebRTCSessionDescription *description = nullptr;
    if (reply)
        gst_structure_get(reply.get(), field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description,
                          nullptr);
    return Description(description);
}

Description descriptionFromJson(const Json &json, GstWebRTCSDPType expected)
{
    const std::optional<QString> type =
        json.is_object() ? readOptionalString(json, "type") : std::nullopt;
    const std::optional<QString> sdp =
        json.is_object() ? readOptionalString(json, "sdp") : std::nullopt;
    const QString expectedName = QString::fromUtf8(gst_webrtc_sdp_type_to_string(expected));
    // The text is required and the type is not: a missing type passes, while "answer" where an
    // offer is expected fails.
    if (!sdp || (type && *type != expectedName))
        throw StateError(u"The session description is not an "_s + expectedName + u'.');
    GstSDPMessage *message = nullptr;
    gst_sdp_message_new(&message);
    const QByteArray text = sdp->toUtf8();
    // A text that parses but has no media section is refused too, since a call could do nothing
    // with it.
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8 *>(text.constData()),
                                     guint(text.size()), message) != GST_SDP_OK ||
        gst_sdp_message_medias_len(message) == 0) {
        gst_sdp_message_free(message);
        throw StateError(u"The session description could not be read."_s);
    }
    // The description takes the parsed message over, so only the failing path above frees it.
    return Description(gst_webrtc_session_description_new(expected, message));
}

Json descriptionToJson(const GstWebRTCSessionDescription *description)
{
    gchar *text = gst_sdp_message_as_text(description->sdp);
    Json json = Json::object();
    json["type"] = gst_webrtc_sdp_type_to_string(description->type);
    json["sdp"] = QString::fromUtf8(text);
    g_free(text);
    return json;
}

QImage frameOf(GstSample *sample)
{
    GstCaps *caps = gst_sample_get_caps(sample);
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    // Caps and buffer are borrowed from the sample and stay valid only as long as the caller holds
    // it.
    if (!caps || !buffer)
        return {};
    const GstStructure *structure = gst_caps_get_structure(caps, 0);
    int width = 0;
    int height = 0;
    if (!gst_structure_get_int(structure, "width", &width) ||
        !gst_structure_get_int(structure, "height", &height) || width <= 0 || height <= 0)
        return {};
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return {};
    QImage image;
    // Four bytes a pixel, rounded up to a multiple of four: a width of 960 gives 3840 bytes a row,
    // and 540 rows need 2,073,600 bytes.
    const qsizetype stride = (qsizetype(width) * 4 + 3) & ~qsizetype(3);
    // A buffer shorter than that gives an empty image, because reading it would run past its end.
    // The image is copied, since QImage only wraps the mapped memory and the mapping ends below.
    if (qsizetype(map.size) >= stride * height)
        image = QImage(map.data, width, height, int(stride), QImage::Format_RGB32).copy();
    gst_buffer_unmap(buffer, &map);
    return image;
}

// Takes the error over and frees it. Only the local pointer is cleared, so a caller must not use
// its own afterwards.
QString elementError(GError *error, const QString &fallback)
{
    const QString text = error ? QString::fromUtf8(error->message) : fallback;
    g_clear_error(&error);
    return text;
}

GstElement *makeBin(const QString &description)
{
    GError *error = nullptr;
    // TRUE makes ghost pads of the unlinked ends; addVideoSource finds its "src" pad that way.
    GstElement *bin =
        gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &error);
    if (!bin)
        throw StateError(elementError(error, u"The media element could not be made."_s));
    // The parser can return a usable bin together with a recoverable error, which is dropped here.
    g_clear_error(&error);
    return bin;
}

// Whether the microphone delivers sound: it plays on its own for a moment
// first. The audio auto-detection can pick a source that opens and then
// fails or stays silent; inside a call such a source would hold the whole
// pipeline before playing, the video included. The reason when it does not.
std::optional<QString> probeMicrophone(const QString &microphone)
{
    if (microphone.trimmed().isEmpty())
        return u"no microphone"_s;
    GError *error = nullptr;
    // Blocks its thread for up to about two seconds, so it has to run away from the event loop.
    // The fakesink takes the sound without playing it.
    GstElement *pipeline = gst_parse_launch(
        (microphone + u" ! queue ! audioconvert ! fakesink name=probe sync=false"_s)
            .toUtf8()
            .constData(),
        &error);
    if (!pipeline)
        return elementError(error, u"The microphone could not be opened."_s);
    g_clear_error(&error);
    // A parsed pipeline comes with a floating reference; sinking it makes the unref at the end the
    // one that frees it.
    gst_object_ref_sink(pipeline);
    std::atomic<bool> heard{false};
    GstElement *sink = gst_bin_get_by_name(GST_BIN(pipeline), "probe");
    GstPad *pad = gst_element_get_static_pad(sink, "sink");
    // The first buffer sets the flag and the probe removes itself. A buffer is enough: its content
    // is not looked at, so a quiet room passes.
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad *, GstPadProbeInfo *, gpointer data) {
            static_cast<std::atomic<bool> *>(data)->store(true);
            return GST_PAD_PROBE_REMOVE;
        },
        &heard, nullptr);
    gst_object_unref(pad);
    gst_object_unref(sink);
    std::optional<QString> failure;
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        failure = u"The microphone could not be opened."_s;
    GstBus *bus = gst_element_get_bus(pipeline);
    // Monotonic time is in microseconds, so the limit of 2000 ms is added as 2,000,000, and a
    // change of the system clock does not move the deadline.
    const gint64 deadline =
        g_get_monotonic_time() + std::chrono::microseconds(microphoneProbeLimit).count();
    while (!failure && !heard.load() && g_get_monotonic_time() < deadline) {
        // Waits in slices of 20 ms so that the loop sees the flag and the deadline in between; a
        // microphone that delivers at once costs about one slice.
        GstMessage *message = gst_bus_timed_pop_filtered(
            bus, 20 * GST_MSECOND, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
        if (!message)
            continue;
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError *streamError = nullptr;
            gst_message_parse_error(message, &streamError, nullptr);
            failure = elementError(streamError, u"The microphone failed."_s);
        } else {
            // The filter lets only errors and end of stream through, so this is the end of stream.
            // A live source that ends is as useless to the call as one that fails.
            failure = u"The microphone ended."_s;
        }
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    // The flag is read again because the first buffer may have come during the last slice.
    if (!failure && !heard.load())
        failure = u"The microphone delivered no sound."_s;
    // Stopping ends the streaming threads before `heard`, a local that the probe writes to, goes
    // out of scope. It also closes the device, so that the call's own pipeline can open it.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return failure;
}

} // namespace

LanCallMediaDevices LanCallMediaDevices::system()
{
    LanCallMediaDevices devices;
    devices.microphone = u"autoaudiosrc"_s;
    devices.speaker = u"autoaudiosink"_s;
    // Device nodes are neither plain files nor folders, so QDir lists them only with the System
    // filter. Sorting by name settles which camera is index 0, the one a call opens first.
    const QStringList videoDevices =
        QDir(u"/dev"_s).entryList({u"video*"_s}, QDir::System, QDir::Name);
    for (const QString &device : videoDevices)
        devices.cameras.append(u"v4l2src device=/dev/"_s + device);
    // ximagesrc captures from an X server, which DISPLAY names; without one there is nothing to
    // open.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        devices.screen = u"ximagesrc use-damage=false show-pointer=true"_s;
    return devices;
}

// The GStreamer objects of one session and what their callbacks reach. Its
// lifetime ends only after the pipeline stopped, so no callback outlives it.
struct WebRtcPipeline
{
    // Holds the one reference that the destructor gives back.
    GstElement *pipeline = nullptr;
    // Borrowed from the pipeline, as are the microphone volume, the selector and the black pad:
    // valid as long as the pipeline, and not to be unreferenced.
    GstElement *webrtc = nullptr;
    GstElement *micVolume = nullptr;
    GstElement *videoSelector = nullptr;
    GstPad *blackPad = nullptr;
    // A pad requested from the selector, with a reference of its own that removeVideoSource gives
    // back. It is set and cleared together with the bin below; the screen's pair works the same
    // way.
    GstPad *cameraPad = nullptr;
    GstElement *cameraBin = nullptr;
    GstPad *screenPad = nullptr;
    GstElement *screenBin = nullptr;
    // Reached from GStreamer threads; read only on the event loop.
    QPointer<class WebRtcLanCallMediaSession> session;
    // The video sinks are given the address of these two pointers, so the struct has to stay where
    // it is while the pipeline runs. It is therefore shared by pointer and not copied.
    QPointer<LanCallVideoRenderer> localRenderer;
    QPointer<LanCallVideoRenderer> remoteRenderer;
    // Copied from the devices because onDecodedPad needs it on a GStreamer thread, where the
    // session must not be touched.
    QString speaker;
    bool tapAudio = false;
    // Media buffers received from the peer, counted on GStreamer's threads.
    std::atomic<quint64> receivedBuffers{0};

    ~WebRtcPipeline()
    {
        if (pipeline)
            gst_object_unref(pipeline);
    }
};

class WebRtcLanCallMediaSession : public LanCallMediaSession
{
public:
    WebRtcLanCallMediaSession(LanCallKind kind, LanCallMediaCallbacks callbacks,
                              LanCallMediaDevices devices, std::shared_ptr<Clock> clock)
        : _kind(kind), _callbacks(std::move(callbacks)), _devices(std::move(devices)),
          _watch(clock, _callbacks), _clock(clock), _localRenderer(new LanCallVideoRenderer(this)),
          _remoteRenderer(new LanCallVideoRenderer(this))
    {
    }

    // A destructor cannot wait, so this only hands the pipeline to the background. After close()
    // there is no pipeline left to hand over.
    ~WebRtcLanCallMediaSession() override { stopPipeline(); }

    // Opens the media; `microphoneFailure` says why the microphone is left
    // out (the call then sends silence).
    void initialize(std::optional<QString> microphoneFailure);

    LanCallKind kind() const override { return _kind; }
    QCoro::Task<Json> createOffer() override;
    QCoro::Task<Json> createAnswer(Json offer) override;
    QCoro::Task<void> acceptAnswer(Json answer) override;
    QCoro::Task<void> addCandidate(Json candidate) override;
    QCoro::Task<void> setMuted(bool muted) override;
    QCoro::Task<void> setSpeakerOn(bool on) override;
    QCoro::Task<void> setCameraEnabled(bool enabled) override;
    bool canSwitchCamera() const override
    {
        // Says only that a camera is open and being used for sending or ready to be; whether there
        // is a second one is checked by switchCamera.
        return _kind == LanCallKind::video && !_isScreenSharing && _g && _g->cameraPad;
    }
    QCoro::Task<void> switchCamera() override;
    QCoro::Task<void> startScreenShare() override;
    QCoro::Task<void> stopScreenShare() override;
    QCoro::Task<void> close() override;

    bool isMuted() const override { return _isMuted; }
    bool isSpeakerOn() const override { return _isSpeakerOn; }
    bool isCameraEnabled() const override { return _isCameraEnabled; }
    bool isScreenSharing() const override { return _isScreenSharing; }
    bool hasRemoteVideo() const override { return _hasRemoteVideo; }
    bool isMicrophoneMissing() const override { return _isMicrophoneMissing; }
    bool isCameraMissing() const override { return _isCameraMissing; }
    LanCallVideoRenderer *localRenderer() const override
    {
        return _localRenderer->hasSource() ? _localRenderer : nullptr;
    }
    LanCallVideoRenderer *remoteRenderer() const override
    {
        return _hasRemoteVideo && _remoteRenderer->hasSource() ? _remoteRenderer : nullptr;
    }

    // Events handed over from GStreamer threads.
    void localCandidate(int mline, const QString &candidate);
    void remoteTrack(const QString &kind);
    void iceState(const QString &state) { _watch.iceConnectionState(state); }
    // Turns a lasting silence of the peer's media into a disconnected state.
    void checkMediaFlow();
    void peerState(const QString &state) { _watch.connectionState(state); }
    void remoteAudio(const QByteArray &samples)
    {
        if (!_closed && _devices.remoteAudioTap)
            _devices.remoteAudioTap(this, samples);
    }

private:
    void diagnostic(const QString &name, std::optional<QString> detail = std::nullopt)
    {
        // Quiet after closing, so that a late event does not reach the callbacks of a call that is
        // over.
        if (!_closed && _callbacks.onDiagnostic)
            _callbacks.onDiagnostic(name, std::move(detail));
    }
    GstElement *requireWebrtc() const
    {
        // The common gate of the steps that need webrtcbin: it gives the error the interface
        // promises both before opening and after closing.
        if (_closed || !_g || !_g->webrtc)
            throw StateError(notInitialized);
        return _g->webrtc;
    }
    void buildPipeline();
    // Adds a capture source in front of the video selector; the pad it feeds.
    GstPad *addVideoSource(const QString &description, GstElement **bin);
    void removeVideoSource(GstPad **pad, GstElement **bin);
    // Which input the video sender sends: the screen, the camera, black while
    // the camera is off, or nothing at all.
    void routeVideo();
    void openCamera(int index);
    // Opens the first camera; false, with the reason in the diagnostics, when none opens.
    bool tryOpenFirstCamera();
    // Runs create-offer or create-answer, sets the result as the local
    // description and returns it as JSON.
    QCoro::Task<Json> createLocalDescription(const char *action, const char *field);
    QCoro::Task<void> setLocalDescription(GstWebRTCSessionDescription *description);
    QCoro::Task<void> setRemoteDescription(GstWebRTCSessionDescription *description);
    void stopPipeline();

    LanCallKind _kind;
    LanCallMediaCallbacks _callbacks;
    LanCallMediaDevices _devices;
    // Built from _callbacks, so it must be declared after it. The constructor passes its own clock
    // argument, because _clock is declared later and not yet set at that point.
    LanCallConnectionWatch _watch;
    std::shared_ptr<Clock> _clock;
    std::unique_ptr<ClockTimer> _mediaCheck;
    // The count at the last check. Only a difference from receivedBuffers matters, not the size of
    // either number.
    quint64 _seenBuffers = 0;
    QDateTime _lastMediaAt;
    bool _mediaSilent = false;
    LanCallVideoRenderer *_localRenderer;
    LanCallVideoRenderer *_remoteRenderer;
    std::shared_ptr<WebRtcPipeline> _g;
    // Waits on webrtcbin's answers; closing fails those still open, since the
    // stopped element may keep their promises unanswered for good.
    std::vector<Completer<Reply>> _pendingReplies;
    Completer<Reply> trackReply()
    {
        // Finished waits are dropped whenever a new one is added, so the list does not grow over a
        // long call.
        std::erase_if(_pendingReplies, [](const Completer<Reply> &c) { return c.isCompleted(); });
        return _pendingReplies.emplace_back();
    }
    void failPendingReplies()
    {
        // The list is emptied before the loop: a step that resumes with the error and starts
        // another wait would otherwise change the vector while it is being walked.
        for (auto &pending : std::exchange(_pendingReplies, {}))
            pending.completeError(StateError(u"The call media stopped."_s));
    }
    QStringList _localMids;
    QStringList _remoteMids;
    int _cameraIndex = 0;
    bool _isMuted = false;
    bool _isSpeakerOn = false;
    bool _isCameraEnabled = true;
    bool _isScreenSharing = false;
    bool _hasRemoteVideo = false;
    bool _isMicrophoneMissing = false;
    bool _isCameraMissing = false;
    bool _closed = false;
};

namespace {

void onIceCandidate(GstElement *, guint mline, gchar *candidate, gpointer data)
{
    auto *g = static_cast<WebRtcPipeline *>(data);
    // The text belongs to the signal's emitter, so it is copied before the work is queued.
    const QString text = QString::fromUtf8(candidate);
    QPointer<WebRtcLanCallMediaSession> session = g->session;
    onEventLoop([session, mline, text] {
        if (session)
            session->localCandidate(int(mline), text);
    });
}

// A change of webrtcbin's ICE or peer connection state, by the state's name
// ("new", "checking", "connected", ...).
void onStateChange(GObject *webrtc, GParamSpec *spec, gpointer data)
{
    auto *g = static_cast<WebRtcPipeline *>(data);
    const char *property = g_param_spec_get_name(spec);
    gint value = 0;
    // Read at the moment of the notification, so each queued call carries its own state and a
    // quick run of changes arrives in order. One handler serves both properties, and the name of
    // the property tells them apart.
    g_object_get(webrtc, property, &value, nullptr);
    const GEnumValue *entry = g_enum_get_value(G_PARAM_SPEC_ENUM(spec)->enum_class, value);
    // The short name of the enum value, such as "failed" or "disconnected", is what the connection
    // watch compares with.
    const QString name = QString::fromUtf8(entry ? entry->value_nick : "new");
    const bool ice = g_str_equal(property, "ice-connection-state");
    QPointer<WebRtcLanCallMediaSession> session = g->session;
    onEventLoop([session, name, ice] {
        if (!session)
            return;
        if (ice)
            session->iceState(name);
        else
            session->peerState(name);
    });
}

GstFlowReturn onVideoSample(GstAppSink *sink, gpointer data)
{
    // Here the data is the address of one of the pipeline's renderer pointers, not the pipeline
    // itself, so the local and the remote sink can share this function.
    QPointer<LanCallVideoRenderer> renderer = *static_cast<QPointer<LanCallVideoRenderer> *>(data);
    GstSample *sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    // Copying the picture happens on the streaming thread; the event loop only receives a finished
    // image.
    const QImage frame = frameOf(sample);
    gst_sample_unref(sample);
    if (!frame.isNull()) {
        onEventLoop([renderer, frame] {
            if (renderer)
                renderer->showFrame(frame);
        });
    }
    return GST_FLOW_OK;
}

GstFlowReturn onAudioSample(GstAppSink *sink, gpointer data)
{
    auto *g = static_cast<WebRtcPipeline *>(data);
    GstSample *sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    QByteArray samples;
    if (GstBuffer *buffer = gst_sample_get_buffer(sample)) {
        GstMapInfo map;
        if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            // A deep copy, since the mapped bytes are gone after the unmap and the call runs
            // later.
            samples = QByteArray(reinterpret_cast<const char *>(map.data), qsizetype(map.size));
            gst_buffer_unmap(buffer, &map);
        }
    }
    gst_sample_unref(sample);
    QPointer<WebRtcLanCallMediaSession> session = g->session;
    onEventLoop([session, samples] {
        if (session)
            session->remoteAudio(samples);
    });
    return GST_FLOW_OK;
}

void attachVideoSink(GstElement *sink, QPointer<LanCallVideoRenderer> *renderer)
{
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = onVideoSample;
    // The sink copies the callback table, so a local one will do. The renderer pointer is kept as
    // it is and must outlive the sink.
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, renderer, nullptr);
}

// A decoded stream of the peer: audio to the speaker (or the tap), video to
// the remote renderer.
void onDecodedPad(GstElement *decodebin, GstPad *pad, gpointer data)
{
    auto *g = static_cast<WebRtcPipeline *>(data);
    // A fresh pad may have no fixed caps yet; the query then gives what it can produce, which is
    // enough to tell audio from video.
    GstCaps *caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const QString name = QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps, 0)));
    gst_caps_unref(caps);
    QString description;
    if (name.startsWith(u"audio")) {
        // The tap gets one fixed format, 16-bit mono at 48 kHz, so 10 ms of sound is 480 samples
        // or 960 bytes.
        description = g->tapAudio ? u"queue ! audioconvert ! audioresample ! "
                                    u"audio/x-raw,format=S16LE,channels=1,rate=48000 ! "
                                    u"appsink name=tap sync=false emit-signals=false"_s
                                  : u"queue ! audioconvert ! audioresample ! "_s + g->speaker;
    } else if (name.startsWith(u"video")) {
        // The queue and the sink both drop old frames, so a slow event loop loses pictures instead
        // of building up delay. BGRx is the byte order that frameOf reads as Format_RGB32 on a
        // little-endian machine.
        description = u"queue leaky=downstream max-size-buffers=2 ! videoconvert ! "
                      u"video/x-raw,format=BGRx ! appsink name=remote sync=false "
                      u"max-buffers=1 drop=true emit-signals=false"_s;
    } else {
        return;
    }
    GError *error = nullptr;
    GstElement *bin =
        gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &error);
    g_clear_error(&error);
    if (!bin)
        return;
    // Each name occurs in one of the descriptions above, so at most one of these two lookups finds
    // an element.
    if (GstElement *tap = gst_bin_get_by_name(GST_BIN(bin), "tap")) {
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = onAudioSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(tap), &callbacks, g, nullptr);
        gst_object_unref(tap);
    }
    if (GstElement *remote = gst_bin_get_by_name(GST_BIN(bin), "remote")) {
        attachVideoSink(remote, &g->remoteRenderer);
        gst_object_unref(remote);
    }
    GstElement *parent = GST_ELEMENT(gst_element_get_parent(decodebin));
    gst_bin_add(GST_BIN(parent), bin);
    gst_object_unref(parent);
    // An element added to a running pipeline does not start by itself. It is brought up before the
    // pad is linked, so that the first buffer finds it ready.
    gst_element_sync_state_with_parent(bin);
    GstPad *sinkPad = gst_element_get_static_pad(bin, "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
}

void onIncomingStream(GstElement *webrtc, GstPad *pad, gpointer data)
{
    // The signal also reports sink pads, which belong to the media this side sends.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    auto *g = static_cast<WebRtcPipeline *>(data);
    GstCaps *caps = gst_pad_get_current_caps(pad);
    // Used when the pad has no caps or they name no media; no video renderer is switched on then.
    QString kind = u"audio"_s;
    if (caps) {
        const gchar *media = gst_structure_get_string(gst_caps_get_structure(caps, 0), "media");
        if (media)
            kind = QString::fromUtf8(media);
        gst_caps_unref(caps);
    }
    GstElement *decodebin = gst_element_factory_make("decodebin", nullptr);
    // Connected before the element starts, so that no decoded pad is missed.
    g_signal_connect(decodebin, "pad-added", G_CALLBACK(onDecodedPad), g);
    GstElement *parent = GST_ELEMENT(gst_element_get_parent(webrtc));
    gst_bin_add(GST_BIN(parent), decodebin);
    gst_object_unref(parent);
    gst_element_sync_state_with_parent(decodebin);
    // Counts each buffer and lets it pass; checkMediaFlow compares the count to notice silence.
    // Relaxed order is enough, because no other data depends on the number.
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad *, GstPadProbeInfo *, gpointer data) {
            static_cast<WebRtcPipeline *>(data)->receivedBuffers.fetch_add(
                1, std::memory_order_relaxed);
            return GST_PAD_PROBE_OK;
        },
        g, nullptr);
    GstPad *sinkPad = gst_element_get_static_pad(decodebin, "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
    QPointer<WebRtcLanCallMediaSession> session = g->session;
    onEventLoop([session, kind] {
        if (session)
            session->remoteTrack(kind);
    });
}

// Stopping waits for GStreamer's threads: never on the event loop.
QCoro::Task<void> stopInBackground(std::shared_ptr<WebRtcPipeline> pipeline)
{
    return runInBackground([pipeline = std::move(pipeline)]() mutable {
        if (pipeline->pipeline)
            gst_element_set_state(pipeline->pipeline, GST_STATE_NULL);
        // Gives up this reference on the background thread too, so the elements are freed there
        // unless a waiting step still holds the pipeline.
        pipeline.reset();
    });
}

// Calls stay inside the local network: no port mappings on the router.
void disableUpnp(GstElement *webrtc)
{
    GObject *ice = nullptr;
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    if (!ice)
        return;
    GObject *agent = nullptr;
    // The agent and its property are looked up first, because they depend on the ICE
    // implementation, and GObject warns about a property that does not exist.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent"))
        g_object_get(ice, "agent", &agent, nullptr);
    if (agent) {
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(agent), "upnp"))
            g_object_set(agent, "upnp", FALSE, nullptr);
        g_object_unref(agent);
    }
    g_object_unref(ice);
}

} // namespace

void WebRtcLanCallMediaSession::buildPipeline()
{
    QString initError;
    // Thrown before anything is created, so a failed start leaves the session without a pipeline.
    if (!initializeGstreamer(&initError))
        throw StateError(initError);
    _g = std::make_shared<WebRtcPipeline>();
    _g->session = this;
    _g->localRenderer = _localRenderer;
    _g->remoteRenderer = _remoteRenderer;
    // Without a speaker the peer's sound still needs an end to flow into, or its stream would stop
    // with an error.
    _g->speaker = _devices.speaker.trimmed().isEmpty() ? u"fakesink"_s : _devices.speaker;
    _g->tapAudio = bool(_devices.remoteAudioTap);

    // Each arg() belongs to its own literal: the first %1 becomes 60, the later ones 111, and a
    // percent sign in the microphone text stays as it is. The element named "mic" is the one
    // setMuted acts on.
    QString description =
        u"webrtcbin name=webrtc bundle-policy=max-bundle latency=%1 "_s.arg(jitterLatencyMs) +
        (_isMicrophoneMissing ? silentMicrophone : _devices.microphone) +
        u" ! queue ! audioconvert ! audioresample ! volume name=mic ! audioconvert ! "
        u"opusenc frame-size=10 ! rtpopuspay pt=%1 ! "
        u"application/x-rtp,media=audio,encoding-name=OPUS,payload=%1 ! webrtc. "_s.arg(
            opusPayload);
    if (_kind == LanCallKind::video) {
        // Scaling to 960x540 at 24 frames after the selector gives the encoder one format,
        // whichever input is active. The tee then feeds the encoder and the local preview; the
        // preview's queue drops frames, so a slow window does not hold up sending. A key frame
        // comes at least every 48 frames, which is two seconds. The black source is linked here
        // for good and gives the selector something to send without a camera.
        description +=
            u"input-selector name=vsel ! videoconvert ! videoscale ! "
            u"videorate ! video/x-raw,width=960,height=540,framerate=24/1 ! tee name=vtee "
            u"vtee. ! queue ! vp8enc deadline=1 cpu-used=8 keyframe-max-dist=48 ! "
            u"rtpvp8pay pt=%1 ! application/x-rtp,media=video,encoding-name=VP8,payload=%1 ! "
            u"webrtc. "
            u"vtee. ! queue leaky=downstream max-size-buffers=2 ! videoconvert ! "
            u"video/x-raw,format=BGRx ! appsink name=local sync=false max-buffers=1 drop=true "
            u"emit-signals=false "
            u"videotestsrc is-live=true pattern=black ! "
            u"video/x-raw,width=160,height=90,framerate=24/1 ! vsel. "_s.arg(vp8Payload);
    }
    GError *error = nullptr;
    _g->pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (!_g->pipeline)
        throw StateError(elementError(error, u"The call media could not be made."_s));
    g_clear_error(&error);
    // Turns the parser's floating reference into the one the struct gives back when it is
    // destroyed.
    gst_object_ref_sink(_g->pipeline);
    GstBin *bin = GST_BIN(_g->pipeline);
    _g->webrtc = gst_bin_get_by_name(bin, "webrtc");
    _g->micVolume = gst_bin_get_by_name(bin, "mic");
    // Owned by the pipeline; the references taken by name are given back.
    gst_object_unref(_g->webrtc);
    gst_object_unref(_g->micVolume);
    // Done while the pipeline is still stopped, so before any candidates are gathered.
    disableUpnp(_g->webrtc);
    g_signal_connect(_g->webrtc, "on-ice-candidate", G_CALLBACK(onIceCandidate), _g.get());
    g_signal_connect(_g->webrtc, "notify::ice-connection-state", G_CALLBACK(onStateChange),
                     _g.get());
    g_signal_connect(_g->webrtc, "notify::connection-state", G_CALLBACK(onStateChange), _g.get());
    g_signal_connect(_g->webrtc, "pad-added", G_CALLBACK(onIncomingStream), _g.get());
    if (_kind == LanCallKind::video) {
        _g->videoSelector = gst_bin_get_by_name(bin, "vsel");
        gst_object_unref(_g->videoSelector);
        // The black source is the only input linked while parsing, which makes its pad the
        // selector's first.
        _g->blackPad = gst_element_get_static_pad(_g->videoSelector, "sink_0");
        if (_g->blackPad)
            gst_object_unref(_g->blackPad);
        GstElement *local = gst_bin_get_by_name(bin, "local");
        attachVideoSink(local, &_g->localRenderer);
        gst_object_unref(local);
    }
}

GstPad *WebRtcLanCallMediaSession::addVideoSource(const QString &description, GstElement **bin)
{
    // The added converter lets a source deliver any raw format the selector's other side does not
    // take directly.
    GstElement *source = makeBin(description + u" ! videoconvert"_s);
    gst_bin_add(GST_BIN(_g->pipeline), source);
    GstPad *pad = gst_element_request_pad_simple(_g->videoSelector, "sink_%u");
    GstPad *sourcePad = gst_element_get_static_pad(source, "src");
    const bool linked = gst_pad_link(sourcePad, pad) == GST_PAD_LINK_OK;
    gst_object_unref(sourcePad);
    // READY opens the device without streaming. A source added before the
    // pipeline plays is carried up with it: streaming into a selector that is
    // still being activated deadlocks.
    GstState pipelineState = GST_STATE_NULL;
    gst_element_get_state(_g->pipeline, &pipelineState, nullptr, 0);
    // The steps depend on each other from left to right: no device is opened for a source that did
    // not link, and the source is set playing here only when the pipeline already plays.
    const bool opened =
        linked && gst_element_set_state(source, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE &&
        (pipelineState != GST_STATE_PLAYING ||
         gst_element_set_state(source, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE);
    if (!opened) {
        // Undone in this order because an element has to be stopped before it leaves the pipeline
        // and is freed. The out parameter is not written on this path, so the caller's bin field
        // stays as it was.
        gst_element_set_state(source, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(_g->pipeline), source);
        gst_element_release_request_pad(_g->videoSelector, pad);
        gst_object_unref(pad);
        throw StateError(u"The video source could not be opened."_s);
    }
    *bin = source;
    return pad;
}

void WebRtcLanCallMediaSession::removeVideoSource(GstPad **pad, GstElement **bin)
{
    // Nothing is open, so a repeated call or a first camera does no harm.
    if (!*bin)
        return;
    GstElement *source = *bin;
    GstPad *selectorPad = *pad;
    *bin = nullptr;
    *pad = nullptr;
    // Locked so that a state change of the pipeline does not start the source again between
    // stopping and removing it.
    gst_element_set_locked_state(source, TRUE);
    gst_element_set_state(source, GST_STATE_NULL);
    gst_bin_remove(GST_BIN(_g->pipeline), source);
    // The selector's pad goes last, when nothing feeds it any more. Releasing it takes it off the
    // element; the unref gives back the reference from the request.
    gst_element_release_request_pad(_g->videoSelector, selectorPad);
    gst_object_unref(selectorPad);
}

void WebRtcLanCallMediaSession::routeVideo()
{
    // An audio call has no selector, and after closing there is no pipeline.
    if (!_g || !_g->videoSelector)
        return;
    // Without a source the sender carries black frames, as a disabled track does.
    GstPad *active = _g->blackPad;
    // The screen goes before the camera, and it is sent even while the camera is off. Each test
    // also asks for the pad, because a flag alone does not mean that a source is open.
    if (_isScreenSharing && _g->screenPad)
        active = _g->screenPad;
    else if (_g->cameraPad && _isCameraEnabled)
        active = _g->cameraPad;
    if (active)
        g_object_set(_g->videoSelector, "active-pad", active, nullptr);
    // An open camera counts as a source even while it is disabled. The preview is taken behind the
    // selector, so it then shows the black frames that the peer gets.
    _localRenderer->setHasSource((_isScreenSharing && _g->screenPad) || _g->cameraPad);
}

void WebRtcLanCallMediaSession::openCamera(int index)
{
    // Checked before the old camera is closed, so an index out of range leaves the open one alone.
    if (index >= _devices.cameras.size())
        throw StateError(u"No camera is available."_s);
    // The old camera is closed before the new one opens, so the same device can be opened again
    // and two cameras do not stream at once.
    removeVideoSource(&_g->cameraPad, &_g->cameraBin);
    _g->cameraPad = addVideoSource(_devices.cameras.at(index), &_g->cameraBin);
    _cameraIndex = index;
}

bool WebRtcLanCallMediaSession::tryOpenFirstCamera()
{
    // A failure becomes a result here, because a video call may open without a camera. With no
    // cameras listed, the detail is a fixed text instead of the error's.
    try {
        openCamera(0);
        diagnostic(u"media.camera.ready"_s);
        return true;
    } catch (const std::exception &error) {
        diagnostic(u"media.camera.unavailable"_s,
                   _devices.cameras.isEmpty() ? u"no video track"_s : errorText(error));
        return false;
    }
}

void WebRtcLanCallMediaSession::initialize(std::optional<QString> microphoneFailure)
{
    // Must come before buildPipeline, which reads the flag to put silence in the microphone's
    // place.
    if (microphoneFailure) {
        _isMicrophoneMissing = true;
        diagnostic(u"media.microphone.unavailable"_s, microphoneFailure);
    }
    buildPipeline();
    if (_kind == LanCallKind::video) {
        // The pipeline does not play yet, so the camera is only opened here and starts to stream
        // together with the rest.
        if (!tryOpenFirstCamera()) {
            _isCameraMissing = true;
            // Shown as switched off, so that enabling the camera later makes another attempt to
            // open one.
            _isCameraEnabled = false;
            diagnostic(u"media.video_sender.ready_without_camera"_s);
        }
        routeVideo();
    }
    // Can start before the peer is connected: the check ignores the time before the first received
    // buffer.
    _mediaCheck = _clock->startTimer(mediaCheckInterval, true, [this] { checkMediaFlow(); });
    // A failure here or earlier leaves by exception, and the factory then closes the session.
    if (gst_element_set_state(_g->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        throw StateError(u"The microphone could not be opened."_s);
}

QCoro::Task<void>
WebRtcLanCallMediaSession::setLocalDescription(GstWebRTCSessionDescription *description)
{
    GstElement *webrtc = requireWebrtc();
    // Stored before the action, because webrtcbin starts to gather candidates once the description
    // is set and localCandidate looks their mids up here.
    _localMids = midsOf(descriptionToJson(description)["sdp"].get<QString>());
    const std::function<void(GstPromise *)> emit = [&](GstPromise *p) {
        g_signal_emit_by_name(webrtc, "set-local-description", description, p);
    };
    auto pending = awaitPromise("set-local-description", emit, trackReply());
    const Reply reply = co_await pending;
    Q_UNUSED(reply)
}

QCoro::Task<void>
WebRtcLanCallMediaSession::setRemoteDescription(GstWebRTCSessionDescription *description)
{
    GstElement *webrtc = requireWebrtc();
    // Read now but stored only after webrtcbin has accepted the description: a refused one throws
    // at the wait and leaves the former mids in place.
    const QStringList mids = midsOf(descriptionToJson(description)["sdp"].get<QString>());
    const std::function<void(GstPromise *)> emit = [&](GstPromise *p) {
        g_signal_emit_by_name(webrtc, "set-remote-description", description, p);
    };
    auto pending = awaitPromise("set-remote-description", emit, trackReply());
    const Reply reply = co_await pending;
    Q_UNUSED(reply)
    _remoteMids = mids;
}

QCoro::Task<Json> WebRtcLanCallMediaSession::createLocalDescription(const char *action,
                                                                    const char *field)
{
    // The session can be destroyed while this waits. The pointer tells afterwards whether members
    // may still be used.
    QPointer<WebRtcLanCallMediaSession> self(this);
    GstElement *webrtc = requireWebrtc();
    // Keeps webrtcbin alive across the waits, even when the session closes and lets go of its own
    // reference.
    const std::shared_ptr<WebRtcPipeline> keep = _g;
    const std::function<void(GstPromise *)> emit = [&](GstPromise *p) {
        g_signal_emit_by_name(webrtc, action, nullptr, p);
    };
    auto pending = awaitPromise(action, emit, trackReply());
    const Reply reply = co_await pending;
    if (!self)
        throw StateError(notInitialized);
    const Description description = descriptionOf(reply, field);
    if (!description)
        throw StateError(QString::fromLatin1(action) + u" failed: no "_s +
                         QString::fromLatin1(field));
    const Json json = descriptionToJson(description.get());
    // The description stays owned by this coroutine until the wait is over. The JSON is returned
    // only after webrtcbin took it, so the peer gets no description that this side refused.
    auto setting = setLocalDescription(description.get());
    co_await setting;
    co_return json;
}

QCoro::Task<Json> WebRtcLanCallMediaSession::createOffer()
{
    auto creating = createLocalDescription("create-offer", "offer");
    co_return co_await creating;
}

QCoro::Task<Json> WebRtcLanCallMediaSession::createAnswer(Json offerJson)
{
    QPointer<WebRtcLanCallMediaSession> self(this);
    // Called for its check alone, so a closed session fails before the offer is parsed.
    requireWebrtc();
    const std::shared_ptr<WebRtcPipeline> keep = _g;
    const Description offer = descriptionFromJson(offerJson, GST_WEBRTC_SDP_TYPE_OFFER);
    // The offer has to be in place first: webrtcbin makes an answer from the remote description.
    auto applying = setRemoteDescription(offer.get());
    co_await applying;
    // The next step is a member call, so it must not run on a session that went away during the
    // wait.
    if (!self)
        throw StateError(notInitialized);
    auto creating = createLocalDescription("create-answer", "answer");
    co_return co_await creating;
}

QCoro::Task<void> WebRtcLanCallMediaSession::acceptAnswer(Json answerJson)
{
    requireWebrtc();
    const std::shared_ptr<WebRtcPipeline> keep = _g;
    const Description answer = descriptionFromJson(answerJson, GST_WEBRTC_SDP_TYPE_ANSWER);
    auto applying = setRemoteDescription(answer.get());
    co_await applying;
}

QCoro::Task<void> WebRtcLanCallMediaSession::addCandidate(Json candidateJson)
{
    GstElement *webrtc = requireWebrtc();
    const LanCallCandidate candidate = LanCallCandidate::fromJson(candidateJson);
    if (!candidate.candidate || candidate.candidate->trimmed().isEmpty())
        throw StateError(u"The ICE candidate has no candidate text."_s);
    int mline = candidate.sdpMLineIndex.value_or(-1);
    if (mline < 0 && candidate.sdpMid)
        mline = int(_remoteMids.indexOf(*candidate.sdpMid));
    if (mline < 0)
        mline = 0;
    // Before a remote description is set the list is empty and the range cannot be checked, so the
    // index is passed on as it is. With two mids, index 2 is refused.
    if (!_remoteMids.isEmpty() && mline >= _remoteMids.size())
        throw StateError(u"The ICE candidate names no media of this call."_s);
    QString text = candidate.candidate->trimmed();
    // A text given without its attribute name is completed, since webrtcbin expects the
    // "candidate:" form.
    if (!text.startsWith(u"candidate:"))
        text.prepend(u"candidate:"_s);
    g_signal_emit_by_name(webrtc, "add-ice-candidate", guint(mline), text.toUtf8().constData());
    co_return;
}

void WebRtcLanCallMediaSession::localCandidate(int mline, const QString &candidate)
{
    // An event queued before closing can still arrive here. A blank text is no candidate and is
    // not sent to the peer.
    if (_closed || candidate.trimmed().isEmpty() || !_callbacks.onLocalCandidate)
        return;
    LanCallCandidate local;
    local.candidate = candidate;
    // An m-line outside the list, or one without a mid, is sent with a null mid; the index goes
    // along either way, so the peer can still place the candidate.
    local.sdpMid = mline >= 0 && mline < _localMids.size() && !_localMids.at(mline).isEmpty()
                       ? std::optional<QString>(_localMids.at(mline))
                       : std::nullopt;
    local.sdpMLineIndex = mline;
    _callbacks.onLocalCandidate(local.toJson());
}

void WebRtcLanCallMediaSession::checkMediaFlow()
{
    if (_closed || !_g)
        return;
    const quint64 received = _g->receivedBuffers.load(std::memory_order_relaxed);
    const QDateTime now = _clock->now();
    // Any change of the count means that media arrived. After a reported silence the watch is told
    // "connected", which cancels its pending failure.
    if (received != _seenBuffers) {
        _seenBuffers = received;
        _lastMediaAt = now;
        if (_mediaSilent) {
            _mediaSilent = false;
            _watch.iceConnectionState(u"connected"_s);
        }
        return;
    }
    // Before the first buffer there is no time to measure from, and a call still being set up is
    // not silent. A silence is reported once: repeating it every 500 ms would restart the watch's
    // six-second timer each time, and the failure would not come.
    if (received == 0 || _mediaSilent || _lastMediaAt.msecsTo(now) < mediaSilenceLimit.count())
        return;
    _mediaSilent = true;
    _watch.iceConnectionState(u"disconnected"_s);
}

void WebRtcLanCallMediaSession::remoteTrack(const QString &kind)
{
    if (_closed)
        return;
    diagnostic(u"media.remote_track."_s + kind);
    if (kind != u"video")
        return;
    // The renderer drops frames until it has a source, so this makes the decoded pictures visible.
    // Audio needs no renderer and returned above.
    _remoteRenderer->setHasSource(true);
    _hasRemoteVideo = true;
    Q_EMIT changed();
}

QCoro::Task<void> WebRtcLanCallMediaSession::setMuted(bool muted)
{
    _isMuted = muted;
    // Only the volume element is muted: the encoder goes on sending silence, so the peer does not
    // take a muted microphone for a lost link.
    if (_g && _g->micVolume)
        g_object_set(_g->micVolume, "mute", muted ? TRUE : FALSE, nullptr);
    Q_EMIT changed();
    co_return;
}

QCoro::Task<void> WebRtcLanCallMediaSession::setSpeakerOn(bool on)
{
    // A desktop plays calls on its one output; there is nothing to route.
    _isSpeakerOn = on;
    diagnostic(on ? u"media.speaker.enabled"_s : u"media.speaker.disabled"_s);
    Q_EMIT changed();
    co_return;
}

QCoro::Task<void> WebRtcLanCallMediaSession::setCameraEnabled(bool enabled)
{
    // An audio call has no video to route, so only the flag changes.
    if (_kind != LanCallKind::video) {
        _isCameraEnabled = enabled;
        Q_EMIT changed();
        co_return;
    }
    requireWebrtc();
    // Switching on without an open camera tries the first one again. When that fails, the flags
    // and the route stay as they were.
    if (enabled && !_g->cameraPad && !tryOpenFirstCamera())
        throw StateError(u"Camera video track is not available."_s);
    if (_g->cameraPad)
        _isCameraMissing = false;
    // Switching off does not close the camera; routeVideo sends black instead, and switching on
    // again needs no opening.
    _isCameraEnabled = enabled;
    routeVideo();
    Q_EMIT changed();
}

QCoro::Task<void> WebRtcLanCallMediaSession::switchCamera()
{
    if (!canSwitchCamera())
        throw StateError(u"Camera switching is not available for this call."_s);
    if (_devices.cameras.size() < 2)
        throw StateError(u"Could not switch camera."_s);
    // Goes round the list: with three cameras, index 2 is followed by 0.
    const int next = (_cameraIndex + 1) % int(_devices.cameras.size());
    try {
        openCamera(next);
    } catch (const std::exception &) {
        throw StateError(u"Could not switch camera."_s);
    }
    routeVideo();
    diagnostic(u"media.camera.switched"_s);
    Q_EMIT changed();
    co_return;
}

QCoro::Task<void> WebRtcLanCallMediaSession::startScreenShare()
{
    if (_kind != LanCallKind::video)
        throw StateError(u"Screen sharing is not available for this call."_s);
    if (_isScreenSharing)
        co_return;
    if (!_g || !_g->videoSelector)
        throw StateError(u"Video sender is not ready."_s);
    if (_devices.screen.trimmed().isEmpty())
        throw StateError(u"No screen video track was selected."_s);
    try {
        // The screen is captured at 15 frames a second; the videorate behind the selector repeats
        // frames to reach the 24 that are sent.
        _g->screenPad = addVideoSource(
            _devices.screen + u" ! videorate ! video/x-raw,framerate=15/1"_s, &_g->screenBin);
    } catch (const std::exception &) {
        throw StateError(u"No screen video track was selected."_s);
    }
    // Set only once the source is open, since routeVideo selects the screen by this flag and the
    // pad together. An open camera stays open behind it.
    _isScreenSharing = true;
    routeVideo();
    diagnostic(u"media.screen_share.started"_s);
    Q_EMIT changed();
}

QCoro::Task<void> WebRtcLanCallMediaSession::stopScreenShare()
{
    if (!_isScreenSharing)
        co_return;
    if (!_g || !_g->videoSelector)
        throw StateError(u"Video sender is not ready."_s);
    _isScreenSharing = false;
    // The selector is moved to the camera or to black before the screen's pad is released, so that
    // the active input is not the one taken away.
    routeVideo();
    removeVideoSource(&_g->screenPad, &_g->screenBin);
    diagnostic(u"media.screen_share.stopped"_s);
    Q_EMIT changed();
}

QCoro::Task<void> WebRtcLanCallMediaSession::close()
{
    if (_closed)
        co_return;
    // Set before anything else, so that events already queued and steps that resume from a failed
    // wait find the session closed.
    _closed = true;
    _watch.close();
    _mediaCheck.reset();
    failPendingReplies();
    // Taken out of the member before the wait, so other calls see no pipeline while it is being
    // stopped.
    std::shared_ptr<WebRtcPipeline> pipeline = std::move(_g);
    _g.reset();
    // Clears the last picture; frames still queued are then dropped by showFrame.
    _localRenderer->setHasSource(false);
    _remoteRenderer->setHasSource(false);
    if (!pipeline)
        co_return;
    auto stopping = stopInBackground(std::move(pipeline));
    // No member is used after this wait, so the session may go away during it.
    co_await stopping;
}

// The destructor's form of close: the same order, but without a wait and without renderer signals
// from a session that is being destroyed.
void WebRtcLanCallMediaSession::stopPipeline()
{
    _closed = true;
    _watch.close();
    _mediaCheck.reset();
    failPendingReplies();
    if (!_g)
        return;
    // A session dropped without close: stop it in the background anyway.
    spawn(stopInBackground(std::move(_g)), u"call media stop"_s);
}

WebRtcLanCallMediaFactory::WebRtcLanCallMediaFactory(LanCallMediaDevices devices,
                                                     std::shared_ptr<Clock> clock)
    : _devices(std::move(devices)), _clock(std::move(clock))
{
}

QCoro::Task<std::shared_ptr<LanCallMediaSession>>
WebRtcLanCallMediaFactory::create(LanCallKind kind, LanCallMediaCallbacks callbacks)
{
    // The first start scans the plug-ins, which can take seconds, and the
    // microphone may take a moment: not on the UI thread.
    auto starting = runInBackground([microphone = _devices.microphone] {
        // Without GStreamer, opening the session reports why.
        if (!initializeGstreamer(nullptr))
            return std::optional<QString>();
        // Runs on the background thread, where its wait of up to two seconds holds up nobody. The
        // description was copied into the task, so the factory is not touched from there.
        return probeMicrophone(microphone);
    });
    const std::optional<QString> microphoneFailure = co_await starting;
    auto session =
        std::make_shared<WebRtcLanCallMediaSession>(kind, std::move(callbacks), _devices, _clock);
    // Kept in a variable because a coroutine cannot co_await inside a catch block. The session is
    // closed first and the caller then gets the original error.
    std::exception_ptr failure;
    try {
        session->initialize(microphoneFailure);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await session->close();
        std::rethrow_exception(failure);
    }
    co_return session;
}

// Gives the reason through `missing`, which may be null: the start error, or the name of the first
// element that is not installed. The first call in a process may block while GStreamer scans its
// plug-ins.
bool WebRtcLanCallMediaFactory::isAvailable(QString *missing)
{
    if (!initializeGstreamer(missing))
        return false;
    for (const char *name :
         {"webrtcbin", "nicesrc", "opusenc", "opusdec", "rtpopuspay", "vp8enc", "vp8dec",
          "rtpvp8pay", "decodebin", "appsink", "input-selector", "valve"}) {
        GstElementFactory *factory = gst_element_factory_find(name);
        if (!factory) {
            if (missing)
                *missing = QString::fromLatin1(name);
            return false;
        }
        // The lookup returns a reference of its own.
        gst_object_unref(factory);
    }
    return true;
}

} // namespace vantrel
