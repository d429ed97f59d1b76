// The player's own controls beside the Guandan table: the robot delegation
// switch and the banter menu in landscape, the banter strip in portrait, the
// voice pack choice on narrow screens, and the teammate choice while four seated players have no
// teams. One widget for the screen's whole life; apply() shows what the model holds and nothing at
// all for a model without a local player.
#pragma once

#include "application/guandan/guandan_audio_assets.h"

#include <QWidget>
#include <functional>

class QPushButton;
class QVBoxLayout;

namespace vantrel {

class GuandanBanterVoicePanel;
class GuandanFloatingIconButton;

struct GuandanSessionAccessoryModel
{
    // A local player in the player role; nothing shows without one.
    bool hasLocalPlayer = false;
    bool landscape = false;
    bool narrow = false;
    bool delegated = false;
    GuandanVoicePack voicePack = GuandanVoicePack::vivi;
    // Player id and display name of each teammate candidate; empty while no
    // team choice is open.
    QList<std::pair<QString, QString>> teammateCandidates;

    friend bool operator==(const GuandanSessionAccessoryModel &,
                           const GuandanSessionAccessoryModel &) = default;
};

struct GuandanSessionAccessoryActions
{
    std::function<void()> toggleDelegation;
    std::function<void(const QString &phraseId)> playBanter;
    std::function<void(GuandanVoicePack)> setVoicePack;
    std::function<void(const QString &playerId)> assignTeammate;
    std::function<void()> assignRandomTeammate;
};

class GuandanSessionAccessory : public QWidget
{
    Q_OBJECT

public:
    explicit GuandanSessionAccessory(GuandanSessionAccessoryActions actions,
                                     QWidget *parent = nullptr);

    void apply(const GuandanSessionAccessoryModel &model);
    const GuandanSessionAccessoryModel &model() const { return _model; }

private:
    void rebuildTeamChoice();

    GuandanSessionAccessoryActions _actions;
    GuandanSessionAccessoryModel _model;
    QWidget *_buttonRow;
    GuandanFloatingIconButton *_delegationButton;
    GuandanBanterVoicePanel *_banterPanel;
    QWidget *_voicePanel;
    QList<QPushButton *> _voiceChips;
    QWidget *_teamPanel;
    QWidget *_teamButtons;
};

} // namespace vantrel
