// Whole controllers in separate network namespaces, each in its own process
// with its own folder, finding each other by mDNS and talking over their
// HTTP services.
#include "support/controller_process.h"
#include "support/netns_avahi.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// The path of the helper program is fixed at build time through a macro; the forged announcement
// below is sent by it.
const QString discoveryProgram = QStringLiteral(VANTREL_DISCOVERY_PEER);

// Builds the request that makes a copy send a text to the device with id `to`; callers check "ok"
// in the reply.
Json sendCommand(const QString &to, const QString &message)
{
    return Json{{"cmd", "send"}, {"to", to}, {"text", message}};
}

} // namespace

// Two copies find each other by mDNS, chat both ways, and a restarted copy
// comes back with its identity and its history.
TEST(ControllerNetns, TwoControllersFindEachOtherChatAndKeepTheirHistory)
{
    NetnsHarness net;
    // A machine that cannot set up the namespaces skips the test instead of failing it.
    if (!net.isReady())
        GTEST_SKIP() << net.error().toStdString();
    const QString folderA = net.peerFolder(0) + u"/app"_s;
    // Kept in a variable because the restarted copy must be given this same folder to find its
    // identity and history.
    const QString folderB = net.peerFolder(1) + u"/app"_s;
    ControllerProcess a;
    ControllerProcess b;
    ASSERT_TRUE(a.start(net, 0, folderA)) << a.error.toStdString();
    ASSERT_TRUE(b.start(net, 1, folderB)) << b.error.toStdString();

    // Both directions are awaited before any message, since each copy discovers the other on its
    // own and both will send.
    ASSERT_TRUE(a.seesDevice(b.id, net.address(1))) << a.log().toStdString();
    ASSERT_TRUE(b.seesDevice(a.id, net.address(0))) << b.log().toStdString();

    EXPECT_EQ(a.command(sendCommand(b.id, u"hello from A"_s))["ok"], true) << a.log().toStdString();
    EXPECT_TRUE(b.hasMessage(u"hello from A"_s, a.id, false)) << b.log().toStdString();
    // The last argument tells direction: true on the copy that sent the text, false on the one
    // that received it. The id is that of the other party in both cases.
    EXPECT_TRUE(a.hasMessage(u"hello from A"_s, b.id, true));
    EXPECT_EQ(b.command(sendCommand(a.id, u"hello back"_s))["ok"], true) << b.log().toStdString();
    EXPECT_TRUE(a.hasMessage(u"hello back"_s, b.id, false)) << a.log().toStdString();

    // The first process must have ended before the next one opens the same folder, and exit code 0
    // shows that it shut down normally.
    EXPECT_EQ(b.process->finish(), 0) << b.log().toStdString();
    ControllerProcess restarted;
    ASSERT_TRUE(restarted.start(net, 1, folderB)) << restarted.error.toStdString();
    EXPECT_EQ(restarted.id, b.id);
    // Nothing has been sent since the restart, so both texts, one received and one sent, can come
    // only from the stored history.
    EXPECT_TRUE(restarted.hasMessage(u"hello from A"_s, a.id, false))
        << restarted.log().toStdString();
    EXPECT_TRUE(restarted.hasMessage(u"hello back"_s, a.id, true));
    // The restarted copy is found again at its new port and reachable.
    ASSERT_TRUE(a.seesDevice(b.id, net.address(1), restarted.port)) << a.log().toStdString();
    // Sending to the old id shows that the first copy now uses the new port for a device it
    // already knew.
    EXPECT_EQ(a.command(sendCommand(b.id, u"welcome back"_s))["ok"], true) << a.log().toStdString();
    EXPECT_TRUE(restarted.hasMessage(u"welcome back"_s, a.id, false))
        << restarted.log().toStdString() << "\n---\n"
        << a.log().toStdString();
}

// A group of three: the creator's message reaches both members, who learn the
// group from it, and a member's reply in the group reaches the other two.
TEST(ControllerNetns, AGroupOfThreeTalks)
{
    NetnsHarness net(3);
    if (!net.isReady())
        GTEST_SKIP() << net.error().toStdString();
    std::array<ControllerProcess, 3> peers;
    // The assertion leaves the test at the first peer that fails to start, so the code below can
    // rely on three running copies.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(peers[i].start(net, i, net.peerFolder(i) + u"/app"_s))
            << peers[i].error.toStdString();
    ControllerProcess &a = peers[0];
    ControllerProcess &b = peers[1];
    ControllerProcess &c = peers[2];
    // Only the creator's view is awaited. The test does not wait for the two members to see each
    // other, although a reply from one has to reach the other later.
    ASSERT_TRUE(a.seesDevice(b.id, net.address(1))) << a.log().toStdString();
    ASSERT_TRUE(a.seesDevice(c.id, net.address(2))) << a.log().toStdString();

    // The creator is not listed among the members; the group is still expected to count three, the
    // two ids given here plus the creator.
    const Json created = a.command(
        Json{{"cmd", "createGroup"}, {"name", "Trio"}, {"members", Json::array({b.id, c.id})}});
    ASSERT_EQ(created["ok"], true) << a.log().toStdString();
    const QString groupId = text(created, "group");

    EXPECT_EQ(a.command(Json{{"cmd", "sendGroup"}, {"group", groupId}, {"text", "hi all"}})["ok"],
              true)
        << a.log().toStdString();
    // Passing the group id makes the check fail if the text arrives as a direct chat instead of in
    // the group.
    EXPECT_TRUE(b.hasMessage(u"hi all"_s, a.id, false, groupId)) << b.log().toStdString();
    EXPECT_TRUE(c.hasMessage(u"hi all"_s, a.id, false, groupId)) << c.log().toStdString();
    // The member was sent no command about the group, so its id, name and three members must have
    // come from the creator.
    EXPECT_TRUE(b.waitFor([&](const Json &event) {
        return isEvent(event, "group") && text(event, "id") == groupId &&
               text(event, "name") == u"Trio" && event["members"].size() == 3;
    }));

    // The reply uses the creator's group id, which works only if the member stored the group under
    // that same id.
    EXPECT_EQ(
        b.command(Json{{"cmd", "sendGroup"}, {"group", groupId}, {"text", "hello trio"}})["ok"],
        true)
        << b.log().toStdString();
    EXPECT_TRUE(a.hasMessage(u"hello trio"_s, b.id, false, groupId)) << a.log().toStdString();
    EXPECT_TRUE(c.hasMessage(u"hello trio"_s, b.id, false, groupId)) << c.log().toStdString();
}

// A third machine announces the second one's id with a key of its own: the
// first keeps the real device's address and key, and its messages still reach
// the real device.
TEST(ControllerNetns, AForgedAnnouncementOfAKnownDeviceChangesNothing)
{
    NetnsHarness net(3);
    if (!net.isReady())
        GTEST_SKIP() << net.error().toStdString();
    ControllerProcess a;
    ControllerProcess b;
    ASSERT_TRUE(a.start(net, 0, net.peerFolder(0) + u"/app"_s)) << a.error.toStdString();
    ASSERT_TRUE(b.start(net, 1, net.peerFolder(1) + u"/app"_s)) << b.error.toStdString();
    ASSERT_TRUE(a.seesDevice(b.id, net.address(1))) << a.log().toStdString();

    // The forger runs in the third namespace, so its address differs from the real device's while
    // the id is the same. Its name, Impostor, makes a record taken from it easy to recognise.
    NetnsProcess forger(net, 2, discoveryProgram,
                        {u"--id"_s, b.id, u"--name"_s, u"Impostor"_s, u"--port"_s, u"40000"_s});
    // Waiting for the log entry proves that the forged announcement arrived and was turned down.
    // Without it the loop below could pass simply because nothing had been received yet.
    ASSERT_TRUE(a.waitFor([&](const Json &event) {
        return isEvent(event, "log") && text(event, "text").contains(u"sighting ignored"_s);
    })) << a.log().toStdString();

    // Goes through all output so far rather than the latest record, so a change that was soon
    // reverted is caught too. Lines that do not parse as events are skipped.
    for (const QByteArray &line : a.process->lines()) {
        const auto event = eventOf(line);
        if (event && isEvent(*event, "device") && text(*event, "id") == b.id) {
            EXPECT_EQ(text(*event, "host"), net.address(1));
            EXPECT_EQ(text(*event, "publicKey"), b.publicKey);
            EXPECT_NE(text(*event, "name"), u"Impostor");
        }
    }
    // The records may look right while messages go elsewhere, so a real delivery is checked as
    // well.
    EXPECT_EQ(a.command(sendCommand(b.id, u"still you?"_s))["ok"], true) << a.log().toStdString();
    EXPECT_TRUE(b.hasMessage(u"still you?"_s, a.id, false)) << b.log().toStdString();
}

// Without discovery, a link one copy made brings the other to it: the copy
// that follows the link reaches the first, and the first answers.
TEST(ControllerNetns, ALinkOneCopyMadeConnectsTheOther)
{
    NetnsHarness net;
    if (!net.isReady())
        GTEST_SKIP() << net.error().toStdString();
    // Both copies get this option, so neither can learn of the other by LAN discovery and the link
    // has to do the work.
    const QStringList quiet{u"--no-lan-discovery"_s};
    ControllerProcess a;
    ControllerProcess b;
    ASSERT_TRUE(a.start(net, 0, net.peerFolder(0) + u"/app"_s, quiet)) << a.error.toStdString();
    ASSERT_TRUE(b.start(net, 1, net.peerFolder(1) + u"/app"_s, quiet)) << b.error.toStdString();

    const Json link = a.command(Json{{"cmd", "link"}});
    ASSERT_TRUE(text(link, "link").startsWith(u"vantrel://"_s)) << a.log().toStdString();
    // The link is handed over exactly as the first copy returned it.
    const Json connected = b.command(Json{{"cmd", "connect"}, {"text", link["link"]}});
    ASSERT_EQ(connected["ok"], true) << b.log().toStdString();
    EXPECT_EQ(text(connected, "device"), a.id);
    // The port is checked along with the address, because the link must lead to the service the
    // first copy is really running.
    EXPECT_TRUE(b.seesDevice(a.id, net.address(0), a.port)) << b.log().toStdString();

    EXPECT_EQ(b.command(sendCommand(a.id, u"found you by link"_s))["ok"], true)
        << b.log().toStdString();
    EXPECT_TRUE(a.hasMessage(u"found you by link"_s, b.id, false)) << a.log().toStdString();
    // The first copy followed no link and has discovery off, so it can know the second only
    // because that one contacted it. This has to hold before it can answer.
    ASSERT_TRUE(a.seesDevice(b.id, net.address(1))) << a.log().toStdString();
    EXPECT_EQ(a.command(sendCommand(b.id, u"hello, linked"_s))["ok"], true)
        << a.log().toStdString();
    EXPECT_TRUE(b.hasMessage(u"hello, linked"_s, a.id, false)) << b.log().toStdString();
}

// A system mDNS browser in the next namespace sees a regenerated identity
// announced in place of the old one.
TEST(ControllerNetns, ARegeneratedIdentityIsAnnouncedToOtherMdnsSoftware)
{
    // Checked before the namespaces are created, so a machine without the tools skips early and
    // names what is missing.
    if (const QString missing = NetnsAvahi::missingTools(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    NetnsHarness net;
    if (!net.isReady())
        GTEST_SKIP() << net.error().toStdString();
    // The browser sits in namespace 0 and the device in namespace 1, so what it sees has crossed
    // the network between them.
    NetnsAvahi avahi(net, 0);
    ASSERT_TRUE(avahi.isReady()) << avahi.error().toStdString();
    ControllerProcess device;
    ASSERT_TRUE(device.start(net, 1, net.peerFolder(1) + u"/app"_s)) << device.error.toStdString();

    // One browse runs through the whole test, so the new identity has to reach a browser that
    // already knew the old one.
    const auto browse = avahi.browse(u"_vantrel._tcp"_s);
    // Waits for a resolved IPv4 entry on eth0 that carries the id. The quotes around the text
    // record make the match exact: looking for id=ab does not accept "id=abc".
    const auto resolvedWithId = [&](const QString &id) {
        const QByteArray txt = "\"id=" + id.toUtf8() + '"';
        return browse->waitForLine([&](const QByteArray &line) {
            return line.startsWith("=;eth0;IPv4;") && line.contains(txt);
        });
    };
    // The old identity must be visible first; otherwise the later check would show a first
    // announcement, not a replacement.
    ASSERT_TRUE(resolvedWithId(device.id)) << browse->lines().join('\n').toStdString();

    const Json regenerated = device.command(Json{{"cmd", "regenerateIdentity"}});
    ASSERT_EQ(regenerated["ok"], true) << device.log().toStdString();
    const QString fresh = text(regenerated, "id");
    // If the id had stayed the same, the line already printed for the old one would satisfy the
    // next wait.
    ASSERT_NE(fresh, device.id);
    EXPECT_TRUE(resolvedWithId(fresh)) << browse->lines().join('\n').toStdString();
}

// A face-to-face session on one copy is advertised; the other, given only
// the four-digit code, reaches it and joins the session although the two saw
// each other before it began; the group the host then makes is on both sides.
TEST(ControllerNetns, AFaceToFaceCodeReachesTheCopyThatShowsItAndJoinsItsGroup)
{
    NetnsHarness net;
    if (!net.isReady())
        GTEST_SKIP() << net.error().toStdString();
    ControllerProcess host;
    ControllerProcess guest;
    ASSERT_TRUE(host.start(net, 0, net.peerFolder(0) + u"/app"_s)) << host.error.toStdString();
    ASSERT_TRUE(guest.start(net, 1, net.peerFolder(1) + u"/app"_s)) << guest.error.toStdString();
    // Both sightings come before the session starts, so the code must reach the guest as an update
    // to a device it already lists.
    ASSERT_TRUE(guest.seesDevice(host.id, net.address(0))) << guest.log().toStdString();
    ASSERT_TRUE(host.seesDevice(guest.id, net.address(1))) << host.log().toStdString();

    const Json started = host.command(Json{{"cmd", "faceToFace"}, {"name", "Table"}});
    ASSERT_EQ(started["ok"], true) << host.log().toStdString();
    const QString code = text(started, "code");
    // The guest has to hold the code in its record of the host before it connects, as the code is
    // all that the connect command gives it.
    ASSERT_TRUE(guest.waitFor([&](const Json &event) {
        return isEvent(event, "device") && text(event, "id") == host.id &&
               text(event, "faceToFaceGroupCode") == code;
    })) << guest.log().toStdString();

    // The spaces are deliberate: a code typed as " 1234 " must work like "1234".
    const Json connected =
        guest.command(Json{{"cmd", "connect"}, {"text", " " + code.toStdString() + " "}});
    ASSERT_EQ(connected["ok"], true) << guest.log().toStdString();
    EXPECT_EQ(text(connected, "device"), host.id);
    // The host must list the guest as a participant before it makes the group, or the group could
    // be made without it.
    ASSERT_TRUE(host.waitFor([&](const Json &event) {
        return isEvent(event, "participant") && text(event, "id") == guest.id;
    })) << host.log().toStdString();

    // The text given here becomes the group's first message, which the guest is checked for at the
    // end.
    const Json made =
        host.command(Json{{"cmd", "faceToFaceGroup"}, {"text", "Nearby group created."}});
    ASSERT_EQ(made["ok"], true) << host.log().toStdString();
    const QString group = text(made, "group");
    // The two members are the host and the guest, so a group that left either out would not match.
    EXPECT_TRUE(guest.waitFor([&](const Json &event) {
        return isEvent(event, "group") && text(event, "id") == group &&
               event["members"].size() == 2;
    })) << guest.log().toStdString();
    EXPECT_TRUE(guest.hasMessage(u"Nearby group created."_s, host.id, false, group))
        << guest.log().toStdString();
}

// A chosen folder with nested files goes from one copy to the other through
// sendFiles; every file arrives in its folder with the same bytes.
TEST(ControllerNetns, AFolderGoesFromOneCopyToTheOther)
{
    NetnsHarness net;
    if (!net.isReady())
        GTEST_SKIP() << net.error().toStdString();
    const QString root = net.peerFolder(0) + u"/Album"_s;
    // One file lies at the top, one a folder down and one two folders down, so both flat and
    // nested paths are covered.
    const QStringList names = {u"a.txt"_s, u"2024/b.jpg"_s, u"2024/Trip/c.bin"_s};
    // Keyed by bare file name, so 2024/Trip/c.bin is stored as c.bin. Names added to the list must
    // differ even across folders.
    QHash<QString, QByteArray> digests;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString path = root + u'/' + names.at(i);
        QDir().mkpath(QFileInfo(path).path());
        // The file object ends with each pass of the loop, which closes it and flushes its bytes
        // before a copy starts.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The sizes are 1000, 701000 and 1401000 bytes, filled with a, b and c. Because the
        // contents differ, files delivered under each other's names would fail the digest check.
        const QByteArray bytes(int(1000 + i * 700000), char('a' + i));
        file.write(bytes);
        digests.insert(QFileInfo(path).fileName(),
                       QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    }
    ControllerProcess a;
    ControllerProcess b;
    ASSERT_TRUE(a.start(net, 0, net.peerFolder(0) + u"/app"_s)) << a.error.toStdString();
    // The receiver gets --accept-all because the test sends it no command that would accept the
    // offer.
    ASSERT_TRUE(b.start(net, 1, net.peerFolder(1) + u"/app"_s, {u"--accept-all"_s}))
        << b.error.toStdString();
    ASSERT_TRUE(a.seesDevice(b.id, net.address(1))) << a.log().toStdString();

    const Json sent = a.command(Json{{"cmd", "sendFolder"}, {"to", b.id}, {"folder", root}});
    ASSERT_EQ(sent["ok"], true) << a.log().toStdString();
    // The transfer's outcome is a separate event from the command's reply. Waiting for three
    // completed and none failed also makes sure that the files are finished before they are read.
    EXPECT_TRUE(a.waitFor([](const Json &event) {
        return isEvent(event, "sent") && event["completed"] == 3 && event["failed"] == 0;
    })) << a.log().toStdString();
    // The chosen folder's own name is kept below the receive folder, so 2024/b.jpg is expected at
    // Album/2024/b.jpg.
    const QString received = net.peerFolder(1) + u"/app/received/Album"_s;
    for (const QString &name : names) {
        QFile file(received + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256),
                  digests.value(QFileInfo(name).fileName()));
    }
}

// A device the person blocked offers a file: the offer is refused, so the
// sender sees it fail and nothing waits for an answer on this side.
TEST(ControllerNetns, AFileFromABlockedDeviceIsRefused)
{
    NetnsHarness net;
    if (!net.isReady())
        GTEST_SKIP() << net.error().toStdString();
    const QString root = net.peerFolder(0) + u"/Offer"_s;
    QDir().mkpath(root);
    QFile file(root + u"/note.txt"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("for a device that blocked me");
    // Closed by hand because the object lives until the test ends; the text must be on disk before
    // the sender reads it.
    file.close();
    ControllerProcess a;
    ControllerProcess b;
    ASSERT_TRUE(a.start(net, 0, net.peerFolder(0) + u"/app"_s)) << a.error.toStdString();
    // Started without --accept-all, so an offer that got past the block would not be answered by
    // that option.
    ASSERT_TRUE(b.start(net, 1, net.peerFolder(1) + u"/app"_s)) << b.error.toStdString();
    ASSERT_TRUE(a.seesDevice(b.id, net.address(1))) << a.log().toStdString();
    ASSERT_TRUE(b.seesDevice(a.id, net.address(0))) << b.log().toStdString();
    // The block must be confirmed before the offer goes out, or the offer could arrive while the
    // sender is still allowed.
    ASSERT_EQ(b.command(Json{{"cmd", "block"}, {"device", a.id}})["ok"], true)
        << b.log().toStdString();

    // The reply is not checked; the event awaited next decides whether the transfer failed as it
    // should.
    a.command(Json{{"cmd", "sendFolder"}, {"to", b.id}, {"folder", root}});
    // The folder holds one file, so a refusal shows as none completed and one failed.
    EXPECT_TRUE(a.waitFor([](const Json &event) {
        return isEvent(event, "sent") && event["completed"] == 0 && event["failed"] == 1;
    })) << a.log().toStdString();
    // Asked after the sender has seen the failure, so the offer has already been dealt with. An
    // empty task list then shows that it left no entry behind.
    const Json received = b.command(Json{{"cmd", "received"}});
    ASSERT_EQ(received["ok"], true) << received.dump();
    EXPECT_EQ(received["tasks"], Json::array()) << received.dump();
}
