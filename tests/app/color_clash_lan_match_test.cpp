// A Color Clash match between three real controllers on this machine: the
// host's screen opens from the hub's registry as an invitation it sent, two
// devices join from their invitation cards, and every move crosses the local
// HTTP service as a sealed frame.
#include "application/colorclash/color_clash_lan_room_host.h"
#include "application/colorclash/color_clash_lan_table_client.h"
#include "domain/colorclash/color_clash_lan_protocol.h"
#include "lan_game_screen_test.h"
#include "presentation/gamehub/game_screen_registry.h"
#include "presentation/games/colorclash/color_clash_game_screen.h"
#include "presentation/games/colorclash/color_clash_table_view.h"

#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace vantrel {
namespace {

using test::ControllerSide;

class ColorClashLanMatch : public test::LanGameScreenTest
{
protected:
    ControllerSide hostSide, aSide, bSide;
    std::unique_ptr<QWidget> host, a, b;

    void TearDown() override
    {
        b.reset();
        a.reset();
        host.reset();
    }

    static ColorClashGameScreen &screen(const std::unique_ptr<QWidget> &widget)
    {
        return *static_cast<ColorClashGameScreen *>(widget.get());
    }

    std::unique_ptr<QWidget> open(TransferAppController &controller, const GameScreenContext &base)
    {
        GameScreenContext context = base;
        context.controller = &controller;
        context.requestClose = [] {};
        const GameScreenFactory factory = gameScreenFactory(u"color_clash"_s);
        return std::unique_ptr<QWidget>(factory ? factory(context, nullptr) : nullptr);
    }

    // The screen whose seat is on turn; none while a robot plays.
    ColorClashGameScreen *onTurn()
    {
        ColorClashGameScreen &table = screen(host);
        const ColorClashPlayer *current = table.engine().state().currentPlayer();
        if (!current)
            return nullptr;
        if (current->id == table.engine().state().localPlayerId)
            return &table;
        for (const auto *joined : {&a, &b}) {
            ColorClashGameScreen &seat = screen(*joined);
            if (seat.client() && seat.client()->binding().activePlayerId() == current->id)
                return &seat;
        }
        return nullptr;
    }
};

TEST_F(ColorClashLanMatch, AnInvitedRoomIsPlayedToTheRoundOverAndARematch)
{
    TransferAppController &hostController = hostSide.started();
    TransferAppController &aController = aSide.started();
    TransferAppController &bController = bSide.started();
    const RemoteDevice hostDevice = test::deviceOf(hostController, address);
    for (TransferAppController *side : {&aController, &bController})
        introduce(hostController, *side);

    const GameRoomLaunch room{u"cc-friday"_s, hostDevice.id, QString()};
    GameScreenContext hostContext;
    hostContext.hostRoom = room;
    hostContext.hostRoomTitle = u"Friday"_s;
    host = open(hostController, hostContext);
    ASSERT_TRUE(host);
    ASSERT_TRUE(screen(host).isHosting());

    GameScreenContext guestContext;
    guestContext.joinRoom = room;
    a = open(aController, guestContext);
    ASSERT_TRUE(test::waitUntil(
        [&] { return screen(a).clientStatus() == ColorClashLanClientStatus::joined; }, 20s));
    b = open(bController, guestContext);
    ASSERT_TRUE(test::waitUntil(
        [&] { return screen(b).clientStatus() == ColorClashLanClientStatus::joined; }, 20s));
    EXPECT_FALSE(screen(a).isHosting());
    // The host sits at the table too.
    EXPECT_EQ(screen(host).host()->binding().playerIdsByDeviceId().size(), 3);

    // Each seat on turn plays its first playable card or draws; robots fill
    // the fourth seat. Every seat sees the host's turn count.
    ColorClashGameScreen &table = screen(host);
    for (int move = 0; move < 400 && table.engine().state().phase == ColorClashPhase::playing;
         ++move) {
        ColorClashGameScreen *seat = nullptr;
        ASSERT_TRUE(test::waitUntil(
            [&] {
                seat = onTurn();
                return table.engine().state().phase != ColorClashPhase::playing ||
                       (seat &&
                        seat->visibleState().turnSequence == table.engine().state().turnSequence);
            },
            20s))
            << "move " << move;
        if (table.engine().state().phase != ColorClashPhase::playing)
            break;
        const int before = table.engine().state().turnSequence;
        const ColorClashSessionState state = seat->visibleState();
        ASSERT_TRUE(state.isLocalTurn());
        const QList<ColorClashCard> playable = state.playableLocalCards();
        if (!playable.isEmpty())
            seat->playCard(playable.first());
        else
            seat->drawCard();
        // Taken at the first try, even when the seat is on turn again before
        // the answer to its previous move arrives.
        ASSERT_TRUE(
            test::waitUntil([&] { return table.engine().state().turnSequence > before; }, 20s))
            << "move " << move << " by " << (seat == &table ? "host" : "a joined seat")
            << (playable.isEmpty() ? " drawing" : " playing")
            << " status=" << int(seat->clientStatus().value_or(ColorClashLanClientStatus(-1)))
            << " notice=" << int(table.engine().state().notice)
            << " seatTurn=" << seat->visibleState().isLocalTurn()
            << " seatSeq=" << seat->visibleState().turnSequence
            << " hostSeq=" << table.engine().state().turnSequence
            << " drawPile=" << table.engine().state().drawPile.size()
            << " discard=" << table.engine().state().discardPile.size()
            << " pending=" << (seat->client() && seat->client()->binding().pendingActionId())
            << " wild=" << (!playable.isEmpty() && playable.first().wild.has_value());
    }
    ASSERT_EQ(table.engine().state().phase, ColorClashPhase::roundOver);
    for (const auto *joined : {&a, &b}) {
        ColorClashGameScreen &seat = screen(*joined);
        ASSERT_TRUE(test::waitUntil(
            [&] { return seat.visibleState().phase == ColorClashPhase::roundOver; }, 20s));
        // A joined seat holds only its own cards.
        const ColorClashSessionState seen = seat.visibleState();
        for (const ColorClashPlayer &player : seen.players) {
            if (player.id == seen.localPlayerId)
                continue;
            EXPECT_TRUE(seen.handFor(player.id).isEmpty() || seen.handFor(player.id).first().id < 0)
                << player.id.toStdString();
        }
    }

    // A joined device asks for the rematch; the host deals again (the next
    // round, or a new match when this round won it).
    auto *rematch =
        screen(a).table()->findChild<QPushButton *>(u"color-clash-overlay-rematch-button"_s);
    ASSERT_NE(rematch, nullptr);
    rematch->click();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return table.engine().state().phase == ColorClashPhase::playing &&
                   screen(a).visibleState().phase == ColorClashPhase::playing &&
                   screen(a).visibleState().roundNumber == table.engine().state().roundNumber;
        },
        20s));
}

} // namespace
} // namespace vantrel
