// The texts of the Werewolf screen: Chinese for the Chinese interface, English
// for every other language. Role, team and threat words follow the variant;
// composite texts are built from pieces in one language.
#pragma once

#include "domain/werewolf/werewolf_action_intent.h"
#include "domain/werewolf/werewolf_enums.h"
#include "presentation/texts/transfer_language.h"

#include <QString>
#include <optional>

namespace vantrel {

// Forward declarations are enough because the methods take these types by const reference only.
// Code that calls those methods with real objects must include the full definitions itself.
struct WerewolfGameState;
struct WerewolfTableSnapshot;

// Holds nothing but the language, so a text depends only on that and on the arguments. There is no
// setter: a change of language calls for a new or reassigned object, and texts already fetched
// stay in the old one because they are plain strings.
class WerewolfStrings
{
public:
    // The explicit keyword keeps a bare language value from turning into this class unnoticed.
    explicit WerewolfStrings(TransferLanguage language) : _language(language) {}

    // The methods without parameters return fixed texts, looked up anew on each call.
    QString title() const;
    QString hostedRound() const;
    QString hostedRoundHint() const;
    QString players() const;
    QString startRound() const;
    QString nearbyLanRooms() const;
    QString nearbyLanRoomsHint() const;
    QString scanRooms() const;
    QString scanningRooms() const;
    QString noRoomsFound() const;
    QString join() const;
    QString newGame() const;
    QString copyDiagnostics() const;
    QString minimize() const;
    QString close() const;
    // The host's confirmation before a room other devices sit in closes.
    QString closeRoomTitle() const;
    QString closeRoomBody() const;
    QString keepPlaying() const;
    QString closeRoom() const;
    QString diagnosticsCopied() const;
    QString diagnosticsCopyFailed() const;
    QString roleCards() const;
    QString roleHidden() const;
    QString revealRole() const;
    QString humanSeat() const;
    QString botSeat() const;
    QString alive() const;
    QString eliminated() const;
    QString hideRole() const;
    QString privateRevealHint() const;
    QString nightActions() const;
    QString nightActionsHint() const;
    QString skipAction() const;
    QString autoFill() const;
    QString resolveNight() const;
    QString none() const;
    QString dayDiscussion() const;
    QString dayDiscussionHint() const;
    QString markSpeakerHeard() const;
    QString finishDiscussion() const;
    QString beginVoting() const;
    QString voting() const;
    QString votingHint() const;
    QString resolveVote() const;
    QString playAgain() const;
    QString lanClientTitle() const;
    QString refreshLanSnapshot() const;
    QString waitingForHost() const;
    QString lanActionTitle() const;
    QString lanHostReady() const;
    QString lanSendFailed() const;
    QString lanJoinSent() const;
    QString lanHostUnavailable() const;
    QString lanPeerUnavailable() const;
    QString lanTableChanged() const;
    QString lanRoomClosed() const;
    QString lanActionSent() const;
    QString lanSnapshotRecovered() const;
    // A join the host never answered (it dropped it or is not there).
    QString lanJoinUnanswered() const;
    // The host of the seat's table went quiet or no longer holds it.
    QString lanHostGone() const;
    // A seat whose device went quiet; the moderator's fill-in plays it.
    QString away() const;

    // In this group the variant or phase selects the wording; the caller passes it each time
    // because the object does not remember the game being played.
    QString variantTitle(WerewolfGameVariant variant) const;
    QString variantHint(WerewolfGameVariant variant) const;
    QString wolfTarget(WerewolfGameVariant variant) const;
    QString phaseTitle(WerewolfPhase phase) const;
    QString notice(WerewolfNotice notice) const;
    QString noLanActionForRole(WerewolfPhase phase) const;
    QString role(WerewolfRole role, WerewolfGameVariant variant) const;
    QString team(WerewolfTeam team, WerewolfGameVariant variant) const;

    QString round(int number) const;
    QString playerLabel(int number) const;
    QString privateRevealTitle(const QString &name) const;
    QString roleRevealed(WerewolfRole role, WerewolfGameVariant variant) const;
    QString voterLabel(const QString &name) const;
    QString seerTarget(WerewolfGameVariant variant) const;
    QString doctorTarget(WerewolfGameVariant variant) const;
    QString includeSeer(WerewolfGameVariant variant) const;
    QString includeDoctor(WerewolfGameVariant variant) const;
    // The condition may be absent, in which case the text says only that the game is over.
    QString winner(std::optional<WerewolfWinCondition> condition,
                   WerewolfGameVariant variant) const;
    // Three of the parameters are plain ints and the village count precedes the wolf count, so
    // swapped arguments still compile and only show up on screen.
    QString tableState(int aliveCount, WerewolfGameVariant variant, int aliveVillageCount,
                       int aliveWolfCount) const;
    // Capacity is the first argument and the player count the third, the reverse of how "3/8"
    // reads.
    QString roomSummary(int capacity, const QString &hostName, int playerCount,
                        WerewolfGameVariant variant) const;
    QString roomsFound(int count) const;
    // A missing host name is allowed here and in lanJoined(); a general word for the host takes
    // its place.
    QString lanJoining(const std::optional<QString> &hostName) const;
    QString lanJoined(const std::optional<QString> &hostName) const;
    QString lanPlayerLeft(const QString &name) const;
    QString lanHostFrameHandled(const QString &frameType) const;
    // heardCount and speakerCount appear only while someone is speaking, except that a
    // speakerCount of zero selects a text of its own.
    QString discussionStatus(bool complete, const std::optional<QString> &speakerName,
                             int heardCount, int speakerCount) const;
    QString lanActionHint(WerewolfActionIntentType type, WerewolfGameVariant variant) const;
    QString lanJoinRejected(const QString &reason) const;
    QString lanActionRejected(const QString &reason) const;
    // This method and nightResult() need no variant or names from the caller, since the state
    // carries both. They return an empty string until the matching result is recorded.
    QString voteResult(const WerewolfGameState &state) const;
    QString nightResult(const WerewolfGameState &state) const;
    QString seerResult(const WerewolfTableSnapshot &snapshot) const;

private:
    // English comes first and Chinese second. Both are plain char pointers, so the compiler cannot
    // catch a swapped pair.
    QString t(const char *english, const char *chinese) const;
    // The only language test in the class, which is why every language other than Chinese reads
    // English.
    bool isChinese() const { return _language == TransferLanguage::chinese; }
    QString nightThreatSubject(WerewolfGameVariant variant) const;
    QString inspectionResultLine(bool sawWerewolf, const QString &targetName,
                                 WerewolfGameVariant variant) const;
    QString hostOrDefault(const std::optional<QString> &hostName) const;

    // Set by the constructor and only read by the methods.
    TransferLanguage _language;
};

} // namespace vantrel
