// A Werewolf room hosted on this device, over the moderated game: the shared
// room host (adverts, joins, pulls, seat pushes, seat presence, closing) with
// Werewolf's host binding for its frames and the seats' action intents and
// leaves. The host is the moderator and holds no seat.
//
// A seat whose device went away is played as a seat nobody holds: the
// moderator's fill-in makes its part of each phase as the engine's autofills
// would (the seer's check and the doctor's protection skipped, the wolves'
// target once no wolf is left to choose it, its vote cast as the vote autofill
// casts it), and the room and seat frames name it away ("awayPlayerIds"). The
// device started again takes its seat, role and life back under its key.
#pragma once

#include "application/gamehub/lan_room_host.h"
#include "application/werewolf/werewolf_lan_diagnostics.h"
#include "application/werewolf/werewolf_lan_host_binding.h"

#include <memory>

namespace vantrel {

class WerewolfSessionController;

class WerewolfLanRoomHost : public LanRoomHost
{
    Q_OBJECT

public:
    struct Options : LanRoomHost::Options
    {
        QString roomTitle = QStringLiteral("Werewolf");
        // Blank or missing: the host binding's defaults.
        std::optional<QString> roomId;
        std::optional<QString> roomToken;
        std::optional<QString> joinSecret;
        // Records the frames the room sends and takes; it outlives the host.
        WerewolfLanDiagnostics *diagnostics = nullptr;
        WerewolfLanDiagnostics::LocalSender sender;
    };
    // What the room tells its moderator.
    enum class Notice
    {
        // A frame for the room from a device the list does not hold.
        peerUnavailable,
        // A join or an action was answered (the detail is its frame type).
        answered,
        // A device said it leaves (the detail is its name).
        playerLeft,
    };
    Q_ENUM(Notice)

    // The engine outlives the host.
    WerewolfLanRoomHost(WerewolfSessionController &engine, LanGameLink &link, Options options,
                        QObject *parent = nullptr);
    ~WerewolfLanRoomHost() override;

    const WerewolfLanHostBinding &binding() const { return *_binding; }
    // The seats the fill-in plays, in seat order.
    QStringList awayPlayerIds() const;
    // One frame of the controller's Werewolf stream. Never throws.
    void takeFrame(const WerewolfLanFrame &envelope);

    Json roomFrame() const override;
    std::optional<Json> answerPull(const QString &viewerDeviceId,
                                   const QString &viewerPublicKey) const override;

Q_SIGNALS:
    void noticed(vantrel::WerewolfLanRoomHost::Notice notice, const QString &detail);

protected:
    Json roomClosedFrame() const override;
    Json snapshotFrameFor(const QString &deviceId) const override;
    QStringList seatedDeviceIds() const override;
    Json joinResponseFrameFor(const LanGameFrame &envelope) override;
    Json seatHeldElsewhereFrameFor(const LanGameFrame &envelope) override;
    void handleSeatFrame(const LanGameFrame &envelope) override;
    void seatWentAway(const QString &deviceId) override;

private:
    void engineChanged();
    void fillInAwaySeats();
    // The part of the phase the seat has not played yet, played for it.
    void fillIn(const QString &playerId);
    // The frame naming the away seats (but that of `exceptDeviceId`).
    Json withAway(Json frame, const QString &exceptDeviceId = QString()) const;

    WerewolfSessionController &_engine;
    LanGameLink &_link;
    QString _roomTitle;
    WerewolfLanDiagnostics *_diagnostics;
    WerewolfLanDiagnostics::LocalSender _sender;
    std::unique_ptr<WerewolfLanHostBinding> _binding;
    bool _fillingIn = false;
    // A pull is being answered: its seat view is no push.
    mutable bool _answeringPull = false;
};

} // namespace vantrel
