// The places at a Guandan table: which participant each device holds. On
// the hosting device, its admission of a join request runs here, as one
// decision over the table; the room host sends the answer and folds the
// join. Who holds a seat under which key, and whether its device is still
// there, is the shared room host's (LanRoomHost): a join reaches admission
// only from a device without a seat or under the key its seat is held for.
// A device that holds its place is given it again, whatever it asks; a
// watcher asking for a player's seat takes one that is free.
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
    };
    struct Decision
    {
        // No answer at all: not a join this host can read. Why, for the log.
        const char *ignored = nullptr;
        // Set when refused.
        std::optional<QString> reason;
        // Set when admitted.
        std::optional<GuandanParticipant> participant;
        // Whether the participant still has to join the table.
        bool isNew = false;
        // The attempt spent the challenge the host advertises: it draws another.
        bool challengeSpent = false;
        // The watcher's place the device gave up for a player's: it leaves
        // the table.
        std::optional<QString> vacated;
        // This wrong password made every further guess wait: the host
        // should be told that someone guesses (once per table).
        bool guessingNoticed = false;
    };

    // Challenges a signed join may still name: the one advertised and the
    // few before it, so that devices joining at once do not spend each
    // other's.
    static constexpr int liveChallenges = 4;

    // Reads and checks the request in the host's order of refusals; an
    // admission is recorded here before it returns.
    Decision admit(const JoinRequest &request, const HostTable &table);

    // Records the device's place.
    void remember(const QString &deviceId, const QString &participantId);
    // Frees every device that holds the participant.
    void release(const QString &participantId);
    // Forgets the device (its identity was rebuilt, or it gave its place up).
    void forgetDevice(const QString &deviceId);
    void clear();
    // Whether a join from this source was refused its password last: the
    // person typed it there again, and may take the place over from another
    // running copy of the device.
    bool wasRefusedPassword(const QString &deviceId, const std::optional<QString> &source) const;

    std::optional<QString> participantOf(const QString &deviceId) const;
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
    // Whether the request is signed by its device over a challenge the host
    // advertised lately, whoever spent it.
    bool signedOverLiveChallenge(const JoinRequest &request, const QString &sessionNonce,
                                 const GuandanParticipant &requested) const;
    // The place the device holds at the table, when it asks for nothing it
    // does not hold (a watcher may ask for a free player's seat).
    std::optional<GuandanParticipant> heldPlace(const QString &deviceId,
                                                const GuandanParticipant &requested,
                                                const GuandanSessionState &state) const;
    std::optional<GuandanParticipant> place(const QString &deviceId,
                                            const GuandanParticipant &requested,
                                            const HostTable &table,
                                            std::optional<QString> *vacated);

    // Device to the participant it holds.
    InsertionOrderedMap<QString> _participants;
    QHash<QString, QString> _passwordRefusedSources;
    std::deque<Challenge> _challenges;
    LanJoinPasswordGuard _passwordGuard;
};

} // namespace vantrel
