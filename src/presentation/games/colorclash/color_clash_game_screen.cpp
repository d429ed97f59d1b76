/*
 * Runs a Color Clash table in one widget, in three roles: practice on the local engine, host of
 * that same engine for other devices, or client of another device's table. The launch inputs and
 * the mode picked on the first page decide the role, and a host and a client never exist together.
 * Player actions go to the client if there is one and to the engine otherwise. Changes come back
 * as signals that end in rebuild(), which derives everything on show from the current state.
 * Sounds for engine moves are read from its action log, not played where the move is made.
 */
#include "presentation/games/colorclash/color_clash_game_screen.h"

#include "application/colorclash/color_clash_lan_room_host.h"
#include "application/colorclash/color_clash_lan_table_client.h"
#include "domain/colorclash/color_clash_lan_protocol.h"
#include "domain/gamehub/lan_request_ids.h"
#include "platform/async.h"
#include "presentation/games/colorclash/color_clash_sheets.h"
#include "presentation/games/colorclash/color_clash_table_model.h"
#include "presentation/games/colorclash/color_clash_table_view.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/texts/color_clash_strings.h"

#include <QDebug>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace rules = colorclash_screen;

namespace {

// The screen's sounds when no player is given: every cue is silent.
class SilentColorClashSoundEffects : public ColorClashSoundEffects
{
public:
    // Each cue is a coroutine that finishes at once, so play() and the destructor can spawn it
    // like a real player's and need no null check.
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

} // namespace

// The order matters: the engine comes first because the ids and the heard log are read from its
// state, then the widgets, then the connections. Host and client are set up after that, since
// their signals lead to rebuild(), which touches every one of those widgets.
ColorClashGameScreen::ColorClashGameScreen(TransferLanguage language, ColorClashLaunchInputs inputs,
                                           ColorClashScreenDependencies dependencies,
                                           std::function<void()> exit, QWidget *parent)
    : QWidget(parent), _language(language), _inputs(std::move(inputs)),
      _deps(std::move(dependencies)), _exit(std::move(exit))
{
    setObjectName(u"color-clash-game-screen"_s);
    _engine = std::make_unique<ColorClashSessionController>(rules::initialHostRoomId(_inputs),
                                                            _deps.seeds);
    _mode = rules::initialLaunchMode(_inputs);
    _sounds = _deps.sounds ? _deps.sounds : std::make_shared<SilentColorClashSoundEffects>();
    _ids = std::make_unique<LanRequestIds>(_engine->state().roomId);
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
    // The recovery panel and the table have the same stretch, but rebuild() shows only one of them
    // at a time, so the visible one takes all the free height.
    column->addWidget(_recovery, 1);
    column->addWidget(_table, 1);
    _stack = new QStackedLayout(this);
    _stack->addWidget(_picker);
    _stack->addWidget(_game);

    _reactionTimer.setSingleShot(true);
    _reactionTimer.setInterval(colorclash_table::reactionBubbleMs);
    // One timer serves all bubbles, and each new reaction restarts it. They therefore vanish
    // together, once no reaction has come for reactionBubbleMs.
    connect(&_reactionTimer, &QTimer::timeout, this, [this] {
        _bubbles.clear();
        rebuild();
    });
    // The sounds come first because they compare the engine's log with the one last heard;
    // rebuild() then shows the same state.
    connect(_engine.get(), &ColorClashSessionController::changed, this, [this] {
        playNewLogEntries();
        rebuild();
    });

    // Both set-up functions repeat their own checks and do nothing without a link, so a screen
    // with no network still offers the local game.
    if (rules::shouldHost(_inputs, _mode))
        configureHost();
    if (rules::isClient(_inputs))
        configureClient();
    rebuild();
}

// The host was built on *_engine, so it is closed while the engine is still alive. Members are
// destroyed only after this body, and cutting the engine's connection keeps a late signal from
// reaching a screen that is already being taken apart.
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
    return _host && _host->hostsOtherDevices();
}

void ColorClashGameScreen::requestExit()
{
    // Leaving closes a hosted room for everyone at it: ask first.
    if (!hostsOtherDevices() || !isVisible()) {
        if (_exit)
            _exit();
        return;
    }
    // The answer comes later, from the event loop, so the screen is held by a guarded pointer and
    // tested again before _exit runs.
    QPointer<ColorClashGameScreen> self(this);
    askToCloseRoom([self](bool close) {
        if (close && self && self->_exit)
            self->_exit();
    });
}

// Returns at once: open() doesn't block, and `answered` runs when the dialog finishes, with true
// only for acceptance. Closing it any other way counts as no. deleteLater() waits for the event
// loop, so the dialog outlives the callback.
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

// Asks without looking at hostsOtherDevices(), unlike requestExit(), so the caller decides whether
// the question is needed. The dialog is also destroyed after an ordinary answer, so complete() is
// called a second time then, and the first call carries the real answer. After the wait only the
// coroutine's own local is read, not the screen.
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

// A client that has no table yet falls through to the local engine's state, which is not the game
// being joined. rebuild() covers that gap by showing the recovery panel instead of the table.
ColorClashSessionState ColorClashGameScreen::visibleState() const
{
    if (_client && _client->table())
        return ColorClashSessionState::fromSnapshot(*_client->table());
    return _engine->state();
}

std::optional<ColorClashLanClientStatus> ColorClashGameScreen::clientStatus() const
{
    return _client ? std::optional(_client->status()) : std::nullopt;
}

// A client relies on its own client object here, a host on its seat binding; in local practice
// nobody can be away.
QStringList ColorClashGameScreen::awayPlayerIds() const
{
    if (_client)
        return _client->awayPlayerIds();
    return _host ? _host->binding().awayPlayerIds() : QStringList();
}

// Built anew on each call because the seat names can change while a client is connected. Until the
// binding knows this device's player, the local player of the visible state stands in.
ColorClashStrings ColorClashGameScreen::strings() const
{
    if (!_client)
        return ColorClashStrings(_language);
    // At another device's table this device's seat is "you" and the seats of
    // the host and of other devices carry those devices' names.
    const QString local =
        _client->binding().activePlayerId().value_or(visibleState().localPlayerId);
    return ColorClashStrings(_language, local, _client->seatNames());
}

void ColorClashGameScreen::play(ColorClashSoundCue cue)
{
    ColorClashSoundEffects &sounds = *_sounds;
    // The lambda turns the cue into a started task. networkTimeout leaves the switch to reach the
    // last return, so every path yields a task; spawn() then lets it run without holding up the
    // screen.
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

// Compares the log with the one last heard and plays a cue for each new entry. A different room or
// round makes the old log useless for comparison, so the whole log then counts as new. Example: a
// round that changes with turnSequence 0 is a fresh deal and stays silent, while one that arrives
// at turnSequence 2 plays its entries.
void ColorClashGameScreen::playNewLogEntries()
{
    // Every change of the engine: the player's own move, the robots' turns
    // after it and the moves of seated devices each sound once.
    const ColorClashSessionState &state = _engine->state();
    const bool sameRound = state.roomId == _heardRoom && state.roundNumber == _heardRound;
    const ColorClashActionLog fresh =
        sameRound ? colorclash_sounds::newActionLogEntries(_heardLog, state.actionLog)
                  : state.actionLog;
    // Updated before the early return, so that a silent deal also becomes the base for the next
    // comparison. `fresh` had to be worked out above, while _heardLog still held the old log.
    _heardLog = state.actionLog;
    _heardRoom = state.roomId;
    _heardRound = state.roundNumber;
    if (!sameRound && state.turnSequence == 0)
        return;
    for (const ColorClashLogEntry &entry : fresh)
        play(colorclash_sounds::cueForAction(*entry, state));
}

// Pushes the complete state into the widgets and keeps no record of what changed, so any handler
// may call it at any time after construction. While the picker is up it stops early, and
// onChipText is not called.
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
    // True from joining until the first table arrives from the host. From here on it decides
    // between the recovery panel and the table.
    const bool waiting = _client && !_client->table();
    const auto joinTarget = _client ? _client->room() : std::nullopt;
    const auto status = clientStatus();
    const auto reason = _client ? _client->rejectionReason() : std::nullopt;
    const QStringList away = awayPlayerIds();
    _header->apply(texts, {.state = state,
                           .compact = compact,
                           .joinTarget = joinTarget,
                           .hosting = _host != nullptr,
                           .hostRoomTitle = rules::hostRoomTitle(_inputs),
                           .offersSettings = !_client});
    // A seat whose turn the host's robot plays while this device was idle
    // says so, below what an action waits for.
    const bool actionBanner = status && rules::isLanActionStatus(*status);
    const bool selfAway = _client && away.contains(state.localPlayerId);
    const bool banner = _client && !waiting && (actionBanner || selfAway);
    _banner->setVisible(banner);
    if (banner)
        _banner->setMessage(actionBanner ? texts.lanStatus(joinTarget, reason, *status)
                                         : texts.selfAway());
    _recovery->setVisible(waiting);
    _table->setVisible(!waiting);
    if (waiting) {
        const QString message = texts.lanStatus(
            joinTarget, reason, status.value_or(ColorClashLanClientStatus::joining));
        _recovery->apply(message, texts.retry(), texts.leaveRoom());
        if (onChipText)
            onChipText(message);
        return;
    }
    // Only this copy is altered. The header above and the notice below keep using the state as it
    // came.
    ColorClashSessionState shown = state;
    if (_client) {
        // Seats that devices hold are people here, not robots.
        const QHash<QString, QString> people = _client->seatNames();
        for (ColorClashPlayer &player : shown.players) {
            if (people.contains(player.id))
                player.isBot = false;
        }
    }
    ColorClashTableModel model{.state = shown,
                               .strings = texts,
                               .reactionBubbles = _bubbles,
                               .selectedPrismColor = _selectedColor,
                               .awaitingHost = _client && rules::isAwaitingHost(status),
                               .awayPlayerIds = away};
    // awaitingHost can be true only for a client: on the local engine a move is answered at once.
    _table->apply(model);
    if (onChipText)
        onChipText(texts.notice(state));
}

// ---- Actions --------------------------------------------------------------

void ColorClashGameScreen::selectPrismColor(ColorClashColor color)
{
    // The colour stays chosen after a wild card is played and applies to the next one until
    // another is picked.
    _selectedColor = color;
    rebuild();
}

// The engine has existed since the constructor, so practice needs no more than the mode that takes
// the picker away.
void ColorClashGameScreen::startLocalPractice()
{
    _mode = ColorClashLaunchMode::localPractice;
    rebuild();
}

// The mode must be set first, because configureHost() checks it through shouldHost(). The first
// rebuild() replaces the picker with the table; the second lets the header show that a host now
// exists.
void ColorClashGameScreen::startLanRoom()
{
    _mode = ColorClashLaunchMode::lanHost;
    rebuild();
    configureHost();
    rebuild();
}

// A client passes the selected colour with every card, while the engine gets one only for a wild
// card. A refusal sounds here; an accepted move sounds through the engine's changed signal and its
// log.
void ColorClashGameScreen::playCard(const ColorClashCard &card)
{
    if (_client) {
        _client->play(card, _selectedColor);
        return;
    }
    const std::optional<ColorClashColor> declared =
        card.isWild() ? std::optional(_selectedColor) : std::nullopt;
    if (!_engine->playCard(card.id, declared))
        play(ColorClashSoundCue::invalid);
}

void ColorClashGameScreen::drawCard()
{
    // _client is tested inside the callback, not before the question, so the move goes to whoever
    // runs the table when the player answers.
    confirmOptionalAction(true, [this] {
        if (_client) {
            _client->draw();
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
            _client->pass();
            return;
        }
        if (!_engine->passTurn())
            play(ColorClashSoundCue::invalid);
    });
}

// Asks before a draw or pass only if the player could still play a card. Example: with two
// playable cards on the player's own turn the dialog opens, and `proceed` runs on acceptance
// alone; with none it runs at once. Out of turn it also runs unasked, and the engine or client
// deals with the move.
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

// Works only once the round is over. A client can merely ask its host; otherwise the engine deals
// the next round, or a new match if somebody has already won this one.
void ColorClashGameScreen::restartRound()
{
    const ColorClashSessionState state = visibleState();
    if (state.phase != ColorClashPhase::roundOver) {
        play(ColorClashSoundCue::invalid);
        return;
    }
    if (_client) {
        _client->requestRematch();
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
    // playNewLogEntries() is silent for a new round at turnSequence 0, so the sound for a fresh
    // deal has to come from here.
    play(ColorClashSoundCue::rematch);
}

void ColorClashGameScreen::sendQuickReaction(const QString &reactionId)
{
    if (!ColorClashReactionIds::isKnown(reactionId)) {
        play(ColorClashSoundCue::invalid);
        return;
    }
    if (_client) {
        _client->react(reactionId);
        return;
    }
    // The own bubble appears at once and the relay carries the same event id. Without a host, in
    // practice, it stays on this device.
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
    // Settings belong to the engine that runs the table, and for a client that is the host's. The
    // header hides the entry by the same condition.
    if (_client)
        return;
    auto *sheet = new ColorClashSettingsSheet(strings(), _engine->state().settings, this,
                                              minimumBotsWhileHosting());
    QPointer<ColorClashGameScreen> self(this);
    connect(sheet, &QDialog::accepted, this, [self, sheet] {
        if (!self || !self->isVisible())
            return;
        // A refusal arrives as an exception. It is caught here because Qt doesn't support
        // exceptions that leave a slot and pass through its event loop.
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
    options.clock = _deps.clock;
    options.timing = _deps.timing;
    options.roomTitle = rules::hostRoomTitle(_inputs);
    options.joinSecret = rules::initialHostJoinSecret(_inputs);
    options.roomToken = rules::initialHostRoomToken(_inputs);
    // The host works on this screen's own engine, so moves from other devices raise the same
    // changed signal as local ones and need no extra drawing or sound code.
    _host = std::make_unique<ColorClashLanRoomHost>(*_engine, *_deps.link, options);
    connect(_host.get(), &ColorClashLanRoomHost::reactionRelayed, this,
            [this](const QString &playerId, const QString &reactionId) {
                // The relay signal brings no event id, so one is made up from a counter: relay-1,
                // then relay-2.
                showQuickReaction(playerId, u"relay-"_s + QString::number(++_relayedReactions),
                                  reactionId);
            });
    // Only a refusal needs a sound here, as an accepted move is already heard through the log.
    connect(_host.get(), &ColorClashLanRoomHost::actionAnswered, this, [this](bool accepted) {
        if (!accepted)
            play(ColorClashSoundCue::invalid);
    });
    connect(_host.get(), &ColorClashLanRoomHost::rematchAnswered, this, [this](bool accepted) {
        play(accepted ? ColorClashSoundCue::rematch : ColorClashSoundCue::invalid);
    });
    // A seat away or back.
    connect(_host.get(), &LanRoomHost::seatsChanged, this, [this] { rebuild(); });
    // Opened last, when everything is connected, so that no early signal is missed.
    _host->open();
}

void ColorClashGameScreen::clearHost(bool announceClosed)
{
    if (!_host)
        return;
    // Taking the host out of the member first means that anything called during the closing finds
    // no host. The local pointer destroys it when the function returns.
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
    // Example: a device on player-4 needs three robots, so the minimum rises from 1 to max(1, 4 -
    // 1) = 3. A number that can't be read gives 0 - 1 = -1 and changes nothing.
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
    if (!_inputs.joinRoom || !_deps.link)
        return;
    ColorClashLanTableClient::Options options;
    options.clock = _deps.clock;
    options.timing = _deps.timing;
    options.refreshDevices = _deps.refreshDevices;
    _client = std::make_unique<ColorClashLanTableClient>(
        *_deps.link, _deps.localDeviceId.value_or(QString()), nullptr, options);
    connect(_client.get(), &LanTableClient::changed, this, [this] { rebuild(); });
    connect(_client.get(), &ColorClashLanTableClient::cue, this,
            [this](ColorClashSoundCue cue) { play(cue); });
    connect(_client.get(), &ColorClashLanTableClient::reactionShown, this,
            [this](const QString &playerId, const QString &eventId, const QString &reactionId) {
                showQuickReaction(playerId, eventId, reactionId);
            });
    connect(_client.get(), &LanTableClient::hostWentAway, this, [this] { leaveForGoneHost(); });
    _client->open(*_inputs.joinRoom);
}

// Works like clearHost(), with the member emptied first. The bubbles go too, since they belong to
// the players of the table being left.
void ColorClashGameScreen::clearClient(bool announceLeave)
{
    if (!_client)
        return;
    std::unique_ptr<ColorClashLanTableClient> client = std::move(_client);
    disconnect(client.get(), nullptr, this, nullptr);
    if (announceLeave)
        client->leave();
    clearQuickReactions();
}

// Runs on a signal of the client itself, so the client is left in place for the destructor to
// clear. The message is built first because it reads the client's room and names; _exit comes last
// because it may end this screen.
void ColorClashGameScreen::leaveForGoneHost()
{
    clearQuickReactions();
    // The words go to the window: they stay on show where the person lands.
    showSnackBar(this, strings().lanStatus(_client->room(), std::nullopt,
                                           ColorClashLanClientStatus::hostGone));
    if (_exit)
        _exit();
}

void ColorClashGameScreen::handleLanFrame(const LanGameFrame &envelope)
{
    // Frames this device sent itself are dropped. If no local id is known, the comparison is false
    // and every frame goes through.
    if (envelope.senderDeviceId == _deps.localDeviceId)
        return;
    if (_host)
        _host->handleFrame(envelope);
    if (_client)
        _client->handleFrame(envelope);
}

void ColorClashGameScreen::handleDevicesChanged()
{
    if (_client)
        _client->handleDevicesChanged();
}

void ColorClashGameScreen::handleResume()
{
    if (_client)
        spawn(_client->recoverAfterResume(), u"color clash resume"_s);
}

void ColorClashGameScreen::retryLanClientRecovery()
{
    if (_client)
        _client->retry();
}

// ---- Reactions ------------------------------------------------------------

void ColorClashGameScreen::showQuickReaction(const QString &playerId, const QString &eventId,
                                             const QString &reactionId)
{
    // Keyed by player, so a second reaction replaces the first instead of adding a bubble. The
    // event id goes along to tell two equal reactions apart.
    _bubbles.insert(playerId, {reactionId, eventId});
    play(reactionId == ColorClashReactionIds::lastCard ? ColorClashSoundCue::lastCard
                                                       : ColorClashSoundCue::reaction);
    _reactionTimer.start();
    rebuild();
}

// Doesn't redraw: a bubble already on show stays until the next rebuild(), which its callers leave
// to others.
void ColorClashGameScreen::clearQuickReactions()
{
    _reactionTimer.stop();
    _bubbles.clear();
}

} // namespace vantrel
