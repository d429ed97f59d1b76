// The places a hosting device gives other devices at its Guandan table: which
// participant each device holds, where its join came from, the key it proved
// at admission, and the sources it was refused a wrong password from. The
// host's admission of a join request runs here, as one decision over the
// table; the caller sends the answer and folds the join.
//
// A place is held for the key its device joined with (LanSeatPresence), not
// for the device id: whatever the device list comes to hold under that id,
// only that key takes the place back, and a join under another key is not
// answered. A place belongs to its device, not to one running copy of it:
// when the copy that holds it stops answering, another copy of the same
// identity (the program started again) may take it; while it still answers,
// a second copy waits. A player's device that goes away mid-round (silent,
// its turn left standing, or it left) gives its seat to the host's robot
// and takes it back by joining again under its key.
//
// Guessing a room's password is bounded: a signed join buys one guess (its
// challenge is spent by the attempt, so the same signature is refused when it
// comes again), and wrong passwords count per device and per address with a
// growing hold, and for the table in total: past a few from anyone, every
// further guess waits, longer each time, however many devices and addresses
// guess. Held joins are refused before any work. A device that was admitted
// to this table before (under the same key), or one the user knows, never
// waits. A join that would pass the table's places is refused before any
// work too.
#pragma once

#include "application/gamehub/lan_join_password_guard.h"
#include "application/gamehub/lan_seat_presence.h"
#include "application/gamehub/lan_table_timing.h"
#include "application/guandan/guandan_session_state.h"
#include "platform/insertion_ordered_map.h"
#include "platform/json.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <deque>
#include <functional>
#include <optional>

namespace vantrel {

class GuandanLanSeats
{
public:
    // What the host knows about one join request besides the table.
    struct JoinRequest
    {
        QString roomId;
        QString senderDeviceId;
        // The key the frame came under (proven by the envelope).
        QString senderPublicKey;
        std::optional<QString> sourceKey;
        // The running copy of the device that sent it (guandan_lan::runningCopy).
        std::optional<QString> copy;
        // The frame as it arrived.
        Json frame;
        // The device registry's keys for the sender, when it knows the device.
        std::optional<QString> registryPublicKey;
        std::optional<QString> registrySigningPublicKey;
        // The address the request came from, when the service saw it.
        std::optional<QString> remoteAddress;
        // The user knows the device under this key (trusted, or in a conversation).
        bool knownDevice = false;
    };
    struct HostTable
    {
        const GuandanSessionState *state = nullptr;
        // The challenge the host advertises, and the hosted room's password.
        QString sessionNonce;
        QString roomPassword;
        QDateTime now = QDateTime::currentDateTimeUtc();
        // How long the copy holding a place may go unheard before another
        // copy of its device takes the place over.
        std::chrono::milliseconds seatSilence = LanTableTiming{}.seatSilence;
    };
    struct Decision
    {
        // No answer at all: not a join this host can read, or one under
        // another key than the device's place is held for. Why, for the log.
        const char *ignored = nullptr;
        // Set when refused.
        std::optional<QString> reason;
        // Set when admitted.
        std::optional<GuandanParticipant> participant;
        // Whether the participant still has to join the table.
        bool isNew = false;
        // The attempt spent the challenge the host advertises: it draws another.
        bool challengeSpent = false;
        // The device took back the seat a robot played since it left.
        bool reclaimed = false;
        // The watcher's place the device gave up for a player's: it leaves
        // the table.
        std::optional<QString> vacated;
        // This wrong password made every further guess wait: the host
        // should be told that someone guesses (once per table).
        bool guessingNoticed = false;
        // Refused as a second copy of a device whose place another running
        // copy holds; that copy may have gone without a word, so the answer
        // waits until it is heard again or stays silent.
        bool contested = false;
    };

    // Challenges a signed join may still name: the one advertised and the
    // few before it, so that devices joining at once do not spend each
    // other's.
    static constexpr int liveChallenges = 4;

    // Reads and checks the request in the host's order of refusals; an
    // admission is recorded here before it returns.
    Decision admit(const JoinRequest &request, const HostTable &table);

    // Records the device's place; the local device's own with its key.
    void remember(const QString &deviceId, const QString &participantId,
                  const std::optional<QString> &ownKey = std::nullopt);
    // Frees every device that holds the participant.
    void release(const QString &participantId);
    // Forgets the device (its identity was rebuilt, or it gave its place up).
    void forgetDevice(const QString &deviceId);
    // The device went away from its seat mid-round (silent, its turn left
    // standing, or it left): the robot plays the seat until the device joins
    // again under the key the seat is held for. False when it holds no place.
    bool setAway(const QString &deviceId);
    void clear();

    // A frame of the device: true when it comes from the copy holding its
    // place, under the key the place is held for, and the device is not away
    // from its seat (it comes back by joining again); it counts as heard.
    bool heard(const QString &deviceId, const QString &key, const std::optional<QString> &copy,
               const QDateTime &now);
    // Whether the frame's sender is the copy holding the device's place
    // under its key (true for a device holding no place here).
    bool isHoldingCopy(const QString &deviceId, const QString &key,
                       const std::optional<QString> &copy) const;
    // What a join from the device would be to the place held for it.
    LanSeatPresence::Claim claim(const QString &deviceId, const QString &key,
                                 const std::optional<QString> &copy, const QDateTime &now,
                                 std::chrono::milliseconds silence) const;
    // The devices holding a place that went silent past `silence`, newly.
    QStringList sweepSilent(const QDateTime &now, std::chrono::milliseconds silence);
    // The players a robot plays for devices that left or stopped answering
    // in the middle of a round, until they come back.
    QStringList awayPlayerIds(const GuandanSessionState &state) const;

    std::optional<QString> participantOf(const QString &deviceId) const;
    std::optional<QString> keyOf(const QString &deviceId) const;
    std::optional<QString> deviceOf(const QString &participantId) const;
    const InsertionOrderedMap<QString> &assignments() const { return _participants; }
    // Participant id to device id; when two devices hold one participant the
    // later wins.
    Json playerDeviceIds() const;
    // Learns a table's assignments from a host's frame (no source, no key),
    // at most a table's places from one frame and `maxAssignments` in all.
    void learn(const Json &playerDeviceIds);
    static constexpr qsizetype maxAssignments = 64;
    static constexpr qsizetype maxIdLength = 128;
    // Drops the assignments of participants that are not players of the
    // table.
    void pruneTo(const GuandanSessionState &state);

    // A participant's spectator id: "spectator-" and the device id cleaned.
    static QString spectatorIdFor(const QString &deviceId);
    static bool authIsValid(const JoinRequest &request, const QString &sessionNonce,
                            const GuandanParticipant &requested);
    // The nonce a request signed, as it stands.
    static QString signedNonce(const JoinRequest &request);

private:
    struct Challenge
    {
        QString nonce;
        // Devices that made their one attempt under it.
        QSet<QString> spentBy;
    };

    // Whether the request can have no place at this table.
    bool tableIsFull(const JoinRequest &request, const GuandanParticipant &requested,
                     const GuandanSessionState &state) const;
    // The live challenge the request signed that its device has not spent.
    Challenge *liveChallengeFor(const JoinRequest &request, const QString &sessionNonce);
    static LanJoinPasswordGuard::Join guardedJoin(const JoinRequest &request);
    // The seat the device went away from mid-round, while its player is
    // still seated and no other device holds it.
    std::optional<GuandanParticipant> awaySeat(const QString &deviceId,
                                               const GuandanSessionState &state) const;
    std::optional<GuandanParticipant> place(const QString &deviceId,
                                            const GuandanParticipant &requested,
                                            const HostTable &table,
                                            std::optional<QString> *vacated);

    // Device to the participant it holds while it is there.
    InsertionOrderedMap<QString> _participants;
    // Every device admitted here but this one: the key its place is held for,
    // its copy, when it was last heard and whether it is away.
    LanSeatPresence _presence;
    // This device's own place is held for its key.
    QString _ownDeviceId;
    QString _ownKey;
    QHash<QString, QString> _passwordRefusedSources;
    // Device to the player whose seat it went away from mid-round.
    QHash<QString, QString> _awaySeats;
    std::deque<Challenge> _challenges;
    LanJoinPasswordGuard _passwordGuard;
};

} // namespace vantrel
