// The views around the Color Clash table: the mode picker, the header, the
// LAN status banner and recovery panel, the rules and settings sheets and the
// question before an optional draw or pass. They hold no game state; every
// effect leaves through the callbacks the screen gives them.
#pragma once

#include "domain/colorclash/color_clash_room_settings.h"
#include "domain/colorclash/color_clash_session_state.h"
#include "presentation/texts/color_clash_strings.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QCheckBox;

namespace vantrel {

class ColorClashModePicker : public QWidget
{
    Q_OBJECT

public:
    struct Callbacks
    {
        std::function<void()> createLanRoom;
        std::function<void()> practiceWithBots;
        std::function<void()> close;
    };

    explicit ColorClashModePicker(QWidget *parent = nullptr);
    void setCallbacks(Callbacks callbacks) { _callbacks = std::move(callbacks); }
    void apply(const ColorClashStrings &strings);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Callbacks _callbacks;
    QLabel *_title;
    QLabel *_subtitle;
    QToolButton *_close;
    QWidget *_panel;
    QWidget *_column;
    QPushButton *_lanRoom;
    QPushButton *_practice;
};

class ColorClashHeader : public QWidget
{
    Q_OBJECT

public:
    struct Model
    {
        ColorClashSessionState state;
        bool compact = false;
        std::optional<ColorClashLanRoomAnnouncement> joinTarget;
        bool hosting = false;
        QString hostRoomTitle;
        bool offersSettings = true;
    };
    struct Callbacks
    {
        std::function<void()> openHelp;
        std::function<void()> openSettings;
        std::function<void()> exit;
    };

    explicit ColorClashHeader(QWidget *parent = nullptr);
    void setCallbacks(Callbacks callbacks) { _callbacks = std::move(callbacks); }
    void apply(const ColorClashStrings &strings, const Model &model);

private:
    Callbacks _callbacks;
    QLabel *_badge;
    QLabel *_title;
    QLabel *_subtitle;
    QLabel *_summary;
    QToolButton *_settings;
    QToolButton *_help;
    QToolButton *_exit;
};

class ColorClashStatusBanner : public QWidget
{
    Q_OBJECT

public:
    explicit ColorClashStatusBanner(QWidget *parent = nullptr);
    void setMessage(const QString &message);
    QString message() const;

private:
    QLabel *_text;
};

class ColorClashRecoveryPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ColorClashRecoveryPanel(QWidget *parent = nullptr);
    void setCallbacks(std::function<void()> retry, std::function<void()> leave);
    void apply(const QString &message, const QString &retryLabel, const QString &leaveLabel);
    QString message() const;

private:
    std::function<void()> _retry;
    std::function<void()> _leave;
    QLabel *_message;
    QPushButton *_retryButton;
    QPushButton *_leaveButton;
};

// A modal sheet that rises at the bottom of its window on a dark background.
class ColorClashSheet : public QDialog
{
    Q_OBJECT

public:
    ColorClashSheet(QWidget *parent, int maxWidth);

protected:
    void showEvent(QShowEvent *event) override;

private:
    int _maxWidth;
};

class ColorClashHelpSheet : public ColorClashSheet
{
    Q_OBJECT

public:
    ColorClashHelpSheet(const ColorClashStrings &strings, QWidget *parent);
};

class ColorClashSettingsSheet : public ColorClashSheet
{
    Q_OBJECT

public:
    // `minimumBots` keeps the robot seats that devices sit on from vanishing.
    ColorClashSettingsSheet(const ColorClashStrings &strings,
                            const ColorClashRoomSettings &settings, QWidget *parent,
                            int minimumBots = 1);
    // What apply hands back.
    ColorClashRoomSettings settings() const;

private:
    void refresh();

    ColorClashStrings _strings;
    int _minimumBots;
    int _botCount;
    int _cardsPerPlayer;
    int _matchTargetScore;
    bool _enableDrawPenalties;
    QLabel *_botsValue;
    QLabel *_cardsValue;
    QToolButton *_botsMinus;
    QToolButton *_botsPlus;
    QToolButton *_cardsMinus;
    QToolButton *_cardsPlus;
    QList<QPushButton *> _targets;
    QCheckBox *_penalties;
};

// "Playable card available": keep playing (rejected) or draw / pass anyway.
class ColorClashOptionalActionDialog : public ColorClashSheet
{
    Q_OBJECT

public:
    ColorClashOptionalActionDialog(const ColorClashStrings &strings, bool isDraw, QWidget *parent);
};

// Asked before a host closes a room that other devices sit in: keep playing
// (rejected) or close the room (accepted).
class ColorClashCloseRoomDialog : public ColorClashSheet
{
    Q_OBJECT

public:
    ColorClashCloseRoomDialog(const ColorClashStrings &strings, QWidget *parent);
};

} // namespace vantrel
