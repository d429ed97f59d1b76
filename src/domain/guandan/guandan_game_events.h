// The 18 Guandan event types. Fields follow the wire tables in order; each
// JSON key is the field's name.
#pragma once

#include "domain/guandan/guandan_card.h"
#include "domain/guandan/guandan_game_event.h"
#include "domain/guandan/guandan_participant.h"
#include "domain/guandan/guandan_played_turn.h"
#include "domain/guandan/guandan_room_assist_settings.h"
#include "domain/guandan/guandan_round_archive.h"
#include "domain/guandan/guandan_round_summary.h"
#include "platform/insertion_ordered_map.h"

namespace vantrel {

using GuandanHands = InsertionOrderedMap<QList<GuandanCard>>;
using GuandanCounts = InsertionOrderedMap<int>;
using GuandanTextMap = InsertionOrderedMap<QString>;
using GuandanHandVisibility = InsertionOrderedMap<QStringList>;

// A plain char array can be constexpr. Users convert it with QString::fromLatin1, so the text must
// stay within Latin-1.
inline constexpr char guandanDefaultRoomTitle[] = "Guandan Room";

// Every class below: `eventType`, `type()`, and the reading and writing of
// its own keys (the base class reads and writes the six base keys).
template<GuandanGameEventType Type> class GuandanTypedEvent : public GuandanGameEvent
{
public:
    // Gives the type from the class alone, for code that has no event object yet; type() answers
    // the same for an event held through its base class.
    static constexpr GuandanGameEventType eventType = Type;
    GuandanGameEventType type() const override { return Type; }
};

// The fields start as a usable room: the default title, level two and default assist settings. The
// same title and level open a snapshot, so the two agree before anything is set.
class GuandanRoomCreatedEvent final : public GuandanTypedEvent<GuandanGameEventType::roomCreated>
{
public:
    QString title = QString::fromLatin1(guandanDefaultRoomTitle);
    GuandanParticipant host;
    GuandanRank levelRank = GuandanRank::two;
    GuandanRoomAssistSettings assistSettings;

    // Not marked override here or in the classes below, so a reader picks the concrete class first
    // and calls this on it. writeOwnKeys does override a base method, so writing works through a
    // base reference.
    void readOwnKeys(const Json &json);

protected:
    void writeOwnKeys(Json &json) const override;
};

class GuandanPlayerJoinedEvent final : public GuandanTypedEvent<GuandanGameEventType::playerJoined>
{
public:
    GuandanParticipant participant;

    void readOwnKeys(const Json &json);

protected:
    void writeOwnKeys(Json &json) const override;
};

class GuandanPlayerLeftEvent final : public GuandanTypedEvent<GuandanGameEventType::playerLeft>
{
public:
    QString playerId;

    void readOwnKeys(const Json &json);

protected:
    void writeOwnKeys(Json &json) const override;
};

class GuandanSeatChangedEvent final : public GuandanTypedEvent<GuandanGameEventType::seatChanged>
{
public:
    QString playerId;
    // Reads as south when missing or not one of the four names.
    GuandanSeat seat = GuandanSeat::south;

    void readOwnKeys(const Json &json);

protected:
    void writeOwnKeys(Json &json) const override;
};

class GuandanTeamsAssignedEvent final
    : public GuandanTypedEvent<GuandanGameEventType::teamsAssigned>
{
public:
    // With their seats and team ids after the assignment.
    QList<GuandanParticipant> participants;

    void readOwnKeys(const Json &json);

protected:
    void writeOwnKeys(Json &json) const override;
};

class GuandanPlayerReadyEvent final : public GuandanTypedEvent<GuandanGameEventType::playerReady>
{
public:
    QString playerId;
    // Carries the state itself, not a toggle, so one event type covers both becoming ready and
    // taking it back.
    bool isReady = false;

    void readOwnKeys(const Json &json);

protected:
    void writeOwnKeys(Json &json) const override;
};

// Both seed events start with this text, so a commitment and its reveal name the same scheme
// unless one is set otherwise. It travels as a value, so changing it changes what peers receive.
inline constexpr char guandanDealSeedAlgorithm[] = "sha256-commit-reveal-v1";

// The first half of a commit-reveal exchange. Commitments go out before the nonces they bind, so
// that no player can choose a nonce after seeing the others.
class GuandanDealSeedCommitEvent final
    : public GuandanTypedEvent<GuandanGameEventType::dealSeedCommit>
{
public:
    QString playerId;
    QString roundId;
    QString commitment;
    QString algorithm = QString::fromLatin1(guandanDealSeedAlgorithm);

    void readOwnKeys(const Json &json);

protected:
    void writeOwnKeys(Json &json) const override;
};

// The second half: it discloses the nonce behind an earlier commitment. The playerId and roundId
// match it to that commitment, so they must be the same in both events.
class GuandanDealSeedRevealEvent final
    : public GuandanTypedEvent<GuandanGameEventType::dealSeedReveal>
{
public:
    QString playerId;
    QString roundId;
    QString nonce;
    QString algorithm = QString::fromLatin1(guandanDealSeedAlgorithm);

    void readOwnKeys(const Json &json);

protected:
    void writeOwnKeys(Json &json) const override;
};

class GuandanRoomSettingsChangedEvent final
    : public GuandanTypedEvent<GuandanGameEventType::roomSettingsChanged>
{
public:
    GuandanRoomAssistSettings assistSettings;
    // Unset differs from an empty title. The assist settings have no unset form, so the event
    // holds a full set of them even when the title is what changed.
    std::optional<QString> title;

    void readOwnKeys(const Json &json);

protected:
    void writeOwnKeys(Json &json) const override;
};

// A grant runs one way: owner A, viewer B and isVisible true let B see A's hand and say nothing
// about B's. The default is hidden, so a grant has to be set explicitly.
class GuandanHandVisibilityEvent final
    : public GuandanTypedEvent<GuandanGameEventType::handVisibility>
{
public:
    QString ownerPlayerId;
    QString viewerParticipantId;
    bool isVisible = false;

    void readOwnKeys(const Json &json);

protected:
    void writeOwnKeys(Json &json) const override;
};

class GuandanDealEvent final : public GuandanTypedEvent<GuandanGameEventType::deal>
{
public:
    QString dealerPlayerId;
    // The player who leads.
    QString currentTurnPlayerId;
    // Can hold the hands of all players, so an event meant for one viewer goes through publicFor
    // first.
    GuandanHands handsByPlayerId;
    // Kept apart from the hands, so a size can be given for a hand whose cards are left out.
    // Dealing 108 cards to four players makes 27 each.
    GuandanCounts handCountsByPlayerId;
    GuandanRank levelRank = GuandanRank::two;
    std::optional<QString> roundId;
    GuandanTextMap seedCommitmentsByPlayerId;
    // Keyed by player like the commitments above, so each reveal can be looked up beside the
    // commitment it answers.
    GuandanTextMap seedRevealsByPlayerId;
    std::optional<QString> seedHash;
    std::optional<QString> tributeFromPlayerId;
    std::optional<QString> tributeToPlayerId;
    // The optional pair above names one giver and one receiver. A map has room for more, as when
    // both losing players pay tribute.
    GuandanTextMap tributeTargetsByPlayerId;

    // Keeps the viewer's own hand and the hands shown to it.
    GuandanEventPtr publicFor(const GuandanEventViewer &viewer) const override;
    void readOwnKeys(const Json &json);

protected:
    void writeOwnKeys(Json &json) const override;
};

class GuandanPlayEvent final : public GuandanTypedEvent<GuandanGameEventType::play>
{
public:
    QString playerId;
    QList<GuandanCard> cards;
    QString pattern;
    // Unset is distinct from rank two, which is the starting value of the level ranks in this
    // header.
    std::optional<GuandanRank> primaryRank;
    std::optional<QString> nextPlayerId;

    void readOwnKeys(const Json &json);

protected:
    void writeOwnKeys(Json &json) const override;
};

class GuandanPassEvent final : public GuandanTypedEvent<GuandanGameEventType::pass>
{
public:
    QString playerId;
    std::optional<QString> nextPlayerId;

    void readOwnKeys(const Json &json);

protected:
    void writeOwnKeys(Json &json) const override;
};

// A tribute or a return: one card from a giver to a receiver.
template<GuandanGameEventType Type> class GuandanCardExchangeEvent : public GuandanTypedEvent<Type>
{
public:
    QString fromPlayerId;
    QString toPlayerId;
    GuandanCard card;
    // Set when the event is created, from the template argument: a tribute starts with "tribute"
    // and a card return with "return".
    QString reason = defaultReason();

    // Static, so the text can be had without an event. Any Type other than tribute takes the
    // second branch.
    static QString defaultReason()
    {
        return Type == GuandanGameEventType::tribute ? QStringLiteral("tribute")
                                                     : QStringLiteral("return");
    }
    // The template's reading and writing have no bodies here, so they must be instantiated for
    // both event types where they are defined.
    void readOwnKeys(const Json &json);

protected:
    void writeOwnKeys(Json &json) const override;
};

// A class of its own and not an alias, so it can be forward declared and told apart by name;
// fields and methods come from the template.
class GuandanTributeEvent final : public GuandanCardExchangeEvent<GuandanGameEventType::tribute>
{
};

class GuandanReturnEvent final : public GuandanCardExchangeEvent<GuandanGameEventType::cardReturn>
{
};

class GuandanBanterEvent final : public GuandanTypedEvent<GuandanGameEventType::banter>
{
public:
    QString playerId;
    QString phraseId;

    void readOwnKeys(const Json &json);

protected:
    void writeOwnKeys(Json &json) const override;
};

class GuandanScoreEvent final : public GuandanTypedEvent<GuandanGameEventType::score>
{
public:
    // Keyed by team id, unlike the other count maps here, which are keyed by player.
    GuandanCounts teamScores;
    std::optional<QString> winningTeamId;
    GuandanRank nextLevelRank = GuandanRank::two;
    // Summary and archive are set independently, so code that needs the round's number asks
    // roundNumber() instead of relying on one of them.
    std::optional<GuandanRoundSummary> roundSummary;
    std::optional<GuandanRoundArchive> roundArchive;

    // The round it scores: its summary's number, else its archive's.
    std::optional<int> roundNumber() const;
    void readOwnKeys(const Json &json);

protected:
    void writeOwnKeys(Json &json) const override;
};

// Holds the state of a table in one event, where the other events mostly describe one change. Its
// hands and visibility map can cover several players, so publicFor must cut them down before the
// snapshot reaches a viewer.
class GuandanSnapshotEvent final : public GuandanTypedEvent<GuandanGameEventType::snapshot>
{
public:
    QString title = QString::fromLatin1(guandanDefaultRoomTitle);
    GuandanGamePhase phase = GuandanGamePhase::waiting;
    QList<GuandanParticipant> participants;
    QStringList readyPlayerIds;
    GuandanCounts handCountsByPlayerId;
    GuandanHands handsByPlayerId;
    QList<GuandanPlayedTurn> playedTurns;
    GuandanCounts teamScores;
    std::optional<GuandanPlayedTurn> activeTrickLead;
    // Goes with activeTrickLead. With four players still in the trick, three passes in a row after
    // the lead bring the turn back to its player.
    int consecutivePassCount = 0;
    GuandanRank levelRank = GuandanRank::two;
    std::optional<QString> dealerPlayerId;
    std::optional<QString> currentTurnPlayerId;
    std::optional<QString> pendingTributeFromPlayerId;
    std::optional<QString> pendingTributeToPlayerId;
    GuandanTextMap pendingTributeTargetsByPlayerId;
    // A return runs against its tribute: where A pays B, it is B who gives a card back to A.
    GuandanTextMap pendingReturnTargetsByPlayerId;
    // Lists, for each viewer, the players whose hands it may see. Viewer B with the list [A] says
    // the same as a visibility event with owner A, viewer B and isVisible true.
    GuandanHandVisibility handVisibilityByViewerId;
    GuandanRoomAssistSettings assistSettings;
    QList<GuandanRoundArchive> roundArchives;

    // Keeps the viewer's hands (its grants joined with the snapshot's own)
    // and only the viewer's entry of the visibility map.
    GuandanEventPtr publicFor(const GuandanEventViewer &viewer) const override;
    void readOwnKeys(const Json &json);

protected:
    void writeOwnKeys(Json &json) const override;
};

} // namespace vantrel
