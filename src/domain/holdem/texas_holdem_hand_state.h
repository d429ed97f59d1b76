// The immutable state of one Hold'em hand and the values it is made of.
#pragma once

#include "domain/holdem/texas_holdem_card.h"
#include "domain/holdem/texas_holdem_enums.h"
#include "domain/holdem/texas_holdem_shuffle_proof.h"

#include <QString>
#include <optional>
#include <vector>

namespace vantrel {

struct TexasHoldemPot;

struct TexasHoldemPlayer
{
    QString id;
    QString name;
    // The seat number at the table; orders the odd chips of a split pot.
    int seatIndex = 0;

    bool operator==(const TexasHoldemPlayer &) const = default;
};

struct TexasHoldemAction
{
    TexasHoldemActionType type = TexasHoldemActionType::fold;
    // For a raise: the total the seat's bet in this round is raised to.
    std::optional<qint64> targetBet;
};

struct TexasHoldemSeatState
{
    TexasHoldemPlayer player;
    // Chips behind, not yet bet.
    qint64 stack = 0;
    TexasHoldemCards holeCards;
    // Chips put in during the current betting round.
    qint64 currentBet = 0;
    // Chips put in during the whole hand, blinds included; pots are built from it.
    qint64 committedChips = 0;
    bool hasFolded = false;
    bool isAllIn = false;
    // Acted since the round began or since the last full raise.
    bool hasActed = false;

    bool canAct() const { return !hasFolded && !isAllIn; }
    bool operator==(const TexasHoldemSeatState &) const = default;
};

struct TexasHoldemHandState
{
    std::vector<TexasHoldemSeatState> seats;
    // The undealt cards, next card first.
    TexasHoldemCards deck;
    TexasHoldemCards communityCards;
    int dealerIndex = 0;
    qint64 smallBlind = 0;
    qint64 bigBlind = 0;
    // The highest bet of any seat in this betting round.
    qint64 currentBet = 0;
    // The size of the last full raise in this round.
    qint64 minRaise = 0;
    TexasHoldemStreet street = TexasHoldemStreet::preflop;
    std::optional<TexasHoldemShuffleProof> shuffleProof;
    std::optional<int> currentTurnIndex;

    // Every committed chip of the hand.
    qint64 potTotal() const;
    // Main pot first, then the side pots.
    std::vector<TexasHoldemPot> pots() const;
    qint64 callAmountFor(int seatIndex) const;
    // The seat of a player id, or -1.
    int seatOf(const QString &playerId) const;

    bool operator==(const TexasHoldemHandState &) const = default;
};

} // namespace vantrel
