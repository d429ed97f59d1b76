// Voice recording as a GStreamer pipeline of its own: the microphone,
// converted to 44.1 kHz mono, encoded as AAC-LC at 64 kbit/s into an MPEG-4
// audio file. (Qt Multimedia's recorder on GStreamer leaves the sample rate,
// channels and bit rate to the encoder's defaults.)
#include "plugins/host_plugins.h"

#include <QAudioDevice>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <qcoro/qcorotimer.h>

#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace vantrel::host {

namespace {

using namespace std::chrono_literals;

constexpr int kVoiceSampleRate = 44100;
constexpr int kVoiceChannels = 1;
constexpr int kVoiceBitRate = 64000;
// The encoders tried in turn; each takes its bit rate in bits per second.
constexpr const char *kAacEncoders[] = {"avenc_aac", "voaacenc", "fdkaacenc", "faac"};
// How long the file may take to be finished once the recording stops.
constexpr auto kFinishTimeout = 5s;
// Each empty poll in stop yields to the event loop for this long; the five seconds allow some 250
// polls.
constexpr auto kBusPollInterval = 20ms;

// Lets unique_ptr release GStreamer references. Messages are mini objects, not GstObjects, so they
// need an unref call of their own.
struct Unref
{
    void operator()(GstElement *element) const { gst_object_unref(element); }
    void operator()(GstBus *bus) const { gst_object_unref(bus); }
    void operator()(GstMessage *message) const { gst_message_unref(message); }
};
using ElementPtr = std::unique_ptr<GstElement, Unref>;
using BusPtr = std::unique_ptr<GstBus, Unref>;
using MessagePtr = std::unique_ptr<GstMessage, Unref>;

// The message must be of the error type. gst_message_parse_error hands over a copy of the error,
// which is freed here once its text is taken.
QString errorTextOf(GstMessage *message)
{
    GError *error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown");
    if (error)
        g_error_free(error);
    return QStringLiteral("The recording failed: ") + text;
}

GstElement *makeElement(const char *factory)
{
    return gst_element_factory_make(factory, nullptr);
}

GstElement *makeAacEncoder()
{
    // A factory that is not installed gives null, so the first encoder that can be made wins. If
    // none can, the null result makes build give up on the chain.
    for (const char *factory : kAacEncoders) {
        if (GstElement *encoder = makeElement(factory)) {
            g_object_set(encoder, "bitrate", kVoiceBitRate, nullptr);
            return encoder;
        }
    }
    return nullptr;
}

// Records one file at a time: start builds and runs the pipeline, then stop finishes the file or
// cancel discards it. A non-null _pipeline means a recording is under way, and drop is the shared
// way back to idle.
class GStreamerAudioRecorder : public PlatformAudioRecorder
{
public:
    explicit GStreamerAudioRecorder(QString source) : _source(std::move(source)) {}
    ~GStreamerAudioRecorder() override { drop(); }

    bool hasInput() const override
    {
        // A given source description counts as input without asking for devices.
        return !_source.isEmpty() || !QMediaDevices::audioInputs().isEmpty();
    }

    QCoro::Task<void> start(QString path) override
    {
        if (_pipeline)
            throw std::runtime_error("A recording is already running.");
        if (!hasInput())
            throw std::runtime_error("No microphone to record from.");
        GError *gerror = nullptr;
        if (!gst_init_check(nullptr, nullptr, &gerror)) {
            if (gerror)
                g_error_free(gerror);
            throw std::runtime_error("Audio recording is not available.");
        }
        build(path);
        if (gst_element_set_state(_pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            // The bus is read before drop releases it, or the reason for the failure would be
            // lost.
            const QString text = pendingError().value_or(
                QStringLiteral("The recording failed: the microphone could not be opened."));
            drop();
            QFile::remove(path);
            throw std::runtime_error(text.toStdString());
        }
        // Set only once the pipeline has started, so after a failed start cancel has no path to
        // remove.
        _path = path;
        co_return;
    }

    QCoro::Task<std::optional<QString>> stop() override
    {
        if (!_pipeline)
            co_return std::nullopt;
        // The muxer writes the file's index on end of stream.
        gst_element_send_event(_pipeline.get(), gst_event_new_eos());
        std::optional<QString> failure;
        const auto deadline = std::chrono::steady_clock::now() + kFinishTimeout;
        bool finished = false;
        // Waits for end of stream or an error, whichever comes first. The steady clock keeps the
        // deadline clear of changes to the system time.
        while (!finished && std::chrono::steady_clock::now() < deadline) {
            MessagePtr message(gst_bus_pop_filtered(
                _bus.get(), GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
            if (!message) {
                co_await QCoro::sleepFor(kBusPollInterval);
                // cancel may have run during the sleep and dropped both pipeline and bus, so this
                // is checked before the bus is used again.
                if (!_pipeline)
                    co_return std::nullopt;
                continue;
            }
            if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR)
                failure = errorTextOf(message.get());
            finished = true;
        }
        // Copied first because drop clears _path.
        const QString path = _path;
        drop();
        if (failure) {
            QFile::remove(path);
            throw std::runtime_error(failure->toStdString());
        }
        // A timeout or an empty file counts as no recording; a missing file also has size 0.
        if (!finished || QFileInfo(path).size() == 0)
            co_return std::nullopt;
        std::optional<QString> written = path;
        co_return written;
    }

    QCoro::Task<void> cancel() override
    {
        // Without a recording the path is empty and no file is removed.
        const QString path = _path;
        drop();
        if (!path.isEmpty())
            QFile::remove(path);
        co_return;
    }

private:
    // source ! audioconvert ! audioresample ! 44.1 kHz mono ! AAC ! MP4 ! file
    void build(const QString &path)
    {
        GError *gerror = nullptr;
        // TRUE gives the parsed bin ghost pads for its unlinked pads, so it links like a single
        // element.
        GstElement *source =
            _source.isEmpty()
                ? makeElement("autoaudiosrc")
                : gst_parse_bin_from_description(_source.toUtf8().constData(), TRUE, &gerror);
        if (gerror)
            g_error_free(gerror);
        GstElement *convert = makeElement("audioconvert");
        GstElement *resample = makeElement("audioresample");
        GstElement *format = makeElement("capsfilter");
        GstElement *encoder = makeAacEncoder();
        GstElement *parse = makeElement("aacparse");
        GstElement *mux = makeElement("mp4mux");
        GstElement *sink = makeElement("filesink");
        GstElement *parts[] = {source, convert, resample, format, encoder, parse, mux, sink};
        const bool complete =
            std::all_of(std::begin(parts), std::end(parts), [](GstElement *e) { return e; });
        if (!complete) {
            // No bin owns these elements yet and their references are still floating; sinking each
            // one and then releasing it frees the element.
            for (GstElement *part : parts) {
                if (part)
                    gst_object_unref(gst_object_ref_sink(part));
            }
            throw std::runtime_error(
                "Audio recording needs GStreamer's AAC encoder (gstreamer1.0-libav).");
        }
        GstCaps *caps = gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT, kVoiceSampleRate,
                                            "channels", G_TYPE_INT, kVoiceChannels, nullptr);
        // The filter takes its own reference to the caps, so the local one is released right
        // after.
        g_object_set(format, "caps", caps, nullptr);
        gst_caps_unref(caps);
        // The path is a property, never part of a pipeline description.
        g_object_set(sink, "location", QFile::encodeName(path).constData(), nullptr);

        _pipeline.reset(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("voice-recording"))));
        // The bin takes over the floating references, so from here on dropping the pipeline frees
        // the elements too.
        gst_bin_add_many(GST_BIN(_pipeline.get()), source, convert, resample, format, encoder,
                         parse, mux, sink, nullptr);
        if (!gst_element_link_many(source, convert, resample, format, encoder, parse, mux, sink,
                                   nullptr)) {
            drop();
            throw std::runtime_error("The recording could not be set up.");
        }
        _bus.reset(gst_element_get_bus(_pipeline.get()));
    }

    std::optional<QString> pendingError() const
    {
        if (!_bus)
            return std::nullopt;
        // Does not wait: it returns an error already on the bus or null, and discards other
        // messages queued ahead of it.
        MessagePtr message(gst_bus_pop_filtered(_bus.get(), GST_MESSAGE_ERROR));
        if (!message)
            return std::nullopt;
        return errorTextOf(message.get());
    }

    // With no pipeline this only clears what is already empty, so the destructor and cancel can
    // call it while idle.
    void drop()
    {
        // GStreamer requires the NULL state before an element's last reference goes; this also
        // ends streaming and closes the file.
        if (_pipeline)
            gst_element_set_state(_pipeline.get(), GST_STATE_NULL);
        _bus.reset();
        _pipeline.reset();
        _path.clear();
    }

    QString _source;
    ElementPtr _pipeline;
    BusPtr _bus;
    QString _path;
};

} // namespace

std::shared_ptr<PlatformAudioRecorder> createGStreamerAudioRecorder(QString sourceDescription)
{
    return std::make_shared<GStreamerAudioRecorder>(std::move(sourceDescription));
}

} // namespace vantrel::host
