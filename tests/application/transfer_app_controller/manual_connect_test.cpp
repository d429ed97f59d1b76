// Reaching a device from typed, pasted or scanned text, offering this device
// as a link or through a room, the face-to-face invitation, hotspots and the
// browser links.
#include "controller_fixture.h"

#include "support/peer_http_fixture.h"
#include "support/room_server_fixture.h"
#include "support/temp_folder.h"

#include "application/face_to_face/face_to_face_group_controller.h"
#include "domain/connection/connection_payload.h"
#include "domain/connection/expired_connection_offer_error.h"
#include "domain/face_to_face/face_to_face_group_invite_payload.h"
#include "infrastructure/peer/remote_room_empty_error.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Probe = TransferAppControllerProbe;

// Tests compare these four texts whole, after the "format: " mark that outcomeOf adds, so
// rewording a message in the application means changing it here too.
const QString unreadableText = u"Use an IP:port address or Vantrel connection code."_s;
const QString unreachableText = u"Connection code did not include a reachable candidate."_s;
const QString noGroupText = u"No nearby face-to-face group uses that 4-digit code yet."_s;
const QString twoGroupsText =
    u"More than one nearby face-to-face group uses that code. Scan the QR instead."_s;

// The kind and text of a failure, or "ok".
template<typename T> QString outcomeOf(QCoro::Task<T> task)
{
    // The first matching handler wins, so the general std::exception one has to stay last. The
    // value of a successful task is dropped, as callers want just the way it ended.
    try {
        await(std::move(task));
    } catch (const ExpiredConnectionOfferError &) {
        return u"expired"_s;
    } catch (const FormatError &error) {
        // The mark keeps a FormatError apart from other failures with a similar text.
        // AnAddressIsAskedForItsIdentity relies on its absence.
        return u"format: "_s + error.text();
    } catch (const std::exception &error) {
        return errorText(error);
    }
    return u"ok"_s;
}

// The reply (head and body) to a GET by curl, run while this process keeps
// serving.
ProcessResult replyTo(const QString &url)
{
    QProcess curl;
    // -i puts the response head into the output, so status line and headers can be checked along
    // with the body. Without -f, curl exits with 0 on an HTTP error status too, so callers must
    // look at the status line as well as the exit code.
    curl.start(u"curl"_s, {u"-sS"_s, u"-i"_s, url});
    // QProcess::waitForFinished would block this thread's event loop, and the server in this
    // process could not answer curl meanwhile. start() has already left the NotRunning state, so
    // the condition does not hold before curl had its chance to run.
    waitUntil([&] { return curl.state() == QProcess::NotRunning; });
    return {curl.exitCode(), curl.readAllStandardOutput(), curl.readAllStandardError()};
}

// The offer a link to `identity` at `endpoint` carries.
ConnectionOffer offerOf(const DeviceIdentity &identity, const QString &endpoint)
{
    return ConnectionOffer::ofIdentity(identity, endpoint, identity.instanceId);
}

// Gives each test a started controller whose settings name a room server run by the fixture. The
// controller pointer refers to the object side hands out and does not own it.
class ManualConnectTest : public ::testing::Test
{
protected:
    ControllerSide side;
    RoomServerFixture rooms;
    TransferAppController *controller = nullptr;
    QString address;

    void SetUp() override
    {
        address = machineAddress();
        // Tests reach peers under the machine's own network address, so without one there is
        // nothing to test. A skip in SetUp also keeps the test body from running, which matters
        // because controller is still null here.
        if (address.isEmpty())
            GTEST_SKIP() << "this machine has no address besides loopback";
        AppSettings settings = side.quietSettings();
        settings.roomServerUrl = rooms.url();
        // The settings are stored before started() is called, so the controller comes up with the
        // fixture's room server already configured.
        side.writeSettings(settings);
        controller = &side.started();
    }

    QString endpointOf(const PeerService &peer) const
    {
        return address + u':' + QString::number(peer.port());
    }

    // A device announcing a face-to-face group with `code`.
    RemoteDevice advertiser(const DeviceIdentity &identity, const QString &host, int port,
                            const QString &code, const QDateTime &expiresAt)
    {
        // The group's session id is left unset here. A test that expects a join request at the
        // host has to fill it in itself.
        RemoteDevice device =
            announcedDevice(identity.id, host, port, identity.publicKey, side.clock->now());
        device.name = identity.name;
        device.signingPublicKey = identity.signingPublicKey.value_or(QString());
        device.faceToFaceGroupCode = code;
        device.faceToFaceGroupExpiresAt = expiresAt;
        device.faceToFaceGroupName = u"Table"_s;
        return device;
    }

    QStringList deviceIds() const
    {
        // Joining id and host means that a known device moved to another address shows as a
        // change, just as an added, removed or reordered one does.
        QStringList ids;
        for (const RemoteDevice &device : controller->devices())
            ids.append(device.id + u'@' + device.host);
        return ids;
    }
};

} // namespace

// Every refused text ends with its own error and leaves the registry, the
// trusted list and the stored settings as they were.
TEST_F(ManualConnectTest, RefusedTextsChangeNothing)
{
    const QDateTime later = side.clock->now().addSecs(120);
    const DeviceIdentity first = DeviceIdentity::create(u"first"_s);
    const DeviceIdentity second = DeviceIdentity::create(u"second"_s);
    // Both advertisements share code 5555 and have 120 seconds left, which makes the code
    // ambiguous for the "code of two groups" case.
    Probe::rememberDevice(*controller, advertiser(first, u"10.1.1.30"_s, 4100, u"5555"_s, later));
    Probe::rememberDevice(*controller, advertiser(second, u"10.1.1.31"_s, 4100, u"5555"_s, later));

    PeerService answering(DeviceIdentity::create(u"answering"_s));
    const DeviceIdentity named = DeviceIdentity::create(u"named"_s);
    ConnectionOffer expired = offerOf(answering.identity, endpointOf(answering));
    // The endpoint in this offer does answer and its identity matches, so the expiry one second
    // ago is the one thing left to refuse it for.
    expired.expiresAt = side.clock->now().addSecs(-1);
    ConnectionOffer otherKey = offerOf(answering.identity, endpointOf(answering));
    // The device id still matches the answering peer and just the key differs. This shows that an
    // equal id is not enough to accept an endpoint.
    otherKey.publicKey = named.publicKey;
    RoomServerFixture otherServer;
    ConnectionOffer foreignRoom = offerOf(named, QString());
    // With no endpoint the room is the sole way to the device, so the outcome depends on how a
    // room on a server other than the configured one is treated.
    foreignRoom.endpoint.reset();
    foreignRoom.room = RemoteConnectionRoom{otherServer.url(), u"room-9"_s, u"key"_s, {}};

    // The cases run in turn on one controller, and the state is compared after each, so the label
    // printed with a failure names the text that changed something. The spaces around 4821 also
    // check trimming: the code is looked up and not found, instead of being called unreadable.
    const struct
    {
        const char *what;
        QString text;
        QString outcome;
    } cases[] = {
        {"empty", u"   "_s, u"format: "_s + unreadableText},
        {"garbage", u"hello there"_s, u"format: "_s + unreadableText},
        {"link without an offer", u"vantrel://connect?nothing=1"_s, u"format: "_s + unreadableText},
        {"expired offer", ConnectionPayload::encodeOffer(expired), u"expired"_s},
        {"code nobody advertises", u" 4821 "_s, u"format: "_s + noGroupText},
        {"code of two groups", u"5555"_s, u"format: "_s + twoGroupsText},
        {"endpoint answering with another identity",
         ConnectionPayload::encodeOffer(offerOf(named, endpointOf(answering))),
         u"format: "_s + unreachableText},
        {"endpoint answering with another key", ConnectionPayload::encodeOffer(otherKey),
         u"format: "_s + unreachableText},
        {"room on another server", ConnectionPayload::encodeOffer(foreignRoom),
         u"format: "_s + unreachableText},
    };
    const QStringList devicesBefore = deviceIds();
    const QByteArray settingsBefore = readFile(side.settingsStore->settingsFile());
    for (const auto &entry : cases) {
        EXPECT_EQ(outcomeOf(controller->connectManually(entry.text)), entry.outcome) << entry.what;
        EXPECT_EQ(deviceIds(), devicesBefore) << entry.what;
        EXPECT_TRUE(controller->trustedDevices().isEmpty()) << entry.what;
    }
    // Lets work still pending after the last refusal finish, so that a late write to the settings
    // file would show in the comparison.
    settle();
    EXPECT_EQ(readFile(side.settingsStore->settingsFile()), settingsBefore);
    EXPECT_TRUE(otherServer.requests().isEmpty()) << "a link chose the room server";
    // Without this, the two mismatch cases could also pass because the endpoint was never reached.
    // A recorded device shows that a request did arrive there.
    EXPECT_FALSE(answering.recorder->seenDevices.isEmpty()) << "the endpoint was never asked";
}

// " 4821 " finds the one live advertiser of that code, proves it at its
// endpoint and remembers it without trusting it; an expired advertisement
// of the same code is no candidate.
TEST_F(ManualConnectTest, AFaceToFaceCodeConnectsToItsOneAdvertiser)
{
    PeerService host(DeviceIdentity::create(u"host"_s));
    const DeviceIdentity stale = DeviceIdentity::create(u"stale"_s);
    // This advertisement ran out five seconds ago. If it still counted, code 4821 would have two
    // advertisers and the connection would fail as ambiguous.
    Probe::rememberDevice(*controller, advertiser(stale, u"10.1.1.40"_s, 4100, u"4821"_s,
                                                  side.clock->now().addSecs(-5)));
    RemoteDevice advertised =
        advertiser(host.identity, address, host.port(), u"4821"_s, side.clock->now().addSecs(200));
    advertised.faceToFaceGroupSessionId = u"ftf-00000000000000c1"_s;
    Probe::rememberDevice(*controller, advertised);
    // The spy has to exist before the connection is made, since it records just the signals
    // emitted after its creation.
    QSignalSpy joins(host.server.get(), &LocalHttpServer::faceToFaceGroupJoinRequested);

    const RemoteDevice device = await(controller->connectManually(u" 4821 "_s));
    EXPECT_EQ(device.id, host.identity.id);
    EXPECT_EQ(device.publicKey, host.identity.publicKey);
    EXPECT_EQ(device.host, address);
    EXPECT_TRUE(controller->trustedDevices().isEmpty());
    // The host learns that this device joins the session it advertises.
    ASSERT_EQ(joins.size(), 1);
    EXPECT_EQ(joins.first(), (QVariantList{u"ftf-00000000000000c1"_s, controller->identity()->id}));

    // A plain address joins nothing.
    await(controller->connectManually(endpointOf(host)));
    // The count stays at 1 although this is the same host that was just joined through its code:
    // the join depends on the text used, not on the device reached.
    EXPECT_EQ(joins.size(), 1);
}

// An advertiser with a temporary hotspot is reached through an invitation:
// the join is tried (and cannot be made here), then the endpoint answers.
TEST_F(ManualConnectTest, AHotspotInvitationTriesTheJoinAndGoesOn)
{
    PeerService host(DeviceIdentity::create(u"host"_s));
    RemoteDevice device =
        advertiser(host.identity, address, host.port(), u"7300"_s, side.clock->now().addSecs(200));
    // The hotspot travels with the advertisement here and inside the invitation text below, so
    // both the code lookup and the pasted link are covered.
    device.temporaryHotspot = LocalOnlyHotspotSession{u"Vantrel-7300"_s, u"secret"_s, u"wpa2"_s};
    Probe::rememberDevice(*controller, device);

    EXPECT_EQ(await(controller->connectManually(u"7300"_s)).id, host.identity.id);
    // The connection succeeded, so the status text is what shows that a join was tried before the
    // endpoint was asked.
    EXPECT_EQ(controller->statusText(),
              u"Automatic hotspot join is not available on this platform.");

    const QString invite = FaceToFaceGroupInvitePayload::encodeLocalInvite(
        endpointOf(host), side.clock->now().addSecs(200), u"Table"_s, host.identity,
        host.identity.instanceId, u"7300"_s, u"ftf-0123456789abcdef"_s, device.temporaryHotspot);
    EXPECT_EQ(await(controller->connectManually(invite)).id, host.identity.id);
}

// The host of a face-to-face session sees a device that connects with the
// session's invitation join it, though the two knew each other before the
// session began; the group the host then makes reaches that device.
TEST_F(ManualConnectTest, ADeviceAlreadyAroundJoinsTheSessionWhoseInvitationItUses)
{
    ControllerSide hostSide;
    TransferAppController &host = hostSide.started();
    // The host must know the device before startSession, so that it lands in the session's
    // baseline, which the assertion below confirms. Otherwise it would be a newcomer and the test
    // would prove nothing about devices already around.
    Probe::rememberDevice(host, deviceOf(*controller, address));
    // Declared after hostSide, so it is destroyed first and does not outlive the controller it was
    // given.
    FaceToFaceGroupController session(host);
    const FaceToFaceGroupSession started = session.startSession(u"Table"_s);
    ASSERT_TRUE(started.baselineDeviceIds.contains(controller->identity()->id));

    const RemoteDevice hostDevice = deviceOf(host, address);
    // The link carries the id and join code of the running session, which is how this connection
    // can be tied to it. No hotspot is included.
    const QString invite = FaceToFaceGroupInvitePayload::encodeLocalInvite(
        hostDevice.host + u':' + QString::number(hostDevice.port), started.expiresAt, started.name,
        *host.identity(), host.instanceId(), started.joinCode, started.id, std::nullopt);
    EXPECT_EQ(await(controller->connectManually(invite)).id, host.identity()->id);
    // The connecting side can be done before the host has taken in the join, so the host's state
    // is waited for instead of read at once.
    ASSERT_TRUE(waitUntil([&] { return session.canCreateGroup(); }));
    ASSERT_EQ(session.participants().size(), 1);
    EXPECT_EQ(session.participants().first().device.id, controller->identity()->id);

    const GroupConversation group = await(session.createGroup(u"Nearby group created."_s));
    // The group's first message has to travel to the other controller. Its group id is then
    // compared with the host's, which shows both sides mean the same group.
    ASSERT_TRUE(waitUntil([&] { return !controller->messages().isEmpty(); }));
    EXPECT_EQ(controller->messages().first().groupId, group.id);
    EXPECT_EQ(controller->messages().first().content, u"Nearby group created."_s);
    EXPECT_EQ(controller->groups().size(), 1);
}

// A plain address fetches the identity there; a closed port fails with the
// connection's own error.
TEST_F(ManualConnectTest, AnAddressIsAskedForItsIdentity)
{
    PeerService peer(DeviceIdentity::create(u"peer"_s));
    EXPECT_EQ(await(controller->connectManually(endpointOf(peer))).id, peer.identity.id);
    // The same endpoint written as a URL, with scheme and trailing slash, must lead to the same
    // device. The count below checks that no second entry appears.
    EXPECT_EQ(await(controller->connectManually(u"http://"_s + endpointOf(peer) + u"/"_s)).id,
              peer.identity.id);
    ASSERT_EQ(controller->devices().size(), 1);

    const QString outcome =
        outcomeOf(controller->connectManually(address + u':' + QString::number(closedPort())));
    EXPECT_NE(outcome, u"ok");
    // The address is readable, so a closed port must not be reported as a text that could not be
    // understood.
    EXPECT_FALSE(outcome.startsWith(u"format: "_s)) << outcome.toStdString();
}

// A room link made here names the configured server; a device whose
// endpoint does not answer is met through the room; an empty room says so.
TEST_F(ManualConnectTest, RoomsOnTheConfiguredServer)
{
    const QString link = await(controller->createRemoteConnectionPayload());
    const std::optional<ConnectionOffer> own = ConnectionPayload::decodeOffer(link);
    ASSERT_TRUE(own && own->room);
    EXPECT_EQ(own->deviceId, controller->identity()->id);
    EXPECT_EQ(own->instanceId, controller->runtimeInstanceId());
    EXPECT_EQ(own->endpoint, controller->localEndpoint());

    PeerService peer(DeviceIdentity::create(u"peer"_s));
    // The direct endpoint is a closed port, which leaves the room as the way to the peer. The room
    // is the one the controller has just created for its own link.
    ConnectionOffer viaRoom =
        offerOf(peer.identity, address + u':' + QString::number(closedPort()));
    viaRoom.room = own->room;
    EXPECT_EQ(outcomeOf(controller->connectManually(ConnectionPayload::encodeOffer(viaRoom))),
              u"Remote room is waiting for another device.");

    // The peer's offer in the room carries its live endpoint, so the same link that failed above
    // now works.
    rooms.addOffer(own->room->roomId, offerOf(peer.identity, endpointOf(peer)).toJson());
    const RemoteDevice device =
        await(controller->connectManually(ConnectionPayload::encodeOffer(viaRoom)));
    EXPECT_EQ(device.id, peer.identity.id);
    // The link named the closed port, so the peer's real port here proves that the endpoint was
    // taken from the room's offer.
    EXPECT_EQ(device.port, int(peer.port()));

    // An address of nothing but spaces counts as no server: rooms can no longer be created, and
    // asking for a link fails with its own text.
    await(controller->updateRoomServerUrl(u"   "_s));
    EXPECT_FALSE(controller->canCreateRemoteRoom());
    EXPECT_EQ(outcomeOf(controller->createRemoteConnectionPayload()),
              u"Remote room server is not configured.");
}

// The local link names this device and lasts 900 seconds; browser links
// need the running service and name the local endpoint.
TEST_F(ManualConnectTest, LocalAndBrowserLinks)
{
    const std::optional<ConnectionOffer> local =
        ConnectionPayload::decodeOffer(controller->localConnectionPayload().value_or(QString()));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->endpoint, controller->localEndpoint());
    EXPECT_EQ(local->deviceId, controller->identity()->id);
    EXPECT_EQ(local->expiresAt, side.clock->now().addSecs(900));

    const QString endpoint = *controller->localEndpoint();
    EXPECT_EQ(controller->localWebEndpoint(), u"http://"_s + endpoint + u"/web"_s);
    EXPECT_TRUE(controller->localWebEndpointReachableFromPeers());

    const QString file = side.path(u"a.txt"_s);
    writeFile(file, "hello");
    const QString prefix = u"http://"_s + endpoint + u"/web/download/"_s;
    const QString single = await(controller->createWebDownloadLink(file));
    const QString archive = await(controller->createWebDownloadArchiveLink({file}));
    const QString upload = await(controller->createWebUploadLink());
    EXPECT_TRUE(single.startsWith(prefix)) << single.toStdString();
    EXPECT_TRUE(archive.startsWith(prefix)) << archive.toStdString();
    EXPECT_TRUE(upload.startsWith(u"http://"_s + endpoint + u"/web/upload/"_s));

    // The service listens on every address; ask it on loopback.
    const QString loopback = u"http://127.0.0.1:%1"_s.arg(*controller->localPort());
    // Just the scheme and host part is swapped for loopback. The path that identifies the archive
    // stays as it was issued.
    const ProcessResult fetched =
        replyTo(QString(archive).replace(u"http://"_s + endpoint, loopback));
    ASSERT_EQ(fetched.exitCode, 0) << fetched.err.toStdString();
    EXPECT_TRUE(fetched.out.startsWith("HTTP/1.1 200")) << fetched.out.toStdString();
    EXPECT_TRUE(fetched.out.contains("Vantrel files.zip")) << fetched.out.toStdString();

    ControllerSide other;
    // make() gives a controller that has not been started, so it has no local service. The two
    // getters then return nothing, whereas the upload link fails with an error.
    TransferAppController &unstarted = other.make();
    EXPECT_FALSE(unstarted.localConnectionPayload());
    EXPECT_FALSE(unstarted.localWebEndpoint());
    EXPECT_EQ(outcomeOf(unstarted.createWebUploadLink()), u"Local HTTP service is not running.");
}

// The published invitation reaches discovery, also services started later;
// an older session's clear leaves it; an expired one is no longer handed out.
TEST_F(ManualConnectTest, TheFaceToFaceInvitationReachesDiscovery)
{
    FaceToFaceGroupSession session;
    session.id = u"ftf-00000000000000a1"_s;
    session.name = u"Table"_s;
    session.joinCode = u"4821"_s;
    session.startedAt = side.clock->now();
    session.expiresAt = side.clock->now().addSecs(300);
    session.invitePayload = u"vantrel://connect?invite"_s;
    // Published before discovery is switched on, so the advertisement found below shows that the
    // controller keeps the invitation and passes it to a service created afterwards.
    controller->publishFaceToFaceGroupInvite(session);

    await(controller->updateDiscoverySettings(false, true));
    MdnsDiscoveryService *mdns = Probe::mdnsService(*controller);
    ASSERT_TRUE(mdns);
    ASSERT_TRUE(mdns->currentFaceToFaceGroupAdvertisement());
    EXPECT_EQ(mdns->currentFaceToFaceGroupAdvertisement()->code, u"4821");

    // The id ends in a0 while the published session ends in a1, so this clear must have no effect.
    // The one with the matching id removes the advertisement.
    controller->clearFaceToFaceGroupInvite(u"ftf-00000000000000a0"_s);
    EXPECT_TRUE(mdns->currentFaceToFaceGroupAdvertisement());
    controller->clearFaceToFaceGroupInvite(session.id);
    EXPECT_FALSE(mdns->currentFaceToFaceGroupAdvertisement());

    controller->publishFaceToFaceGroupInvite(session);
    // The session lasts 300 seconds, so 301 puts the clock one second past its end.
    side.clock->advance(301s);
    // Switching discovery off and on makes the controller supply the service afresh. The service
    // is fetched again below because the earlier mdns pointer may no longer be valid.
    await(controller->updateDiscoverySettings(false, false));
    await(controller->updateDiscoverySettings(false, true));
    ASSERT_TRUE(Probe::mdnsService(*controller));
    EXPECT_FALSE(Probe::mdnsService(*controller)->currentFaceToFaceGroupAdvertisement());
}

namespace {

// A hotspot that takes its time to stop, and counts the stops.
class SlowHotspot : public LocalOnlyHotspotControl
{
public:
    Gate gate{.enabled = true};
    int stops = 0;
    QCoro::Task<void> stop() override
    {
        // Counted before the wait at the gate, so a second call would show even while the first is
        // still held there.
        ++stops;
        co_await gate.pass();
    }
};

class FailingHotspot : public LocalOnlyHotspotControl
{
public:
    QCoro::Task<void> stop() override
    {
        // The co_return after the throw is unreachable but makes this function a coroutine. The
        // error is therefore stored in the task and appears when it is awaited, instead of
        // escaping from the call itself.
        throw VantrelError(u"Radio is off."_s);
        co_return;
    }
};

} // namespace

TEST_F(ManualConnectTest, StoppingTheHotspotRunsOnceAndNeverFails)
{
    auto slow = std::make_unique<SlowHotspot>();
    // Ownership moves to the controller below, so this plain pointer is good just until another
    // control is set. Its last use comes before that.
    SlowHotspot *hotspot = slow.get();
    Probe::setLocalOnlyHotspotControl(*controller, std::move(slow));
    // Left unawaited on purpose: the task runs up to the closed gate and stays there, which holds
    // the controller in its busy state.
    auto first = controller->stopLocalOnlyHotspot();
    EXPECT_TRUE(controller->isLocalOnlyHotspotBusy());
    // This second call has to return while the first is still held at the gate. If it waited for
    // the first, the test would never get to open the gate.
    await(controller->stopLocalOnlyHotspot());
    hotspot->gate.open();
    await(std::move(first));
    EXPECT_EQ(hotspot->stops, 1);
    EXPECT_FALSE(controller->isLocalOnlyHotspotBusy());
    EXPECT_FALSE(controller->localOnlyHotspotError());

    Probe::setLocalOnlyHotspotControl(*controller, std::make_unique<FailingHotspot>());
    // The await does not throw although the control does. The failure ends up in the error and
    // status texts, and the busy state is cleared, so a later stop is not blocked.
    await(controller->stopLocalOnlyHotspot());
    EXPECT_EQ(controller->localOnlyHotspotError(), u"Radio is off.");
    EXPECT_EQ(controller->statusText(), u"Could not stop local-only hotspot: Radio is off.");
    EXPECT_FALSE(controller->isLocalOnlyHotspotBusy());
}
