// The home: the one view the root view shows for the application's life. It
// holds the chat dashboard and lays over it the game hub, one window per game
// and the mini-app runtime, and owns the state of which exist and which are
// shown: opening, minimising, resuming and closing games (a running table is
// closed only after its exit confirmation), the Guandan window's four
// presentations, the LAN rooms of the five games with the hub's merged
// snapshot, mini apps opened through their install controller, and group game
// invitations sent from and joined in a group chat.
#pragma once

#include "application/gamehub/game_hub_rooms.h"
#include "domain/core/group_conversation.h"
#include "domain/gamehub/game_launch_invite.h"
#include "domain/miniapps/installed_mini_app_package.h"
#include "domain/miniapps/mini_app_catalog_install_state.h"
#include "platform/async.h"
#include "presentation/gamehub/game_home_screen.h"
#include "presentation/gamehub/game_invite_dialogs.h"
#include "presentation/gamehub/game_screen_registry.h"
#include "presentation/gamehub/game_window.h"
#include "presentation/gamehub/game_window_geometry.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

class MiniAppInstallController;
class TransferAppController;

// How a game is opened: a room to join or to host, and whether its exit
// returns to the hub.
struct GameOpenOptions
{
    std::optional<GameRoomLaunch> joinRoom;
    std::optional<GameRoomLaunch> hostRoom;
    QString hostRoomTitle;
    QString variant;
    bool returnToGameHome = false;
    // The running table it replaces was confirmed to be left.
    bool confirmed = false;
};

class VantrelHome : public QWidget
{
    Q_OBJECT

public:
    using SnapshotFuture = Completer<GameHomeSnapshot>;

    struct Inputs
    {
        TransferAppController *controller = nullptr;
        // The root view's current hub snapshot; replaced whenever it reloads.
        std::optional<SnapshotFuture> gameHomeSnapshot;
        std::function<void()> onRefreshGameHomeSnapshot;
        std::shared_ptr<MiniAppInstallController> miniAppInstallController;
        // The folders the activity-suite preview may serve, in the order they
        // are tried; when not given, the sample in the program's installed
        // data folder, then the copy of its own resources.
        std::function<QStringList()> activitySuiteSampleFolders;
    };

    enum class GuandanMode
    {
        fullscreen,
        floating,
        split,
    };

    // What the home keeps of one game's window.
    struct GameWindowState
    {
        bool open = false;
        // Shown (for Guandan: not minimised).
        bool visible = false;
        // Listed as a running session in the hub.
        bool roomActive = false;
        // The hub is shown again when the game exits.
        bool returnToGameHome = false;
        std::optional<GameRoomLaunch> joinRoom;
        std::optional<GameRoomLaunch> hostRoom;
        QString hostRoomTitle;
        QString variant;
        std::optional<QDateTime> lastActiveAt;
        // The screen sits at another device's table: its exit closes nothing
        // of others'.
        bool seatedAtOtherTable = false;
    };

    struct GuandanWindow
    {
        GuandanMode mode = GuandanMode::fullscreen;
        std::optional<QPointF> floatingOffset;
        std::optional<QSizeF> floatingSize;
        // Set once the person drags the chip; until then it keeps to its corner.
        std::optional<QPointF> minimizedOffset;
        qreal splitRatio = 0.5;
    };

    explicit VantrelHome(Inputs inputs, QWidget *parent = nullptr);
    ~VantrelHome() override;

    // The home built again with new inputs.
    void setInputs(Inputs inputs);
    // The dashboard's widget, the bottom layer (or the left of the split row),
    // and how it keeps a band at its foot free for the narrow chip (in pixels;
    // 0 frees it again).
    void setDashboard(QWidget *dashboard, std::function<void(int height)> keepFootBandFree = {});
    // The safe-area padding at the top and bottom (none on the desktop).
    void setInsets(ViewInsets insets);

    // The dashboard's three game actions.
    void openGameHome();
    QCoro::Task<void> startGroupGame(GroupConversation group);
    void joinGameInvite(const GameLaunchInvite &invite);

    // The hub's actions.
    void closeGameHome();
    void refreshGameHome();
    void openGamePackage(const GamePackageManifest &package);
    void resumeGameHomeSession(const RecentGameSessionSummary &session);
    void joinGameHomeRoom(const NearbyGameRoomSummary &room);

    // Opening games; a game that is open already is shown with the new room.
    using OpenOptions = GameOpenOptions;
    void openGame(LanGame game, OpenOptions options = OpenOptions());
    // Hides a game that keeps running (a Guandan table to its chip; Guandan
    // without a table closes).
    void minimizeGame(LanGame game);
    // Shows a hidden game again.
    void resumeGame(LanGame game);
    // Ends a game; a running Guandan table and a Texas Hold'em table shared
    // with other devices ask first.
    void requestExitGame(LanGame game);
    void exitGame(LanGame game);

    // Guandan's presentations.
    void showFullscreenGuandan();
    void showFloatingGuandan();
    void showSplitGuandan();
    void moveFloatingGuandan(QPointF step);
    void resizeFloatingGuandan(QPointF step);
    void moveMinimizedGuandan(QPointF step);
    // The chip's tap: the window of its mode again.
    void resumeGuandanWindow();
    void dragSplitDivider(qreal step);

    // Mini apps.
    QCoro::Task<void> openMiniAppPackage(GamePackageManifest package,
                                         std::optional<GameRoomLaunch> roomIntent = {});
    void closeMiniAppPackage();
    QCoro::Task<void> refreshMiniAppInstallStates();
    void setMiniAppInstallState(const MiniAppCatalogInstallState &state);
    QHash<QString, QString> miniAppInstallStatusLabels(TransferLanguage language) const;
    static QString miniAppInstallStatusLabel(const MiniAppCatalogInstallState &state,
                                             TransferLanguage language);
    // The activity suite served straight from its sample folder, installed
    // nowhere; a message says so when the sample is not there.
    void openActivitySuitePreview();
    std::optional<InstalledMiniAppPackage> activitySuitePreviewPackage() const;
    static std::optional<QString> firstExistingDirectory(const QStringList &paths);
    static QString activitySuitePreviewId()
    {
        return QStringLiteral("com.vantrel.games.activity-suite");
    }

    // What tests and the screenshots look at.
    bool isGameHomeVisible() const { return _gameHomeVisible; }
    const GameWindowState &gameState(LanGame game) const { return _games[std::size_t(game)]; }
    const GuandanWindow &guandanWindow() const { return _guandan; }
    GameWindow *gameWindow(LanGame game) const { return _windows[std::size_t(game)]; }
    GameHomeScreen *gameHomeScreen() const { return _hub; }
    QWidget *miniAppScreen() const { return _miniAppScreen; }
    bool isSplitRowShown() const;
    bool isCompact() const { return isCompactHomeWidth(width()); }
    GameHubRooms &rooms() { return *_rooms; }
    TransferLanguage language() const;
    // The hub's snapshot as shown: the last that arrived, merged with this
    // home's rooms and running sessions.
    std::optional<GameHomeSnapshot> displayedSnapshot() const;
    const QHash<QString, MiniAppCatalogInstallState> &miniAppInstallStates() const
    {
        return _miniAppInstallStates;
    }
    // The running sessions the hub lists for this device.
    QList<RecentGameSessionSummary> localSessions() const;
    // Which confirmation leaving the game asks: Guandan one; Texas Hold'em
    // one while another device sits at its table, or it sits at another
    // device's table (saying it closes nothing); none otherwise.
    std::optional<GameExitConfirmation> exitConfirmationFor(LanGame game) const;
    // Where exit confirmations are asked; a test answers them.
    using ExitConfirmation = std::function<QCoro::Task<bool>(LanGame game)>;
    void setExitConfirmation(ExitConfirmation confirm) { _confirmExit = std::move(confirm); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    GameWindowState &state(LanGame game) { return _games[std::size_t(game)]; }
    void setRoomActive(LanGame game, bool active);
    // Leaving Guandan asks first, and its chip stays, only while this holds.
    bool isGuandanTableRunning() const;
    void watchSnapshot(SnapshotFuture future);
    QCoro::Task<void> awaitSnapshot(SnapshotFuture future);
    QCoro::Task<std::optional<GameHomeSnapshot>> currentSnapshot();
    QCoro::Task<bool> confirmExit(LanGame game);
    QCoro::Task<void> confirmAndExit(LanGame game);
    QCoro::Task<void> confirmAndReopen(LanGame game, OpenOptions options);
    // Asks the host of a room others sit in (its screen's own question).
    QCoro::Task<void> askHostAndReopen(LanGame game, OpenOptions options);
    void showMessage(const QString &text);
    // Layers follow the state.
    void build();
    void scheduleHubUpdate();
    void updateHub();
    void ensureWindow(LanGame game);
    template<typename T> void drop(QPointer<T> &layer);
    void dropWindow(LanGame game);
    void presentGuandan(bool compact);
    void place();
    GameScreenContext contextFor(LanGame game);

    // Invitations.
    QCoro::Task<void> joinGameInviteAsync(GameLaunchInvite invite);
    QCoro::Task<GameLaunchInvite> createGameLaunchInvite(std::optional<QString> variant,
                                                         GroupConversation group,
                                                         GamePackageManifest package);
    QCoro::Task<void> openGameInvitePackage(GamePackageManifest package, GameLaunchInvite invite);
    bool isLocalGameInviteHost(const GameLaunchInvite &invite) const;
    // The room an invitation's Join opens: a listed one, else one rebuilt
    // from the invitation; `answer` is the host's when it keeps the room from
    // opening (it runs no table of the game, or the listed host is silent).
    struct InviteRoom
    {
        std::optional<GameRoomLaunch> room;
        std::optional<GameHubRooms::HostAnswer> answer;
    };
    QCoro::Task<InviteRoom> roomForInvite(LanGame game, GameLaunchInvite invite);

    Inputs _inputs;
    std::unique_ptr<GameHubRooms> _rooms;
    ViewInsets _insets;
    bool _gameHomeVisible = false;
    std::array<GameWindowState, 5> _games{};
    GuandanWindow _guandan;
    std::array<QPointer<GameWindow>, 5> _windows{};
    // Windows dropped per game: a window's calls count only while none was
    // dropped since it was made.
    std::array<quint64, 5> _windowsDropped{};
    // Layers dropped and not yet deleted, which go first with the home.
    std::vector<QPointer<QWidget>> _dropped;
    QPointer<QWidget> _dashboard;
    std::function<void(int height)> _keepFootBandFree;
    int _footBand = 0;
    QPointer<GameHomeScreen> _hub;
    QPointer<MinimizedGameChip> _chip;
    QPointer<SplitDivider> _divider;
    QPointer<QWidget> _miniAppScreen;
    std::optional<GameRoomLaunch> _activeMiniAppRoom;
    // The installed form of the open mini app (or the preview's record),
    // which its runtime screen serves; the runtime layer exists while it does.
    std::shared_ptr<const InstalledMiniAppPackage> _activeMiniAppPackage;
    QHash<QString, MiniAppCatalogInstallState> _miniAppInstallStates;
    std::optional<SnapshotFuture> _watchedSnapshot;
    std::optional<GameHomeSnapshot> _lastSnapshot;
    bool _snapshotFailed = false;
    bool _hubUpdateQueued = false;
    ExitConfirmation _confirmExit;
    // Last, so it goes first as the home goes: waits it owns end while the
    // home is still whole, and a frame that checks it after a wait sees the
    // home gone (a QWidget says "destroyed" only once its own part is gone).
    QObject _lifetime;
};

} // namespace vantrel
