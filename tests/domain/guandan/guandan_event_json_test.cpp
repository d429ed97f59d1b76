/*
 * Fixes the JSON form of Guandan game events and of the offline room. Helpers build one filled
 * event of each type, which the first test writes, reads back and writes again, comparing the two
 * texts. Later tests hold the key order, the values taken for missing or odd input, and the input
 * that must fail with FormatError. The line between lenient and strict reading differs from field
 * to field, so the tables of cases are the contract to keep when a reader changes.
 */
#include "domain/guandan/guandan_game_events.h"
#include "domain/guandan/guandan_offline_room.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "support/guandan_cards.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

Json parse(const char *text)
{
    return parseJson(std::string_view(text));
}

// Events are held by pointer, so tests compare this text and not the pointers. Two events count as
// equal when they write the same bytes, key order included.
QByteArray written(const GuandanEventPtr &event)
{
    return compactJson(event->toJson());
}

// Fills the fields shared by all event types with fixed values, so that expected JSON can be
// spelled out. The 250 milliseconds show that fractions of a second survive, as 08:30:00.250Z.
template<typename Event> std::shared_ptr<Event> based(const char *id)
{
    auto event = std::make_shared<Event>();
    event->eventId = QString::fromLatin1(id);
    event->roomId = u"room-7"_s;
    event->senderId = u"p1"_s;
    event->sequence = 12;
    event->createdAt = QDateTime(QDate(2024, 5, 1), QTime(8, 30, 0, 250), Qt::UTC);
    return event;
}

// Derives the team from the seat, so the two always agree in the samples, and uses the id in upper
// case as the display name.
GuandanParticipant seated(const QString &id, GuandanSeat seat)
{
    return GuandanParticipant{id,   id.toUpper(),        GuandanParticipantRole::player,
                              seat, teamIdForSeat(seat), false};
}

// A finished round with one history entry. It is used in the score event and in the snapshot, so
// nested archives are covered in both.
GuandanRoundArchive sampleArchive()
{
    GuandanRoundArchive archive;
    archive.summary.roundNumber = 1;
    archive.summary.levelRank = GuandanRank::two;
    archive.summary.nextLevelRank = GuandanRank::four;
    // The scores are put in with team-b first, so the sample does not rely on the teams arriving
    // in sorted order.
    archive.summary.teamScores = {{u"team-b"_s, 0}, {u"team-a"_s, 2}};
    archive.summary.finishedPlayerIds = {u"p1"_s, u"p2"_s, u"p3"_s, u"p4"_s};
    archive.summary.upgradeSteps = 2;
    archive.summary.startedAt = QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    archive.summary.endedAt = QDateTime(QDate(2024, 5, 1), QTime(8, 20), Qt::UTC);
    archive.summary.winningTeamId = u"team-a"_s;
    archive.participants = {seated(u"p1"_s, GuandanSeat::north)};
    GuandanRoundHistoryEntry entry;
    entry.eventId = u"e1"_s;
    entry.eventType = GuandanGameEventType::play;
    entry.sequence = 9;
    entry.createdAt = archive.summary.startedAt;
    entry.playerId = u"p1"_s;
    entry.cards = gdCards("S3 D3");
    entry.pattern = u"pair"_s;
    entry.primaryRank = GuandanRank::three;
    entry.nextPlayerId = u"p2"_s;
    archive.entries = {entry};
    return archive;
}

// One event of every type with every field set.
QList<GuandanEventPtr> everyEventType()
{
    QList<GuandanEventPtr> events;
    auto room = based<GuandanRoomCreatedEvent>("room");
    room->title = u"周末局"_s;
    room->host = seated(u"p1"_s, GuandanSeat::south);
    room->levelRank = GuandanRank::ten;
    room->assistSettings.robotCount = 2;
    room->assistSettings.isLocked = true;
    events << room;
    auto joined = based<GuandanPlayerJoinedEvent>("joined");
    // A robot with neither seat nor team, the one sample participant that shows how absent values
    // are written.
    joined->participant = {u"r1"_s,      u"玩家1"_s,   GuandanParticipantRole::player,
                           std::nullopt, std::nullopt, true};
    events << joined;
    auto left = based<GuandanPlayerLeftEvent>("left");
    left->playerId = u"p9"_s;
    events << left;
    auto seat = based<GuandanSeatChangedEvent>("seat");
    seat->playerId = u"p1"_s;
    seat->seat = GuandanSeat::west;
    events << seat;
    auto teams = based<GuandanTeamsAssignedEvent>("teams");
    teams->participants = {seated(u"p1"_s, GuandanSeat::north), seated(u"p2"_s, GuandanSeat::east)};
    events << teams;
    auto ready = based<GuandanPlayerReadyEvent>("ready");
    ready->playerId = u"p1"_s;
    ready->isReady = true;
    events << ready;
    auto commit = based<GuandanDealSeedCommitEvent>("commit");
    commit->playerId = u"p1"_s;
    commit->roundId = u"round-1-2"_s;
    commit->commitment = QString(64, u'a');
    events << commit;
    auto reveal = based<GuandanDealSeedRevealEvent>("reveal");
    reveal->playerId = u"p1"_s;
    reveal->roundId = u"round-1-2"_s;
    reveal->nonce = u"bm9uY2U="_s;
    events << reveal;
    auto settings = based<GuandanRoomSettingsChangedEvent>("settings");
    settings->assistSettings.allowHints = false;
    settings->title = u"Friday"_s;
    events << settings;
    auto visibility = based<GuandanHandVisibilityEvent>("visibility");
    visibility->ownerPlayerId = u"p1"_s;
    visibility->viewerParticipantId = u"display"_s;
    visibility->isVisible = true;
    events << visibility;
    auto deal = based<GuandanDealEvent>("deal");
    deal->dealerPlayerId = u"p1"_s;
    deal->currentTurnPlayerId = u"p4"_s;
    // The apostrophe marks a card of the second deck: H10' is expected in the JSON with deckIndex
    // 1, while S3 and bj have 0.
    deal->handsByPlayerId = {{u"p1"_s, gdCards("S3 bj")}, {u"p2"_s, gdCards("H10'")}};
    deal->handCountsByPlayerId = {{u"p1"_s, 2}, {u"p2"_s, 1}};
    deal->levelRank = GuandanRank::jack;
    deal->roundId = u"round-1-J"_s;
    deal->seedCommitmentsByPlayerId = {{u"p1"_s, u"c1"_s}};
    deal->seedRevealsByPlayerId = {{u"p1"_s, u"n1"_s}};
    deal->seedHash = QString(64, u'b');
    deal->tributeFromPlayerId = u"p4"_s;
    deal->tributeToPlayerId = u"p1"_s;
    deal->tributeTargetsByPlayerId = {{u"p4"_s, u"p1"_s}};
    events << deal;
    auto play = based<GuandanPlayEvent>("play");
    play->playerId = u"p1"_s;
    play->cards = gdCards("S3 D3");
    play->pattern = u"pair"_s;
    play->primaryRank = GuandanRank::three;
    play->nextPlayerId = u"p2"_s;
    events << play;
    auto pass = based<GuandanPassEvent>("pass");
    pass->playerId = u"p2"_s;
    pass->nextPlayerId = u"p3"_s;
    events << pass;
    auto tribute = based<GuandanTributeEvent>("tribute");
    tribute->fromPlayerId = u"p4"_s;
    tribute->toPlayerId = u"p1"_s;
    tribute->card = gdCard(u"SA");
    events << tribute;
    auto back = based<GuandanReturnEvent>("return");
    back->fromPlayerId = u"p1"_s;
    back->toPlayerId = u"p4"_s;
    back->card = gdCard(u"D4");
    events << back;
    auto banter = based<GuandanBanterEvent>("banter");
    banter->playerId = u"p1"_s;
    banter->phraseId = u"hurry_up"_s;
    events << banter;
    auto score = based<GuandanScoreEvent>("score");
    score->teamScores = {{u"team-b"_s, 0}, {u"team-a"_s, 2}};
    score->winningTeamId = u"team-a"_s;
    score->nextLevelRank = GuandanRank::four;
    score->roundSummary = sampleArchive().summary;
    score->roundArchive = sampleArchive();
    events << score;
    auto snapshot = based<GuandanSnapshotEvent>("snapshot");
    snapshot->title = u"Night"_s;
    snapshot->phase = GuandanGamePhase::playing;
    snapshot->participants = {seated(u"p1"_s, GuandanSeat::north)};
    snapshot->readyPlayerIds = {u"p1"_s};
    snapshot->handCountsByPlayerId = {{u"p1"_s, 2}};
    snapshot->handsByPlayerId = {{u"p1"_s, gdCards("S5 S6")}};
    snapshot->playedTurns = {{u"p1"_s, gdCards("S3"), u"single"_s, 4}};
    snapshot->teamScores = {{u"team-a"_s, 1}};
    snapshot->activeTrickLead = GuandanPlayedTurn{u"p1"_s, gdCards("S3"), u"single"_s, 4};
    snapshot->consecutivePassCount = 2;
    snapshot->levelRank = GuandanRank::three;
    snapshot->dealerPlayerId = u"p1"_s;
    snapshot->currentTurnPlayerId = u"p2"_s;
    snapshot->pendingTributeFromPlayerId = u"p4"_s;
    snapshot->pendingTributeToPlayerId = u"p1"_s;
    snapshot->pendingTributeTargetsByPlayerId = {{u"p4"_s, u"p1"_s}};
    snapshot->pendingReturnTargetsByPlayerId = {{u"p1"_s, u"p4"_s}};
    // The viewed players are given as p3, p1 on purpose. The written list must be sorted, as
    // ["p1","p3"], so that the same set gives the same text each time.
    snapshot->handVisibilityByViewerId = {{u"display"_s, {u"p3"_s, u"p1"_s}}};
    snapshot->roundArchives = {sampleArchive()};
    events << snapshot;
    return events;
}

} // namespace

TEST(GuandanEventJson, EveryTypeRoundTripsWithItsWireName)
{
    const QStringList wireNames = {u"room_created"_s,
                                   u"player_joined"_s,
                                   u"player_left"_s,
                                   u"seat_changed"_s,
                                   u"teams_assigned"_s,
                                   u"player_ready"_s,
                                   u"deal_seed_commit"_s,
                                   u"deal_seed_reveal"_s,
                                   u"room_settings_changed"_s,
                                   u"hand_visibility"_s,
                                   u"deal"_s,
                                   u"play"_s,
                                   u"pass"_s,
                                   u"tribute"_s,
                                   u"return"_s,
                                   u"banter"_s,
                                   u"score"_s,
                                   u"snapshot"_s};
    const auto events = everyEventType();
    // An assertion and not an expectation, because the loop below indexes the wire names by event
    // position and would run past their end if there were more events.
    ASSERT_EQ(events.size(), 18);
    for (qsizetype i = 0; i < events.size(); ++i) {
        const Json json = events[i]->toJson();
        SCOPED_TRACE(json.dump());
        EXPECT_EQ(int(events[i]->type()), int(i));
        EXPECT_EQ(QString::fromStdString(json["type"].get<std::string>()), wireNames[i]);
        QStringList keys;
        // Only the first six keys are gathered. They are the shared ones and must come first, in
        // this order, in each event type.
        for (auto it = json.begin(); it != json.end() && keys.size() < 6; ++it)
            keys.append(QString::fromStdString(it.key()));
        EXPECT_EQ(keys, (QStringList{u"eventId"_s, u"roomId"_s, u"senderId"_s, u"sequence"_s,
                                     u"createdAt"_s, u"type"_s}));
        // The read goes through text and not through the Json value in memory, so whatever the
        // writer or the parser loses would show up.
        const auto read = GuandanGameEvent::fromJson(parseJson(compactJson(json)));
        EXPECT_EQ(read->type(), events[i]->type());
        EXPECT_EQ(written(read), written(events[i]));
    }
}

TEST(GuandanEventJson, KeysAreWrittenInTheirDocumentedOrder)
{
    const auto events = everyEventType();
    // The hands come last although they are set earlier in the sample, and the snapshot below also
    // ends with handsByPlayerId. The long digest is spliced in as 64 letters b.
    EXPECT_EQ(
        written(events[10]),
        R"({"eventId":"deal","roomId":"room-7","senderId":"p1","sequence":12,)"
        R"("createdAt":"2024-05-01T08:30:00.250Z","type":"deal","dealerPlayerId":"p1",)"
        R"("currentTurnPlayerId":"p4","handCountsByPlayerId":{"p1":2,"p2":1},"levelRank":"J",)"
        R"("roundId":"round-1-J","seedCommitmentsByPlayerId":{"p1":"c1"},)"
        R"("seedRevealsByPlayerId":{"p1":"n1"},"seedHash":")" +
            QByteArray(64, 'b') +
            R"(","tributeFromPlayerId":"p4","tributeToPlayerId":"p1",)"
            R"("tributeTargetsByPlayerId":{"p4":"p1"},"handsByPlayerId":{"p1":[)"
            R"({"suit":"spades","rank":"3","deckIndex":0},{"suit":"joker","rank":"BJ","deckIndex":0}],)"
            R"("p2":[{"suit":"hearts","rank":"10","deckIndex":1}]}})");
    // Seat and team are unset and their keys are missing, not null. The flag isRobot is written
    // here because it is true; for a plain participant it is left out, as a later test shows.
    EXPECT_EQ(written(events[1]),
              R"({"eventId":"joined","roomId":"room-7","senderId":"p1","sequence":12,)"
              R"("createdAt":"2024-05-01T08:30:00.250Z","type":"player_joined","participant":)"
              R"({"id":"r1","displayName":"玩家1","role":"player","isRobot":true}})");
    const Json snapshot = events[17]->toJson();
    QStringList keys;
    for (auto it = snapshot.begin(); it != snapshot.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    // Skips the six shared keys, which the round trip test has already checked.
    EXPECT_EQ(
        keys.mid(6).join(u','),
        u"title,phase,participants,readyPlayerIds,handCountsByPlayerId,playedTurns,teamScores,"
        "activeTrickLead,consecutivePassCount,levelRank,dealerPlayerId,currentTurnPlayerId,"
        "pendingTributeFromPlayerId,pendingTributeToPlayerId,pendingTributeTargetsByPlayerId,"
        "pendingReturnTargetsByPlayerId,handVisibilityByViewerId,assistSettings,roundArchives,"
        "handsByPlayerId"_s);
    EXPECT_EQ(snapshot["handVisibilityByViewerId"].dump(), R"({"display":["p1","p3"]})");
}

TEST(GuandanEventJson, MissingKeysTakeDefaultsAndNumbersReadLeniently)
{
    // Without a type the event is read as a room creation. So is one with the unknown type "PLAY",
    // since type names are matched with their case; its missing title becomes "Guandan Room".
    const auto blank = GuandanGameEvent::fromJson(parse(R"({"title":"Mine"})"));
    const auto *room = blank->as<GuandanRoomCreatedEvent>();
    ASSERT_TRUE(room);
    EXPECT_EQ(room->title, u"Mine"_s);
    EXPECT_EQ(GuandanGameEvent::fromJson(parse(R"({"type":"PLAY"})"))
                  ->as<GuandanRoomCreatedEvent>()
                  ->title,
              u"Guandan Room"_s);
    // A missing event id is replaced by 16 random hex digits, so two events read from the same
    // empty object still differ.
    const auto a = GuandanGameEvent::fromJson(parse("{}"));
    const auto b = GuandanGameEvent::fromJson(parse("{}"));
    EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{16}$"_s).match(a->eventId).hasMatch());
    EXPECT_NE(a->eventId, b->eventId);

    // Whole numbers in text are accepted, with spaces around them. A fraction, a word or a boolean
    // gives 0 without an error. Negative or huge integers are another matter and make the read
    // fail, as the next test shows.
    const std::pair<const char *, qint64> sequences[] = {{R"({"sequence":"12"})", 12},
                                                         {R"({"sequence":" 12 "})", 12},
                                                         {R"({"sequence":12.5})", 0},
                                                         {R"({"sequence":"twelve"})", 0},
                                                         {R"({"sequence":true})", 0}};
    for (const auto &[text, sequence] : sequences)
        EXPECT_EQ(GuandanGameEvent::fromJson(parse(text))->sequence, sequence) << text;

    // Taken before the read, because an unreadable time is replaced by the current time, which
    // can't be known exactly but can't be earlier than this.
    const QDateTime before = QDateTime::currentDateTime();
    EXPECT_GE(GuandanGameEvent::fromJson(parse(R"({"createdAt":"soon"})"))->createdAt, before);
    const auto zoned = GuandanGameEvent::fromJson(parse(R"({"createdAt":"2024-05-01T08:30:00Z"})"));
    // Times are written with three digits of milliseconds, even when the text that was read had
    // none.
    EXPECT_EQ(zoned->toJson()["createdAt"], "2024-05-01T08:30:00.000Z");

    // The count is held within 0 and 3 and never refused: 7 becomes 3 and -2 becomes 0. Text
    // holding a number is accepted.
    const std::pair<const char *, int> robots[] = {{R"({"robotCount":7})", 3},
                                                   {R"({"robotCount":-2})", 0},
                                                   {R"({"robotCount":"2"})", 2},
                                                   {"{}", 0}};
    for (const auto &[text, count] : robots)
        EXPECT_EQ(GuandanRoomAssistSettings::fromJson(parse(text)).robotCount, count) << text;

    // An unusable seat is treated in two ways. A seat change must have one and takes south, while
    // a participant may go without, so its seat stays empty. The unknown role "robot" becomes
    // player.
    const auto seat = GuandanGameEvent::fromJson(parse(R"({"type":"seat_changed","seat":7})"));
    EXPECT_EQ(seat->as<GuandanSeatChangedEvent>()->seat, GuandanSeat::south);
    const auto person =
        GuandanParticipant::fromJson(parse(R"({"id":"x","seat":"up","role":"robot"})"));
    EXPECT_FALSE(person.seat);
    EXPECT_EQ(person.role, GuandanParticipantRole::player);
    EXPECT_EQ(compactJson(person.toJson()), R"({"id":"x","displayName":"","role":"player"})");

    // Unknown names fall back silently: cups becomes clubs, 11 becomes two, and a missing deck
    // index becomes 0. The id joins the three in the order deck, suit, rank.
    const auto card = GuandanCard::fromJson(parse(R"({"suit":"cups","rank":"11"})"));
    EXPECT_EQ(card.id(), u"0_clubs_2"_s);

    // The left side is raw JSON to be spliced in, so "5" is a number and the others are strings.
    // Blank text and non-text mean no rank. Other text that is no exact rank name becomes two, and
    // since nothing is trimmed, " A" is such a text.
    const std::pair<const char *, std::optional<GuandanRank>> ranks[] = {
        {R"("")", std::nullopt},       {R"("  ")", std::nullopt},    {R"("Z")", GuandanRank::two},
        {R"(" A")", GuandanRank::two}, {R"("A")", GuandanRank::ace}, {"5", std::nullopt}};
    for (const auto &[value, rank] : ranks) {
        const std::string text = std::string(R"({"type":"play","primaryRank":)") + value + "}";
        EXPECT_EQ(
            GuandanGameEvent::fromJson(parse(text.c_str()))->as<GuandanPlayEvent>()->primaryRank,
            rank)
            << value;
    }

    const auto deal = GuandanGameEvent::fromJson(parse(
        R"({"type":"deal","seedRevealsByPlayerId":{"a":5,"b":null,"c":"n"},"handsByPlayerId":{"a":[3,{"suit":"spades","rank":"4"}]}})"));
    const auto *read = deal->as<GuandanDealEvent>();
    // Values that are not text are kept as their JSON text: 5 becomes "5" and null becomes the
    // four letters "null". Neither entry is dropped.
    EXPECT_EQ(read->seedRevealsByPlayerId.valueOr(u"a"_s, {}), u"5"_s);
    EXPECT_EQ(read->seedRevealsByPlayerId.valueOr(u"b"_s, {}), u"null"_s);
    // The stray 3 in the hand is skipped and the valid card after it is kept, so one bad element
    // does not lose the hand.
    EXPECT_EQ(read->handsByPlayerId.valueOr(u"a"_s, {}), gdCards("S4"));

    const auto snapshot = GuandanGameEvent::fromJson(
        parse(R"({"type":"snapshot","activeTrickLead":"p1","consecutivePassCount":0})"));
    // A trick lead that is not an object counts as none, without an error.
    EXPECT_FALSE(snapshot->as<GuandanSnapshotEvent>()->activeTrickLead);
    // Zero is left out on writing, so a reader must take a missing pass count as zero.
    EXPECT_FALSE(snapshot->toJson().contains("consecutivePassCount"));
}

TEST(GuandanEventJson, WrongTypesAndOutOfRangeValuesFailTheRead)
{
    // Three kinds of failure. A container or scalar has the wrong JSON type, such as an object
    // where a list belongs. A number is out of range: 109 cards are one more than two decks of 54
    // hold, and deck index 2 would be a third deck. Or a card contradicts itself, with a joker
    // suit and a plain rank, or the reverse.
    const char *malformed[] = {
        R"({"type":5})",
        R"({"eventId":7})",
        R"({"type":"player_ready","isReady":"yes"})",
        R"({"type":"teams_assigned","participants":{}})",
        R"({"type":"play","cards":{"suit":"spades"}})",
        R"({"type":"deal","handsByPlayerId":{"a":{}}})",
        R"({"type":"deal","handCountsByPlayerId":{"a":109}})",
        R"({"type":"deal","handCountsByPlayerId":{"a":-1}})",
        R"({"type":"tribute","card":"SA"})",
        R"({"type":"tribute","card":{"suit":"spades","rank":"A","deckIndex":2}})",
        R"({"type":"play","cards":[{"suit":"joker","rank":"5"}]})",
        R"({"type":"play","cards":[{"suit":"hearts","rank":"BJ"}]})",
        R"({"type":"room_created","host":[]})",
        R"({"type":"score","roundArchive":{"summary":3}})",
        R"({"type":"snapshot","consecutivePassCount":4})",
        R"({"sequence":-1})",
        R"({"sequence":1000000000001})",
        R"({"createdAt":12})",
        "[]",
    };
    for (const char *text : malformed)
        EXPECT_THROW(GuandanGameEvent::fromJson(parse(text)), FormatError) << text;

    // The limit of 108 also applies to a list of cards, not only to a stated count. Each card is
    // valid by itself, so the length alone must cause the failure.
    std::string manyCards = R"({"type":"play","cards":[)";
    for (int i = 0; i < 109; ++i)
        manyCards += std::string(i ? "," : "") + R"({"suit":"spades","rank":"3"})";
    manyCards += "]}";
    EXPECT_THROW(GuandanGameEvent::fromJson(parse(manyCards.c_str())), FormatError);
}

TEST(GuandanOfflineRoom, ReadsDefaultsAndStrictTypes)
{
    // An empty object gives a complete room: texts have defaults, the id stays empty and the
    // capacity is 4. Written back, it has neither a host device, nor a nonce, nor a started flag,
    // because unset values are left out.
    const auto room = GuandanOfflineRoom::fromJson(parse("{}"));
    EXPECT_EQ(room.id, QString());
    EXPECT_EQ(room.title, u"附近掼蛋"_s);
    EXPECT_EQ(room.hostName, u"Vantrel"_s);
    EXPECT_EQ(room.levelLabel, u"打 2"_s);
    EXPECT_EQ(room.statusLabel, u"等人"_s);
    EXPECT_EQ(room.playerCount, 0);
    EXPECT_EQ(room.capacity, 4);
    EXPECT_EQ(room.assistSettings, GuandanRoomAssistSettings{});
    EXPECT_EQ(
        compactJson(room.toJson()),
        R"({"id":"","title":"附近掼蛋","hostName":"Vantrel","levelLabel":"打 2","statusLabel":"等人",)"
        R"("playerCount":0,"capacity":4,"assistSettings":{"allowHints":true,"allowCardCounting":true,)"
        R"("allowStrangers":true,"allowSpectators":true,"isLocked":false,"requiresPassword":false,)"
        R"("robotCount":0}})");
    // Sets the fields that the default room does not write, so the round trip covers them as well.
    GuandanOfflineRoom full = room;
    full.id = u"guandan-1"_s;
    full.hostDeviceId = u"device"_s;
    full.joinChallengeNonce = u"nonce"_s;
    full.started = true;
    EXPECT_EQ(GuandanOfflineRoom::fromJson(parseJson(compactJson(full.toJson()))), full);
    // Numbers are strict here, unlike robotCount in the settings: the text "3" and the fraction
    // form 4.0 both fail, and so does a player count of 65.
    for (const char *text : {R"({"playerCount":"3"})", R"({"capacity":4.0})", R"({"title":1})",
                             R"({"playerCount":65})"})
        EXPECT_THROW(GuandanOfflineRoom::fromJson(parse(text)), FormatError) << text;
    // Settings of the wrong type are the exception: they are replaced by the defaults as a whole,
    // and the room is still read.
    EXPECT_EQ(GuandanOfflineRoom::fromJson(parse(R"({"assistSettings":"x"})")).assistSettings,
              GuandanRoomAssistSettings{});
}
