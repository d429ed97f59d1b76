// The room settings sheet ("房间设置") over the Guandan table: the current
// table's title, password, admission and assists, which the managing device
// may change, and one switch per spectator that grants or withdraws the right
// to see the local hand. Every switch acts at once; the sheet then draws
// itself again from the table's state, so a refused change shows as unchanged.
#pragma once

#include "domain/guandan/guandan_room_assist_settings.h"
#include "presentation/games/guandan/guandan_bottom_sheet.h"

#include <QSet>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vantrel {

class GuandanRobotCountSelector;

// What the sheet shows, read from the table each time it draws.
struct GuandanRoomSettingsView
{
    // Whether this device manages the table; otherwise every option is disabled.
    bool canManage = false;
    QString title;
    GuandanRoomAssistSettings settings;
    // Id and display name of each spectator, in join order.
    QList<std::pair<QString, QString>> spectators;
    QSet<QString> viewersSeeingLocalHand;
};

struct GuandanRoomSettingsActions
{
    std::function<GuandanRoomSettingsView()> view;
    std::function<void(const QString &title, const GuandanRoomAssistSettings &,
                       const QString &password)>
        save;
    std::function<void(bool)> setLocked;
    std::function<void(bool)> setAllowSpectators;
    std::function<void(const QString &viewerId, bool visible)> setHandVisible;
};

class GuandanRoomSettingsSheet : public GuandanBottomSheet
{
    Q_OBJECT

public:
    GuandanRoomSettingsSheet(const QString &password, GuandanRoomSettingsActions actions,
                             QWidget *parent = nullptr);

    // Draws the sheet again from the table's current state.
    void refresh();

private:
    // Saves the fields with the one option change given.
    void save(const std::function<void(GuandanRoomAssistSettings &)> &change);
    void rebuildSpectators();

    GuandanRoomSettingsActions _actions;
    GuandanRoomSettingsView _view;
    QLabel *_subtitle;
    QLineEdit *_title;
    QPushButton *_saveTitle;
    QCheckBox *_strangers;
    QCheckBox *_requiresPassword;
    QLineEdit *_password;
    QPushButton *_savePassword;
    QCheckBox *_locked;
    QLabel *_lockedSubtitle;
    QCheckBox *_allowSpectators;
    QCheckBox *_hints;
    QCheckBox *_cardCounting;
    GuandanRobotCountSelector *_robots;
    QWidget *_spectators;
    QVBoxLayout *_spectatorRows;
};

} // namespace vantrel
