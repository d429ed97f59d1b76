// The first page of the Hold'em window: open a table here, find and join the
// tables other devices announce, and what each kind of device does at a
// table. It shows what the gate gives it and reports the four actions.
#pragma once

#include "domain/holdem/texas_holdem_lan_room.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;

namespace vantrel {

class TexasHoldemHomeScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int wideBreakpoint = 720;
    static constexpr int maximumRooms = 4;

    struct Model
    {
        QList<TexasHoldemLanRoomAnnouncement> rooms;
        bool hasRemoteDevices = false;
        bool refreshing = false;
        // Why the last table ended, in the viewer's words.
        std::optional<QString> notice;
        bool operator==(const Model &) const = default;
    };

    struct Callbacks
    {
        std::function<void()> onCreateRoom;
        std::function<void()> onRefreshRooms;
        std::function<void(const TexasHoldemLanRoomAnnouncement &)> onJoinRoom;
        // Optional: without it the page has no close button.
        std::function<void()> onClose;
    };

    explicit TexasHoldemHomeScreen(Callbacks callbacks, QWidget *parent = nullptr);
    void apply(const Model &model);
    bool isWide() const { return _wide; }
    // The hint shown while no room is listed.
    static QString emptyRoomsHint(const Model &model);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *buildHeader(QWidget *parent);
    QWidget *buildHero(QWidget *parent);
    QWidget *buildRoomsPanel(QWidget *parent);
    QWidget *buildRoleCard(const QString &key, int icon, const QString &title, const QString &text,
                           QWidget *parent);

    Callbacks _callbacks;
    Model _model;
    bool _built = false;
    bool _wide = false;
    QScrollArea *_scroll;
};

} // namespace vantrel
