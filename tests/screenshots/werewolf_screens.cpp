// The Werewolf window: the setup form, each panel of the moderator's table,
// the seat view of a joined device (waiting, at night, at the end) and the
// nearby rooms found by a scan. Joined devices reach a host on this machine
// through a small in-process frame relay.
#include "application/gamehub/lan_game_link.h"
#include "platform/async.h"
#include "platform/json.h"
#include "presentation/games/werewolf/werewolf_game_screen.h"
#include "screenshot_registry.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace vantrel::screenshots {

namespace {

// Two screens on one machine: each one's pushes reach the other's frame
// handler on a later turn, pulls ask the other's snapshot provider.
class PairLink : public LanGameLink
{
public:
    PairLink(QString id, QString name) : _id(std::move(id)), _name(std::move(name)) {}

    // Called once both screens exist, since each screen takes its own link in its constructor.
    // Until then devices() is empty and fetchFrame() finds nothing.
    void pairWith(PairLink *other, WerewolfGameScreen *otherScreen)
    {
        _other = other;
        _otherScreen = otherScreen;
    }

    RemoteDevice asDevice() const
    {
        RemoteDevice device;
        device.id = _id;
        device.name = _name;
        device.platform = u"linux"_s;
        // The key is always "key-" plus the id, so "seat" has "key-seat". sendFrame(),
        // fetchFrame() and inputsFor() build it the same way and must change together, or a device
        // would be known under two keys.
        device.publicKey = u"key-"_s + _id;
        return device;
    }

    QList<RemoteDevice> devices() const override
    {
        return _other ? QList<RemoteDevice>{_other->asDevice()} : QList<RemoteDevice>{};
    }
    // The addressee is ignored, because a link has only one other side.
    QCoro::Task<void> sendFrame(RemoteDevice, Json frame) override
    {
        WerewolfLanFrame envelope;
        envelope.senderDeviceId = _id;
        envelope.senderName = _name;
        envelope.senderPublicKey = u"key-"_s + _id;
        // Goes through text, as on a real network, so the receiver gets its own copy with nothing
        // shared with the sender.
        envelope.frame = Json::parse(frame.dump());
        QPointer<WerewolfGameScreen> target = _otherScreen;
        // The zero timer delivers the frame from the event loop, so the receiver's handler never
        // runs inside the sender's call. The closure holds copies and a guarded pointer: it needs
        // neither this link nor the finished coroutine, and a screen destroyed meanwhile simply
        // misses the frame.
        QTimer::singleShot(0, qApp, [target, envelope] {
            if (target)
                target->state().handleLanFrame(envelope);
        });
        co_return;
    }
    QCoro::Task<std::optional<Json>> fetchFrame(RemoteDevice) override
    {
        // Unlike a push, a pull is answered within the call by the other side's provider, which is
        // told who asks by id and key. Without a partner or a provider there is no frame.
        if (!_other || !_other->_provider)
            co_return std::nullopt;
        co_return _other->_provider(_id, u"key-"_s + _id);
    }
    void setSnapshotProvider(SnapshotProvider provider) override
    {
        _provider = std::move(provider);
    }

private:
    QString _id;
    QString _name;
    // Not owned. joinedScreen() deletes both links together, after the screens that use them.
    PairLink *_other = nullptr;
    QPointer<WerewolfGameScreen> _otherScreen;
    SnapshotProvider _provider;
};

WerewolfScreenState::Inputs inputsFor(const ScreenshotContext &context, const QString &id,
                                      const QString &name)
{
    WerewolfScreenState::Inputs inputs;
    inputs.language = context.language;
    inputs.identity = {id, name, u"linux"_s, u"key-"_s + id};
    // A constant seed keeps whatever the game draws from it the same in each run.
    inputs.seedSource = [] { return quint64(20260618); };
    return inputs;
}

WerewolfGameScreen *localScreen(const ScreenshotContext &context,
                                const std::function<void(WerewolfScreenState &)> &steps)
{
    auto *screen =
        new WerewolfGameScreen(nullptr, inputsFor(context, u"host"_s, u"Mara"_s), {[] {}, [] {}});
    screen->resize(context.width, 900);
    auto &state = screen->state();
    const QStringList names = {u"Mara"_s, u"Jonas"_s, u"Ines"_s, u"Theo"_s, u"Lena"_s, u"Omar"_s};
    for (int i = 0; i < names.size(); ++i)
        state.setName(i, names[i]);
    // The steps run after the names are set, so a step that starts the game starts it with these
    // players, and before the rebuild, so the screen shows their outcome.
    steps(state);
    screen->rebuildNow();
    return screen;
}

// A host with a running game and a joined device; the joined screen is shown.
// The host screen lives as the joined screen's child, hidden.
WerewolfGameScreen *joinedScreen(const ScreenshotContext &context,
                                 const std::function<void(WerewolfScreenState &host)> &hostSteps,
                                 bool join)
{
    auto *hostLink = new PairLink(u"host"_s, u"Mara"_s);
    auto *seatLink = new PairLink(u"seat"_s, u"Jonas"_s);
    auto *seat =
        new WerewolfGameScreen(seatLink, inputsFor(context, u"seat"_s, u"Jonas"_s), {[] {}, {}});
    auto *host = new WerewolfGameScreen(hostLink, inputsFor(context, u"host"_s, u"Mara"_s),
                                        {[] {}, {}}, seat);
    // A child widget would otherwise appear along with its parent and cover part of the picture.
    host->hide();
    hostLink->pairWith(seatLink, seat);
    seatLink->pairWith(hostLink, host);
    // The screens close their rooms while they go; the relays go after them.
    QObject::connect(seat, &QObject::destroyed, qApp, [hostLink, seatLink] {
        // The further turn lets the seat's destructor finish, including the deletion of its child,
        // the host screen. Deleting the links at once could take them from under a screen that is
        // still closing.
        QTimer::singleShot(0, qApp, [hostLink, seatLink] {
            delete hostLink;
            delete seatLink;
        });
    });
    seat->resize(context.width, 900);
    auto &state = host->state();
    const QStringList names = {u"Jonas"_s, u"Mara"_s, u"Ines"_s, u"Theo"_s, u"Lena"_s};
    for (int i = 0; i < names.size(); ++i)
        state.setName(i, names[i]);
    state.removeSeat();
    // The game already runs when the seat scans and joins, so what the seat receives is a table at
    // night.
    state.startGame();
    if (join) {
        // Pointers are captured because capturing the reference by value would copy the whole
        // state. hostSteps is copied for the opposite reason: the timers fire after this function
        // has returned.
        auto *seatState = &seat->state();
        auto *hostState = &state;
        // Three steps on the event loop: scan at once, join the first room found 20 ms later, run
        // the host's steps another 20 ms later. The gaps give the relay's frames, each delivered
        // on a later turn, time to arrive. If no room was found the join is skipped but the host's
        // steps still run. The seat or its state is the timers' context, so pending steps are
        // dropped when it goes.
        QTimer::singleShot(0, seat, [seatState, hostSteps, hostState] {
            spawn(seatState->scanNearbyRooms());
            QTimer::singleShot(20, seatState, [seatState, hostSteps, hostState] {
                if (!seatState->nearbyRooms().isEmpty())
                    seatState->joinNearbyRoom(seatState->nearbyRooms().first());
                QTimer::singleShot(20, seatState,
                                   [hostSteps, hostState] { hostSteps(*hostState); });
            });
        });
    } else {
        // Without a join the seat only looks for rooms, and hostSteps is never called.
        spawn(seat->state().scanNearbyRooms());
    }
    return seat;
}

// Plays the running game on to the given phase with the moderator's autofill.
void playTo(WerewolfScreenState &state, WerewolfPhase phase)
{
    // There has to be a session, so the game must have been started before. The calls follow the
    // order of a round: night, discussion, voting, result.
    auto *session = state.session();
    session->autoFillNightActions();
    session->resolveNight();
    if (phase == WerewolfPhase::dayDiscussion) {
        // One speaker is marked as heard, so the picture shows a discussion under way and not one
        // just opened.
        session->markCurrentSpeakerHeard();
        return;
    }
    session->finishDiscussion();
    session->beginVoting();
    if (phase == WerewolfPhase::voting)
        return;
    // Reached for each phase other than discussion and voting; the votes are filled in and the
    // first vote is resolved.
    session->autoFillVotes();
    session->resolveVote();
}

bool hasSnapshot(QWidget *view)
{
    // The cast is unchecked, so this may only be used for cases whose view is a
    // WerewolfGameScreen.
    return static_cast<WerewolfGameScreen *>(view)->state().shownSnapshot().has_value();
}

QList<ScreenshotCase> werewolfCases()
{
    const QList<int> widths = {420, 720};
    // For screens that are complete when built and wait for nothing from another device.
    const auto always = [](QWidget *) { return true; };
    return {
        {u"werewolf-setup"_s, widths, 1500,
         [](const ScreenshotContext &c) { return localScreen(c, [](WerewolfScreenState &) {}); },
         always},
        {u"werewolf-night"_s, widths, 1400,
         [](const ScreenshotContext &c) {
             return localScreen(c, [](WerewolfScreenState &s) { s.startGame(); });
         },
         always},
        {u"werewolf-discussion"_s, widths, 1250,
         [](const ScreenshotContext &c) {
             return localScreen(c, [](WerewolfScreenState &s) {
                 s.startGame();
                 playTo(s, WerewolfPhase::dayDiscussion);
             });
         },
         always},
        {u"werewolf-voting"_s, widths, 1500,
         [](const ScreenshotContext &c) {
             return localScreen(c, [](WerewolfScreenState &s) {
                 // The variant is chosen before the start, so the game is set up with it.
                 s.setVariant(WerewolfGameVariant::mafia);
                 s.startGame();
                 playTo(s, WerewolfPhase::voting);
             });
         },
         always},
        {u"werewolf-resolved"_s, widths, 1250,
         [](const ScreenshotContext &c) {
             return localScreen(c, [](WerewolfScreenState &s) {
                 s.removeSeat();
                 s.startGame();
                 playTo(s, WerewolfPhase::resolved);
             });
         },
         always},
        {u"werewolf-nearby-rooms"_s, widths, 1500,
         [](const ScreenshotContext &c) {
             return joinedScreen(
                 c, [](WerewolfScreenState &) {}, false);
         },
         [](QWidget *view) {
             // The scan runs on after the screen is returned, so the picture has to wait for its
             // first room.
             return !static_cast<WerewolfGameScreen *>(view)->state().nearbyRooms().isEmpty();
         }},
        {u"werewolf-seat-waiting"_s, widths, 600,
         [](const ScreenshotContext &c) {
             auto inputs = inputsFor(c, u"seat"_s, u"Jonas"_s);
             WerewolfLanRoomAnnouncement room;
             room.room.id = u"local-werewolf"_s;
             room.hostDeviceId = u"host"_s;
             room.hostName = u"Mara"_s;
             // The room to join is given from the start and the link is null, so no snapshot
             // arrives and the seat keeps waiting.
             inputs.initialJoinRoom = room;
             auto *screen = new WerewolfGameScreen(nullptr, inputs, {[] {}, {}});
             screen->resize(c.width, 600);
             return screen;
         },
         always},
        {u"werewolf-seat-night"_s, widths, 1000,
         [](const ScreenshotContext &c) {
             return joinedScreen(
                 c, [](WerewolfScreenState &) {}, true);
         },
         hasSnapshot},
        // The host closed the table: the seat is back at the form, told why
        // at its top, on a phone and on a desktop window.
        {u"werewolf-seat-table-closed"_s, QList<int>{420, 1280}, 800,
         [](const ScreenshotContext &c) {
             // Runs on the host after the seat has joined; the seat learns of it only through the
             // relay.
             return joinedScreen(
                 c, [](WerewolfScreenState &s) { s.resetToSetup(); }, true);
         },
         [](QWidget *view) {
             // The form alone is not enough, as the seat also shows it before joining. The status
             // text tells a closed table from that first state.
             const auto &state = static_cast<WerewolfGameScreen *>(view)->state();
             return state.face() == WerewolfScreenState::Face::setup &&
                    state.lanStatus() == state.strings().lanRoomClosed();
         }},
        {u"werewolf-seat-resolved"_s, widths, 1000,
         [](const ScreenshotContext &c) {
             return joinedScreen(
                 c, [](WerewolfScreenState &s) { playTo(s, WerewolfPhase::resolved); }, true);
         },
         [](QWidget *view) {
             // A snapshot alone is not enough either: the seat first gets one of the night, so the
             // phase is checked as well.
             const auto shown = static_cast<WerewolfGameScreen *>(view)->state().shownSnapshot();
             return shown && shown->phase == WerewolfPhase::resolved;
         }},
    };
}

} // namespace

VANTREL_SCREENSHOTS(werewolfCases);

} // namespace vantrel::screenshots
