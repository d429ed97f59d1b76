/*
 * Maps alerts to channel calls, with invoke() as the common path that absorbs a missing or failing
 * native side and, for sounds, plays the system alert instead. A call's ring is held in two
 * members: the ringing call id, set before the first sound, and the repeat timer, created after
 * it. Both are rechecked after each wait, because a stop or another start can run while a
 * coroutine is suspended.
 */
#include "infrastructure/alerts/platform_vantrel_alert_presenter.h"

#include "infrastructure/alerts/asset_vantrel_audio_player.h"
#include "platform/async.h"
#include "platform/channels/platform_channel_error.h"
#include "platform/plugins/platform_plugin_registry.h"

#include <QPointer>
#include <algorithm>

// Resources of a static library are registered by hand. The packaged sounds
// are found by the host's audio playback plug-in under ":/assets/".
static void initAlertResources()
{
    // Q_INIT_RESOURCE must not be used inside a namespace, so this wrapper sits outside vantrel.
    Q_INIT_RESOURCE(alerts);
}

namespace vantrel {

PlatformVantrelAlertPresenter::PlatformVantrelAlertPresenter(QObject *parent)
    : PlatformVantrelAlertPresenter(Dependencies{}, parent)
{
}

PlatformVantrelAlertPresenter::PlatformVantrelAlertPresenter(Dependencies dependencies,
                                                             QObject *parent)
    : QObject(parent), _messageSoundPlayer(std::move(dependencies.messageSoundPlayer)),
      _clock(dependencies.clock ? std::move(dependencies.clock) : Clock::system()),
      _systemAlertSound(std::move(dependencies.systemAlertSound)),
      _messageSoundVolume(std::clamp(messageSoundVolume, 0.0, 1.0))
{
    initAlertResources();
    if (!_messageSoundPlayer) {
        _messageSoundPlayer = std::make_unique<AssetVantrelAudioPlayer>(
            PlatformPluginRegistry::instance().createAudioPlayer(
                QString::fromUtf16(messageSoundPlayerId)));
    }
    if (!_systemAlertSound)
        _systemAlertSound = [] { PlatformPluginRegistry::instance().playSystemAlertSound(); };
}

PlatformVantrelAlertPresenter::~PlatformVantrelAlertPresenter() = default;

QCoro::Task<void> PlatformVantrelAlertPresenter::invoke(QString method, ChannelValue arguments,
                                                        Fallback fallback)
{
    QPointer<PlatformVantrelAlertPresenter> self(this);
    bool unavailable = false;
    try {
        co_await _channel.invokeMethod(std::move(method), std::move(arguments));
    } catch (const MissingPluginError &) {
        unavailable = true;
    } catch (const PlatformChannelError &) {
        unavailable = true;
    }
    // The object is checked first because the fallback is a member and the presenter may have gone
    // during the channel call.
    if (unavailable && self && fallback == Fallback::systemAlertSound)
        _systemAlertSound();
}

QCoro::Task<void> PlatformVantrelAlertPresenter::initialize()
{
    co_await invoke(QStringLiteral("initialize"), {}, Fallback::none);
}

QCoro::Task<void> PlatformVantrelAlertPresenter::playIncomingMessageSound()
{
    QPointer<PlatformVantrelAlertPresenter> self(this);
    // A handler cannot contain co_await, so the outcome is carried out of the try block in this
    // flag.
    bool played = false;
    try {
        co_await _messageSoundPlayer->playAsset(QString::fromUtf16(messageSoundAsset),
                                                _messageSoundVolume);
        played = true;
    } catch (const std::exception &) {
        // No player, no asset or no audio output: the channel's sound instead.
    }
    if (!played && self)
        co_await invoke(QStringLiteral("playMessageSound"), {}, Fallback::systemAlertSound);
}

QCoro::Task<void> PlatformVantrelAlertPresenter::playCallSound()
{
    co_await invoke(QStringLiteral("playCallSound"), {}, Fallback::systemAlertSound);
}

QCoro::Task<void> PlatformVantrelAlertPresenter::startIncomingCallAlert(LanCallSession session)
{
    QPointer<PlatformVantrelAlertPresenter> self(this);
    // Repeated starts for the call already ringing change nothing, so its ring rhythm is not
    // restarted.
    if (_ringingCallId == session.callId)
        co_return;
    co_await stopIncomingCallAlert();
    if (!self)
        co_return;
    // Set before the first sound is awaited, so that a stop during it can clear the id and be
    // noticed below.
    _ringingCallId = session.callId;
    co_await playCallSound();
    // A stop (or another call's ring) that came while the first sound played wins.
    if (!self || _ringingCallId != session.callId || _ringTimer)
        co_return;
    _ringTimer = _clock->startTimer(
        ringInterval, true, [this] { spawn(playCallSound(), QStringLiteral("play call sound")); });
}

QCoro::Task<void> PlatformVantrelAlertPresenter::stopIncomingCallAlert()
{
    // The local state is cleared before the channel is awaited, so a suspended start sees the stop
    // even if the native side answers late.
    _ringTimer.reset();
    _ringingCallId.reset();
    co_await invoke(QStringLiteral("stopCallSound"), {}, Fallback::none);
}

QCoro::Task<void> PlatformVantrelAlertPresenter::setBadgeCount(int count)
{
    // Named first: g++ 12 cannot keep a braced list alive across co_await.
    const ChannelValue arguments =
        ChannelValue::map({{QStringLiteral("count"), ChannelValue(qint64(std::max(0, count)))}});
    co_await invoke(QStringLiteral("setBadgeCount"), arguments, Fallback::none);
}

} // namespace vantrel
