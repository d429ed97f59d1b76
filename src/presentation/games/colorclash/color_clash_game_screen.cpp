#include "presentation/games/colorclash/color_clash_game_screen.h"

#include "application/colorclash/color_clash_lan_room_host.h"
#include "application/colorclash/color_clash_lan_table_client.h"
#include "application/gamehub/lan_game_link.h"
#include "domain/colorclash/color_clash_lan_protocol.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "domain/gamehub/lan_request_ids.h"
#include "platform/async.h"
#include "presentation/games/colorclash/color_clash_sheets.h"
#include "presentation/games/colorclash/color_clash_table_model.h"
#include "presentation/games/colorclash/color_clash_table_view.h"
#include "presentation/texts/color_clash_strings.h"

#include <QDebug>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace rules = colorclash_screen;
using S = ColorClashLanClientStatus;

namespace {

// The screen's sounds when no player is given: every cue is silent.
class SilentColorClashSoundEffects : public ColorClashSoundEffects
{
public:
    QCoro::Task<void> playCard() override { co_return; }
    QCoro::Task<void> playDraw() override { co_return; }
    QCoro::Task<void> playPass() override { co_return; }
    QCoro::Task<void> playInvalid() override { co_return; }
    QCoro::Task<void> playLastCard() override { co_return; }
    QCoro::Task<void> playRoundWin() override { co_return; }
    QCoro::Task<void> playRematch() override { co_return; }
    QCoro::Task<void> playReaction() override { co_return; }
    QCoro::Task<void> playNetworkRetry() override { co_return; }
    QCoro::Task<void> playNetworkTimeout() override { co_return; }
    QCoro::Task<void> dispose() override { co_return; }
};

QString frameType(const Json &frame)
{
    return gamejson::frameText(frame, "type").value_or(QString());
}

QCoro::Task<void> pushIgnoringFailure(LanGameLink *link, RemoteDevice device, Json frame)
{
    try {
        co_await link->sendFrame(std::move(device), std::move(frame));
    } catch (const std::exception &) {
        // A device that misses a leave frees the seat when the room closes.
    }
}

} // namespace

ColorClashGameScreen::ColorClashGameScreen(TransferLanguage language, ColorClashLaunchInputs inputs,
                                           ColorClashScreenDependencies dependencies,
                                           std::function<void()> exit, QWidget *parent)
    : QWidget(parent), _language(language), _inputs(std::move(inputs)),
      _deps(std::move(dependencies)), _exit(std::move(exit))
{
    setObjectName(u"color-clash-game-screen"_s);
    if (_deps.link)
        _linkLifetime = _deps.link->lifetime();
    _engine = std::make_unique<ColorClashSessionController>(rules::initialHostRoomId(_inputs),
                                                            _deps.seeds);
    _mode = rules::initialLaunchMode(_inputs);
    _sounds = _deps.sounds ? _deps.sounds : std::make_shared<SilentColorClashSoundEffects>();
    _joinTarget = _inputs.joinRoom;
    _ids = std::make_unique<LanRequestIds>(_joinTarget ? _joinTarget->room.id
                                                       : _engine->state().roomId);
    _heardLog = _engine->state().actionLog;

    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(0xFF0C1322));
    setPalette(palette);

    _picker = new ColorClashModePicker(this);
    _picker->setCallbacks({.createLanRoom = [this] { startLanRoom(); },
                           .practiceWithBots = [this] { startLocalPractice(); },
                           .close =
                               [this] {
                                   if (_exit)
                                       _exit();
                               }});
    _game = new QWidget(this);
    _header = new ColorClashHeader(_game);
    _header->setCallbacks({.openHelp = [this] { openHelp(); },
                           .openSettings = [this] { openSettings(); },
                           .exit = [this] { requestExit(); }});
    _banner = new ColorClashStatusBanner(_game);
    _recovery = new ColorClashRecoveryPanel(_game);
    _recovery->setCallbacks([this] { retryLanClientRecovery(); },
                            [this] {
                                if (_exit)
                                    _exit();
                            });
    _table = new ColorClashTableView(_game);
    _table->setCallbacks({
        .onPrismColorSelected = [this](ColorClashColor color) { selectPrismColor(color); },
        .onPlayCard = [this](const ColorClashCard &card) { playCard(card); },
        .onDrawCard = [this] { drawCard(); },
        .onPassTurn = [this] { passTurn(); },
        .onRestartRound = [this] { restartRound(); },
        .onQuickReaction = [this](const QString &id) { sendQuickReaction(id); },
    });
    auto *column = new QVBoxLayout(_game);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);
    column->addWidget(_header);
    column->addWidget(_banner);
    column->addWidget(_recovery, 1);
    column->addWidget(_table, 1);
    _stack = new QStackedLayout(this);
    _stack->addWidget(_picker);
    _stack->addWidget(_game);

    _actionTimer.setSingleShot(true);
    _rematchTimer.setSingleShot(true);
    _reactionTimer.setSingleShot(true);
    _reactionTimer.setInterval(colorclash_table::reactionBubbleMs);
    connect(&_reactionTimer, &QTimer::timeout, this, [this] {
        _bubbles.clear();
        rebuild();
    });
    connect(_engine.get(), &ColorClashSessionController::changed, this, [this] {
        playNewLogEntries();
        rebuild();
    });

    if (rules::shouldHost(_inputs, _mode))
        configureHost();
    if (rules::isClient(_inputs))
        configureClient();
    rebuild();
}

ColorClashGameScreen::~ColorClashGameScreen()
{
    clearHost(true);
    clearClient(true);
    _reactionTimer.stop();
    disconnect(_engine.get(), nullptr, this, nullptr);
    spawn(_sounds->dispose(), u"color clash sounds"_s);
}

bool ColorClashGameScreen::hostsOtherDevices() const
{
    if (!_host)
        return false;
    for (const auto &seat : _host->binding().playerIdsByDeviceId().entries()) {
        if (seat.deviceId != _deps.localDeviceId)
            return true;
    }
    return false;
}

void ColorClashGameScreen::requestExit()
{
    // Leaving closes a hosted room for everyone at it: ask first.
    if (!hostsOtherDevices() || !isVisible()) {
        if (_exit)
            _exit();
        return;
    }
    QPointer<ColorClashGameScreen> self(this);
    askToCloseRoom([self](bool close) {
        if (close && self && self->_exit)
            self->_exit();
    });
}

QDialog *ColorClashGameScreen::askToCloseRoom(std::function<void(bool)> answered)
{
    auto *dialog = new ColorClashCloseRoomDialog(strings(), this);
    connect(dialog, &QDialog::finished, this, [dialog, answered](int code) {
        dialog->deleteLater();
        answered(code == QDialog::Accepted);
    });
    dialog->open();
    return dialog;
}

QCoro::Task<bool> ColorClashGameScreen::confirmClosingRoom()
{
    Completer<bool> answer;
    QDialog *dialog = askToCloseRoom([answer](bool close) mutable { answer.complete(close); });
    // A screen that goes with its question open keeps its room.
    connect(dialog, &QObject::destroyed, [answer]() mutable { answer.complete(false); });
    co_return co_await answer;
}

bool ColorClashGameScreen::isShowingModePicker() const
{
    return rules::shouldShowModePicker(_inputs, _mode);
}

ColorClashSessionState ColorClashGameScreen::visibleState() const
{
    if (_visibleSnapshot)
        return ColorClashSessionState::fromSnapshot(*_visibleSnapshot);
    return _engine->state();
}

QHash<QString, QString> ColorClashGameScreen::seatDeviceNames() const
{
    QHash<QString, QString> names;
    if (!_client || !_joinTarget)
        return names;
    if (!_joinTarget->hostName.isEmpty())
        names.insert(u"player-1"_s, _joinTarget->hostName);
    // The seats as the host last announced them, named after their devices.
    for (const ColorClashLanRoomAnnouncement &room : _client->binding().rooms()) {
        if (room.hostDeviceId != _joinTarget->hostDeviceId)
            continue;
        for (const auto &[playerId, deviceId] : room.playerDeviceIds) {
            if (deviceId == _joinTarget->hostDeviceId || deviceId == _deps.localDeviceId)
                continue;
            const auto device = _deps.link ? _deps.link->device(deviceId) : std::nullopt;
            if (device && !device->name.trimmed().isEmpty())
                names.insert(playerId, device->name);
        }
    }
    return names;
}

ColorClashStrings ColorClashGameScreen::strings() const
{
    if (!_client)
        return ColorClashStrings(_language);
    // At another device's table this device's seat is "you" and the seats of
    // the host and of other devices carry those devices' names.
    const QString local =
        _client->binding().activePlayerId().value_or(visibleState().localPlayerId);
    return ColorClashStrings(_language, local, seatDeviceNames());
}

void ColorClashGameScreen::play(ColorClashSoundCue cue)
{
    ColorClashSoundEffects &sounds = *_sounds;
    QCoro::Task<void> task = [&]() {
        switch (cue) {
        case ColorClashSoundCue::card:
            return sounds.playCard();
        case ColorClashSoundCue::draw:
            return sounds.playDraw();
        case ColorClashSoundCue::pass:
            return sounds.playPass();
        case ColorClashSoundCue::invalid:
            return sounds.playInvalid();
        case ColorClashSoundCue::lastCard:
            return sounds.playLastCard();
        case ColorClashSoundCue::roundWin:
            return sounds.playRoundWin();
        case ColorClashSoundCue::rematch:
            return sounds.playRematch();
        case ColorClashSoundCue::reaction:
            return sounds.playReaction();
        case ColorClashSoundCue::networkRetry:
            return sounds.playNetworkRetry();
        case ColorClashSoundCue::networkTimeout:
            break;
        }
        return sounds.playNetworkTimeout();
    }();
    spawn(std::move(task), u"color clash sound"_s);
}

void ColorClashGameScreen::playNewLogEntries()
{
    // Every change of the engine: the player's own move, the robots' turns
    // after it and the moves of seated devices each sound once.
    const ColorClashSessionState &state = _engine->state();
    const bool sameRound = state.roomId == _heardRoom && state.roundNumber == _heardRound;
    const ColorClashActionLog fresh =
        sameRound ? rules::newActionLogEntries(_heardLog, state.actionLog) : state.actionLog;
    _heardLog = state.actionLog;
    _heardRoom = state.roomId;
    _heardRound = state.roundNumber;
    if (!sameRound && state.turnSequence == 0)
        return;
    for (const ColorClashLogEntry &entry : fresh)
        play(rules::cueForAction(*entry, state));
}

void ColorClashGameScreen::rebuild()
{
    const bool picker = isShowingModePicker();
    const ColorClashStrings texts = strings();
    if (picker) {
        _picker->apply(texts);
        _stack->setCurrentWidget(_picker);
        return;
    }
    _stack->setCurrentWidget(_game);
    const ColorClashSessionState state = visibleState();
    const bool compact = colorclash_table::isCompact(width());
    const bool waiting = _client && !_visibleSnapshot;
    _header->apply(texts, {.state = state,
                           .compact = compact,
                           .joinTarget = _joinTarget,
                           .hosting = _host != nullptr,
                           .hostRoomTitle = rules::hostRoomTitle(_inputs),
                           .offersSettings = !_client});
    const bool banner = _client && !waiting && _status && rules::isLanActionStatus(*_status);
    _banner->setVisible(banner);
    if (banner)
        _banner->setMessage(texts.lanStatus(_joinTarget, _rejectionReason, *_status));
    _recovery->setVisible(waiting);
    _table->setVisible(!waiting);
    if (waiting) {
        _recovery->apply(
            texts.lanStatus(_joinTarget, _rejectionReason, _status.value_or(S::joining)),
            texts.retry(), texts.leaveRoom());
        if (onChipText)
            onChipText(
                texts.lanStatus(_joinTarget, _rejectionReason, _status.value_or(S::joining)));
        return;
    }
    ColorClashSessionState shown = state;
    if (_client) {
        // Seats that devices hold are people here, not robots.
        const QHash<QString, QString> people = seatDeviceNames();
        for (ColorClashPlayer &player : shown.players) {
            if (people.contains(player.id))
                player.isBot = false;
        }
    }
    ColorClashTableModel model{.state = shown,
                               .strings = texts,
                               .reactionBubbles = _bubbles,
                               .selectedPrismColor = _selectedColor,
                               .awaitingHost = _client && rules::isAwaitingHost(_status)};
    _table->apply(model);
    if (onChipText)
        onChipText(texts.notice(state));
}

// ---- Actions --------------------------------------------------------------

void ColorClashGameScreen::selectPrismColor(ColorClashColor color)
{
    _selectedColor = color;
    rebuild();
}

void ColorClashGameScreen::startLocalPractice()
{
    _mode = ColorClashLaunchMode::localPractice;
    rebuild();
}

void ColorClashGameScreen::startLanRoom()
{
    _mode = ColorClashLaunchMode::lanHost;
    rebuild();
    configureHost();
    rebuild();
}

void ColorClashGameScreen::playCard(const ColorClashCard &card)
{
    if (_client) {
        clientAct(ColorClashActionIntentType::play, card);
        return;
    }
    const std::optional<ColorClashColor> declared =
        card.isWild() ? std::optional(_selectedColor) : std::nullopt;
    if (!_engine->playCard(card.id, declared))
        play(ColorClashSoundCue::invalid);
}

void ColorClashGameScreen::drawCard()
{
    confirmOptionalAction(true, [this] {
        if (_client) {
            clientAct(ColorClashActionIntentType::draw, std::nullopt);
            return;
        }
        if (!_engine->drawCard())
            play(ColorClashSoundCue::invalid);
    });
}

void ColorClashGameScreen::passTurn()
{
    confirmOptionalAction(false, [this] {
        if (_client) {
            clientAct(ColorClashActionIntentType::pass, std::nullopt);
            return;
        }
        if (!_engine->passTurn())
            play(ColorClashSoundCue::invalid);
    });
}

void ColorClashGameScreen::confirmOptionalAction(bool isDraw, std::function<void()> proceed)
{
    // A client still waiting for an answer is not asked: the send refuses.
    if (_client &&
        (_client->binding().pendingActionId() || _client->binding().pendingRematchRequestId())) {
        proceed();
        return;
    }
    const ColorClashSessionState state = visibleState();
    if (!isVisible() || !state.isLocalTurn() || state.playableLocalCards().isEmpty()) {
        proceed();
        return;
    }
    auto *dialog = new ColorClashOptionalActionDialog(strings(), isDraw, this);
    QPointer<ColorClashGameScreen> self(this);
    connect(dialog, &QDialog::accepted, this, [self, proceed = std::move(proceed)] {
        if (self && self->isVisible())
            proceed();
    });
    dialog->open();
}

void ColorClashGameScreen::restartRound()
{
    const ColorClashSessionState state = visibleState();
    if (state.phase != ColorClashPhase::roundOver) {
        play(ColorClashSoundCue::invalid);
        return;
    }
    if (_client) {
        spawn(sendClientRematchRequest(), u"color clash rematch"_s);
        return;
    }
    if (!state.matchWinnerPlayerId) {
        if (!_engine->startNextRound()) {
            play(ColorClashSoundCue::invalid);
            return;
        }
    } else {
        _engine->startNewMatch();
    }
    play(ColorClashSoundCue::rematch);
}

void ColorClashGameScreen::sendQuickReaction(const QString &reactionId)
{
    if (!ColorClashReactionIds::isKnown(reactionId)) {
        play(ColorClashSoundCue::invalid);
        return;
    }
    if (_client) {
        spawn(sendClientQuickReaction(reactionId), u"color clash reaction"_s);
        return;
    }
    const QString eventId = _ids->nextReactionEventId();
    showQuickReaction(_engine->state().localPlayerId, eventId, reactionId);
    if (_host)
        _host->relayOwnReaction(eventId, reactionId);
}

void ColorClashGameScreen::openHelp()
{
    auto *sheet = new ColorClashHelpSheet(strings(), this);
    sheet->open();
}

void ColorClashGameScreen::openSettings()
{
    if (_client)
        return;
    auto *sheet = new ColorClashSettingsSheet(strings(), _engine->state().settings, this,
                                              minimumBotsWhileHosting());
    QPointer<ColorClashGameScreen> self(this);
    connect(sheet, &QDialog::accepted, this, [self, sheet] {
        if (!self || !self->isVisible())
            return;
        try {
            self->_engine->startDemoGame(sheet->settings());
        } catch (const std::exception &error) {
            qWarning().noquote() << u"Color Clash settings refused: "_s << error.what();
        }
    });
    sheet->open();
}

// ---- Hosting --------------------------------------------------------------

void ColorClashGameScreen::configureHost()
{
    clearHost(false);
    if (_inputs.joinRoom || !rules::shouldHost(_inputs, _mode) || !_deps.link)
        return;
    ColorClashLanRoomHost::Options options;
    options.hostDeviceId = _deps.localDeviceId;
    options.hostName = _deps.localName;
    options.hostPublicKey = _deps.localPublicKey;
    options.timing.advertPeriod = _deps.roomFramePeriod;
    options.roomTitle = rules::hostRoomTitle(_inputs);
    options.joinSecret = rules::initialHostJoinSecret(_inputs);
    options.roomToken = rules::initialHostRoomToken(_inputs);
    _host = std::make_unique<ColorClashLanRoomHost>(*_engine, *_deps.link, options);
    connect(_host.get(), &ColorClashLanRoomHost::reactionRelayed, this,
            [this](const QString &playerId, const QString &reactionId) {
                showQuickReaction(playerId, u"relay-"_s + QString::number(++_relayedReactions),
                                  reactionId);
            });
    connect(_host.get(), &ColorClashLanRoomHost::actionAnswered, this, [this](bool accepted) {
        if (!accepted)
            play(ColorClashSoundCue::invalid);
    });
    connect(_host.get(), &ColorClashLanRoomHost::rematchAnswered, this, [this](bool accepted) {
        play(accepted ? ColorClashSoundCue::rematch : ColorClashSoundCue::invalid);
    });
    _host->open();
}

void ColorClashGameScreen::clearHost(bool announceClosed)
{
    if (!_host)
        return;
    std::unique_ptr<ColorClashLanRoomHost> host = std::move(_host);
    disconnect(host.get(), nullptr, this, nullptr);
    if (announceClosed) {
        // The pushes copy what they need before their first wait.
        spawn(host->close(), u"color clash room closed"_s);
    }
}

int ColorClashGameScreen::minimumBotsWhileHosting() const
{
    if (!_host)
        return 1;
    // A seat a device sits on must survive a new deal: "player-k" needs k-1 robots.
    int minimum = 1;
    for (const auto &seat : _host->binding().playerIdsByDeviceId().entries()) {
        const QString id = seat.playerId;
        if (id.startsWith(u"player-"_s))
            minimum = std::max(minimum, id.mid(7).toInt() - 1);
    }
    return minimum;
}

// ---- Joining --------------------------------------------------------------

void ColorClashGameScreen::configureClient()
{
    clearClient(false);
    if (!_joinTarget || !_deps.link)
        return;
    _client = std::make_unique<ColorClashLanTableClient>(*_deps.link,
                                                         _deps.localDeviceId.value_or(QString()));
    connect(_client.get(), &LanTableClient::changed, this, [this] { _clientFrameTaken = true; });
    _visibleSnapshot.reset();
    _status = S::joining;
    _rejectionReason.reset();
    _joinInFlight = false;
    spawn(sendJoinRequest(), u"color clash join"_s);
}

void ColorClashGameScreen::clearClient(bool announceLeave)
{
    if (!_client)
        return;
    if (announceLeave && _deps.link && _client->binding().hasActiveTable()) {
        try {
            const Json frame = _client->binding().leaveRequestFrame();
            if (const auto host = hostDevice())
                spawn(pushIgnoringFailure(_deps.link, *host, frame), u"color clash leave"_s);
        } catch (const std::exception &) {
            // Not seated: nothing to tell the host.
        }
    }
    clearPendingAction();
    clearPendingRematch();
    _client.reset();
    _visibleSnapshot.reset();
    _bubbles.clear();
    _reactionTimer.stop();
    _status.reset();
    _rejectionReason.reset();
    _joinInFlight = false;
    ++_recoveryGeneration;
}

std::optional<RemoteDevice> ColorClashGameScreen::hostDevice() const
{
    if (!_joinTarget || !_deps.link)
        return std::nullopt;
    return _deps.link->device(_joinTarget->hostDeviceId);
}

void ColorClashGameScreen::setStatus(std::optional<ColorClashLanClientStatus> status)
{
    _status = status;
    _rejectionReason.reset();
    rebuild();
}

void ColorClashGameScreen::handleLanFrame(const LanGameFrame &envelope)
{
    try {
        if (!_deps.link || envelope.senderDeviceId == _deps.localDeviceId)
            return;
        if (!LanGameProtocol::isTrustedSender(envelope, _deps.link->device(envelope.senderDeviceId),
                                              _deps.localDeviceId.value_or(QString())))
            return;
        if (_host)
            _host->handleFrame(envelope);
        if (_client)
            handleClientFrame(envelope);
    } catch (const std::exception &error) {
        qWarning().noquote() << u"Color Clash frame dropped: "_s << error.what();
    }
}

bool ColorClashGameScreen::handleClientFrame(const LanGameFrame &envelope)
{
    if (!_client || !_joinTarget || envelope.senderDeviceId != _joinTarget->hostDeviceId)
        return false;
    const QString type = frameType(envelope.frame);
    if (type == LanFrameType::quickReaction) {
        if (!isActiveClientQuickReactionFrame(envelope))
            return false;
        showQuickReactionFromFrame(envelope.frame);
        return true;
    }
    const std::optional<ColorClashTableSnapshot> previous = _client->binding().activeSnapshot();
    _clientFrameTaken = false;
    _client->handleFrame(envelope);
    if (!_clientFrameTaken)
        return false;
    const std::optional<ColorClashTableSnapshot> next = _client->binding().activeSnapshot();

    const rules::LanSoundStep sound =
        rules::lanSoundStep(next, previous, type, _lastSoundSignature);
    switch (sound.kind) {
    case rules::LanSoundStep::Kind::invalid:
        play(ColorClashSoundCue::invalid);
        break;
    case rules::LanSoundStep::Kind::clear:
        _lastSoundSignature.reset();
        break;
    case rules::LanSoundStep::Kind::remember:
        _lastSoundSignature = sound.signature;
        break;
    case rules::LanSoundStep::Kind::play:
        _lastSoundSignature = sound.signature;
        play(rules::cueForAction(*next->lastAction, ColorClashSessionState::fromSnapshot(*next)));
        break;
    case rules::LanSoundStep::Kind::nothing:
        break;
    }

    const rules::ClientFrameOutcome outcome = rules::clientFrameOutcome(type);
    // A snapshot past the pending action's turn settles it too.
    if (outcome.clearsPendingAction || !_client->binding().pendingActionId())
        clearPendingAction();
    if (outcome.clearsPendingRematch)
        clearPendingRematch();
    if (type == LanFrameType::snapshot && _pendingRematch && isPendingRematchRecovered()) {
        _client->binding().forgetPendingRematch();
        clearPendingRematch();
    }
    if (outcome.clearsJoinInFlight)
        _joinInFlight = false;
    if (type == LanFrameType::room) {
        // A newer room frame of the host updates what the header says about it.
        for (const ColorClashLanRoomAnnouncement &room : _client->binding().rooms()) {
            if (room.hostDeviceId == _joinTarget->hostDeviceId &&
                room.room.id == _joinTarget->room.id)
                _joinTarget->hostName = room.hostName;
        }
    }
    if (outcome.hidesTable)
        _visibleSnapshot.reset();
    else if (next)
        _visibleSnapshot = next;
    if (outcome.status)
        _status = outcome.status;
    _rejectionReason = _client->binding().lastRejectionReason();
    rebuild();
    return true;
}

QCoro::Task<void> ColorClashGameScreen::sendJoinRequest()
{
    if (_joinInFlight || !_client || !_joinTarget)
        co_return;
    const auto host = hostDevice();
    if (!host) {
        setStatus(S::hostUnavailable);
        co_return;
    }
    QPointer<ColorClashGameScreen> self(this);
    const ColorClashLanTableClient *binding = _client.get();
    _joinInFlight = true;
    // A room chosen from a list or an invitation may not name its token yet:
    // the host's room frame does.
    if (_joinTarget->roomToken.isEmpty()) {
        for (const ColorClashLanRoomAnnouncement &room : _client->binding().rooms()) {
            if (room.hostDeviceId == _joinTarget->hostDeviceId &&
                room.room.id == _joinTarget->room.id)
                _joinTarget->roomToken = room.roomToken;
        }
    }
    if (_joinTarget->roomToken.isEmpty()) {
        std::optional<Json> frame;
        try {
            frame = co_await _deps.link->fetchFrame(*host);
        } catch (const std::exception &) {
        }
        if (!self || self->_client.get() != binding || self->linkGone())
            co_return;
        if (frame && frameType(*frame) == LanFrameType::room) {
            const LanGameFrame envelope = LanGameProtocol::pulledFrame(*host, *frame);
            handleClientFrame(envelope);
            for (const ColorClashLanRoomAnnouncement &room : _client->binding().rooms()) {
                if (room.hostDeviceId == _joinTarget->hostDeviceId &&
                    room.room.id == _joinTarget->room.id) {
                    const auto secret = _joinTarget->joinSecret;
                    _joinTarget = room;
                    _joinTarget->joinSecret = secret;
                }
            }
        }
        if (_joinTarget->roomToken.isEmpty()) {
            _joinInFlight = false;
            setStatus(S::hostUnavailable);
            co_return;
        }
    }
    try {
        const Json frame =
            _client->binding().joinRequestFrameFor(*_joinTarget, _deps.localDeviceId);
        co_await _deps.link->sendFrame(*host, frame);
    } catch (const std::exception &) {
        if (!self || self->_client.get() != binding)
            co_return;
        _joinInFlight = false;
        setStatus(S::hostUnavailable);
        play(ColorClashSoundCue::invalid);
    }
}

void ColorClashGameScreen::clientAct(ColorClashActionIntentType type,
                                     std::optional<ColorClashCard> card)
{
    const ColorClashSessionState state = visibleState();
    const auto seat = _client ? _client->binding().activePlayerId() : std::nullopt;
    if (!_client || !_client->binding().hasActiveTable() || !seat || !state.isLocalTurn()) {
        play(ColorClashSoundCue::invalid);
        return;
    }
    const QString actionId = _ids->nextActionId();
    ColorClashActionIntent intent;
    switch (type) {
    case ColorClashActionIntentType::play:
        intent = ColorClashActionIntent::play(*seat, actionId, card->id,
                                              card->isWild() ? std::optional(_selectedColor)
                                                             : std::nullopt);
        break;
    case ColorClashActionIntentType::draw:
        intent = ColorClashActionIntent::draw(*seat, actionId);
        break;
    case ColorClashActionIntentType::pass:
        intent = ColorClashActionIntent::pass(*seat, actionId);
        break;
    }
    spawn(sendClientIntent(intent), u"color clash intent"_s);
}

QCoro::Task<void> ColorClashGameScreen::sendClientIntent(ColorClashActionIntent intent)
{
    if (!_client || !_joinTarget) {
        play(ColorClashSoundCue::invalid);
        co_return;
    }
    const auto host = hostDevice();
    if (!host) {
        setStatus(S::hostUnavailable);
        play(ColorClashSoundCue::invalid);
        co_return;
    }
    Json frame;
    try {
        frame = _client->binding().actionIntentFrame(intent);
    } catch (const std::exception &) {
        setStatus(S::actionDuplicate);
        play(ColorClashSoundCue::invalid);
        co_return;
    }
    co_await sendTracked(Pending::action, *host, frame, intent.actionId, std::nullopt);
}

std::optional<ColorClashGameScreen::PendingRequest> &ColorClashGameScreen::pending(Pending kind)
{
    return kind == Pending::rematch ? _pendingRematch : _pendingAction;
}

void ColorClashGameScreen::forgetPending(Pending kind)
{
    if (_client) {
        if (kind == Pending::rematch)
            _client->binding().forgetPendingRematch();
        else
            _client->binding().forgetPendingAction();
    }
    if (kind == Pending::rematch)
        clearPendingRematch();
    else
        clearPendingAction();
}

QCoro::Task<void> ColorClashGameScreen::sendTracked(Pending kind, RemoteDevice host, Json frame,
                                                    QString id, std::optional<int> round)
{
    QPointer<ColorClashGameScreen> self(this);
    const ColorClashLanTableClient *binding = _client.get();
    // Tracked before the push: the answer may come before the push returns.
    pending(kind) = PendingRequest{host.id, frame, id, round, 1};
    QTimer &timer = kind == Pending::rematch ? _rematchTimer : _actionTimer;
    timer.disconnect();
    connect(&timer, &QTimer::timeout, this, [this, kind, id] {
        spawn(handlePendingTimeout(kind, id), u"color clash reply wait"_s);
    });
    timer.start(_deps.replyWait);
    setStatus(kind == Pending::rematch ? S::rematchPending : S::actionPending);
    if (kind == Pending::rematch)
        play(ColorClashSoundCue::rematch);
    try {
        co_await _deps.link->sendFrame(host, frame);
    } catch (const std::exception &) {
        if (!self || self->_client.get() != binding)
            co_return;
        const auto held = kind == Pending::rematch ? _client->binding().pendingRematchRequestId()
                                                   : _client->binding().pendingActionId();
        if (held == id || (pending(kind) && pending(kind)->id == id))
            forgetPending(kind);
        setStatus(S::hostUnavailable);
        play(ColorClashSoundCue::invalid);
    }
}

QCoro::Task<void> ColorClashGameScreen::handlePendingTimeout(Pending kind, QString id)
{
    const auto stillPending = [this, kind, &id] {
        return pending(kind) && pending(kind)->id == id;
    };
    if (!stillPending())
        co_return;
    const bool rematch = kind == Pending::rematch;
    const auto host = hostDevice();
    switch (rules::pendingTimeoutStep(pending(kind)->attempts, _client != nullptr, host.has_value(),
                                      !pending(kind)->frame.is_null())) {
    case rules::PendingTimeoutStep::giveUp:
        forgetPending(kind);
        setStatus(rematch ? S::rematchTimedOut : S::actionTimedOut);
        play(ColorClashSoundCue::networkTimeout);
        co_return;
    case rules::PendingTimeoutStep::resend: {
        pending(kind)->attempts = 2;
        const Json frame = pending(kind)->frame;
        QPointer<ColorClashGameScreen> self(this);
        if (!host->publicKey.trimmed().isEmpty()) {
            try {
                co_await _deps.link->sendFrame(*host, frame);
            } catch (const std::exception &) {
                // The next wait decides.
            }
        }
        if (!self || !stillPending())
            co_return;
        setStatus(rematch ? S::rematchPending : S::actionRetrying);
        play(ColorClashSoundCue::networkRetry);
        (rematch ? _rematchTimer : _actionTimer).start(_deps.replyWait);
        co_return;
    }
    case rules::PendingTimeoutStep::pull:
        break;
    }
    if (!rematch)
        setStatus(S::actionRecovering);
    QPointer<ColorClashGameScreen> self(this);
    const bool pulled = co_await fetchActiveHostSnapshot(_client.get());
    if (!self || !stillPending())
        co_return;
    const rules::PulledOutcome outcome =
        rematch
            ? rules::rematchAfterPull(pulled, isPendingRematchRecovered())
            : rules::actionAfterPull(pulled, _client && _client->binding().pendingActionId() == id);
    if (!outcome.forget)
        co_return;
    forgetPending(kind);
    setStatus(outcome.status);
    if (outcome.timeoutSound)
        play(ColorClashSoundCue::networkTimeout);
}

QCoro::Task<bool>
ColorClashGameScreen::fetchActiveHostSnapshot(const ColorClashLanTableClient *expected)
{
    if (!_client)
        co_return false;
    const auto host = hostDevice();
    if (!host)
        co_return false;
    QPointer<ColorClashGameScreen> self(this);
    std::optional<Json> frame;
    try {
        frame = co_await _deps.link->fetchFrame(*host);
    } catch (const std::exception &) {
        co_return false;
    }
    if (!self || (expected && _client.get() != expected) || !frame || linkGone())
        co_return false;
    if (frameType(*frame) != LanFrameType::snapshot)
        co_return false;
    const LanGameFrame envelope = LanGameProtocol::pulledFrame(*host, *frame);
    try {
        if (!LanGameProtocol::isTrustedSender(envelope, _deps.link->device(envelope.senderDeviceId),
                                              _deps.localDeviceId.value_or(QString())))
            co_return false;
        co_return handleClientFrame(envelope);
    } catch (const std::exception &) {
        co_return false;
    }
}

void ColorClashGameScreen::clearPendingAction()
{
    _pendingAction.reset();
    _actionTimer.stop();
}

void ColorClashGameScreen::clearPendingRematch()
{
    _pendingRematch.reset();
    _rematchTimer.stop();
}

bool ColorClashGameScreen::isPendingRematchRecovered() const
{
    return _client && _pendingRematch &&
           rules::isPendingRematchRecovered(_client->binding().activeSnapshot(),
                                            _pendingRematch->roundNumber);
}

QCoro::Task<void> ColorClashGameScreen::sendClientRematchRequest()
{
    if (!_client || !_joinTarget) {
        play(ColorClashSoundCue::invalid);
        co_return;
    }
    const auto host = hostDevice();
    if (!host) {
        setStatus(S::hostUnavailable);
        play(ColorClashSoundCue::invalid);
        co_return;
    }
    const QString requestId = _ids->nextRematchRequestId();
    Json frame;
    try {
        frame = _client->binding().rematchRequestFrame(requestId);
    } catch (const std::exception &) {
        play(ColorClashSoundCue::invalid);
        co_return;
    }
    std::optional<int> round;
    try {
        if (const auto number = gamejson::optionalIntField(frame, "roundNumber"))
            round = int(*number);
    } catch (const std::exception &) {
    }
    co_await sendTracked(Pending::rematch, *host, frame, requestId, round);
}

QCoro::Task<void> ColorClashGameScreen::sendClientQuickReaction(QString reactionId)
{
    const auto seat = _client ? _client->binding().activePlayerId() : std::nullopt;
    if (!_client || !_joinTarget || !_client->binding().hasActiveTable() || !seat) {
        play(ColorClashSoundCue::invalid);
        co_return;
    }
    const auto host = hostDevice();
    if (!host) {
        setStatus(S::hostUnavailable);
        play(ColorClashSoundCue::invalid);
        co_return;
    }
    const QString eventId = _ids->nextReactionEventId();
    Json frame;
    try {
        frame = _client->binding().quickReactionFrame(eventId, reactionId);
    } catch (const std::exception &) {
        play(ColorClashSoundCue::invalid);
        co_return;
    }
    showQuickReaction(*seat, eventId, reactionId);
    QPointer<ColorClashGameScreen> self(this);
    try {
        co_await _deps.link->sendFrame(*host, frame);
    } catch (const std::exception &) {
        if (self)
            setStatus(S::hostUnavailable);
    }
}

void ColorClashGameScreen::markHostUnavailable()
{
    if (_status == S::hostUnavailable && !_visibleSnapshot)
        return;
    if (_client)
        _client->binding().leaveActiveTable();
    clearPendingAction();
    clearPendingRematch();
    _joinInFlight = false;
    _visibleSnapshot.reset();
    _bubbles.clear();
    _reactionTimer.stop();
    setStatus(S::hostUnavailable);
}

void ColorClashGameScreen::handleDevicesChanged()
{
    if (!_client || !_joinTarget)
        return;
    if (!hostDevice()) {
        markHostUnavailable();
        return;
    }
    if (!_visibleSnapshot && _status == S::hostUnavailable && !_joinInFlight)
        spawn(sendJoinRequest(), u"color clash rejoin"_s);
}

void ColorClashGameScreen::handleResume()
{
    spawn(recoverAfterResume(), u"color clash resume"_s);
}

QCoro::Task<void> ColorClashGameScreen::recoverAfterResume()
{
    if (!_client || !_joinTarget)
        co_return;
    const int generation = ++_recoveryGeneration;
    const ColorClashLanTableClient *binding = _client.get();
    QPointer<ColorClashGameScreen> self(this);
    if (_deps.refreshDevices) {
        try {
            co_await _deps.refreshDevices();
        } catch (const std::exception &) {
        }
    }
    if (!self || _client.get() != binding || _recoveryGeneration != generation)
        co_return;
    if (!hostDevice()) {
        markHostUnavailable();
        co_return;
    }
    if (_client->binding().hasActiveTable() && _client->binding().activeSnapshot()) {
        const bool pulled = co_await fetchActiveHostSnapshot(binding);
        if (!self || _client.get() != binding || _recoveryGeneration != generation || pulled)
            co_return;
        markHostUnavailable();
        co_await sendJoinRequest();
        co_return;
    }
    if (!_visibleSnapshot && _status == S::hostUnavailable && !_joinInFlight)
        co_await sendJoinRequest();
}

void ColorClashGameScreen::retryLanClientRecovery()
{
    spawn(retryRecovery(), u"color clash retry"_s);
}

QCoro::Task<void> ColorClashGameScreen::retryRecovery()
{
    if (!_client || !_joinTarget)
        co_return;
    _joinInFlight = false;
    setStatus(S::joining);
    const ColorClashLanTableClient *binding = _client.get();
    QPointer<ColorClashGameScreen> self(this);
    if (_deps.refreshDevices) {
        try {
            co_await _deps.refreshDevices();
        } catch (const std::exception &) {
        }
    }
    if (!self || _client.get() != binding)
        co_return;
    if (!hostDevice()) {
        markHostUnavailable();
        co_return;
    }
    co_await sendJoinRequest();
}

// ---- Reactions ------------------------------------------------------------

void ColorClashGameScreen::showQuickReaction(const QString &playerId, const QString &eventId,
                                             const QString &reactionId)
{
    _bubbles.insert(playerId, {reactionId, eventId});
    play(reactionId == ColorClashReactionIds::lastCard ? ColorClashSoundCue::lastCard
                                                       : ColorClashSoundCue::reaction);
    _reactionTimer.start();
    rebuild();
}

bool ColorClashGameScreen::isActiveClientQuickReactionFrame(const LanGameFrame &envelope) const
{
    if (!_client)
        return false;
    const ColorClashLanClientBinding &binding = _client->binding();
    if (!LanGameProtocol::isFromActiveHost(envelope, binding.activeHostDeviceId(),
                                           binding.activeRoomId(), binding.activeRoomToken()))
        return false;
    const Json &frame = envelope.frame;
    const auto player = gamejson::frameText(frame, "playerId");
    const auto reaction = gamejson::frameText(frame, "reactionId");
    const auto event = gamejson::frameText(frame, "reactionEventId");
    return player && visibleState().playerById(*player) &&
           ColorClashReactionIds::isKnown(reaction) && event && !event->trimmed().isEmpty();
}

void ColorClashGameScreen::showQuickReactionFromFrame(const Json &frame)
{
    const auto player = gamejson::frameText(frame, "playerId");
    const auto reaction = gamejson::frameText(frame, "reactionId");
    const auto event = gamejson::frameText(frame, "reactionEventId");
    if (!player || !event || !ColorClashReactionIds::isKnown(reaction) ||
        !visibleState().playerById(*player))
        return;
    showQuickReaction(*player, *event, *reaction);
}

void ColorClashGameScreen::clearQuickReactions()
{
    _reactionTimer.stop();
    _bubbles.clear();
}

} // namespace vantrel
