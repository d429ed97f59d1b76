// The generated game assets as the program meets them: packed into
// data/assets.rcc, decoded by the media back end the audio plug-in plays
// through, and every sound good enough to ship.
#include "infrastructure/assets/packaged_asset_bundle.h"
#include "plugins/host_plugins.h"
#include "support/await.h"

#include <gtest/gtest.h>

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QTimer>
#include <QUrl>

#include <cmath>

using namespace vantrel;
using namespace vantrel::host;
using namespace Qt::StringLiterals;

namespace {

// The outcome of one decode. ok turns true only when the decoder reports its end, so a failure or
// a timeout leaves it false with the reason in error, whatever was counted before.
struct Decoded
{
    bool ok = false;
    QString error;
    qint64 frames = 0;
    int sampleRate = 0;
    float peak = 0;
    // Each square is divided by the channel count before it is added, so that dividing by frames
    // gives the mean over all channels: a stereo frame of 0.5 and 0.5 adds 0.125 twice, and the
    // rms is 0.5.
    double sumOfSquares = 0;

    // 2205 frames at 44100 Hz make 50 ms. Without a decoded buffer the rate is 0, and the result
    // is 0 instead of a division by zero.
    double milliseconds() const { return sampleRate ? 1000.0 * double(frames) / sampleRate : 0; }
    double rms() const { return frames ? std::sqrt(sumOfSquares / double(frames)) : 0; }
};

// Decodes a whole file to mono float samples with Qt's media back end.
Decoded decode(const QString &file)
{
    Decoded result;
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) {
        result.error = u"cannot open"_s;
        return result;
    }
    QAudioDecoder decoder;
    QAudioFormat format;
    format.setSampleFormat(QAudioFormat::Float);
    format.setChannelCount(1);
    format.setSampleRate(44100);
    // This is the format asked for; the handler below still takes the rate and channel count from
    // each buffer it receives.
    decoder.setAudioFormat(format);
    // The decoder reads from the file while the loop runs, so source must stay open until then;
    // declared before the decoder, it also outlives it.
    decoder.setSourceDevice(&source);
    // The loop is also the context of every connection below. Their lambdas capture locals by
    // reference, and since the loop is destroyed before the decoder, none of them can run once
    // those locals are going away.
    QEventLoop loop;
    QObject::connect(&decoder, &QAudioDecoder::bufferReady, &loop, [&] {
        const QAudioBuffer buffer = decoder.read();
        result.sampleRate = buffer.format().sampleRate();
        const int channels = buffer.format().channelCount();
        const float *samples = buffer.constData<float>();
        for (qsizetype i = 0; i < buffer.sampleCount(); ++i) {
            result.peak = std::max(result.peak, std::abs(samples[i]));
            result.sumOfSquares += double(samples[i]) * samples[i] / channels;
        }
        result.frames += buffer.frameCount();
    });
    QObject::connect(&decoder, &QAudioDecoder::finished, &loop, [&] {
        result.ok = true;
        loop.quit();
    });
    QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), &loop, [&] {
        result.error = decoder.errorString();
        loop.quit();
    });
    // Bounds the wait at 30 seconds, since a back end that signals neither an end nor an error
    // would keep the loop running for ever. The timer is tied to the loop and does nothing after a
    // normal return.
    QTimer::singleShot(30'000, &loop, [&] {
        result.error = u"timed out"_s;
        loop.quit();
    });
    decoder.start();
    loop.exec();
    return result;
}

class PackagedAssets : public ::testing::Test
{
protected:
    // Runs once per suite, not once per test. GeneratedSounds inherits it, so in a run of both
    // suites the registration has to succeed twice in one process.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(registerPackagedAssetBundle(QStringLiteral(VANTREL_ASSET_BUNDLE)));
    }
};

TEST_F(PackagedAssets, OneSoundOfEachFormatPlaysThroughThePlugInAndDecodes)
{
    const auto player = qtAudioPlayerFactory()(u"game"_s);
    test::await(player->setVolume(0.05));
    for (const QString &source : {u"audio/color_clash/sfx/card_play_v1.wav"_s,
                                  u"audio/guandan/deal.mp3"_s, u"audio/guandan/rank_queen.m4a"_s,
                                  u"audio/texas_holdem/music/table_bgm_loop_v01.mp3"_s}) {
        // The player takes the path below the asset root, while decode opens the resource itself
        // and needs the :/assets/ prefix.
        EXPECT_NO_THROW(test::await(player->playAsset(source))) << source.toStdString();
        const Decoded decoded = decode(u":/assets/"_s + source);
        EXPECT_TRUE(decoded.ok) << source.toStdString() << " " << decoded.error.toStdString();
        EXPECT_GT(decoded.frames, 0) << source.toStdString();
    }
    // A looping sound has no end of its own, so this playAsset has to return while it is still
    // playing; stop then ends it.
    test::await(player->setLooping(true));
    EXPECT_NO_THROW(
        test::await(player->playAsset(u"audio/texas_holdem/music/table_bgm_loop_v01.mp3"_s)));
    test::await(player->stop());
}

// Every generated sound, a folder per case: it decodes, lasts at least 50 ms,
// stays below full scale and is not silent.
class GeneratedSounds : public PackagedAssets, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(GeneratedSounds, DecodeAndAreAudibleWithoutClipping)
{
    const QString folder = u":/assets/audio/"_s + QLatin1String(GetParam());
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    // A directory iterator promises no order; sorting makes each run check and report the files in
    // the same one.
    files.sort();
    // Without this an empty or misspelt folder would pass, as the loop would have nothing to
    // check.
    ASSERT_FALSE(files.isEmpty()) << folder.toStdString();
    for (const QString &file : files) {
        // The search goes into subfolders, so the guandan case also finds both voice folders and
        // would decode them a second time. Two tests are needed because "/voice/" does not match a
        // path with "/voice_banter/".
        if (std::string(GetParam()) == "guandan" &&
            (file.contains(u"/voice/"_s) || file.contains(u"/voice_banter/"_s)))
            continue; // their own cases
        const Decoded sound = decode(file);
        const std::string name = file.toStdString();
        // A sound that did not decode has no figures worth checking, so the folder's case stops
        // here; the limits below only record a failure and let the remaining files be checked.
        ASSERT_TRUE(sound.ok) << name << ": " << sound.error.toStdString();
        EXPECT_GE(sound.milliseconds(), 50) << name;
        EXPECT_LT(sound.peak, 1.0f) << name;
        // An rms of 0.003 is about 50 dB below full scale.
        EXPECT_GT(sound.rms(), 0.003) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, GeneratedSounds,
                         ::testing::Values("color_clash", "texas_holdem", "guandan",
                                           "guandan/voice", "guandan/voice_banter"));

TEST_F(PackagedAssets, EveryPictureOfTheManifestLoadsAtItsSize)
{
    QFile manifest(QStringLiteral(VANTREL_TEST_SOURCE_DIR "/../assets/sources/images.txt"));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly | QIODevice::Text));
    int pictures = 0;
    for (const QString &line : QString::fromUtf8(manifest.readAll()).split(u'\n')) {
        const QStringList fields = line.split(u'|');
        // Fields are divided by bars: the path first, the kind second and the size, such as 64x32,
        // third. Comments, blank lines and ico entries are passed over.
        if (line.startsWith(u'#') || fields.size() < 4 || fields[1].trimmed() == u"ico")
            continue;
        const QString path = u":/assets/"_s + fields[0].trimmed();
        const QStringList size = fields[2].trimmed().split(u'x');
        QImageReader reader(path);
        // size() is asked before read(), so it comes from the file's header; read() then decodes
        // the pixels, which catches a picture whose header is good but whose data is broken.
        EXPECT_EQ(reader.size(), QSize(size[0].toInt(), size[1].toInt())) << path.toStdString();
        EXPECT_FALSE(reader.read().isNull())
            << path.toStdString() << reader.errorString().toStdString();
        ++pictures;
    }
    // Guards the loop itself: if the manifest's layout changed and every line were skipped, no
    // check above would fail.
    EXPECT_GT(pictures, 60);
}

} // namespace
