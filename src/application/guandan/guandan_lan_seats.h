// The places a hosting device gives other devices at its Guandan table: which
// participant each device holds, where its join came from, the key it proved
// at admission, and the sources it was refused a wrong password from. The
// host's admission of a join request runs here, as one pure decision over
// the table; the caller sends the answer and folds the join.
#pragma once

#include "application/guandan/guandan_session_state.h"
#include "platform/insertion_ordered_map.h"
#include "platform/json.h"

#include <QHash>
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
    };
    struct HostTable
    {
        const GuandanSessionState *state = nullptr;
        // The challenge the host advertises, and the hosted room's password.
        QString sessionNonce;
        QString roomPassword;
    };
    struct Decision
    {
        // No answer at all (not a join this host can read).
        bool ignored = false;
        // Set when refused.
        std::optional<QString> reason;
        // Set when admitted.
        std::optional<GuandanParticipant> participant;
        // Whether the participant still has to join the table.
        bool isNew = false;
    };

    // Reads and checks the request in the host's order of refusals; an
    // admission is recorded here before it returns.
    Decision admit(const JoinRequest &request, const HostTable &table);

    void remember(const QString &deviceId, const QString &participantId,
                  const std::optional<QString> &sourceKey,
                  const std::optional<QString> &publicKey = std::nullopt);
    // Frees every device that holds the participant.
    void release(const QString &participantId);
    // Forgets the device (its identity was rebuilt).
    void forgetDevice(const QString &deviceId);
    void clear();

    std::optional<QString> participantOf(const QString &deviceId) const;
    std::optional<QString> keyOf(const QString &deviceId) const;
    std::optional<QString> deviceOf(const QString &participantId) const;
    const InsertionOrderedMap<QString> &assignments() const { return _participants; }
    // Participant id to device id; when two devices hold one participant the
    // later wins.
    Json playerDeviceIds() const;
    // Learns a table's assignments from a host's frame (no source, no key).
    void learn(const Json &playerDeviceIds);
    // Drops the assignments of participants that are not players of the
    // table, and the sources of devices without an assignment.
    void pruneTo(const GuandanSessionState &state);

    bool hasConflict(const QString &deviceId, const std::optional<QString> &sourceKey,
                     bool allowRebind, const GuandanSessionState &state) const;

    // A participant's spectator id: "spectator-" and the device id cleaned.
    static QString spectatorIdFor(const QString &deviceId);
    static bool authIsValid(const JoinRequest &request, const QString &sessionNonce,
                            const GuandanParticipant &requested);

private:
    std::optional<GuandanParticipant> place(const QString &deviceId,
                                            const GuandanParticipant &requested,
                                            const std::optional<QString> &sourceKey,
                                            bool allowRebind, const HostTable &table);

    InsertionOrderedMap<QString> _participants;
    QHash<QString, QString> _sources;
    QHash<QString, QString> _keys;
    QHash<QString, QString> _passwordRefusedSources;
};

} // namespace vantrel
