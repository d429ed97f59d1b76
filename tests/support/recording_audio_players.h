// A recording audio playback plug-in: every player it makes writes its calls to
// one shared log as "<player id>: stop", "<id>: volume 0.66", "<id>: loop",
// "<id>: play audio/...", "<id>: released" (when the player is destroyed).
// Sources listed in `failingSources` throw on play, as a missing sound does.
#pragma once

#include "platform/plugins/platform_plugins.h"

#include <QStringList>
#include <memory>
#include <stdexcept>

namespace vantrel::test {

class RecordingAudioPlayers
{
public:
    std::shared_ptr<QStringList> log = std::make_shared<QStringList>();
    std::shared_ptr<QStringList> failingSources = std::make_shared<QStringList>();

    PlatformPlugins::AudioPlayerFactory factory() const
    {
        return [log = log, failing = failingSources](const QString &playerId) {
            return std::make_unique<Player>(playerId, log, failing);
        };
    }

    // Only the plays, as "<player id>: <source>".
    QStringList plays() const
    {
        QStringList out;
        for (const QString &line : *log) {
            if (line.contains(QStringLiteral(": play ")))
                out.append(QString(line).replace(QStringLiteral(": play "), QStringLiteral(": ")));
        }
        return out;
    }
    // The sources played, in order, whatever the player.
    QStringList playedSources() const
    {
        QStringList out;
        for (const QString &line : plays())
            out.append(line.section(QStringLiteral(": "), 1));
        return out;
    }

private:
    class Player : public PlatformAudioPlayer
    {
    public:
        Player(QString id, std::shared_ptr<QStringList> log, std::shared_ptr<QStringList> failing)
            : _id(std::move(id)), _log(std::move(log)), _failing(std::move(failing))
        {
        }
        ~Player() override { write(QStringLiteral("released")); }

        QCoro::Task<void> stop() override
        {
            write(QStringLiteral("stop"));
            co_return;
        }
        QCoro::Task<void> setVolume(double volume) override
        {
            write(QStringLiteral("volume ") + QString::number(volume));
            co_return;
        }
        QCoro::Task<void> setLooping(bool looping) override
        {
            write(looping ? QStringLiteral("loop") : QStringLiteral("once"));
            co_return;
        }
        QCoro::Task<void> playAsset(QString source) override
        {
            if (_failing->contains(source))
                throw std::runtime_error("No such packaged sound.");
            write(QStringLiteral("play ") + source);
            co_return;
        }

    private:
        void write(const QString &what) { _log->append(_id + QStringLiteral(": ") + what); }

        QString _id;
        std::shared_ptr<QStringList> _log;
        std::shared_ptr<QStringList> _failing;
    };
};

} // namespace vantrel::test
