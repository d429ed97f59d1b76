// The whole Color Clash game view: it decides from its launch inputs whether
// to offer the mode picker, host a LAN room or join one, owns the engine, the
// sounds and the room host or table client, shows the table, turns the
// player's actions into engine calls (practice, hosting) or hands them to its
// table client (joined), and shows rematches, quick reactions and the seats
// whose devices are away. Frames from peers come in through handleLanFrame().
#pragma once

#include "application/colorclash/color_clash_session_controller.h"
#include "application/colorclash/color_clash_sound_cues.h"
#include "application/colorclash/color_clash_sound_effects.h"
#include "application/gamehub/lan_table_timing.h"
#include "domain/gamehub/lan_game_frame.h"
#include "platform/clock.h"
#include "presentation/gamehub/game_screen_registry.h"
#include "presentation/games/colorclash/color_clash_screen_rules.h"
#include "presentation/games/colorclash/color_clash_table_parts.h"
#include "presentation/texts/transfer_language.h"

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QDialog;
class QStackedLayout;
class QVBoxLayout;

namespace vantrel {

class LanGameLink;
class LanRequestIds;
class ColorClashLanRoomHost;
class ColorClashLanTableClient;
class ColorClashModePicker;
class ColorClashHeader;
class ColorClashStatusBanner;
class ColorClashRecoveryPanel;
class ColorClashTableView;

struct ColorClashScreenDependencies
{
    // The frame relay; none where the screen runs without a network.
    LanGameLink *link = nullptr;
    // The local identity; none before it is loaded.
    std::optional<QString> localDeviceId;
    QString localName = QStringLiteral("Vantrel");
    QString localPublicKey;
    // Silent when none is given.
    std::shared_ptr<ColorClashSoundEffects> sounds;
    // Asks the network who is around again; nothing when not given.
    std::function<QCoro::Task<void>()> refreshDevices;
    ColorClashSessionController::SeedSource seeds = ColorClashSessionController::secureSeeds();
    // The room's and the table's timing, on this clock.
    std::shared_ptr<Clock> clock = Clock::system();
    LanTableTiming timing;
};

// Registers the screen with the game hub under "color_clash".
void registerColorClashGameScreen();

class ColorClashGameScreen : public QWidget, public HostedRoomScreen
{
    Q_OBJECT

public:
    ColorClashGameScreen(TransferLanguage language, ColorClashLaunchInputs inputs,
                         ColorClashScreenDependencies dependencies, std::function<void()> exit,
                         QWidget *parent = nullptr);
    ~ColorClashGameScreen() override;

    // A Color Clash frame from the controller's frame stream. Never throws.
    void handleLanFrame(const LanGameFrame &envelope);
    // The controller's device list changed.
    void handleDevicesChanged();
    // The application came back from suspension.
    void handleResume();
    // The screen's one-line state for the hub's chip.
    std::function<void(const QString &)> onChipText;

    // What the screen shows, for its owner and for tests.
    ColorClashSessionState visibleState() const;
    std::optional<ColorClashLanClientStatus> clientStatus() const;
    bool isHosting() const { return _host != nullptr; }
    bool isShowingModePicker() const;
    ColorClashSessionController &engine() { return *_engine; }
    const ColorClashLanRoomHost *host() const { return _host.get(); }
    const ColorClashLanTableClient *client() const { return _client.get(); }
    ColorClashTableView *table() const { return _table; }
    ColorClashModePicker *modePicker() const { return _picker; }
    ColorClashHeader *header() const { return _header; }
    ColorClashStatusBanner *banner() const { return _banner; }
    ColorClashRecoveryPanel *recoveryPanel() const { return _recovery; }
    const QMap<QString, ColorClashReactionBubble> &reactionBubbles() const { return _bubbles; }
    ColorClashColor selectedPrismColor() const { return _selectedColor; }
    // What the table shows, in a few fields, for scenario tests: how the
    // screen runs, the phase, the turn, the local hand with its playable
    // cards, every seat's count and score, and the seats shown away.
    Q_INVOKABLE QJsonObject scenarioSummary() const;

    // The table's actions, as its buttons and cards raise them.
    void playCard(const ColorClashCard &card);
    void drawCard();
    void passTurn();
    void restartRound();
    void sendQuickReaction(const QString &reactionId);
    void selectPrismColor(ColorClashColor color);
    void startLocalPractice();
    void startLanRoom();
    void openHelp();
    void openSettings();
    void retryLanClientRecovery();
    // The screen's exit; a host with other devices at its table asks first.
    void requestExit();
    bool hostsOtherDevices() const override;
    QCoro::Task<bool> confirmClosingRoom() override;

private:
    void rebuild();
    ColorClashStrings strings() const;
    // The seats the table shows away, hosting or joined.
    QStringList awayPlayerIds() const;
    void play(ColorClashSoundCue cue);
    void playNewLogEntries();

    // Hosting.
    void configureHost();
    void clearHost(bool announceClosed);
    // The close-room question; `answered` gets whether the user chose to close.
    QDialog *askToCloseRoom(std::function<void(bool)> answered);
    int minimumBotsWhileHosting() const;

    // Joining.
    void configureClient();
    void clearClient(bool announceLeave);
    // The host went quiet: the person is told and goes back where they came from.
    void leaveForGoneHost();

    // Reactions.
    void showQuickReaction(const QString &playerId, const QString &eventId,
                           const QString &reactionId);
    void clearQuickReactions();

    void confirmOptionalAction(bool isDraw, std::function<void()> proceed);

    TransferLanguage _language;
    ColorClashLaunchInputs _inputs;
    ColorClashScreenDependencies _deps;
    std::function<void()> _exit;
    std::unique_ptr<ColorClashSessionController> _engine;
    std::shared_ptr<ColorClashSoundEffects> _sounds;
    std::optional<ColorClashLaunchMode> _mode;
    std::unique_ptr<LanRequestIds> _ids;
    ColorClashActionLog _heardLog;
    QString _heardRoom;
    int _heardRound = -1;

    std::unique_ptr<ColorClashLanRoomHost> _host;

    std::unique_ptr<ColorClashLanTableClient> _client;

    QMap<QString, ColorClashReactionBubble> _bubbles;
    QTimer _reactionTimer;
    int _relayedReactions = 0;

    ColorClashColor _selectedColor = ColorClashColor::red;

    QStackedLayout *_stack;
    ColorClashModePicker *_picker;
    QWidget *_game;
    ColorClashHeader *_header;
    ColorClashStatusBanner *_banner;
    ColorClashRecoveryPanel *_recovery;
    ColorClashTableView *_table;
};

} // namespace vantrel
