// The Hold'em host's lobby before the first hand: the table's name and
// settings, the open banner, the nearby tables of other hosts, the start
// button and, from 900 px wide, a preview of the table. It shows what it is
// given and reports every change through its callbacks.
#pragma once

#include "domain/holdem/texas_holdem_lan_room.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QScrollArea;

namespace vantrel {

class HoldemLobbyStepper;
class HoldemLobbyTablePreview;

class TexasHoldemHostLobbyScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int desktopBreakpoint = 900;

    struct Model
    {
        QString title;
        QString tableName;
        QString hostName;
        std::optional<QString> statusMessage;
        QList<TexasHoldemLanRoomAnnouncement> nearbyRooms;
        bool hasRemoteDevices = false;
        bool isRefreshingRooms = false;
        std::optional<QString> joiningHostDeviceId;
        int joinedPlayerCount = 1;
        int seatCount = 10;
        qint64 startingStack = 1000;
        qint64 smallBlind = 10;
        qint64 bigBlind = 20;
        bool fillEmptySeatsWithBots = true;
        bool requirePassword = false;
        QString password;

        bool canStart() const { return fillEmptySeatsWithBots || joinedPlayerCount >= 2; }
        bool operator==(const Model &) const = default;
    };

    struct Callbacks
    {
        std::function<void(const QString &)> onTableNameChanged;
        std::function<void(int)> onSeatCountChanged;
        std::function<void(qint64)> onStartingStackChanged;
        std::function<void(qint64)> onSmallBlindChanged;
        std::function<void(qint64)> onBigBlindChanged;
        std::function<void(bool)> onFillEmptySeatsWithBotsChanged;
        std::function<void(bool)> onRequirePasswordChanged;
        std::function<void(const QString &)> onPasswordChanged;
        std::function<void()> onRefreshRooms;
        std::function<void(const TexasHoldemLanRoomAnnouncement &)> onJoinRoom;
        std::function<void()> onStart;
    };

    explicit TexasHoldemHostLobbyScreen(Callbacks callbacks, QWidget *parent = nullptr);
    void apply(const Model &model);
    bool isDesktop() const { return _desktop; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *buildTitleBlock(bool compact, QWidget *parent);
    QWidget *buildOpenBanner(QWidget *parent);
    QWidget *buildStatusBanner(QWidget *parent);
    QWidget *buildControls(QWidget *parent);
    QWidget *buildStartButton(QWidget *parent);
    QWidget *buildNearbyRooms(int maximumRows, QWidget *parent);
    QWidget *buildConnectionTile(QWidget *parent);
    QWidget *buildPreviewPanel(QWidget *parent);

    Callbacks _callbacks;
    Model _model;
    bool _built = false;
    bool _desktop = false;
    QScrollArea *_scroll;
    // Kept across rebuilds so typing never loses the field or its focus.
    QLineEdit *_tableName;
    QLineEdit *_password;
};

} // namespace vantrel
