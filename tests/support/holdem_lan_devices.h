// Hold'em session screens on the in-memory frame relay: each device shows
// its own TexasHoldemSessionGameScreen, takes the frames pushed to it and
// answers which table it shows.
#pragma once

#include "presentation/games/holdem/holdem_table_view.h"
#include "presentation/games/holdem/texas_holdem_phone_player_screen.h"
#include "presentation/games/holdem/texas_holdem_session_game_screen.h"
#include "presentation/games/holdem/texas_holdem_snapshot_player_screen.h"
#include "support/lan_game_bus.h"

#include <QStackedWidget>
#include <memory>

namespace vantrel::test {

struct HoldemLanScreenDevice
{
    HoldemLanScreenDevice(LanGameBus &bus, const QString &id, QSize size = QSize(720, 760))
        : peer(bus.addPeer(id, id.toUpper()))
    {
        TexasHoldemSessionState::Inputs inputs;
        inputs.identity =
            TexasHoldemSessionState::Identity{peer.deviceId(), peer.name(), peer.publicKey()};
        inputs.seedSource = [] { return 2026; };
        screen =
            std::make_unique<TexasHoldemSessionGameScreen>(&peer, inputs, [this] { ++closes; });
        screen->resize(size);
        screen->show();
        peer.onFrame = [this](const LanGameFrame &frame) {
            screen->state().handleFrame(lanFrameAs<TexasHoldemLanFrame>(frame));
        };
    }

    ~HoldemLanScreenDevice() { peer.onFrame = nullptr; }

    QWidget *closeButton() const
    {
        return screen->findChild<QWidget *>(QStringLiteral("texas-holdem-close-button"));
    }

    // The table on screen, or null in the lobby and the waiting screen.
    HoldemTableView *shownTable() const
    {
        QWidget *current = screen->findChild<QStackedWidget *>()->currentWidget();
        if (auto *host = qobject_cast<TexasHoldemPhonePlayerScreen *>(current))
            return host->tableView();
        if (auto *seat = qobject_cast<TexasHoldemSnapshotPlayerScreen *>(current))
            return seat->tableView();
        return nullptr;
    }

    void rebuild(LanGameBus &bus)
    {
        bus.settle();
        screen->rebuildNow();
    }

    LanGameBus::Peer &peer;
    std::unique_ptr<TexasHoldemSessionGameScreen> screen;
    int closes = 0;
};

} // namespace vantrel::test
