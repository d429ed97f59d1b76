// A Drawing Telephone room hosted on this device: the shared room host
// (adverts, joins, seats held for their key, presence, pulls, closing) with
// the room's host binding and the only full game. Each device at the table
// is sent its own cut of the round after every change; a pull, and the seat
// pushes after a seat comes or goes, answer with the room frame, which names
// the devices that are away.
//
// A player who is not there to play (away, or gone from the room) has each
// of its steps handed in empty as it comes up, so the round reaches its
// reveal; a device that comes back plays its chain again from its next step.
// The next round is dealt to the devices present. A step takes as long as a
// drawing takes: only silence makes a device away here, not a slow turn.
#pragma once

#include "application/drawingtelephone/drawing_telephone_lan_host_binding.h"
#include "application/drawingtelephone/drawing_telephone_table_news.h"
#include "application/gamehub/lan_room_host.h"
#include "domain/drawingtelephone/drawing_telephone_game.h"

#include <functional>
#include <optional>

namespace vantrel {

class DrawingTelephoneLanRoomHost : public LanRoomHost
{
    Q_OBJECT

public:
    static constexpr int minPlayers = 3;

    struct Options : LanRoomHost::Options
    {
        QString roomId;
        // The room's title where it was given (an invited group's); else
        // "<host>'s Drawing Telephone".
        QString roomTitle;
        // Milliseconds since the epoch: the seed of every round.
        std::function<qint64()> now;
    };

    DrawingTelephoneLanRoomHost(LanGameLink &link, Options options, QObject *parent = nullptr);
    ~DrawingTelephoneLanRoomHost() override;

    const DrawingTelephoneLanHostBinding &binding() const { return _binding; }
    // The devices in the room in join order (the host first), away ones included.
    QList<DrawingTelephonePlayer> lanPlayers() const;
    const std::optional<DrawingTelephoneGame> &game() const { return _game; }
    const std::optional<DrawingTelephoneNotice> &notice() const { return _notice; }
    bool canStartRound() const;

    // The host's own moves; each throws the rules' refusal and leaves the
    // game as it was. A round goes to the devices present (3 at least).
    void startGame();
    void newRound();
    void submit(const DrawingTelephoneAssignment &assignment, const QString &payload);

    Json roomFrame() const override;

Q_SIGNALS:
    // The game or the notice changed.
    void changed();
    // A round was dealt: the host's own inputs start empty.
    void roundDealt();
    // A seated device asked for a round that can't be dealt; it has been
    // told why.
    void refused(const DrawingTelephoneError &error);

protected:
    Json roomClosedFrame() const override;
    Json snapshotFrameFor(const QString &deviceId) const override;
    QStringList seatedDeviceIds() const override;
    Json joinResponseFrameFor(const LanGameFrame &envelope) override;
    Json seatHeldElsewhereFrameFor(const LanGameFrame &envelope) override;
    void handleSeatFrame(const LanGameFrame &envelope) override;
    void seatWentAway(const QString &deviceId) override;
    void seatCameBack(const QString &deviceId) override;

private:
    // A current Drawing Telephone frame of this room.
    bool isOwnRoomFrame(const Json &frame) const;
    void handleSubmitStep(const LanGameFrame &envelope);
    DrawingTelephoneGame applySubmission(const Json &frame) const;
    QList<DrawingTelephonePlayer> presentPlayers() const;
    bool isAbsent(const QString &deviceId) const;
    // Hands in the open steps of the players who are not there, round after
    // round of the table, until one waits on a player who is; true when the
    // game changed.
    bool fillIn();
    // Every seat its cut of the game, in a frame of this type.
    void pushGame(const char16_t *type);
    Json gameFrameFor(const char16_t *type, const QString &deviceId) const;
    // Its cut of the round to a device that (re)took its seat, after the
    // answer to its join.
    void sendViewSoon(const QString &deviceId);
    Json withAway(Json frame) const;
    QString nameOf(const LanGameFrame &envelope) const;
    void setNotice(DrawingTelephoneNotice::Code code, const QString &subject = {});

    DrawingTelephoneLanHostBinding _binding;
    QString _roomTitle;
    std::function<qint64()> _now;
    std::optional<DrawingTelephoneGame> _game;
    std::optional<DrawingTelephoneNotice> _notice;
};

} // namespace vantrel
