/*
 * Holds the Werewolf screen's state between the controls that call it and the views redrawn on
 * changed(). startGame() turns the setup form into a session and, given a link and no joined room,
 * opens a LAN room over it; a joined room instead gets a table client. Host and client never exist
 * together, since joining clears the host and hosting is refused while a room is joined. Their
 * signals end in hostNoticed() and clientChanged(), which turn them into the status line. The host
 * refers to the session, and host and client both write to the frame record, so teardown drops the
 * host before the session.
 */
#include "presentation/games/werewolf/werewolf_screen_state.h"

#include "application/gamehub/lan_game_link.h"
#include "application/werewolf/werewolf_room_scan.h"
#include "platform/async.h"
#include "platform/json.h"
#include "platform/logging.h"
#include "platform/text_format.h"

#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>

namespace vantrel {

namespace {

// A host's reason for a refusal, for the log: a code as the protocol spells
// them (snake case) as it is, any other text as its fingerprint.
void logRejection(const char *what, const std::optional<QString> &reason)
{
    // Lower-case words joined by single underscores: "room_full" passes, "Room full" and "room2"
    // do not.
    static const QRegularExpression code(QStringLiteral("^[a-z]+(_[a-z]+)*$"));
    const QString text = reason.value_or(QString());
    // The cheap length test comes first and also bounds what reaches the log. A missing reason
    // becomes the empty text, which the pattern refuses, so it is logged as a fingerprint too.
    const QString shown =
        text.size() <= 40 && code.match(text).hasMatch() ? text : diagnosticFingerprint(text);
    qCInfo(lcVantrel).noquote() << "werewolf:" << what << "rejected by the host, reason=" << shown;
}

} // namespace

// The joined room is read from _inputs, not from the parameter, which has been moved from by then.
// This relies on _inputs being declared before _joinedRoom, as members are initialized in order of
// declaration.
WerewolfScreenState::WerewolfScreenState(LanGameLink *link, Inputs inputs, QObject *parent)
    : QObject(parent), _link(link), _inputs(std::move(inputs)), _joinedRoom(_inputs.initialJoinRoom)
{
    // Fills all ten names although six seats are dealt by default, so a seat added later already
    // has one. Labels count from 1: index 0 gets label 1.
    for (int i = 0; i < maxPlayers; ++i)
        _names[std::size_t(i)] = strings().playerLabel(i + 1);
    if (_inputs.initialVariant)
        _variant = *_inputs.initialVariant;
    // Comes last because it reads _joinedRoom and _inputs; without a room or a link it does
    // nothing.
    configureClient();
}

WerewolfScreenState::~WerewolfScreenState()
{
    // Silences the session first, so that nothing it emits during teardown is passed on as
    // changed() from a half-destroyed object.
    if (_session)
        _session->disconnect(this);
    clearHost();
    clearClient();
}

// A client wins over a session: joining a room does not end a session, so both may exist, and the
// seat view is then the one shown.
WerewolfScreenState::Face WerewolfScreenState::face() const
{
    if (_client)
        return Face::lanSeat;
    return _session ? Face::moderator : Face::setup;
}

// Read by the next startGame(); a running game keeps its own settings, which restartGame() reuses.
void WerewolfScreenState::setVariant(WerewolfGameVariant variant)
{
    _variant = variant;
    Q_EMIT changed();
}

void WerewolfScreenState::removeSeat()
{
    // At five seats the call does nothing and emits nothing.
    if (!canRemoveSeat())
        return;
    --_playerCount;
    Q_EMIT changed();
}

void WerewolfScreenState::addSeat()
{
    // At ten seats, the size of _names, the call does nothing and emits nothing.
    if (!canAddSeat())
        return;
    ++_playerCount;
    Q_EMIT changed();
}

void WerewolfScreenState::setIncludeSeer(bool on)
{
    _includeSeer = on;
    Q_EMIT changed();
}

void WerewolfScreenState::setIncludeDoctor(bool on)
{
    _includeDoctor = on;
    Q_EMIT changed();
}

// Unlike the other setters of the form this emits no changed(), so typing does not ask listeners
// to redraw. An index outside 0 to 9 is ignored.
void WerewolfScreenState::setName(int index, const QString &text)
{
    if (index < 0 || index >= maxPlayers)
        return;
    _names[std::size_t(index)] = text;
}

// Trims only the copy that is dealt; the form keeps its text. With "  Ann " at index 0 and blanks
// at index 2, the deal gets "Ann" and label 3. A count above ten yields ten names.
QStringList WerewolfScreenState::dealtNames(int count) const
{
    QStringList names;
    for (int i = 0; i < count && i < maxPlayers; ++i) {
        const auto name = _names[std::size_t(i)].trimmed();
        names << (name.isEmpty() ? strings().playerLabel(i + 1) : name);
    }
    return names;
}

void WerewolfScreenState::startGame()
{
    // A running game is kept; resetToSetup() has to end it before another can start here.
    if (_session)
        return;
    const WerewolfRoomSettings settings{_variant, _playerCount, std::nullopt, _includeSeer,
                                        _includeDoctor};
    _session = std::make_unique<WerewolfSessionController>(dealtNames(_playerCount), settings,
                                                           _inputs.seedSource);
    connect(_session.get(), &WerewolfSessionController::changed, this,
            &WerewolfScreenState::changed);
    // Needs the session just made: the host is built on it and the room title may come from its
    // settings.
    configureHost();
    // Emitted here as well because configureHost() may return early, without setting a status.
    Q_EMIT changed();
}

// Deals again within the same session object, so a host built on it stays valid. Names come from
// the form as it is now, but the seat count and roles come from the running game.
void WerewolfScreenState::restartGame()
{
    if (!_session)
        return;
    // A copy, not a reference into the state that the new game is about to replace.
    const auto settings = _session->state().settings;
    _session->startNewGame(dealtNames(settings.playerCount), settings);
}

void WerewolfScreenState::resetToSetup()
{
    // Before the session goes, since the host holds a reference to it.
    clearHost();
    if (_session)
        _session->disconnect(this);
    _session.reset();
    // The old room's status and its names go together; the form's own choices stay.
    _lanStatus.reset();
    _lanStatusNames.clear();
    Q_EMIT changed();
}

WerewolfPlayers WerewolfScreenState::livingSeats() const
{
    WerewolfPlayers living;
    if (!_session)
        return living;
    for (const auto &player : _session->state().players) {
        if (player.alive)
            living.push_back(player);
    }
    return living;
}

std::optional<WerewolfLanRoomAnnouncement> WerewolfScreenState::activeJoinRoom() const
{
    return _joinedRoom;
}

// Set only for a seat at another device's table; a moderated game has none here.
std::optional<WerewolfTableSnapshot> WerewolfScreenState::shownSnapshot() const
{
    return _client ? _client->binding().activeSnapshot() : std::nullopt;
}

// Names belong to the text they come with and go into the diagnostics report beside it. A call
// without names clears the earlier ones.
void WerewolfScreenState::setStatus(std::optional<QString> text, QStringList names)
{
    _lanStatus = std::move(text);
    _lanStatusNames = std::move(names);
    Q_EMIT changed();
}

// Without a given title this reads the session, so one must exist; configureHost() checks that
// first. The fallback title is English whatever the screen's language.
QString WerewolfScreenState::roomTitle() const
{
    if (_inputs.initialHostRoomTitle)
        return *_inputs.initialHostRoomTitle;
    return WerewolfStrings(TransferLanguage::english)
        .variantTitle(_session->state().settings.variant);
}

// --- Hosting ---

WerewolfLanDiagnostics::LocalSender WerewolfScreenState::sender() const
{
    return _inputs.identity;
}

void WerewolfScreenState::configureHost()
{
    // Each condition is needed: a game to host, no seat at another table, no room already open,
    // and a link to send through.
    if (!_session || activeJoinRoom() || _host || !_link)
        return;
    WerewolfLanRoomHost::Options options;
    options.hostDeviceId = _inputs.identity.deviceId;
    options.hostName = _inputs.identity.name.value_or(QStringLiteral("Vantrel"));
    options.hostPublicKey = _inputs.identity.publicKey.value_or(QString());
    options.clock = _inputs.clock;
    options.timing = _inputs.timing;
    options.roomTitle = roomTitle();
    options.roomId = _inputs.initialHostRoomId;
    options.roomToken = _inputs.initialHostRoomToken;
    options.joinSecret = _inputs.initialHostJoinSecret;
    // The host keeps a pointer into this object; _diagnostics is declared before _host and
    // therefore destroyed after it.
    options.diagnostics = &_diagnostics;
    options.sender = sender();
    _host = std::make_unique<WerewolfLanRoomHost>(*_session, *_link, std::move(options));
    // Connected before the room opens, so notices raised while opening are heard.
    connect(_host.get(), &WerewolfLanRoomHost::noticed, this, &WerewolfScreenState::hostNoticed);
    connect(_host.get(), &LanRoomHost::seatsChanged, this, &WerewolfScreenState::changed);
    // Every Game Center nearby lists the room, also one opened later.
    _host->open();
    setStatus(strings().lanHostReady());
}

void WerewolfScreenState::clearHost()
{
    if (!_host)
        return;
    // Taken out of the member first, so anything that asks during the close already finds no host.
    std::unique_ptr<WerewolfLanRoomHost> host = std::move(_host);
    // Notices from the closing room must not overwrite the status line.
    host->disconnect(this);
    // The pushes copy what they need before their first wait: they go on
    // after the host goes.
    spawn(host->close(), QStringLiteral("werewolf room closed"));
}

void WerewolfScreenState::hostNoticed(WerewolfLanRoomHost::Notice notice, const QString &detail)
{
    const auto s = strings();
    switch (notice) {
    case WerewolfLanRoomHost::Notice::peerUnavailable:
        setStatus(s.lanPeerUnavailable());
        return;
    case WerewolfLanRoomHost::Notice::answered:
        setStatus(s.lanHostFrameHandled(detail));
        return;
    // Only here is the detail passed on as a name as well as put into the text.
    case WerewolfLanRoomHost::Notice::playerLeft:
        setStatus(s.lanPlayerLeft(detail), {detail});
        return;
    }
}

// Borrowed from the host: null without one, and not to be kept beyond clearHost().
const WerewolfLanHostBinding *WerewolfScreenState::hostBinding() const
{
    return _host ? &_host->binding() : nullptr;
}

const WerewolfLanClientBinding *WerewolfScreenState::clientBinding() const
{
    return _client ? &_client->binding() : nullptr;
}

bool WerewolfScreenState::hostsOtherDevices() const
{
    return _host && _host->hostsOtherDevices();
}

QStringList WerewolfScreenState::awayPlayerIds() const
{
    if (_host)
        return _host->awayPlayerIds();
    return _client ? _client->binding().awayPlayerIds() : QStringList();
}

// Goes to whichever side of a table this device is on; with neither client nor host the frame is
// dropped.
void WerewolfScreenState::handleLanFrame(const WerewolfLanFrame &envelope)
{
    if (_client)
        _client->handleFrame(envelope);
    else if (_host)
        _host->takeFrame(envelope);
}

// --- Joining ---

void WerewolfScreenState::configureClient()
{
    const auto room = activeJoinRoom();
    if (!room || !_link)
        return;
    WerewolfLanTableClient::Options options;
    options.clock = _inputs.clock;
    options.timing = _inputs.timing;
    options.diagnostics = &_diagnostics;
    options.sender = sender();
    _client = std::make_unique<WerewolfLanTableClient>(*_link, std::move(options));
    // Connected before join(), so the first change the join causes already reaches
    // clientChanged().
    connect(_client.get(), &LanTableClient::changed, this, &WerewolfScreenState::clientChanged);
    _client->join(*room);
}

void WerewolfScreenState::clearClient()
{
    if (!_client)
        return;
    // Comes before leave(), so that leaving does not run clientChanged() on a client about to be
    // destroyed.
    _client->disconnect(this);
    _client->leave();
    _client.reset();
    // Without this, a new client whose view equals the old one's would look unchanged, and its
    // status would never be set.
    _shownSeat = {};
}

WerewolfScreenState::SeatView WerewolfScreenState::seatView() const
{
    if (!_client)
        return {};
    const WerewolfLanClientBinding &binding = _client->binding();
    return {binding.activeSnapshot(), binding.pendingActionId(), _client->chosenAction(),
            binding.awayPlayerIds(), _client->outcome()};
}

void WerewolfScreenState::clientChanged()
{
    using Outcome = WerewolfLanTableClient::Outcome;
    const SeatView shown = seatView();
    // The host's adverts and presence keep the seat's client busy; only what
    // the seat shows is news.
    if (shown == _shownSeat)
        return;
    // Stored before setStatus() emits, so a nested call compares against the new view.
    _shownSeat = shown;
    const auto s = strings();
    const WerewolfLanClientBinding &binding = _client->binding();
    const auto room = activeJoinRoom();
    const auto hostName = room ? std::optional(room->hostName) : std::nullopt;
    std::optional<QString> status;
    QStringList names;
    // No outcome yet counts as joining. The texts are built before the block below gives up the
    // client, because binding refers into it.
    switch (_client->outcome().value_or(Outcome::joining)) {
    case Outcome::joining:
        status = s.lanJoinSent();
        break;
    case Outcome::joined:
        status = s.lanJoined(hostName);
        if (hostName)
            names = {*hostName};
        break;
    case Outcome::joinRejected:
        // The status text gets the host's reason as it came, or an empty one; the log gets the
        // filtered form.
        status = s.lanJoinRejected(binding.lastJoinRejectionReason().value_or(QString()));
        logRejection("join", binding.lastJoinRejectionReason());
        break;
    case Outcome::joinUnanswered:
        status = s.lanJoinUnanswered();
        break;
    case Outcome::roomClosed:
        status = s.lanRoomClosed();
        break;
    case Outcome::tableChanged:
        status = s.lanTableChanged();
        break;
    case Outcome::hostGone:
        status = s.lanHostGone();
        break;
    case Outcome::hostUnavailable:
        status = s.lanHostUnavailable();
        break;
    case Outcome::actionSent:
        status = s.lanActionSent();
        break;
    case Outcome::actionRejected:
        status = s.lanActionRejected(binding.lastActionRejectionReason().value_or(QString()));
        logRejection("action", binding.lastActionRejectionReason());
        break;
    case Outcome::actionFailed:
    case Outcome::refreshFailed:
        status = s.lanSendFailed();
        break;
    case Outcome::refreshed:
        status = s.lanSnapshotRecovered();
        break;
    }
    if (_client->isOver()) {
        // Nothing waits on a table that is over: back to the form and its
        // nearby rooms, with the reason. The client may be mid-signal.
        WerewolfLanTableClient *over = _client.release();
        over->disconnect(this);
        over->deleteLater();
        // Forgetting the room also lets configureHost() open one again for a later game.
        _joinedRoom.reset();
        _shownSeat = {};
    }
    // Last, so that listeners asking face() on changed() no longer see a seat whose table is over.
    setStatus(std::move(status), std::move(names));
}

QCoro::Task<void> WerewolfScreenState::refreshLanSnapshot()
{
    if (_client)
        co_await _client->refresh();
}

void WerewolfScreenState::sendLanAction(WerewolfActionIntentType type,
                                        const std::optional<QString> &targetPlayerId)
{
    if (_client)
        _client->act(type, targetPlayerId);
}

std::optional<WerewolfScreenState::ChosenAction> WerewolfScreenState::chosenAction() const
{
    return _client ? _client->chosenAction() : std::nullopt;
}

// The old table is left before the new room is stored, and configureClient() reads the room from
// _joinedRoom, so the order matters. The final changed() also covers the case without a link,
// where no client is made.
void WerewolfScreenState::joinNearbyRoom(const WerewolfLanRoomAnnouncement &announcement)
{
    clearHost();
    clearClient();
    _joinedRoom = announcement;
    configureClient();
    Q_EMIT changed();
}

QCoro::Task<void> WerewolfScreenState::scanNearbyRooms()
{
    // One scan at a time; a call during a running scan returns without waiting for it.
    if (_scanningRooms)
        co_return;
    // The state may be destroyed during either wait, so self is tested after them before any
    // member is touched.
    QPointer self(this);
    _scanningRooms = true;
    _roomScanStatus = strings().scanningRooms();
    Q_EMIT changed();
    QList<WerewolfLanRoomAnnouncement> rooms;
    bool failed = false;
    try {
        if (_inputs.refreshNearbyDevices)
            co_await _inputs.refreshNearbyDevices();
        if (!self)
            co_return;
        // Named: g++ 12 destroys a temporary closure inside co_await twice.
        std::function<void(const WerewolfLanFrame &)> record = [self](const WerewolfLanFrame &f) {
            if (self)
                self->_diagnostics.recordRoomScanFetch(f);
        };
        // Without a link the list stays empty and the scan ends as "no rooms found", not as a
        // failure.
        if (_link) {
            auto scan = scanWerewolfRooms(*_link, std::move(record));
            rooms = co_await std::move(scan);
        }
    } catch (...) {
        // Touches only a local: the exception may arrive after the state is gone.
        failed = true;
    }
    if (!self)
        co_return;
    // A failed scan leaves the rooms found earlier in the list; a successful one replaces them,
    // even with none.
    if (failed) {
        _roomScanStatus = strings().lanSendFailed();
    } else {
        _nearbyRooms = rooms;
        _roomScanStatus =
            rooms.isEmpty() ? strings().noRoomsFound() : strings().roomsFound(int(rooms.size()));
    }
    // Reached after success and failure alike; left set, the flag would turn away every later
    // scan.
    _scanningRooms = false;
    Q_EMIT changed();
}

// --- Seat view rules ---

std::optional<WerewolfActionIntentType>
WerewolfScreenState::actionTypeFor(const WerewolfTableSnapshot &snapshot)
{
    using T = WerewolfActionIntentType;
    // Voting needs no role, so this comes before the role test. A night snapshot that does not
    // tell the viewer's role offers no action.
    if (snapshot.phase == WerewolfPhase::voting)
        return T::castVote;
    if (snapshot.phase != WerewolfPhase::night || !snapshot.viewerRole)
        return std::nullopt;
    switch (*snapshot.viewerRole) {
    case WerewolfRole::werewolf:
        return T::nightWolfTarget;
    case WerewolfRole::seer:
        return T::nightSeerTarget;
    case WerewolfRole::doctor:
        return T::nightDoctorProtect;
    case WerewolfRole::villager:
        break;
    }
    return std::nullopt;
}

// Keeps the snapshot's seat order. With A a living known werewolf, B dead and C alive, a wolf may
// pick C, while the seer may pick A or C.
QList<WerewolfPublicPlayer> WerewolfScreenState::targetsFor(const WerewolfTableSnapshot &snapshot,
                                                            WerewolfActionIntentType type)
{
    QList<WerewolfPublicPlayer> targets;
    for (const auto &player : snapshot.players) {
        if (!player.alive)
            continue;
        if (type == WerewolfActionIntentType::nightWolfTarget &&
            snapshot.knownWerewolfPlayerIds.contains(player.id))
            continue;
        targets << player;
    }
    return targets;
}

std::optional<QString>
WerewolfScreenState::snapshotPlayerName(const WerewolfTableSnapshot &snapshot,
                                        const std::optional<QString> &playerId)
{
    // No id and an id that is not at the table give the same answer, none.
    if (!playerId)
        return std::nullopt;
    for (const auto &player : snapshot.players) {
        if (player.id == *playerId)
            return player.name;
    }
    return std::nullopt;
}

Json WerewolfScreenState::diagnosticsReport(const QDateTime &copiedAt) const
{
    WerewolfDiagnosticsSource source;
    source.copiedAt = copiedAt;
    source.languageCode = transferLanguageCode(_inputs.language);
    source.localDeviceId = _inputs.identity.deviceId;
    source.localPublicKey = _inputs.identity.publicKey;
    // Both bindings are borrowed and null where that side does not exist; they are used only while
    // the report is built within this call.
    source.host = hostBinding();
    source.client = clientBinding();
    if (const auto room = activeJoinRoom())
        source.joinedRoomId = room->room.id;
    source.lanStatus = _lanStatus;
    source.lanStatusNames = _lanStatusNames;
    source.shownSnapshot = shownSnapshot();
    return _diagnostics.report(source);
}

} // namespace vantrel
