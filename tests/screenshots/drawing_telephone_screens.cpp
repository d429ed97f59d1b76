// The Drawing Telephone screen in each of its states: the mode picker, the
// pass-and-play setup, the hosted lobby, the prompt, drawing and guess turns,
// the reveal, and a joined device's views. Devices talk over a small in-process
// relay so the LAN states are the real ones. Its texts are fixed English.
#include "application/drawingtelephone/drawing_telephone_lan_client_binding.h"
#include "application/gamehub/lan_game_link.h"
#include "presentation/games/drawingtelephone/drawing_telephone_game_screen.h"
#include "screenshot_registry.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMap>
#include <QTimer>
#include <cmath>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace vantrel::screenshots {

namespace {

// Puts the game's screens into each state by playing real sessions rather than faking their data.
// localScreen plays a pass-and-play game until a predicate stops it; lanScreen joins several
// screens through a Relay, runs an action on them and returns one. A frame sent over a RelayLink
// is only queued and reaches the other session when events are processed, so settle has to run
// between a step and any code that relies on its effect. The relay owns its links but only borrows
// the sessions, which belong to the screens.
class Relay;

// One device's end of the relay. It keeps a reference to the relay, which also owns it, so the
// reference holds for as long as the link exists. The two members that look into the relay are
// defined further down, where that class is complete.
class RelayLink : public LanGameLink
{
public:
    RelayLink(Relay &relay, QString id, QString name)
        : _relay(relay), _id(std::move(id)), _name(std::move(name))
    {
    }
    RemoteDevice device() const
    {
        RemoteDevice device;
        device.id = _id;
        device.name = _name;
        // Derived from the id, as in key-device-1. sendFrame builds its key by the same rule, so
        // the key on a frame matches the one listed for its sender; change both together.
        device.publicKey = u"key-"_s + _id;
        return device;
    }
    QList<RemoteDevice> devices() const override;
    QCoro::Task<void> sendFrame(RemoteDevice device, Json frame) override;
    // Nothing can be fetched over this link and the snapshot provider is dropped, so sendFrame is
    // the one way for a frame to travel.
    QCoro::Task<std::optional<Json>> fetchFrame(RemoteDevice) override { co_return std::nullopt; }
    void setSnapshotProvider(SnapshotProvider) override {}

private:
    Relay &_relay;
    QString _id;
    QString _name;
};

// Devices of one screenshot; frames reach their sessions on a later turn.
class Relay
{
public:
    // Frees the links handed out by add. The sessions are not deleted here because the screens own
    // them.
    ~Relay() { qDeleteAll(links); }
    // The relay keeps ownership of the link it returns. Each id may be added once only: a repeat
    // would replace the first link in the map and be listed twice in the order.
    RelayLink *add(const QString &id, const QString &name)
    {
        auto *link = new RelayLink(*this, id, name);
        links.insert(id, link);
        order.append(id);
        return link;
    }
    // One pass is not enough, because handling a frame may send an answer, which is queued for a
    // later turn. Twenty passes let such exchanges run out, and the fixed count ends the wait even
    // if timers keep firing.
    void settle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    QMap<QString, RelayLink *> links;
    // Keeps the order in which devices were added, since the map itself sorts by id.
    QStringList order;
    // Borrowed pointers by device id. lanScreen fills the map and empties it when the shown screen
    // is destroyed.
    QMap<QString, DrawingTelephoneSession *> sessions;
};

// Lists the other devices in the order they were added, leaving out the asking one: of three,
// device-1 sees device-0 and device-2.
QList<RemoteDevice> RelayLink::devices() const
{
    QList<RemoteDevice> list;
    for (const QString &id : _relay.order) {
        if (id != _id)
            list.append(_relay.links.value(id)->device());
    }
    return list;
}

// Finishes as soon as delivery is queued, so the sender learns nothing about whether the frame
// arrived.
QCoro::Task<void> RelayLink::sendFrame(RemoteDevice device, Json frame)
{
    LanGameFrame envelope;
    envelope.senderDeviceId = _id;
    envelope.senderName = _name;
    envelope.senderPublicKey = u"key-"_s + _id;
    // Writing the frame out as text and parsing it again gives the receiver what a network would
    // deliver: only what survives as JSON, and nothing shared with the sender's object.
    envelope.frame = parseJson(compactJson(frame));
    Relay *relay = &_relay;
    const QString target = device.id;
    // The timer fires after this coroutine has ended, so the lambda holds copies and a pointer to
    // the relay, not to the link. The session is looked up on delivery, and a frame for a device
    // that has none by then is dropped.
    QTimer::singleShot(0, [relay, target, envelope] {
        if (DrawingTelephoneSession *session = relay->sessions.value(target))
            session->handleFrame(envelope);
    });
    co_return;
}

// Draws a face, a smile and a hat and returns them encoded as a submission's payload. The shift
// moves everything sideways only: with 10 the centre of the face goes from x 120 to 130, which
// keeps the drawings of different turns apart.
QString sampleDrawing(int shift)
{
    SketchStroke face;
    face.color = kSketchInks[0];
    // Twenty-five points in steps of 15 degrees. The last one falls on the first, which closes the
    // circle; stopping at 23 would leave a gap.
    for (int i = 0; i <= 24; ++i) {
        const double angle = i * 2 * 3.14159265 / 24;
        face.points.append({120 + shift + 60 * std::cos(angle), 110 + 60 * std::sin(angle)});
    }
    SketchStroke smile{
        kSketchInks[1], 7, {{95.0 + shift, 125}, {120.0 + shift, 145}, {145.0 + shift, 125}}};
    SketchStroke hat{
        kSketchInks[3], 9, {{70.0 + shift, 55}, {120.0 + shift, 10}, {170.0 + shift, 55}}};
    return encodeDrawing({face, smile, hat});
}

// Replays a sample drawing through the board's own stroke calls, as if someone drew it. Ink and
// width are set before each stroke starts so that the stroke begins with them.
void fillBoard(SketchBoard &board)
{
    for (const SketchStroke &stroke : decodeDrawing(sampleDrawing(20))) {
        board.setInk(stroke.color);
        board.setWidth(stroke.width);
        board.startStroke(stroke.points.first());
        // The first point was already used to start the stroke, so only the rest are appended.
        for (const QPointF &point : stroke.points.mid(1))
            board.appendPoint(point);
        board.finishStroke();
    }
}

// A prompt of one unbroken word, as someone may well write.
QString longWordPrompt()
{
    // No space anywhere, so the text offers no break between words. The emoji takes two UTF-16
    // units, which makes the string 152 units long for 151 visible characters.
    return QString(150, u'a') + u"🐉"_s;
}

// A pass-and-play screen played until `stop` says so; the first prompt is
// `firstPrompt` when given.
QWidget *localScreen(const std::function<bool(DrawingTelephoneGameScreen &)> &stop,
                     const QString &firstPrompt = {})
{
    auto *screen = new DrawingTelephoneGameScreen({});
    DrawingTelephoneSession &session = screen->session();
    session.startLocalPassAndPlay();
    const QStringList names = {u"Mara"_s, u"Jun"_s, u"Priya"_s, u"Tomás"_s};
    for (int i = 0; i < 4; ++i)
        session.setSetupName(i, names[i]);
    // Comes after the names are filled in, so that the players enter the game under them.
    session.startGame();
    const QStringList texts = {u"A wizard making pancakes"_s, u"A cat riding a bicycle"_s,
                               u"Robot watering flowers"_s, u"Dragon at the dentist"_s};
    int turn = 0;
    // The predicate is asked before each submission. One that is true at once leaves the very
    // first turn on screen; one that is never true lets the game run until no assignment is shown,
    // which is the reveal.
    while (!stop(*screen)) {
        const auto assignment = session.shownAssignment();
        if (!assignment)
            break;
        // Drawing turns get a sketch shifted by ten for each turn. Other turns take the four texts
        // in rotation, so turn 5 would use the second one. The given first prompt replaces the
        // text on turn 0 only.
        const QString payload = assignment->kind == DrawingTelephoneStepKind::drawing
                                    ? sampleDrawing(turn * 10)
                                : turn == 0 && !firstPrompt.isEmpty() ? firstPrompt
                                                                      : texts[turn % texts.size()];
        session.submit(*assignment, payload);
        ++turn;
    }
    return screen;
}

// The id must be the one the link was added under, since sessions are registered and frames
// addressed by it. The model only points to the link; the relay keeps owning it.
DrawingTelephoneGameScreen::Model modelFor(RelayLink *link, const QString &id, const QString &name)
{
    DrawingTelephoneGameScreen::Model model;
    model.link = link;
    model.identity = DrawingTelephoneSession::Identity{id, name};
    return model;
}

// A hosted room with `guests` joined devices; `view` picks whose screen is
// shown (0 the host) and what happens before.
QWidget *lanScreen(int guests, int view,
                   const std::function<void(QList<DrawingTelephoneGameScreen *> &, Relay &)> &act)
{
    // Relays live as long as the tool: frames may still be under way when a
    // screen goes, and they then find no session.
    static std::vector<std::unique_ptr<Relay>> relays;
    relays.push_back(std::make_unique<Relay>());
    // The plain pointer stays valid when the vector grows, because that moves the unique_ptrs and
    // not the relays they hold.
    Relay *relay = relays.back().get();
    // Four names, so at most three guests can join the host.
    const QStringList names = {u"Mara's laptop"_s, u"Jun"_s, u"Priya"_s, u"Tomás"_s};
    QList<DrawingTelephoneGameScreen *> screens;
    // Runs to guests inclusive, because device-0 is the host: two guests make three screens.
    for (int i = 0; i <= guests; ++i) {
        const QString id = u"device-"_s + QString::number(i);
        RelayLink *link = relay->add(id, names[i]);
        auto *screen = new DrawingTelephoneGameScreen(modelFor(link, id, names[i]));
        // Registered before the room opens, since frames sent to a device without a session are
        // dropped.
        relay->sessions.insert(id, &screen->session());
        screens.append(screen);
    }
    screens[0]->session().startLanRoom();
    relay->settle();
    // A separate reader turns the host's current room frame into the room entry that joining asks
    // for, so the guests need not have discovered the room themselves. The host's room must be
    // open here, as both the frame and the first entry are used without a check.
    DrawingTelephoneLanClientBinding reader;
    LanGameFrame frame;
    frame.senderDeviceId = u"device-0"_s;
    frame.frame = *screens[0]->session().currentRoomFrame();
    reader.handleFrame(frame);
    for (int i = 1; i <= guests; ++i)
        screens[i]->session().joinLanRoom(reader.rooms().first());
    // Lets the joins reach the host before the action runs, so it starts from a room with everyone
    // in it.
    relay->settle();
    act(screens, *relay);
    relay->settle();
    QWidget *shown = screens[view];
    // The other screens become children of the shown one: their sessions stay alive and go on
    // answering while it is pictured, and they are deleted along with it. They are hidden so as
    // not to cover it.
    for (int i = 0; i < screens.size(); ++i) {
        if (i != view)
            screens[i]->setParent(shown), screens[i]->hide();
    }
    // The relay outlives the screens, so its session pointers have to go with them; otherwise a
    // frame still queued would be handed to a deleted session.
    QObject::connect(shown, &QObject::destroyed, [relay] { relay->sessions.clear(); });
    return shown;
}

// Leaves the room as it is once the guests have joined.
void noAction(QList<DrawingTelephoneGameScreen *> &, Relay &) {}

// Three play a round to its reveal, the last leaves, and the first guest
// asks for another round, which two can't play.
void againWithTwoLeft(QList<DrawingTelephoneGameScreen *> &screens, Relay &relay)
{
    DrawingTelephoneSession &host = screens[0]->session();
    host.startGame();
    relay.settle();
    // Each pass lets every player with an assignment answer and then delivers the answers, which
    // brings the next step. The limit of eight ends the loop even if the reveal is never reached.
    for (int step = 0; step < 8 && host.game()->phase() != DrawingTelephonePhase::reveal; ++step) {
        if (const auto turn = host.shownAssignment())
            host.submit(*turn, u"Moon made of cheese"_s);
        for (int i = 1; i < screens.size(); ++i) {
            DrawingTelephoneSession &guest = screens[i]->session();
            // A guest knows the game only through the snapshot the host sent. It may have none, or
            // one without a task for this guest, and is then passed over.
            if (const auto &snapshot = guest.viewerSnapshot(); snapshot && snapshot->assignment) {
                const bool drawing =
                    snapshot->assignment->kind == DrawingTelephoneStepKind::drawing;
                guest.sendViewerSubmission(*snapshot->assignment,
                                           drawing ? sampleDrawing(i * 10) : u"A kite"_s);
            }
        }
        relay.settle();
    }
    // Needs at least two guests. The departure is delivered before the request below, so the host
    // already counts two players when it is asked; the request itself travels in the settle that
    // lanScreen does after the action.
    screens[2]->session().leaveLanRoom();
    relay.settle();
    screens[1]->session().newRound();
}

QList<ScreenshotCase> drawingTelephoneCases()
{
    const QList<int> widths{420, 900};
    QList<ScreenshotCase> cases;
    cases.append({u"drawing-telephone-mode-picker"_s, widths, 1000,
                  [](const ScreenshotContext &) { return new DrawingTelephoneGameScreen({}); }});
    cases.append(
        {u"drawing-telephone-mode-picker-lan"_s, widths, 1000, [](const ScreenshotContext &) {
             // A host without guests, whose room is closed and left again. That leads back to the
             // picker of a screen that has a link, unlike the case above, whose screen is built
             // from an empty model.
             return lanScreen(0, 0, [](auto &screens, Relay &) {
                 screens[0]->session().closeLanRoom();
                 screens[0]->session().leaveLanRoom();
             });
         }});
    // A desktop window: the choices show under the cover without scrolling.
    cases.append({u"drawing-telephone-mode-picker-desktop"_s, QList<int>{1280, 1920}, 860,
                  [](const ScreenshotContext &) { return new DrawingTelephoneGameScreen({}); }});
    cases.append({u"drawing-telephone-setup"_s, widths, 1000, [](const ScreenshotContext &) {
                      auto *screen = new DrawingTelephoneGameScreen({});
                      screen->session().startLocalPassAndPlay();
                      // Shows the setup with one player more than it starts with.
                      screen->session().addPlayer();
                      return screen;
                  }});
    cases.append({u"drawing-telephone-lan-lobby"_s, widths, 1000,
                  [](const ScreenshotContext &) { return lanScreen(3, 0, noAction); }});
    cases.append({u"drawing-telephone-prompt-turn"_s, widths, 1000, [](const ScreenshotContext &) {
                      // Stops before anything is submitted, which leaves the first player's prompt
                      // on screen.
                      return localScreen([](auto &) { return true; });
                  }});
    // The turns also at a desktop window's size: the whole turn fits 860 high.
    const QList<int> turnWidths{420, 900, 1280};
    cases.append(
        {u"drawing-telephone-drawing-turn"_s, turnWidths, 860, [](const ScreenshotContext &) {
             auto *screen = localScreen([](DrawingTelephoneGameScreen &s) {
                 return s.session().game()->phase() == DrawingTelephonePhase::drawing;
             });
             // localScreen returns the game screen it created as a plain QWidget, which is why the
             // cast back holds.
             fillBoard(static_cast<DrawingTelephoneGameScreen *>(screen)->board());
             return screen;
         }});
    cases.append(
        {u"drawing-telephone-guess-turn"_s, turnWidths, 860, [](const ScreenshotContext &) {
             return localScreen([](DrawingTelephoneGameScreen &s) {
                 return s.session().game()->phase() == DrawingTelephonePhase::guessing;
             });
         }});
    cases.append({u"drawing-telephone-reveal"_s, widths, 1000, [](const ScreenshotContext &) {
                      // Never asks to stop, so the turns are played to the end.
                      return localScreen([](auto &) { return false; });
                  }});
    // A prompt of one long word: the player who draws it still has the whole
    // sheet and its Submit button, and the reveal stays inside the window.
    cases.append(
        {u"drawing-telephone-long-word-turn"_s, turnWidths, 860, [](const ScreenshotContext &) {
             return localScreen(
                 [](DrawingTelephoneGameScreen &s) {
                     // Finds the turn that follows the long prompt, whoever has it, by comparing
                     // the previous step's payload. The first turn has no earlier submission to
                     // compare, so each link of the chain is tested before it is used.
                     const auto turn = s.session().shownAssignment();
                     return turn && turn->previousStep && turn->previousStep->submission &&
                            turn->previousStep->submission->payload == longWordPrompt();
                 },
                 longWordPrompt());
         }});
    cases.append(
        {u"drawing-telephone-long-word-reveal"_s, widths, 1000, [](const ScreenshotContext &) {
             return localScreen([](auto &) { return false; }, longWordPrompt());
         }});
    cases.append({u"drawing-telephone-joined-room"_s, widths, 1000,
                  [](const ScreenshotContext &) { return lanScreen(2, 1, noAction); }});
    // A joined device whose host closed the room: one heading says why.
    cases.append({u"drawing-telephone-room-closed"_s, widths, 1000, [](const ScreenshotContext &) {
                      return lanScreen(2, 1, [](auto &screens, Relay &) {
                          screens[0]->session().closeLanRoom();
                      });
                  }});
    // Two left after a round: the guest's "Again" is answered in words, and
    // the host is told who asked and why no round comes.
    cases.append({u"drawing-telephone-again-refused-host"_s, widths, 1000,
                  [](const ScreenshotContext &) { return lanScreen(2, 0, againWithTwoLeft); }});
    cases.append({u"drawing-telephone-again-refused-guest"_s, widths, 1000,
                  [](const ScreenshotContext &) { return lanScreen(2, 1, againWithTwoLeft); }});
    cases.append({u"drawing-telephone-client-turn"_s, widths, 1000, [](const ScreenshotContext &) {
                      return lanScreen(2, 1, [](auto &screens, Relay &relay) {
                          screens[0]->session().startGame();
                          relay.settle();
                      });
                  }});
    cases.append(
        {u"drawing-telephone-client-waiting"_s, widths, 1000, [](const ScreenshotContext &) {
             return lanScreen(2, 1, [](auto &screens, Relay &relay) {
                 screens[0]->session().startGame();
                 relay.settle();
                 DrawingTelephoneSession &guest = screens[1]->session();
                 // Used without a check: the settle above must already have brought the guest its
                 // snapshot with the first assignment. The guest's answer is sent and the other
                 // players have given none, so this guest is left waiting.
                 guest.sendViewerSubmission(*guest.viewerSnapshot()->assignment,
                                            u"Moon made of cheese"_s);
             });
         }});
    cases.append({u"drawing-telephone-host-waiting"_s, widths, 1000, [](const ScreenshotContext &) {
                      return lanScreen(2, 0, [](auto &screens, Relay &relay) {
                          screens[0]->session().startGame();
                          relay.settle();
                          DrawingTelephoneSession &host = screens[0]->session();
                          // Only the host has answered, so the round can't move on and the host's
                          // screen shows the wait for its two guests.
                          host.submit(*host.shownAssignment(), u"Moon made of cheese"_s);
                      });
                  }});
    return cases;
}

} // namespace

VANTREL_SCREENSHOTS(drawingTelephoneCases);

} // namespace vantrel::screenshots
