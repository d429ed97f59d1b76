// The state of the Drawing Telephone screen without its widgets: how the
// screen plays (pass-and-play, hosting a LAN room or joined to one), the
// setup's names, the game, and the LAN room with its frames. The host keeps
// the only full game; a joined device sees only its own turn, cut by the host,
// until the reveal. The screen draws what this holds and calls its actions;
// every change is announced with changed().
//
// A joined device that goes away without leaving must not hold the host's
// round forever: a device whose push fails counts as gone (until it sends a
// frame again), and the host's next round is dealt without the devices that
// left or are gone, so "New round" always gets the room going again.
#pragma once

#include "application/drawingtelephone/drawing_telephone_lan_client_binding.h"
#include "application/drawingtelephone/drawing_telephone_lan_host_binding.h"
#include "domain/drawingtelephone/drawing_telephone_game.h"
#include "domain/drawingtelephone/drawing_telephone_lan_room.h"
#include "domain/gamehub/lan_game_frame.h"

#include <QObject>
#include <QSet>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

namespace vantrel {

class LanFrameOutbox;
class LanGameLink;

// What a joined device knows of its own open turn.
struct DrawingTelephoneViewerAssignment
{
    QString playerId;
    QString chainId;
    int stepIndex = 0;
    DrawingTelephoneStepKind kind = DrawingTelephoneStepKind::prompt;
    std::optional<DrawingTelephoneStep> previousStep; // its submission is the clue

    // "<chain>:<step>:<kind>": two snapshots with the same key show the same turn.
    QString key() const;
    bool operator==(const DrawingTelephoneViewerAssignment &) const = default;
};

// What a joined device knows of the round: the host's cut for one viewer.
struct DrawingTelephoneViewerSnapshot
{
    DrawingTelephonePhase phase = DrawingTelephonePhase::prompting;
    int roundIndex = 0;
    int activeStepIndex = 0;
    int pendingCount = 0;
    QList<DrawingTelephonePlayer> players;
    std::optional<DrawingTelephoneViewerAssignment> assignment;
    std::optional<DrawingTelephoneGame> fullGame; // in the reveal only

    // The player's name, or the id when no player has it.
    QString playerName(const QString &playerId) const;

    // The document the host sends one viewer: its own open turn with its
    // clue before the reveal, the whole game in it.
    static Json toJsonFor(const DrawingTelephoneGame &game, const QString &viewerPlayerId);
    // Throws on a document that cannot be read (the frame is then dropped).
    static DrawingTelephoneViewerSnapshot fromJson(const Json &json);
    // How far the host's game had got: round, step, reveal, then the turns
    // handed in. A later table compares greater.
    std::tuple<int, int, bool, int> progress() const;
};

class DrawingTelephoneSession : public QObject
{
    Q_OBJECT

public:
    enum class LaunchMode
    {
        none,
        localPassAndPlay,
        lanHost,
        lanClient
    };

    struct Identity
    {
        QString id;
        QString name;
    };

    static constexpr int minPlayers = 3;
    static constexpr int maxPlayers = 8;

    // Without a link or an identity only pass-and-play is offered.
    DrawingTelephoneSession(LanGameLink *link, std::optional<Identity> identity,
                            QObject *parent = nullptr);
    // Closes a hosted room.
    ~DrawingTelephoneSession() override;

    // Told true when a room opens and false when it closes.
    std::function<void(bool)> onRoomActivity;
    // Milliseconds since the epoch: the seed of every round, and the room id's clock.
    std::function<qint64()> now;

    bool canHost() const { return _link && _identity; }
    LaunchMode launchMode() const { return _mode; }
    const std::optional<DrawingTelephoneGame> &game() const { return _game; }
    const std::optional<DrawingTelephoneViewerSnapshot> &viewerSnapshot() const
    {
        return _viewerSnapshot;
    }
    const std::optional<DrawingTelephoneLanRoomAnnouncement> &shownRoom() const
    {
        return _shownRoom;
    }
    bool isHosting() const { return bool(_host); }
    bool joined() const { return _joined; }
    bool awaitingHost() const { return _awaitingHost; }
    const std::optional<QString> &notice() const { return _notice; }
    const std::optional<QString> &error() const { return _error; }
    // Joined devices of the hosted room in join order (the host first).
    QList<DrawingTelephonePlayer> lanPlayers() const;
    // Whether other devices sit in the room this device hosts: closing it
    // sends them all away.
    bool hostsOtherDevices() const;
    // Devices whose last push failed and that sent nothing since.
    const QSet<QString> &unreachableDeviceIds() const { return _unreachable; }
    std::optional<Json> currentRoomFrame() const;

    // Setup: the shown count of name fields and the eight names behind them.
    int playerCount() const { return _playerCount; }
    const std::array<QString, maxPlayers> &setupNames() const { return _setupNames; }
    void setSetupName(int index, const QString &name);
    bool canRemovePlayer() const;
    bool canAddPlayer() const;
    void removePlayer();
    void addPlayer();
    bool canStartRound() const;
    QList<DrawingTelephonePlayer> localPlayers() const;

    // The turn a game view shows: the first open turn in game order in
    // pass-and-play, this device's own open turn in a LAN room.
    std::optional<DrawingTelephoneAssignment> shownAssignment() const;
    static std::optional<DrawingTelephoneAssignment>
    openAssignmentFor(const DrawingTelephoneGame &game, const QString &playerId);
    // Chains whose current step is still open (0 in the reveal).
    static int pendingCount(const DrawingTelephoneGame &game);
    QString playerName(const QString &playerId) const;

    // Actions.
    void startLocalPassAndPlay();
    void startLanRoom();
    // A room under ids and a title given from outside: the room a group
    // invitation from this device names, which its members look for.
    void startLanRoom(const QString &roomId, const QString &title);
    void joinLanRoom(const DrawingTelephoneLanRoomAnnouncement &announcement);
    void leaveLanRoom();
    void closeLanRoom();
    void startGame();
    void newRound();
    // A turn played on this device (pass-and-play, or the host's own); the
    // payload is the typed text or the encoded drawing. False when refused
    // (the error says why and the inputs stay).
    bool submit(const DrawingTelephoneAssignment &assignment, const QString &payload);
    // A joined device's turn, handed to the host.
    void sendViewerSubmission(const DrawingTelephoneViewerAssignment &assignment,
                              const QString &payload);
    // Shows a refusal found before anything was sent (an empty sheet).
    void setError(const QString &text);
    // Every frame of the controller's Drawing Telephone stream. Never throws.
    void handleFrame(const LanGameFrame &envelope);

Q_SIGNALS:
    void changed();
    // The prompt, guess and sketch inputs are to be emptied.
    void turnInputsCleared();

private:
    void handleHostFrame(const LanGameFrame &envelope);
    void handleHostSubmitStep(const LanGameFrame &envelope);
    void handleClientFrame(const LanGameFrame &envelope);
    void handleClientGameFrame(const LanGameFrame &envelope);
    DrawingTelephoneGame applySubmission(const Json &frame) const;
    void syncLanPlayersToSetup();
    void broadcastRoomFrame();
    void broadcastGameFrame(const char16_t *type);
    void send(const QString &deviceId, Json frame);
    QList<DrawingTelephonePlayer> presentPlayers() const;
    QString senderName(const LanGameFrame &envelope) const;
    std::optional<QString> knownHostDeviceId() const;
    void clearTurnInputs();
    void notify() { Q_EMIT changed(); }

    LanGameLink *_link;
    // The host's pushes: the seated devices' frames in order, the room
    // frame to the others a few at a time.
    std::unique_ptr<LanFrameOutbox> _outbox;
    std::optional<Identity> _identity;
    LaunchMode _mode = LaunchMode::none;
    std::optional<DrawingTelephoneGame> _game;
    std::unique_ptr<DrawingTelephoneLanHostBinding> _host;
    std::unique_ptr<DrawingTelephoneLanClientBinding> _client;
    std::optional<DrawingTelephoneLanRoomAnnouncement> _shownRoom;
    bool _joined = false;
    bool _awaitingHost = false;
    std::optional<QString> _lanPlayerId;
    // The hosted room's title where it was given (an invited group's).
    QString _roomTitle;
    std::optional<DrawingTelephoneViewerSnapshot> _viewerSnapshot;
    // The progress of the last table taken from the host (the reveal included).
    std::optional<std::tuple<int, int, bool, int>> _hostProgress;
    std::optional<QString> _notice;
    std::optional<QString> _error;
    QSet<QString> _unreachable;
    // Join requests of this screen: its own instance part, counted on across rejoins.
    QString _joinInstance;
    qint64 _nextJoinNumber = 1;
    QTimer _roomTimer;
    int _playerCount = 4;
    std::array<QString, maxPlayers> _setupNames;
};

} // namespace vantrel
