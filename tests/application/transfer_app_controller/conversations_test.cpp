// Conversations: recording and trimming messages, groups, unread state and the
// badge, deleting and clearing, annotation events, and sending with the
// endpoint refresh and the nearby fallback.
#include "controller_fixture.h"

#include "infrastructure/peer/message_refused_error.h"
#include "infrastructure/peer/transfer_client.h"
#include "support/offline_transport_pair.h"
#include "support/peer_http_fixture.h"

#include "platform/json.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QTcpServer>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Probe = TransferAppControllerProbe;

// The name is built from the id, so id "closed" becomes "Member closed". The group sending tests
// look for exactly that form in their error texts.
GroupMember member(const QString &id, const QString &host, int port, const QString &key)
{
    GroupMember entry;
    entry.id = id;
    entry.name = u"Member "_s + id;
    entry.host = host;
    entry.port = port;
    entry.publicKey = key;
    return entry;
}

// Keeps the order of the list it is given. The controller lists its messages newest first, so an
// expected list reads backwards in time: "still there?" comes before the earlier "anyone?".
QStringList contents(const QList<IncomingMessage> &messages)
{
    QStringList result;
    for (const IncomingMessage &message : messages)
        result.append(message.content);
    return result;
}

// Each test starts with a running controller that the fixture points to but does not own.
// receive() hands a message straight to the controller through the probe, with no request and no
// sealing, so a test about who sealed a message has to send a real one instead.
class ConversationsTest : public ::testing::Test
{
protected:
    ControllerSide side;
    TransferAppController *controller = nullptr;

    void SetUp() override { controller = &side.started(); }
    void receive(const IncomingMessage &message) { Probe::rememberMessage(*controller, message); }
};

} // namespace

// With a limit of 10, the eleven messages m0 to m10 push out the oldest one, m0. The newest stands
// first, so the list runs from m10 down to m1, and the file keeps the same order.
TEST_F(ConversationsTest, TheHistoryLimitTrimsMemoryAndTheFile)
{
    // A second side is needed because the limit has to be in the settings before the controller
    // starts, and SetUp has already started the fixture's own.
    ControllerSide limited;
    AppSettings settings = limited.quietSettings();
    settings.historyLimit = 10;
    limited.writeSettings(settings);
    TransferAppController &c = limited.started();
    for (int i = 0; i < 11; ++i)
        Probe::rememberMessage(c, incoming(u"peer"_s, u"m%1"_s.arg(i)));
    ASSERT_EQ(c.messages().size(), 10);
    EXPECT_EQ(c.messages().first().content, u"m10");
    EXPECT_EQ(c.messages().last().content, u"m1");
    // The file is read only after the stores are flushed; before that it could still lack the last
    // messages.
    await(c.flushStores());
    const Json stored = parseJson(readFile(limited.historyStore->messagesFile()));
    ASSERT_EQ(stored.size(), 10u);
    EXPECT_EQ(stored[0]["content"], "m10");
}

// An incoming message rings the message sound, notifies and marks its
// conversation unread; an unknown group it names is recorded from it, and a
// known group is never rewritten by one.
TEST_F(ConversationsTest, IncomingGroupMessagesRecordUnknownGroupsOnlyOnce)
{
    const QString groupId = u"group-00000000000000g1"_s;
    // No group name is set on this message, and the recorded group is then expected to carry the
    // sender's name, "Name of ana".
    IncomingMessage first = incoming(u"ana"_s, u"hello team"_s);
    first.groupId = groupId;
    first.groupMembers = {member(u"ana"_s, u"10.1.1.2"_s, 4000, u"key-ana"_s),
                          member(u"bob"_s, u"10.1.1.3"_s, 4000, u"key-bob"_s)};
    receive(first);
    ASSERT_EQ(controller->groups().size(), 1);
    const GroupConversation group = controller->groups().first();
    EXPECT_EQ(group.name, u"Name of ana");
    EXPECT_EQ(group.members, first.groupMembers);
    EXPECT_TRUE(controller->hasUnreadMessagesFor(groupId));
    // A group message makes the group unread under the group's id, not the direct conversation
    // with its sender.
    EXPECT_FALSE(controller->hasUnreadMessagesFor(u"ana"_s));
    EXPECT_EQ(side.alerts->calls.count(u"messageSound"_s), 1);
    ASSERT_EQ(side.notifier->shown.size(), 1);
    EXPECT_EQ(side.notifier->shown.first().content, u"hello team");
    // The badge is updated some time after the message is taken in, so the last count is read only
    // once pending work has settled.
    settle();
    EXPECT_EQ(side.alerts->badgeCounts.last(), 1);

    IncomingMessage hijack = incoming(u"mallory"_s, u"let me in"_s);
    hijack.groupId = groupId;
    hijack.groupName = u"Renamed"_s;
    hijack.groupMembers = {member(u"ana"_s, u"10.9.9.9"_s, 6666, u"key-mallory"_s),
                           member(u"mallory"_s, u"10.9.9.9"_s, 6666, u"key-mallory"_s)};
    receive(hijack);
    ASSERT_EQ(controller->groups().size(), 1);
    EXPECT_EQ(controller->groups().first().members, first.groupMembers);
    EXPECT_EQ(controller->groups().first().name, u"Name of ana");
    // The stranger's message is not lost: it is kept as a second message with its group id
    // removed, which files it under mallory.
    EXPECT_EQ(controller->messages().size(), 2);
    EXPECT_FALSE(controller->messages().first().groupId);

    // Both conversations have to be read. The second message landed in mallory's direct one, so
    // marking the group alone would leave something unread and the badge would not return to 0.
    controller->markConversationRead(groupId);
    controller->markConversationRead(u"mallory"_s);
    EXPECT_FALSE(controller->hasUnreadMessages());
    settle();
    EXPECT_EQ(side.alerts->badgeCounts.last(), 0);
}

// A known group takes content only from its current members, proven by the
// key their message is sealed with: a stranger's message naming it, or one in
// a member's name under another key, stays a direct message of its sender
// and changes nothing in the group. A member's message may add members but
// never rewrites the ones the group holds.
TEST_F(ConversationsTest, AKnownGroupTakesContentOnlyFromItsMembers)
{
    const DeviceIdentity ana = DeviceIdentity::create(u"ana"_s);
    const DeviceIdentity bob = DeviceIdentity::create(u"bob"_s);
    const DeviceIdentity mallory = DeviceIdentity::create(u"mallory"_s);
    // Created with its own keys and then given ana's id and name, so the keys are what still tells
    // it from ana.
    DeviceIdentity posing = DeviceIdentity::create(u"posing"_s);
    posing.id = ana.id;
    posing.name = ana.name;
    const auto deviceFor = [](const DeviceIdentity &identity, const QString &host) {
        RemoteDevice device;
        device.id = identity.id;
        device.name = identity.name;
        device.platform = u"linux"_s;
        device.host = host;
        device.port = 4000;
        device.publicKey = identity.publicKey;
        device.version = 2;
        return device;
    };
    const GroupConversation team = await(controller->createGroup(
        {deviceFor(ana, u"10.1.1.2"_s), deviceFor(bob, u"10.1.1.3"_s)}, u"Team"_s));
    const QList<GroupMember> members = team.members;
    // This device is added in front of the two given, so the order is this device, ana, bob. The
    // check of the stored file further down relies on ana being at index 1.
    ASSERT_EQ(members.size(), 3);

    const RemoteDevice self = deviceOf(*controller, u"127.0.0.1"_s);
    // Sends a real sealed request over loopback, because membership is judged by the sealing key
    // and receive() would bypass that. Every message claims the group under another name and with
    // the given member list. The answer is the newest message, so it must be read after the
    // controller has settled.
    const auto send = [&](const DeviceIdentity &from, const QString &text,
                          QList<GroupMember> claimed) {
        GroupConversation named = team;
        named.name = u"Renamed"_s;
        named.members = std::move(claimed);
        await(
            TransferClient().sendMessage(self, text, named, MessageKind::text, from, std::nullopt));
        settle();
        return controller->messages().first();
    };
    // Carries ana's id with mallory's key and another address. If a claimed list could overwrite
    // held members, this entry would redirect ana's place in the group. eve is a plain newcomer,
    // to show that adding is judged apart from rewriting.
    const GroupMember forgedAna = member(ana.id, u"10.9.9.9"_s, 6666, mallory.publicKey);
    const GroupMember eve = member(u"eve"_s, u"10.1.1.5"_s, 4000, u"key-eve"_s);

    struct Case
    {
        const char *what;
        const DeviceIdentity &from;
    };
    for (const Case &c :
         {Case{"a stranger", mallory}, Case{"a member's id under another key", posing}}) {
        const IncomingMessage kept = send(c.from, u"let me in"_s, {forgedAna, eve});
        EXPECT_EQ(kept.content, u"let me in") << c.what;
        EXPECT_EQ(kept.deviceId, c.from.id) << c.what;
        EXPECT_FALSE(kept.groupId) << c.what;
        EXPECT_TRUE(kept.groupMembers.isEmpty()) << c.what;
        // In the second case the sender's id equals ana's, so the message makes the direct
        // conversation under ana's id unread while the group stays read.
        EXPECT_TRUE(controller->hasUnreadMessagesFor(c.from.id)) << c.what;
        EXPECT_FALSE(controller->hasUnreadMessagesFor(team.id)) << c.what;
        ASSERT_EQ(controller->groups().size(), 1) << c.what;
        EXPECT_EQ(controller->groups().first().name, u"Team") << c.what;
        EXPECT_EQ(controller->groups().first().members, members) << c.what;
    }

    // The same claims as before, now sealed with ana's real key. The forged entry is ignored
    // because the group already holds ana, and eve is appended, so three members become four.
    const IncomingMessage fromAna = send(ana, u"meet eve"_s, {forgedAna, eve});
    EXPECT_EQ(fromAna.groupId, team.id);
    EXPECT_TRUE(controller->hasUnreadMessagesFor(team.id));
    const QList<GroupMember> grown = members + QList<GroupMember>{eve};
    EXPECT_EQ(controller->groups().first().members, grown);
    // The kept message carries the group's merged member list, not the list its sender claimed.
    EXPECT_EQ(fromAna.groupMembers, grown);
    // The group file is saved in the background, so the test waits until it shows four members
    // before it looks at single fields.
    ASSERT_TRUE(waitUntil([&] {
        const Json stored = parseJson(readFile(side.historyStore->groupsFile()));
        return stored.size() == 1 && stored[0]["members"].size() == 4u;
    }));
    const Json stored = parseJson(readFile(side.historyStore->groupsFile()));
    EXPECT_EQ(stored[0]["members"][1]["host"], "10.1.1.2");
    EXPECT_EQ(stored[0]["members"][1]["publicKey"], ana.publicKey.toStdString());
}

TEST_F(ConversationsTest, ABlockedSendersMessageIsDroppedButLiftsTheReplyLimit)
{
    await(controller->blockDevice(
        announcedDevice(u"pest"_s, u"10.1.1.4"_s, 4000, u"key-p"_s, side.clock->now())));
    // The wait for a reply is set before the message comes in; otherwise the last check would hold
    // without the message having lifted anything.
    Probe::awaitOfflineReply(*controller, u"pest"_s);
    receive(incoming(u"pest"_s, u"spam"_s));
    EXPECT_TRUE(controller->messages().isEmpty());
    EXPECT_FALSE(controller->hasUnreadMessages());
    EXPECT_FALSE(Probe::isAwaitingOfflineReply(*controller, u"pest"_s));
}

TEST_F(ConversationsTest, DeletingAndClearingKeepWhatIsStillRunning)
{
    receive(incoming(u"peer"_s, u"one"_s));
    const IncomingMessage second = incoming(u"peer"_s, u"two"_s);
    receive(second);
    await(controller->deleteMessageRecord(second.id));
    // A conversation stays unread while one of its messages is left, and stops being unread when
    // the last one is deleted.
    EXPECT_TRUE(controller->hasUnreadMessagesFor(u"peer"_s));
    await(controller->deleteMessageRecord(controller->messages().first().id));
    EXPECT_FALSE(controller->hasUnreadMessagesFor(u"peer"_s));

    // Deleting an image message removes its transfer record for good.
    const QString image = side.path(u"sent.png"_s);
    // The message and the transfer below share no id. What they have in common is the peer and the
    // path, held as the message's content and as the transfer's localPath.
    IncomingMessage picture = incoming(u"peer"_s, image);
    picture.kind = MessageKind::image;
    picture.isOutbound = true;
    receive(picture);
    FileTransferTask sent;
    sent.id = u"t-image"_s;
    sent.deviceId = u"peer"_s;
    sent.localPath = image;
    sent.status = FileTransferStatus::completed;
    Probe::rememberTransfer(*controller, sent);
    await(controller->deleteMessageRecord(picture.id));
    EXPECT_TRUE(Probe::transfers(*controller).isEmpty());
    // Reporting the same transfer again after the deletion must not bring it back. This is also
    // why the two copies below are given new ids.
    Probe::rememberTransfer(*controller, sent);
    EXPECT_TRUE(Probe::transfers(*controller).isEmpty());

    // Clearing a conversation leaves its paused transfer in place.
    receive(incoming(u"peer"_s, u"three"_s));
    FileTransferTask paused = sent;
    paused.id = u"t-paused"_s;
    paused.status = FileTransferStatus::paused;
    FileTransferTask done = sent;
    done.id = u"t-done"_s;
    Probe::rememberTransfer(*controller, paused);
    Probe::rememberTransfer(*controller, done);
    await(controller->clearConversationHistory(u"peer"_s, false));
    EXPECT_TRUE(controller->messages().isEmpty());
    // Of the two transfers the completed one goes with the conversation, and the paused one
    // survives.
    ASSERT_EQ(Probe::transfers(*controller).size(), 1);
    EXPECT_EQ(Probe::transfers(*controller).first().id, u"t-paused");
    // No flush comes before this read, so awaiting the clearing has to cover the save. The file
    // then holds an empty array.
    EXPECT_EQ(parseJson(readFile(side.historyStore->messagesFile())), Json::array());
}

TEST_F(ConversationsTest, AnnotationEventsKeepTheNewestTwoHundredOnce)
{
    // The 201 events e0 to e200 exceed the limit by one, so e0 falls out. Unlike the messages,
    // this list runs from oldest to newest, with e1 first.
    for (int i = 0; i < 201; ++i) {
        AnnotationEvent event;
        event.eventId = u"e%1"_s.arg(i);
        event.senderDeviceId = u"peer"_s;
        Probe::rememberAnnotationEvent(*controller, event);
    }
    // Repeats the id e200 but names no sender. The last event still has "peer" as its sender, so
    // the first copy is kept, and the repeat does not push out e1 either.
    AnnotationEvent repeated;
    repeated.eventId = u"e200"_s;
    Probe::rememberAnnotationEvent(*controller, repeated);
    const QList<AnnotationEvent> events = controller->annotationEvents();
    ASSERT_EQ(events.size(), 200);
    EXPECT_EQ(events.first().eventId, u"e1");
    EXPECT_EQ(events.last().senderDeviceId, u"peer");
    try {
        await(controller->sendAnnotationEvent(repeated));
        ADD_FAILURE() << "sent without a call";
    } catch (const StateError &error) {
        EXPECT_EQ(error.text(), u"No LAN call is active.");
    }
}

// Two records with the same id become one member, and the later record's name wins, which leaves
// two members with this device. A name made of blanks counts as no name.
TEST_F(ConversationsTest, ANewGroupPutsThisDeviceFirstAndNamesItselfWhenUnnamed)
{
    RemoteDevice peer =
        announcedDevice(u"peer"_s, u"10.1.1.2"_s, 4000, u"key-p"_s, side.clock->now());
    RemoteDevice renamed = peer;
    renamed.name = u"Later name"_s;
    const GroupConversation group = await(controller->createGroup({peer, renamed}, u"  "_s));
    EXPECT_EQ(group.name, u"LAN group");
    ASSERT_EQ(group.members.size(), 2);
    EXPECT_EQ(group.members[0].id, controller->identity()->id);
    EXPECT_EQ(group.members[0].host, fixtureHostAddress);
    EXPECT_EQ(group.members[0].port, controller->localPort().value_or(0));
    EXPECT_EQ(group.members[1].name, u"Later name");
    EXPECT_TRUE(group.id.startsWith(u"group-"_s));
    await(controller->flushStores());
    EXPECT_EQ(parseJson(readFile(side.historyStore->groupsFile())).size(), 1u);
}

// One group message is recorded whatever happened; members nobody can reach
// are listed in the error, and members without an address are skipped.
TEST_F(ConversationsTest, AGroupMessageIsRecordedOnceAndNamesTheMembersItMissed)
{
    GroupConversation group;
    group.id = u"group-00000000000000g2"_s;
    group.name = u"Pair"_s;
    // With no host and port 0 this member is skipped, not counted as a failure, so the send below
    // must finish without an error.
    group.members = {member(u"nowhere"_s, QString(), 0, u"key-n"_s)};
    await(controller->sendGroupMessage(u"anyone?"_s, group, MessageKind::text));
    ASSERT_EQ(controller->messages().size(), 1);
    EXPECT_EQ(controller->messages().first().groupId, group.id);

    // The part above needs no reachable address, so it has been checked even where the rest is
    // skipped.
    const QString address = machineAddress();
    if (address.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    group.members.append(member(u"closed"_s, address, closedPort(), QString()));
    try {
        await(controller->sendGroupMessage(u"still there?"_s, group, MessageKind::text));
        ADD_FAILURE() << "no error";
    } catch (const StateError &error) {
        // Only the beginning is compared, since the reason after the name comes from the failed
        // connection. "Member closed" follows directly after the introduction, so the skipped
        // member is not listed ahead of it.
        EXPECT_TRUE(
            error.text().startsWith(u"Some group members could not be reached: Member closed: "_s))
            << error.text().toStdString();
    }
    EXPECT_EQ(contents(controller->messages()), (QStringList{u"still there?"_s, u"anyone?"_s}));
}

// The peer got the message, so it is recorded even when the automatic trust
// that follows cannot be saved.
TEST_F(ConversationsTest, ADeliveredMessageIsRecordedEvenWhenTrustCannotBeSaved)
{
    const QString address = machineAddress();
    if (address.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    PeerService peer(DeviceIdentity::create(u"peer"_s));
    RemoteDevice device = peer.asRemoteDevice();
    device.host = address;
    // Trust is kept in the settings, so making their save fail breaks the step after delivery. The
    // send below is awaited without a catch: an error escaping from it would fail the test.
    side.settingsStore->failSaves = u"The disk is full."_s;
    await(controller->sendMessage(u"hello"_s, device, MessageKind::text));
    ASSERT_TRUE(waitUntil([&] { return peer.recorder->messages.size() == 1; }));
    EXPECT_EQ(peer.recorder->messages.first().content, u"hello");
    ASSERT_EQ(controller->messages().size(), 1);
    EXPECT_TRUE(controller->messages().first().isOutbound);
    EXPECT_EQ(controller->messages().first().deviceId, peer.identity.id);
}

// A device that blocked this one refuses its messages: the send fails as not
// delivered and records nothing on either side; in a group the others still
// get it and the refusing member is named. Once unblocked it takes them again.
TEST_F(ConversationsTest, AMessageToADeviceThatBlockedThisOneIsNotDelivered)
{
    const QString address = machineAddress();
    if (address.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    ControllerSide blockerSide, otherSide;
    TransferAppController &blocker = blockerSide.started();
    TransferAppController &other = otherSide.started();
    await(blocker.blockDevice(deviceOf(*controller, address)));

    EXPECT_THROW(await(controller->sendMessage(u"are you there?"_s, deviceOf(blocker, address),
                                               MessageKind::text)),
                 MessageRefusedError);
    // A sticker is refused in the same way as a text, and the check below covers both: neither
    // failed send may leave an outgoing record.
    EXPECT_THROW(await(controller->sendSticker(deviceOf(blocker, address), u"\U0001F44D"_s)),
                 MessageRefusedError);
    EXPECT_TRUE(controller->messages().isEmpty());

    GroupConversation group;
    group.id = u"group-00000000000000g3"_s;
    group.name = u"Trio"_s;
    group.createdAt = group.updatedAt = side.clock->now();
    // The blocking device is put first, so a send that went down the list and stopped at its first
    // failure would never reach the other one, and the wait below would fail.
    for (TransferAppController *peer : {&blocker, &other}) {
        const RemoteDevice device = deviceOf(*peer, address);
        group.members.append(member(device.id, address, device.port, device.publicKey));
    }
    try {
        await(controller->sendGroupMessage(u"hello both"_s, group, MessageKind::text));
        ADD_FAILURE() << "no error";
    } catch (const StateError &error) {
        EXPECT_EQ(error.text(), u"Some group members could not be reached: Member "_s +
                                    blocker.identity()->id +
                                    u": The device does not accept messages from this device."_s);
    }
    ASSERT_TRUE(waitUntil([&] { return other.messages().size() == 1; }));
    EXPECT_TRUE(blocker.messages().isEmpty());

    await(blocker.unblockDevice(controller->identity()->id));
    await(controller->sendMessage(u"and now?"_s, deviceOf(blocker, address), MessageKind::text));
    ASSERT_TRUE(waitUntil([&] { return blocker.messages().size() == 1; }));
    EXPECT_EQ(blocker.messages().first().content, u"and now?"_s);
}

// Conversations are counted, not messages: two messages from one peer make 1, and the ringing
// incoming call makes it 2. Once the call is connecting it no longer counts, which leaves 1.
TEST_F(ConversationsTest, TheBadgeCountsUnreadConversationsAndARingingCall)
{
    receive(incoming(u"peer"_s, u"one"_s));
    receive(incoming(u"peer"_s, u"two"_s));
    LanCallSession call;
    call.callId = u"call-1"_s;
    call.direction = LanCallDirection::incoming;
    call.status = LanCallStatus::ringing;
    Probe::setActiveCall(*controller, call);
    EXPECT_EQ(Probe::appBadgeCount(*controller), 2);
    Probe::setActiveCall(*controller, call.copyWith(LanCallStatus::connecting));
    EXPECT_EQ(Probe::appBadgeCount(*controller), 1);
}

// Two controllers that reach each other only over a nearby link: one message
// until the other replies, and a LAN record that stops answering falls back
// to the link with the message recorded once.
TEST(ConversationsNearby, OneMessageUntilAReplyAndTheFallbackFromARefusedLan)
{
    // Declared before the two sides, so it is destroyed after them and the link ends outlive the
    // sides they were given to.
    OfflineTransportPair pair;
    ControllerSide alice;
    ControllerSide bob;
    TransferAppController &a = alice.started({pair.first()});
    TransferAppController &b = bob.started({pair.second()});
    const QString bobId = b.identity()->id;
    const QString aliceId = a.identity()->id;
    // Returns a copy of the record shown at that moment. It is called anew after each step,
    // because the record for the same id changes from the nearby link to the LAN and back.
    const auto find = [](TransferAppController &c,
                         const QString &id) -> std::optional<RemoteDevice> {
        for (const RemoteDevice &device : c.devices()) {
            if (device.id == id)
                return device;
        }
        return std::nullopt;
    };
    // Both directions have to be discovered, since the replies below dereference what the other
    // controller finds.
    ASSERT_TRUE(waitUntil([&] { return find(a, bobId) && find(b, aliceId); }));
    const RemoteDevice bobNearby = *find(a, bobId);
    EXPECT_EQ(bobNearby.scheme, u"offline-nearby");

    await(a.sendMessage(u"one"_s, bobNearby, MessageKind::text));
    ASSERT_TRUE(waitUntil([&] { return contents(b.messages()).contains(u"one"_s); }));
    EXPECT_EQ(contents(a.messages()), QStringList{u"one"_s});
    try {
        await(a.sendMessage(u"two"_s, bobNearby, MessageKind::text));
        ADD_FAILURE() << "a second message went out before a reply";
    } catch (const StateError &error) {
        EXPECT_EQ(error.text(), u"Wait for a reply before sending again.");
    }
    await(b.sendMessage(u"reply"_s, *find(b, aliceId), MessageKind::text));
    // The reply has to arrive before the next send; until then the limit of one message still
    // applies and "three" would be refused.
    ASSERT_TRUE(waitUntil([&] { return contents(a.messages()).contains(u"reply"_s); }));
    await(a.sendMessage(u"three"_s, bobNearby, MessageKind::text));
    ASSERT_TRUE(waitUntil([&] { return contents(b.messages()).contains(u"three"_s); }));

    const QString address = machineAddress();
    if (address.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    // Sending "three" started a new wait, so another reply is needed. Without it the limit could
    // stop the message that is meant to test the fallback.
    await(b.sendMessage(u"reply again"_s, *find(b, aliceId), MessageKind::text));
    ASSERT_TRUE(waitUntil([&] { return contents(a.messages()).contains(u"reply again"_s); }));
    // The same device with the same key, but at a LAN address where nothing listens.
    RemoteDevice lan = bobNearby;
    lan.scheme = u"http"_s;
    lan.host = address;
    lan.port = closedPort();
    lan.discoverySource = u"lan"_s;
    Probe::rememberDevice(a, lan);
    // Confirms that the LAN record has replaced the nearby one in view, so the next send really
    // begins with the endpoint that refuses.
    ASSERT_EQ(find(a, bobId)->scheme, u"http");

    await(a.sendMessage(u"over the link"_s, *find(a, bobId), MessageKind::text));
    ASSERT_TRUE(waitUntil([&] { return contents(b.messages()).contains(u"over the link"_s); }));
    // After the fallback the shown record is the nearby one again, so the dead LAN address is no
    // longer in view.
    EXPECT_EQ(find(a, bobId)->scheme, u"offline-nearby");
    // Leaves time for a late second copy to appear before the message is counted.
    settle();
    EXPECT_EQ(contents(a.messages()).count(u"over the link"_s), 1);
}
