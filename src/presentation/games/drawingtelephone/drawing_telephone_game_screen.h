// The one screen of Drawing Telephone: the choice of how to play, the setup
// of 3 to 8 names (or the LAN lobby), each turn with its clue and its prompt,
// sketch or guess, the waiting views, the joined-room view, and the gallery
// reveal. Its state and LAN play live in DrawingTelephoneSession; the screen
// draws it and passes the user's actions on. Its texts are fixed English.
#pragma once

#include "application/drawingtelephone/drawing_telephone_session.h"
#include "presentation/gamehub/game_screen_registry.h"
#include "presentation/games/drawingtelephone/sketch_pad.h"
#include <QJsonObject>

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace vantrel {

class DrawingTelephoneGameScreen : public QWidget, public HostedRoomScreen
{
    Q_OBJECT

public:
    struct Model
    {
        LanGameLink *link = nullptr;
        std::optional<DrawingTelephoneSession::Identity> identity;
        // A room to join right after the screen is first shown.
        std::optional<DrawingTelephoneLanRoomAnnouncement> joinRoom;
        // A room to host from the start under this id and title: the room
        // of a group invitation this device sent.
        std::optional<QString> hostRoomId;
        QString hostRoomTitle;
        std::function<void()> onExit;
        std::function<void(bool)> onRoomActivity;
        std::function<void(const QString &)> onChipText;
        // The LAN room's clock and bounds.
        DrawingTelephoneSession::Options sessionOptions;
    };

    explicit DrawingTelephoneGameScreen(Model model, QWidget *parent = nullptr);
    ~DrawingTelephoneGameScreen() override;

    DrawingTelephoneSession &session() { return *_session; }
    bool hostsOtherDevices() const override { return _session->hostsOtherDevices(); }
    QCoro::Task<bool> confirmClosingRoom() override;
    // What the screen shows, in a few fields, for scenario tests: how it
    // runs, the players, the round's phase and the local turn's kind, the
    // strokes on the sheet, the players shown away, the notice, and at the
    // reveal what every chain holds.
    Q_INVOKABLE QJsonObject scenarioSummary() const;
    SketchBoard &board() { return _board; }
    QPlainTextEdit *promptField() const { return _prompt; }
    QPlainTextEdit *guessField() const { return _guess; }
    QLineEdit *nameField(int index) const { return _names[index]; }

    static constexpr int textLimit = 160;
    // From this width a turn shows its clue beside its input.
    static constexpr int wideTurnFrom = 900;

    // The phase's title ("Prompt Round", ... "Gallery Reveal").
    static QString phaseTitle(DrawingTelephonePhase phase);
    static QString assignmentVerb(DrawingTelephoneStepKind kind);
    // The first character (a whole grapheme) in upper case.
    static QString initialOf(const QString &name);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    // What the shown view depends on, apart from the status lines.
    QString signature() const;
    QString stripsSignature() const;
    QWidget *buildModePicker();
    QWidget *buildSetup();
    QWidget *buildLanHostPanel();
    QWidget *buildGame(const DrawingTelephoneGame &game);
    QWidget *buildWaiting(DrawingTelephonePhase phase, const QString &line, const QString &subline);
    QWidget *buildReveal(const DrawingTelephoneGame &game);
    QWidget *buildJoinedRoom();
    QWidget *buildViewerGame(const DrawingTelephoneViewerSnapshot &snapshot);
    QWidget *buildTurnHeader(const QString &name, const QString &title, const QString &detail);
    QWidget *buildPreviousClue(const std::optional<DrawingTelephoneStep> &previous);
    QWidget *buildInput(DrawingTelephoneStepKind kind, const std::function<void()> &submit);
    QWidget *buildTopBar(const QString &title);
    QWidget *buildCover(bool veiled);
    // A turn: header, clue, input and status lines, in one column or two.
    QWidget *buildTurn(QWidget *header, const std::optional<DrawingTelephoneStep> &previous,
                       DrawingTelephoneStepKind kind);
    // The status lines of a turn, filled in place.
    void fillStrips();
    std::optional<QString> noticeText() const;
    std::optional<QString> errorText() const;
    // The names of the players shown away.
    QStringList awayNames() const;
    void submitTurn();
    // The text or the encoded drawing of the turn; nothing when the sheet is empty.
    std::optional<QString> turnPayload(DrawingTelephoneStepKind kind);
    void clearTurnInputs();
    // The Close button: asks first when others sit in the hosted room.
    void closeScreen();
    void closeNow();
    void releaseFields();

    Model _model;
    SketchBoard _board;
    DrawingTelephoneSession *_session;
    QPlainTextEdit *_prompt;
    QPlainTextEdit *_guess;
    std::array<QLineEdit *, DrawingTelephoneSession::maxPlayers> _names{};
    QPointer<SketchPad> _pad;
    QScrollArea *_scroll;
    QWidget *_topBar = nullptr;
    QVBoxLayout *_root;
    QString _shownSignature;
    QString _shownStrips;
    QPointer<QWidget> _strips;
    bool _wide = false;
};

// Makes the screen known to the game hub under "drawing_telephone".
void registerDrawingTelephoneGameScreen();

} // namespace vantrel
