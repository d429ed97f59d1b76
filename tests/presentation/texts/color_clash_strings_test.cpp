/*
 * Checks the wording of the Color Clash game in each supported language, from the raw text tables
 * up to the sentences built from them. Two tests walk the tables through a macro that expands once
 * per text key, so a newly added key is covered without a change here. The others build a small
 * session state with tableOf, pass it to ColorClashStrings and compare whole sentences, mostly in
 * English. What a player is called depends on the seat and the names given to the
 * ColorClashStrings constructor, so one state reads differently on different devices.
 */
#include "presentation/texts/color_clash_strings.h"

#include "presentation/games/colorclash/color_clash_table_model.h"
#include "presentation/texts/color_clash_text_table.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// Seats are numbered from player-1, which is the local player and the only one whose last field is
// false. There are five names, so seats must not be above five: names[i] would run past the list.
ColorClashSessionState tableOf(int seats)
{
    ColorClashSessionState state;
    const QStringList names{u"You"_s, u"Nova"_s, u"Kai"_s, u"Mina"_s, u"Rex"_s};
    for (int i = 0; i < seats; ++i)
        state.players.append({u"player-"_s + QString::number(i + 1), names[i], i > 0});
    state.localPlayerId = u"player-1"_s;
    state.discardPile = {ColorClashCard::number(5, ColorClashColor::red, ColorClashRank::four)};
    return state;
}

} // namespace

TEST(ColorClashStrings, EveryLanguageHasItsOwnTextForEveryKey)
{
    const ColorClashTextTable &english = colorClashTextsEnglish();
    for (TransferLanguage language : kTransferLanguages) {
        // Fetched inside the loop under the name the macro uses. The macro body names table,
        // english, language and shared, which have to be in scope where it is expanded, not where
        // it is defined.
        const ColorClashTextTable &table = colorClashTexts(language);
// Expanded once per key. The first check wants a text that is neither null nor empty. The second
// collects, for languages other than English, the keys whose text equals the English one; it tests
// both pointers before comparing.
#define VANTREL_CHECK_TEXT(name)                                                                   \
    EXPECT_TRUE(table.name &&*table.name) << #name << " in " << int(language);                     \
    if (language != TransferLanguage::english && table.name && english.name &&                     \
        QStringView(table.name) == QStringView(english.name))                                      \
        shared.insert(QString::fromLatin1(#name));
        // Made anew for each language, so a match found in one is not counted against the next.
        QSet<QString> shared;
        VANTREL_COLOR_CLASH_TEXTS(VANTREL_CHECK_TEXT)
#undef VANTREL_CHECK_TEXT
        // Only words that really are the same in the language may match English.
        const QSet<QString> sameWord{u"bots"_s, u"rulesActionsTitle"_s, u"roleBot"_s,
                                     u"totalScore"_s};
        // Subtracting the permitted keys leaves the suspicious ones, and the message lists them. A
        // match on "bots" alone leaves an empty set and passes; a match on "bots" and "turn"
        // leaves "turn" and fails.
        EXPECT_TRUE((shared - sameWord).isEmpty())
            << int(language) << ": "
            << QStringList((shared - sameWord).values()).join(u", "_s).toStdString();
    }
}

// Chinese and Japanese join a label and its value with their own full-width
// colon, in the catalogue's texts and where a text is joined from two.
TEST(ColorClashStrings, ChineseAndJapaneseJoinWithTheirOwnColon)
{
    for (const TransferLanguage language :
         {TransferLanguage::chinese, TransferLanguage::japanese}) {
        const ColorClashTextTable &table = colorClashTexts(language);
// Only an ASCII colon followed by a space counts as a joint between label and value. The
// full-width colon is a different character and does not match.
#define VANTREL_CHECK_COLON(name)                                                                  \
    EXPECT_FALSE(QStringView(table.name).contains(u": ")) << #name << " in " << int(language);
        VANTREL_COLOR_CLASH_TEXTS(VANTREL_CHECK_COLON)
#undef VANTREL_CHECK_COLON
    }
    ColorClashSessionState state = tableOf(2);
    // With the round over and a last card set, the result sentence includes the final card, which
    // the loop below looks for.
    state.phase = ColorClashPhase::roundOver;
    state.winnerPlayerId = u"player-1"_s;
    state.lastCard = ColorClashCard::number(9, ColorClashColor::blue, ColorClashRank::seven);
    const struct
    {
        TransferLanguage language;
        QString turnOfNova;
    } cases[] = {
        {TransferLanguage::english, u"Turn: Nova"_s},
        {TransferLanguage::french, u"Tour : Nova"_s},
        {TransferLanguage::japanese, u"手番：Nova"_s},
        {TransferLanguage::chinese, u"回合：Nova"_s},
    };
    // The first check pins the colon style of each language: English has no space before it,
    // French has one, and Japanese and Chinese use the full-width form without spaces. The second
    // makes sure the round result joins its final card through the same function, as in "Final
    // card: Blue 7", and not with a colon of its own.
    for (const auto &c : cases) {
        const ColorClashStrings strings(c.language);
        EXPECT_EQ(strings.labelled(strings.turn(), u"Nova"_s), c.turnOfNova);
        EXPECT_TRUE(strings.roundResultAccessibilityLabel(state).contains(
            strings.labelled(strings.finalCard(), strings.cardName(*state.lastCard))));
    }
}

TEST(ColorClashStrings, CountsOfOneTakeTheSingularWhereALanguageHasOne)
{
    const ColorClashStrings en(TransferLanguage::english);
    EXPECT_EQ(en.drawPileAccessibilityLabel(1), u"Draw pile, 1 card remaining"_s);
    // Zero takes the plural in English, so the singular must be chosen for exactly one and not for
    // anything below two.
    EXPECT_EQ(en.drawPileAccessibilityLabel(0), u"Draw pile, 0 cards remaining"_s);
    EXPECT_EQ(en.cardsLeftCount(1), u"1 card left"_s);
    EXPECT_EQ(en.cardsLeftCount(0), u"0 cards left"_s);
    // The second argument says that the host has yet to confirm. It adds a sentence and closes
    // with a full stop, while the plain label ends without one.
    EXPECT_EQ(en.handAccessibilityLabel(1, true),
              u"Your hand, 1 card. Waiting for host confirmation."_s);
    EXPECT_EQ(en.handAccessibilityLabel(3, false), u"Your hand, 3 cards"_s);
    EXPECT_EQ(en.playableCardsCount(1), u"Playable 1"_s);
    EXPECT_EQ(ColorClashStrings(TransferLanguage::russian).cardsLeftCount(1),
              u"Осталась 1 карта"_s);
    // Japanese uses the same form for one and for four, so both go through one wording with only
    // the number changed.
    EXPECT_EQ(ColorClashStrings(TransferLanguage::japanese).cardsLeftCount(1), u"残り 1 枚"_s);
    EXPECT_EQ(ColorClashStrings(TransferLanguage::japanese).cardsLeftCount(4), u"残り 4 枚"_s);
}

TEST(ColorClashStrings, ShownNamesFollowTheSeatAndTheLanguage)
{
    const ColorClashPlayer you{u"player-1"_s, u"You"_s, false};
    const ColorClashPlayer kai{u"player-3"_s, u"Kai"_s, true};
    const ColorClashPlayer fifth{u"player-5"_s, u"Rex"_s, true};
    const ColorClashStrings zh(TransferLanguage::chinese);
    // The player in seat player-3 gets a Chinese name, while the one in player-5 has none and
    // keeps the stored "Rex".
    EXPECT_EQ(zh.playerName(kai), u"阿凯"_s);
    EXPECT_EQ(zh.playerName(fifth), u"Rex"_s);
    EXPECT_EQ(ColorClashStrings(TransferLanguage::english).playerName(kai), u"Kai"_s);
    // With no seat passed to the constructor, player-1 is taken as the device's own and gets the
    // language's word for "you".
    for (TransferLanguage language : kTransferLanguages)
        EXPECT_EQ(ColorClashStrings(language).playerName(you),
                  QString::fromUtf16(colorClashTexts(language).you));
    // A joined device names its own seat "you" and the host by its name.
    const ColorClashStrings seated(TransferLanguage::english, u"player-3"_s,
                                   {{u"player-1"_s, u"Desk"_s}});
    // The seat and names given to the constructor win over the stored ones: player-3 is stored as
    // Kai but reads "You", and player-1 is stored as You but reads "Desk".
    EXPECT_EQ(seated.playerName(kai), u"You"_s);
    EXPECT_EQ(seated.playerName(you), u"Desk"_s);
}

// A move the host's robot made for a person says so in every language, in
// the history and in the notice: on the person's own screen and on the
// table's others.
TEST(ColorClashStrings, ARobotsMoveForAPersonSaysSoInEveryLanguage)
{
    ColorClashSessionState state = tableOf(3);
    ColorClashLastActionSnapshot own;
    own.type = ColorClashLastActionType::played;
    own.playerId = u"player-2"_s;
    own.card = ColorClashCard::number(9, ColorClashColor::blue, ColorClashRank::four);
    // A copy that differs in byRobot alone, so any difference between the two history labels below
    // comes from that flag.
    ColorClashLastActionSnapshot robots = own;
    robots.byRobot = true;
    // notice() receives only the state, with no separate move, so the log carries the robot's move
    // for it. The notice kind and last actor below complete the picture of player-2 having just
    // played.
    state.actionLog = {std::make_shared<const ColorClashLastActionSnapshot>(robots)};
    state.notice = ColorClashNotice::botPlayed;
    state.lastActorPlayerId = u"player-2"_s;
    const ColorClashPlayer &seat = state.players[1];
    for (TransferLanguage language : kTransferLanguages) {
        // The same move is seen from two devices: one seated as player-2, whose move it was, and
        // one seated as player-3, which knows player-2 as Ann.
        const ColorClashStrings mine(language, u"player-2"_s, {{u"player-1"_s, u"Desk"_s}});
        const ColorClashStrings others(language, u"player-3"_s, {{u"player-2"_s, u"Ann"_s}});
        for (const ColorClashStrings *strings : {&mine, &others}) {
            // The phrase for the robot is taken once and must appear unchanged in both the history
            // and the notice, so the two cannot drift apart in wording.
            const QString robot = strings->robotFor(seat);
            const QString label = colorclash_table::moveHistoryLabel(robots, state, *strings);
            EXPECT_NE(label, colorclash_table::moveHistoryLabel(own, state, *strings));
            EXPECT_TRUE(label.contains(robot)) << label.toStdString();
            EXPECT_TRUE(strings->notice(state).contains(robot))
                << strings->notice(state).toStdString();
        }
        // On the person's own screen the phrase must differ from the plain "you", or the robot's
        // move would read as their own. On the other screen it must still tell whose seat it was.
        EXPECT_NE(mine.robotFor(seat), mine.playerName(seat)) << int(language);
        EXPECT_TRUE(others.robotFor(seat).contains(u"Ann"_s)) << int(language);
    }
    const ColorClashStrings en(TransferLanguage::english, u"player-2"_s, {});
    // Pins the joined result: the robot phrase, the verb, then the card, here "Robot for you
    // played Blue 4".
    EXPECT_EQ(colorclash_table::moveHistoryLabel(robots, state, en),
              u"Robot for you played "_s + en.cardName(*own.card));
    EXPECT_EQ(en.notice(state), u"Robot for you played."_s);
    const ColorClashStrings zh(TransferLanguage::chinese, u"player-2"_s, {});
    EXPECT_EQ(colorclash_table::moveHistoryLabel(robots, state, zh),
              u"机器人代你 打出 "_s + zh.cardName(*own.card));
}

TEST(ColorClashStrings, TheDefaultRoomTitleIsTranslatedOnlyForColorClashRooms)
{
    ColorClashLanRoom room;
    // The spaces around the title are ignored when it is compared with the default, so it is still
    // recognised and replaced by the French name.
    room.title = u"  Color Clash "_s;
    EXPECT_EQ(ColorClashStrings(TransferLanguage::french).roomDisplayTitle(room),
              u"Choc des couleurs"_s);
    // For another package the same title is returned as it stands, outer spaces included, since it
    // is not this game's default there.
    room.packageId = u"werewolf"_s;
    EXPECT_EQ(ColorClashStrings(TransferLanguage::french).roomDisplayTitle(room),
              u"  Color Clash "_s);
    ColorClashLanRoomAnnouncement joined;
    // The tags come back unescaped in the joined text, so joinedRoom returns the title as typed
    // and not as HTML.
    joined.room.title = u"Friday <b>cards</b>"_s;
    joined.hostName = u"Desk %2"_s;
    // Inserted values are taken as they stand, placeholders in them too.
    EXPECT_EQ(ColorClashStrings(TransferLanguage::english).joinedRoom(joined),
              u"Joined Friday <b>cards</b> · host Desk %2"_s);
}

TEST(ColorClashStrings, StatusLinesNameTheRoomAndTheRejection)
{
    const ColorClashStrings en(TransferLanguage::english);
    using S = ColorClashLanClientStatus;
    ColorClashLanRoomAnnouncement room;
    room.room.title = u"Den"_s;
    // The second argument is the reason for a rejection and stays empty where the status does not
    // need one.
    EXPECT_EQ(en.lanStatus(room, {}, S::joining), u"Joining Den..."_s);
    // An announcement without a title falls back to the name of the game.
    EXPECT_EQ(en.lanStatus({}, {}, S::joined), u"Joined Color Clash."_s);
    // Under joinRejected the reason code picks the sentence. With an empty reason, as in the last
    // of these cases, a general refusal is used.
    EXPECT_EQ(en.lanStatus(room, u"table_full"_s, S::joinRejected), u"Room is full."_s);
    EXPECT_EQ(en.lanStatus(room, u"invalid_room"_s, S::joinRejected), u"Room has changed."_s);
    EXPECT_EQ(en.lanStatus(room, u"invite_required"_s, S::joinRejected),
              u"Invite link is no longer valid."_s);
    EXPECT_EQ(en.lanStatus(room, {}, S::joinRejected), u"Could not join the room."_s);
    EXPECT_EQ(en.lanStatus(room, {}, S::rematchTimedOut),
              u"Rematch confirmation timed out. Try again."_s);
}

TEST(ColorClashStrings, NoticesAndRestartLabelsFollowTheTable)
{
    const ColorClashStrings en(TransferLanguage::english);
    ColorClashSessionState state = tableOf(3);
    // With no event to report, the notice depends on whose turn it is: the local player's at
    // first, then Nova's once the index moves to 1.
    EXPECT_EQ(en.notice(state), u"Your move."_s);
    state.currentPlayerIndex = 1;
    EXPECT_EQ(en.notice(state), u"Waiting..."_s);
    state.notice = ColorClashNotice::botDrew;
    state.lastActorPlayerId = u"player-2"_s;
    EXPECT_EQ(en.notice(state), u"Nova drew and passed."_s);
    // Without a last actor the name is left empty, so the sentence starts with the space that
    // would have followed it.
    state.lastActorPlayerId.reset();
    EXPECT_EQ(en.notice(state), u" drew and passed."_s);

    EXPECT_EQ(en.restartShortLabel(state), u"Next"_s);
    EXPECT_EQ(en.rematchButtonAccessibilityLabel(state),
              u"Next round unavailable until the round ends."_s);
    // Two things change here: the round ends, which makes the button available, and a match winner
    // is set, which turns the wording from the next round to a new match.
    state.phase = ColorClashPhase::roundOver;
    state.matchWinnerPlayerId = u"player-2"_s;
    EXPECT_EQ(en.restartLabel(state), u"New match"_s);
    EXPECT_EQ(en.restartShortLabel(state), u"New"_s);
    EXPECT_EQ(en.restartActionHint(state), u"Start a fresh match."_s);
    EXPECT_EQ(en.rematchButtonAccessibilityLabel(state), u"New match available."_s);
}

TEST(ColorClashStrings, CardAndButtonLabelsPickTheFirstRuleThatApplies)
{
    const ColorClashStrings en(TransferLanguage::english);
    const ColorClashCard card =
        ColorClashCard::actionCard(30, ColorClashColor::green, ColorClashAction::drawTwo);
    EXPECT_EQ(en.cardName(card), u"Green Pull +2"_s);
    // An action card is named by its colour and its effect, while the wild card below has a name
    // without a colour.
    EXPECT_EQ(en.cardName(ColorClashCard::wildCard(104, ColorClashWild::prismDrawFour)),
              u"Prism +4"_s);
    // The flags after the card are: the player's turn, an optional effect text, whether the card
    // is playable, and whether a confirmation is pending. Here it is the player's turn but the
    // card does not fit, so the reason is given.
    EXPECT_EQ(en.cardAccessibilityLabel(card, true, std::nullopt, false, false),
              u"Card: Green Pull +2. Does not match the active color or symbol."_s);
    EXPECT_EQ(
        en.cardAccessibilityLabel(card, true, u"Nova draws 2 and loses that turn"_s, true, false),
        u"Playable card: Green Pull +2. Nova draws 2 and loses that turn. Double tap to "
        u"play."_s);
    // The card is playable, yet the pending confirmation comes first: the label drops "Playable"
    // and the invitation to play.
    EXPECT_EQ(en.cardAccessibilityLabel(card, true, std::nullopt, true, true),
              u"Card: Green Pull +2. Waiting for host confirmation."_s);
    EXPECT_EQ(en.cardAccessibilityLabel(card, false, std::nullopt, false, false),
              u"Card: Green Pull +2. Wait for your turn."_s);
    // The three flags are available, confirmation pending and playable card held. Pending outranks
    // the others here too. In the next case it is cleared, so the playable card decides the
    // wording; in the last the action is not available and the current player is named.
    EXPECT_EQ(en.actionButtonAccessibilityLabel(u"Draw"_s, u"Nova"_s, true, true, true),
              u"Draw unavailable while waiting for host confirmation."_s);
    EXPECT_EQ(en.actionButtonAccessibilityLabel(u"Draw"_s, u"Nova"_s, true, false, true),
              u"Draw available. A playable card exists, so confirmation opens first."_s);
    EXPECT_EQ(en.actionButtonAccessibilityLabel(u"Pass"_s, u"Nova"_s, false, false, false),
              u"Pass unavailable. Wait for Nova."_s);
}

TEST(ColorClashStrings, TheRoundResultIsReadAsSentences)
{
    const ColorClashStrings en(TransferLanguage::english);
    ColorClashSessionState state = tableOf(3);
    state.phase = ColorClashPhase::roundOver;
    state.roundNumber = 2;
    state.roundScore = 31;
    // No winner is set yet, so the general word "Winner" stands in, and the parts about total,
    // final card and target are left out.
    EXPECT_EQ(en.roundResultAccessibilityLabel(state),
              u"Round 2 complete. Winner. 31 points captured."_s);
    state.winnerPlayerId = u"player-1"_s;
    state.matchWinnerPlayerId = u"player-1"_s;
    state.scoresByPlayerId = {{u"player-1"_s, 260}};
    state.lastCard = ColorClashCard::number(9, ColorClashColor::blue, ColorClashRank::seven);
    // The match winner changes the opening from "Round 2 complete" to "Match complete". The total
    // of 260 is looked up under the winner's id, and the 31 points are still those of the round.
    EXPECT_EQ(en.roundResultAccessibilityLabel(state),
              u"Match complete. You won the match. 31 points captured. Total 260. Final card: "
              u"Blue 7. Target 250."_s);
    // The text is trimmed, and an end mark already there is kept, the Chinese full stop included,
    // so no second one is added. Blank input gives an empty string rather than a lone full stop.
    EXPECT_EQ(ColorClashStrings::resultSentence(u" Oops! "_s), u"Oops!"_s);
    EXPECT_EQ(ColorClashStrings::resultSentence(u"好。"_s), u"好。"_s);
    EXPECT_EQ(ColorClashStrings::resultSentence(u"  "_s), QString());
}
