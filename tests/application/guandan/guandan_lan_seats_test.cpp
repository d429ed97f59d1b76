// The host's admission of Guandan joins: signed requests checked against the
// host's challenge and the sender's key, the refusals in their order, the
// places handed out, and the source keys that tell instances apart.
#include "application/guandan/guandan_lan_frames.h"
#include "application/guandan/guandan_lan_seats.h"
#include "application/guandan/guandan_session_controller.h"
#include "domain/core/device_identity.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

const QString room = u"room-1"_s;
const QString nonce = u"0123456789abcdef0123456789abcdef"_s;

GuandanParticipant asking(const QString &id, GuandanParticipantRole role = {},
                          const QString &name = {})
{
    GuandanParticipant participant;
    participant.id = id;
    participant.displayName = name;
    participant.role = role;
    return participant;
}

// A join request as a device signs it over `signedNonce`.
GuandanLanSeats::JoinRequest signedRequest(const DeviceIdentity &identity,
                                           const GuandanParticipant &participant,
                                           const QString &source,
                                           const std::optional<QString> &password,
                                           const QString &signedNonce)
{
    GuandanLanSeats::JoinRequest request;
    request.roomId = room;
    request.senderDeviceId = identity.id;
    request.senderPublicKey = identity.publicKey;
    request.sourceKey = source;
    Json frame = Json::object();
    frame["type"] = "join-request";
    frame["roomId"] = room;
    frame["participant"] = participant.toJson();
    frame["lastSequence"] = 0;
    if (password)
        frame["password"] = *password;
    const Json payload =
        guandan_lan::joinAuthPayload(room, identity.id, identity.publicKey,
                                     *identity.signingPublicKey, signedNonce, participant);
    frame["auth"] = Json{{"algorithm", "ed25519-canonical-json-v1"},
                         {"deviceId", identity.id.toStdString()},
                         {"publicKey", identity.publicKey.toStdString()},
                         {"signingPublicKey", identity.signingPublicKey->toStdString()},
                         {"sessionNonce", signedNonce.toStdString()},
                         {"signature", identity.signCanonicalJson(payload)->toStdString()}};
    // Through a JSON write and read, as the network does.
    request.frame = parseJson(compactJson(frame));
    return request;
}

class GuandanLanSeatsTest : public ::testing::Test
{
protected:
    GuandanLanSeatsTest()
    {
        hostTable.createLocalRoom(settings, player(u"player-3"_s), room, u"T"_s);
    }

    static GuandanParticipant player(const QString &id)
    {
        GuandanParticipant participant;
        participant.id = id;
        participant.displayName = id;
        return participant;
    }

    // A join as the device signs it, over the challenge the host advertises
    // now unless another is named.
    GuandanLanSeats::JoinRequest request(const DeviceIdentity &identity,
                                         const GuandanParticipant &participant,
                                         const QString &source,
                                         const std::optional<QString> &password = {},
                                         const std::optional<QString> &signedNonce = {}) const
    {
        return signedRequest(identity, participant, source, password,
                             signedNonce.value_or(hostNonce));
    }

    // The host's admission; a spent challenge makes it advertise another.
    GuandanLanSeats::Decision admit(const GuandanLanSeats::JoinRequest &request,
                                    const QString &password = {})
    {
        hostTable.changeLocalRoomSettings(settings);
        auto decision = seats.admit(request, {&hostTable.state(), hostNonce, password, now});
        if (decision.participant && decision.isNew)
            hostTable.joinLocalParticipant(*decision.participant, room);
        if (decision.challengeSpent)
            hostNonce = guandan_lan::newNonce();
        return decision;
    }

    QString reasonOf(const GuandanLanSeats::Decision &decision)
    {
        return decision.reason.value_or(u"admitted"_s);
    }

    GuandanRoomAssistSettings settings;
    QString hostNonce = nonce;
    QDateTime now = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
    GuandanSessionController hostTable{u"player-3"_s, GuandanParticipantRole::player};
    GuandanLanSeats seats;
    DeviceIdentity ann = DeviceIdentity::create(u"Ann"_s);
    DeviceIdentity bo = DeviceIdentity::create(u"Bo"_s);
};

TEST_F(GuandanLanSeatsTest, IdentityChecksRefuseEveryJoinThatIsNotSignedByItsSenderOverTheNonce)
{
    const auto signedRequest = request(ann, asking(u"x"_s), u"lan:10.0.0.2:1"_s);
    struct Case
    {
        const char *what;
        std::function<void(GuandanLanSeats::JoinRequest &)> change;
    };
    const QList<Case> cases = {
        {"no auth", [](auto &r) { r.frame.erase("auth"); }},
        {"auth that is not an object", [](auto &r) { r.frame["auth"] = "x"; }},
        {"another algorithm", [](auto &r) { r.frame["auth"]["algorithm"] = "rsa"; }},
        {"another nonce", [&](auto &r) { r = request(ann, asking(u"x"_s), u"s"_s, {}, u"f"_s); }},
        {"another device's id", [&](auto &r) { r.senderDeviceId = bo.id; }},
        {"signed under a key other than the sender's",
         [&](auto &r) { r.senderPublicKey = bo.publicKey; }},
        {"a key other than the registry's", [&](auto &r) { r.registryPublicKey = bo.publicKey; }},
        {"a signing key other than the registry's",
         [&](auto &r) { r.registrySigningPublicKey = *bo.signingPublicKey; }},
        {"a changed participant", [](auto &r) { r.frame["participant"]["displayName"] = "Z"; }},
        {"a broken signature", [](auto &r) { r.frame["auth"]["signature"] = "AAAA"; }},
    };
    settings.isLocked = true; // identity is checked before anything else
    for (const auto &c : cases) {
        auto changed = signedRequest;
        c.change(changed);
        EXPECT_EQ(reasonOf(admit(changed)), u"invalid_device_identity"_s) << c.what;
    }
    settings.isLocked = false;
    EXPECT_EQ(reasonOf(admit(signedRequest)), u"admitted"_s);
    EXPECT_EQ(seats.participantOf(ann.id), u"player-1"_s);
}

TEST_F(GuandanLanSeatsTest, RoomSettingsRefuseNewcomersButLetSeatedDevicesBack)
{
    const auto first = request(ann, asking(u"x"_s), u"lan:10.0.0.2:1|instance:a"_s);
    ASSERT_EQ(reasonOf(admit(first)), u"admitted"_s);
    settings.isLocked = true;
    EXPECT_EQ(reasonOf(admit(request(bo, asking(u"x"_s), u"lan:10.0.0.3:1"_s))), u"room_locked"_s);
    EXPECT_EQ(reasonOf(admit(first)), u"admitted"_s);
    settings.isLocked = false;
    settings.allowStrangers = false;
    EXPECT_EQ(reasonOf(admit(request(bo, asking(u"x"_s), u"lan:10.0.0.3:1"_s))),
              u"strangers_not_allowed"_s);
}

// A source refused its password is remembered until the right password
// comes from it: the room host lets that copy take a place over from
// another copy of the device.
TEST_F(GuandanLanSeatsTest, APasswordRefusalIsRememberedForItsSourceUntilTheRightPasswordComes)
{
    settings.requiresPassword = true;
    const QString source = u"lan:10.0.0.2:1|instance:second"_s;
    for (const auto &wrong : {std::optional<QString>(), std::optional<QString>(u"nope"_s)})
        EXPECT_EQ(reasonOf(admit(request(ann, asking(u"x"_s), source, wrong), u"secret"_s)),
                  u"password_incorrect"_s);
    EXPECT_TRUE(seats.wasRefusedPassword(ann.id, source));
    EXPECT_FALSE(seats.wasRefusedPassword(ann.id, u"lan:10.0.0.2:1|instance:first"_s));
    EXPECT_EQ(reasonOf(admit(request(ann, asking(u"x"_s), source, u" secret "_s), u"secret"_s)),
              u"admitted"_s);
    EXPECT_FALSE(seats.wasRefusedPassword(ann.id, source));
    // A room that needs a password but has none admits nobody.
    EXPECT_EQ(reasonOf(admit(request(bo, asking(u"x"_s), u"s"_s, u""_s), u""_s)),
              u"password_incorrect"_s);
}

TEST_F(GuandanLanSeatsTest, PlacesAreTheFirstFreePlayerIdsThenWatcherIdsTheHostMakes)
{
    hostTable.joinLocalParticipant(player(u"player-1"_s), room);
    const auto decision = admit(request(ann, asking(u"whatever"_s), u"lan:a:1"_s));
    ASSERT_TRUE(decision.participant);
    EXPECT_EQ(decision.participant->id, u"player-2"_s);
    EXPECT_EQ(decision.participant->displayName, u"玩家2"_s);
    admit(request(DeviceIdentity::create(u"c"_s), asking(u"y"_s), u"lan:c:1"_s));

    // A fifth player watches under the id the host makes for its device,
    // and so does a watcher that asked for a player's id.
    for (const auto &role : {GuandanParticipantRole::player, GuandanParticipantRole::spectator}) {
        const DeviceIdentity other = DeviceIdentity::create(u"w"_s);
        const auto watched = admit(request(other, asking(u"player-1"_s, role), u"lan:w:1"_s));
        ASSERT_TRUE(watched.participant);
        EXPECT_EQ(watched.participant->id, GuandanLanSeats::spectatorIdFor(other.id));
        EXPECT_EQ(watched.participant->role, GuandanParticipantRole::spectator);
        EXPECT_EQ(watched.participant->displayName, u"游客"_s);
    }
    settings.allowSpectators = false;
    EXPECT_EQ(reasonOf(admit(request(bo, asking(u"x"_s), u"lan:b:1"_s))), u"join_unavailable"_s);
    EXPECT_EQ(GuandanLanSeats::spectatorIdFor(u"a b//c__d"_s), u"spectator-a-b-c__d"_s);
    EXPECT_EQ(GuandanLanSeats::spectatorIdFor({}), u"spectator-local"_s);
}

// Whether a copy of a device may ask at all is the room host's (the key a
// seat is held for, a second copy while the first answers); here a device
// that holds its place gets that place again, from any address and
// whatever it asks for, signed over a challenge the host advertised lately
// even when spent, and without spending a guess.
TEST_F(GuandanLanSeatsTest, ADeviceThatHoldsItsPlaceGetsItAgainSignedOverALiveChallenge)
{
    settings.requiresPassword = true;
    ASSERT_TRUE(
        admit(request(ann, asking(u"x"_s), u"lan:10.0.0.2:1|instance:a"_s, u"pw"_s), u"pw"_s)
            .participant);
    ASSERT_NE(hostNonce, nonce) << "the join spent the challenge";
    const auto again =
        request(ann, asking(u"player-4"_s), u"lan:10.0.0.9:1|instance:b"_s, {}, nonce);
    const auto back = admit(again, u"pw"_s);
    ASSERT_TRUE(back.participant);
    EXPECT_EQ(back.participant->id, u"player-1"_s);
    EXPECT_FALSE(back.isNew);
    EXPECT_FALSE(back.challengeSpent);
    EXPECT_EQ(
        reasonOf(admit(request(ann, asking(u"x"_s), u"s"_s, {}, u"never-advertised"_s), u"pw"_s)),
        u"invalid_device_identity"_s);
}

TEST_F(GuandanLanSeatsTest, OneSignedJoinBuysOneGuessAndItsSignatureIsRefusedWhenItComesAgain)
{
    settings.requiresPassword = true;
    const QString source = u"lan:10.0.0.2:1|instance:a"_s;
    const auto guess = request(ann, asking(u"x"_s), source, u"1111"_s);
    const auto first = admit(guess, u"4711"_s);
    EXPECT_EQ(reasonOf(first), u"password_incorrect"_s);
    EXPECT_TRUE(first.challengeSpent);
    EXPECT_NE(hostNonce, nonce);
    // The same signed join again, with another password in it or not.
    auto replayed = guess;
    replayed.frame["password"] = "4711";
    EXPECT_EQ(reasonOf(admit(guess, u"4711"_s)), u"invalid_device_identity"_s);
    EXPECT_EQ(reasonOf(admit(replayed, u"4711"_s)), u"invalid_device_identity"_s);
    // A device that signed the challenge before it was spent still gets its
    // one try under it, and a new challenge buys the next guess.
    const auto boEarlier = request(bo, asking(u"x"_s), u"lan:10.0.0.3:1"_s, u"4711"_s, nonce);
    EXPECT_EQ(reasonOf(admit(boEarlier, u"4711"_s)), u"admitted"_s);
    EXPECT_EQ(reasonOf(admit(request(ann, asking(u"x"_s), source, u"4711"_s), u"4711"_s)),
              u"admitted"_s);
    // A room without a password spends nothing.
    settings.requiresPassword = false;
    const QString before = hostNonce;
    const auto open = admit(request(ann, asking(u"x"_s), source));
    EXPECT_EQ(reasonOf(open), u"admitted"_s);
    EXPECT_FALSE(open.challengeSpent);
    EXPECT_EQ(hostNonce, before);
}

TEST_F(GuandanLanSeatsTest, WrongPasswordsHoldTheDeviceAndItsAddressBackLongerEachTime)
{
    settings.requiresPassword = true;
    const auto attempt = [&](const DeviceIdentity &who, const QString &address,
                             const QString &password) {
        auto joining = request(who, asking(u"x"_s), u"lan:"_s + address + u":1"_s, password);
        joining.remoteAddress = address;
        return reasonOf(admit(joining, u"4711"_s));
    };
    const DeviceIdentity sybil = DeviceIdentity::create(u"Sybil"_s);
    for (int i = 0; i < LanJoinPasswordGuard::freeDeviceFailures; ++i)
        EXPECT_EQ(attempt(ann, u"10.0.0.2"_s, u"0000"_s), u"password_incorrect"_s) << i;
    // The next failure holds the device and its address back for 2 s, then
    // 4 s: no guess is even looked at meanwhile, the right one neither.
    EXPECT_EQ(attempt(ann, u"10.0.0.2"_s, u"0001"_s), u"password_incorrect"_s);
    struct Step
    {
        const char *what;
        int afterMs;
        const DeviceIdentity *who;
        const char *address;
        const char *password;
        const char *reason;
    };
    const Step steps[] = {
        {"the device within its hold", 1500, &ann, "10.0.0.2", "4711", "join_unavailable"},
        {"another identity at its address", 0, &sybil, "10.0.0.2", "4711", "join_unavailable"},
        {"the device from another address", 0, &ann, "10.0.0.9", "4711", "join_unavailable"},
        {"after the hold", 600, &ann, "10.0.0.2", "0002", "password_incorrect"},
        {"the doubled hold", 3000, &ann, "10.0.0.2", "4711", "join_unavailable"},
        {"another device elsewhere", 0, &bo, "10.0.0.3", "4711", "admitted"},
        {"after the doubled hold", 1100, &ann, "10.0.0.2", "4711", "admitted"},
    };
    for (const Step &step : steps) {
        now = now.addMSecs(step.afterMs);
        EXPECT_EQ(attempt(*step.who, QString::fromLatin1(step.address),
                          QString::fromLatin1(step.password)),
                  QString::fromLatin1(step.reason))
            << step.what;
    }
    // The right password cleared the device and its address.
    EXPECT_EQ(attempt(sybil, u"10.0.0.2"_s, u"0000"_s), u"password_incorrect"_s);
}

// Every guess from a new identity at a new address: past a few wrong ones
// the table itself makes every further guess wait, longer each time, and
// tells its host once. Devices admitted before, and those the user knows,
// come in at once; a new table starts afresh.
TEST_F(GuandanLanSeatsTest, GuessesFromEverywhereWaitLongerEachTimeButDevicesThatBelongDoNot)
{
    settings.requiresPassword = true;
    settings.allowSpectators = true;
    int next = 0;
    const auto guess = [&](const QString &password, bool knownDevice = false) {
        const DeviceIdentity fresh = DeviceIdentity::create(u"guesser"_s);
        const QString address = u"fe80::"_s + QString::number(++next, 16);
        auto joining = request(fresh, asking(u"x"_s, GuandanParticipantRole::spectator),
                               u"lan:"_s + address + u":1"_s, password);
        joining.remoteAddress = address;
        joining.knownDevice = knownDevice;
        return admit(joining, u"4711"_s);
    };
    auto seated = request(ann, asking(u"x"_s), u"lan:10.0.0.2:1"_s, u"4711"_s);
    seated.remoteAddress = u"10.0.0.2"_s;
    ASSERT_EQ(reasonOf(admit(seated, u"4711"_s)), u"admitted"_s);

    int noticed = 0;
    for (int i = 0; i < LanJoinPasswordGuard::freeTableFailures; ++i) {
        const auto decision = guess(u"000"_s + QString::number(i));
        EXPECT_EQ(reasonOf(decision), u"password_incorrect"_s) << i;
        noticed += decision.guessingNoticed ? 1 : 0;
    }
    EXPECT_EQ(noticed, 0);
    // The next wrong one makes the table wait 1 s, then 2 s, then 4 s.
    struct Step
    {
        const char *what;
        int afterMs;
        const char *password;
        const char *reason;
    };
    const Step steps[] = {
        {"the failure that starts the waits", 0, "0100", "password_incorrect"},
        {"within the first wait, the right password too", 900, "4711", "join_unavailable"},
        {"after it", 200, "0101", "password_incorrect"},
        {"within the doubled wait", 1900, "0102", "join_unavailable"},
        {"after the doubled wait", 200, "0103", "password_incorrect"},
        {"within the wait doubled again", 3900, "4711", "join_unavailable"},
    };
    for (const Step &step : steps) {
        now = now.addMSecs(step.afterMs);
        const auto decision = guess(QString::fromLatin1(step.password));
        EXPECT_EQ(reasonOf(decision), QString::fromLatin1(step.reason)) << step.what;
        noticed += decision.guessingNoticed ? 1 : 0;
    }
    EXPECT_EQ(noticed, 1);

    // Meanwhile a device that sat at this table comes back at once, from
    // another address too, and one the user knows gets its guess looked at.
    seated.frame = request(ann, asking(u"x"_s), u"lan:10.0.0.2:1"_s, u"4711"_s).frame;
    seated.remoteAddress = u"10.0.0.7"_s;
    EXPECT_EQ(reasonOf(admit(seated, u"4711"_s)), u"admitted"_s);
    EXPECT_EQ(reasonOf(guess(u"4711"_s, true)), u"admitted"_s);
    // Its id with another device's signature is somebody else (the room
    // host does not even pass on a join under another key than the seat's).
    auto impostor = request(bo, asking(u"x"_s), u"lan:10.0.0.8:1"_s, u"4711"_s);
    impostor.senderDeviceId = ann.id;
    impostor.remoteAddress = u"10.0.0.8"_s;
    const auto refused = admit(impostor, u"4711"_s);
    EXPECT_EQ(reasonOf(refused), u"invalid_device_identity"_s);
    EXPECT_FALSE(refused.participant);

    // The waits grow to a minute and stay there, and a new table starts afresh.
    for (int i = 0; i < 12; ++i) {
        now = now.addSecs(61);
        EXPECT_EQ(reasonOf(guess(u"1"_s + QString::number(i))), u"password_incorrect"_s) << i;
    }
    now = now.addSecs(59);
    EXPECT_EQ(reasonOf(guess(u"4711"_s)), u"join_unavailable"_s);
    seats.clear();
    EXPECT_EQ(reasonOf(guess(u"0200"_s)), u"password_incorrect"_s);
    EXPECT_EQ(reasonOf(guess(u"4711"_s)), u"admitted"_s);
}

TEST_F(GuandanLanSeatsTest, AJoinPastTheTablesPlacesIsRefusedBeforeAnyWork)
{
    std::vector<DeviceIdentity> devices;
    const int places = 3 + guandan_lan::maxSpectators;
    for (int i = 0; i < places; ++i) {
        devices.push_back(DeviceIdentity::create(u"d"_s + QString::number(i)));
        ASSERT_EQ(reasonOf(admit(request(devices.back(), asking(u"x"_s),
                                         u"lan:10.0.1."_s + QString::number(i) + u":1"_s))),
                  u"admitted"_s)
            << i;
    }
    // Unsigned, it is not even looked at: the table has no place left.
    auto unsigned_ = request(bo, asking(u"x"_s), u"lan:10.0.0.3:1"_s);
    unsigned_.frame.erase("auth");
    EXPECT_EQ(reasonOf(admit(unsigned_)), u"join_unavailable"_s);
    EXPECT_EQ(reasonOf(admit(request(bo, asking(u"x"_s, GuandanParticipantRole::spectator),
                                     u"lan:10.0.0.3:1"_s))),
              u"join_unavailable"_s);
    // A device that holds a place may come back to it.
    const QString lastSource = u"lan:10.0.1."_s + QString::number(places - 1) + u":1"_s;
    EXPECT_EQ(reasonOf(admit(request(devices.back(), asking(u"x"_s), lastSource))), u"admitted"_s);
}

TEST(GuandanLanSourceKeys, SourcesAndRunningCopies)
{
    EXPECT_EQ(guandan_lan::sourceKey(u" 10.0.0.2:5 "_s, u"i"_s), u"lan:10.0.0.2:5|instance:i"_s);
    EXPECT_EQ(guandan_lan::sourceKey({}, u"i"_s), u"instance:i"_s);
    EXPECT_EQ(guandan_lan::sourceKey(u" "_s, u""_s), std::nullopt);
    // The same instance is the same copy from any address; without one the
    // address tells copies apart.
    EXPECT_EQ(guandan_lan::runningCopy(u"10.0.0.2:5"_s, u" i "_s), u"i"_s);
    EXPECT_EQ(guandan_lan::runningCopy(u"10.0.0.9:5"_s, u"i"_s), u"i"_s);
    EXPECT_EQ(guandan_lan::runningCopy(u"10.0.0.2:5"_s, u""_s), u"lan:10.0.0.2:5"_s);
    EXPECT_EQ(guandan_lan::runningCopy({}, {}), std::nullopt);
}

TEST(GuandanLanAdvert, StatusLabelsFollowTheFirstRuleThatHolds)
{
    GuandanSessionController table(u"player-1"_s, GuandanParticipantRole::player);
    EXPECT_FALSE(guandan_lan::advert(table.state(), u"H"_s, u"d"_s, nonce));
    table.createLocalRoom({}, GuandanParticipant{u"player-1"_s, u"A"_s}, room,
                          QString::fromLatin1(guandanDefaultRoomTitle));
    struct Case
    {
        GuandanRoomAssistSettings settings;
        int players;
        const char *label;
    };
    const auto with = [](auto change) {
        GuandanRoomAssistSettings settings;
        change(settings);
        return settings;
    };
    const QList<Case> cases = {
        {with([](auto &s) { s.requiresPassword = true, s.isLocked = true; }), 1, "需密码"},
        {with([](auto &s) { s.allowStrangers = false, s.isLocked = true; }), 1, "仅熟人"},
        {with([](auto &s) { s.isLocked = true; }), 1, "已锁房"},
        {with([](auto &) {}), 3, "可加入"},
        {with([](auto &) {}), 4, "可观战"},
        {with([](auto &s) { s.allowSpectators = false; }), 4, "满员"},
    };
    for (const auto &c : cases) {
        table.changeLocalRoomSettings(c.settings);
        for (int i = int(table.state().players().size()); i < c.players; ++i)
            table.joinLocalParticipant(GuandanParticipant{guandan_lan::playerIds[i], u"P"_s}, room);
        const auto advert = guandan_lan::advert(table.state(), u"Host"_s, u"dev"_s, nonce);
        ASSERT_TRUE(advert);
        EXPECT_EQ(advert->statusLabel, QString::fromUtf8(c.label)) << c.label;
        EXPECT_EQ(advert->playerCount, c.players);
        EXPECT_EQ(advert->title, u"附近掼蛋"_s);
        EXPECT_EQ(advert->joinChallengeNonce, nonce);
    }
}

} // namespace
