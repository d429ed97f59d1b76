// The alert presenter on the platform channel "vantrel/app_alerts". The
// message sound is a packaged sound played through the audio playback
// plug-in; the call ring is the channel's "playCallSound" every 2 seconds.
// Where the channel has no native side (this desktop build), both sounds fall
// back to the system alert sound and the other methods do nothing.
#pragma once

#include "infrastructure/alerts/vantrel_alert_presenter.h"
#include "infrastructure/alerts/vantrel_audio_player.h"
#include "platform/channels/platform_channel.h"
#include "platform/clock.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vantrel {

class PlatformVantrelAlertPresenter : public QObject, public VantrelAlertPresenter
{
    Q_OBJECT

public:
    static constexpr char16_t channelName[] = u"vantrel/app_alerts";
    static constexpr char16_t messageSoundPlayerId[] = u"vantrel-message-sfx";
    static constexpr char16_t messageSoundAsset[] = u"assets/audio/vantrel/message_in_soft.mp3";
    static constexpr double messageSoundVolume = 0.68;
    static constexpr std::chrono::milliseconds ringInterval{2000};

    struct Dependencies
    {
        // Defaults: a player of the audio playback plug-in with the message
        // sound's player id, the system clock, and the registered system sound.
        std::unique_ptr<VantrelAudioPlayer> messageSoundPlayer;
        std::shared_ptr<Clock> clock;
        std::function<void()> systemAlertSound;
    };

    explicit PlatformVantrelAlertPresenter(QObject *parent = nullptr);
    explicit PlatformVantrelAlertPresenter(Dependencies dependencies, QObject *parent = nullptr);
    ~PlatformVantrelAlertPresenter() override;

    QCoro::Task<void> initialize() override;
    QCoro::Task<void> playIncomingMessageSound() override;
    QCoro::Task<void> startIncomingCallAlert(LanCallSession session) override;
    QCoro::Task<void> stopIncomingCallAlert() override;
    QCoro::Task<void> setBadgeCount(int count) override;

    const std::optional<QString> &ringingCallId() const { return _ringingCallId; }
    bool isRinging() const { return _ringTimer != nullptr; }

private:
    enum class Fallback
    {
        none,
        systemAlertSound
    };
    // Calls the channel; a missing native side or a platform error runs the
    // fallback instead of failing. Any other error goes to the caller.
    QCoro::Task<void> invoke(QString method, ChannelValue arguments, Fallback fallback);
    QCoro::Task<void> playCallSound();

    PlatformChannel _channel{QString::fromUtf16(channelName)};
    std::unique_ptr<VantrelAudioPlayer> _messageSoundPlayer;
    std::shared_ptr<Clock> _clock;
    std::function<void()> _systemAlertSound;
    double _messageSoundVolume;
    std::unique_ptr<ClockTimer> _ringTimer;
    std::optional<QString> _ringingCallId;
};

} // namespace vantrel
