/*
 * Tests the mDNS codec that asks for the service, announces a device and turns a received response
 * into a RemoteDevice. Packets come from two sources: the codec's own writer for round trips, and
 * PacketBuilder for input the writer would not produce. Decoding takes the packet, the sender's
 * address and the time seen, so results can be compared exactly. Bad input must give an empty
 * result, not an exception, and this is tried with handmade faults, cut packets and random damage.
 * A last test has tshark read the written packets, if it is installed.
 */
#include "domain/discovery/mdns_codec.h"

#include "platform/errors.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// Builds DNS packets by hand, independently of the codec's writer.
class PacketBuilder
{
public:
    static QByteArray name(const QString &dotted)
    {
        QByteArray out;
        // Each label is written as a length byte and its UTF-8 bytes, and a zero ends the name:
        // "_tcp.local" becomes 04 _tcp 05 local 00. Empty parts are skipped because a zero length
        // would end the name early.
        for (const QString &label : dotted.split(u'.', Qt::SkipEmptyParts)) {
            const QByteArray bytes = label.toUtf8();
            out.append(char(bytes.size()));
            out.append(bytes);
        }
        out.append('\0');
        return out;
    }
    // The two top bits mark a pointer and the other 14 hold an offset from the start of the
    // packet: offset 19 gives C0 13. Offsets above 0x3FFF do not fit.
    static QByteArray pointer(int offset) { return bytes(0xC0 | (offset >> 8), offset & 0xFF); }
    static QByteArray u16(int value) { return bytes(value >> 8, value & 0xFF); }
    static QByteArray bytes(int high, int low)
    {
        QByteArray out;
        out.append(char(high & 0xFF));
        out.append(char(low & 0xFF));
        return out;
    }

    PacketBuilder &question(const QByteArray &encodedName, int type = 12, int klass = 1)
    {
        ++_questions;
        _body += encodedName + u16(type) + u16(klass);
        return *this;
    }
    PacketBuilder &record(const QByteArray &encodedOwner, int type, const QByteArray &data)
    {
        ++_records;
        // Class IN and a lifetime of 0x78, or 120, seconds are fixed here. The data length is
        // always the true one, so packets with a false length are put together by hand in the
        // malformed cases.
        _body += encodedOwner + u16(type) + u16(1) + QByteArray::fromHex("00000078") +
                 u16(int(data.size())) + data;
        return *this;
    }
    PacketBuilder &raw(const QByteArray &bytes)
    {
        _body += bytes;
        return *this;
    }
    // The default flags mark an authoritative response; queries pass 0. The body is not changed,
    // so building twice gives the same packet.
    QByteArray build(int flags = 0x8400) const
    {
        return u16(0) + u16(flags) + u16(_questions) + u16(_records) + u16(0) + u16(0) + _body;
    }
    // Counts the 12 header bytes too, so the value is the packet offset at which the next question
    // or record will start, as a compression pointer needs it.
    int size() const { return 12 + int(_body.size()); }

private:
    int _questions = 0;
    int _records = 0;
    QByteArray _body;
};

// TXT data is a run of strings, each behind a single length byte, so a string passed here must not
// exceed 255 bytes.
QByteArray txt(const QStringList &strings)
{
    QByteArray out;
    for (const QString &s : strings) {
        const QByteArray bytes = s.toUtf8();
        out.append(char(bytes.size()));
        out.append(bytes);
    }
    return out;
}

// Priority and weight are zero, then come the port and the target name, written in full without
// compression.
QByteArray srv(int port, const QString &target)
{
    return PacketBuilder::u16(0) + PacketBuilder::u16(0) + PacketBuilder::u16(port) +
           PacketBuilder::name(target);
}

const QString service = u"_vantrel._tcp.local"_s;
const QString instance = u"Vantrel-abcdef12._vantrel._tcp.local"_s;
const QString host = u"vantrel-abcdef123456.local"_s;
const QHostAddress sender(u"192.168.1.20"_s);
// A fixed time passed to the decoder, so lastSeenAt can be checked for equality.
const QDateTime seenAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);

// Has no avatarEmoji, so tests can see the fallback. Cases append to this list, and a repeated key
// then overrides the value given here.
QStringList basicTxt()
{
    return {u"id=abcdef1234567890"_s, u"name=Desk"_s, u"platform=linux"_s, u"publicKey=pk"_s,
            u"version=2"_s};
}

DeviceIdentity sampleIdentity()
{
    DeviceIdentity identity;
    identity.id = u"0123456789abcdef0123456789abcdef"_s;
    identity.name = u"Kitchen laptop"_s;
    identity.platform = u"linux"_s;
    identity.publicKey = u"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"_s;
    identity.signingPublicKey = u"BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"_s;
    identity.avatarEmoji = u"🦊"_s;
    return identity;
}

MdnsServiceAnnouncement sampleAnnouncement()
{
    MdnsServiceAnnouncement announcement;
    announcement.identity = sampleIdentity();
    announcement.port = 40123;
    announcement.address = QHostAddress(u"10.0.0.5"_s);
    // The padding is deliberate: the round trip expects plain "run-7".
    announcement.instanceId = u"  run-7  "_s;
    return announcement;
}

} // namespace

TEST(MdnsCodec, PtrQueryIsTheDocumentedBytes)
{
    // The header has id 0, no flags and one question. After the name come type 000c, PTR, and
    // class 0001, IN.
    const QByteArray expected = QByteArray::fromHex("000000000001000000000000") +
                                PacketBuilder::name(service) + QByteArray::fromHex("000c0001");
    EXPECT_EQ(MdnsCodec::buildPtrQuery().toHex(), expected.toHex());
    EXPECT_TRUE(MdnsCodec::isPtrQueryForService(MdnsCodec::buildPtrQuery()));
}

TEST(MdnsCodec, ResponseCarriesFourRecordsAndRoundTrips)
{
    auto announcement = sampleAnnouncement();
    announcement.faceToFaceGroupAdvertisement =
        FaceToFaceGroupAdvertisement{u"ftf-00112233aabbccdd"_s, u"Picnic"_s, u"0042"_s,
                                     QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::UTC)};
    const QByteArray packet = MdnsCodec::buildServiceResponse(announcement);

    // Flags 8400 and a count of four answers, with no questions.
    EXPECT_EQ(packet.left(12).toHex(), "000084000000000400000000");
    // The instance name uses the first 8 characters of the id and the host name the first 12.
    // Finding both as full byte strings shows that each is written out uncompressed at least once.
    EXPECT_TRUE(packet.contains(PacketBuilder::name(u"Vantrel-01234567._vantrel._tcp.local"_s)));
    EXPECT_TRUE(packet.contains(PacketBuilder::name(u"vantrel-0123456789ab.local"_s)));
    // It is refused because it holds no question. The response flag alone does not rule a packet
    // out, as the "inside a response" case further down shows.
    EXPECT_FALSE(MdnsCodec::isPtrQueryForService(packet));

    // Received over loopback the A record's address is kept.
    const auto device =
        MdnsCodec::decodeDeviceAnnouncement(packet, QHostAddress(u"127.0.0.1"_s), seenAt);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->id, announcement.identity.id);
    EXPECT_EQ(device->name, u"Kitchen laptop"_s);
    EXPECT_EQ(device->platform, u"linux"_s);
    EXPECT_EQ(device->host, u"10.0.0.5"_s);
    EXPECT_EQ(device->port, 40123);
    EXPECT_EQ(device->publicKey, announcement.identity.publicKey);
    EXPECT_EQ(device->signingPublicKey, *announcement.identity.signingPublicKey);
    EXPECT_EQ(device->version, 2);
    EXPECT_EQ(device->avatarEmoji, u"🦊"_s);
    EXPECT_EQ(device->lastSeenAt, seenAt);
    EXPECT_EQ(device->instanceId, u"run-7"_s);
    EXPECT_TRUE(device->expiresWhenStale);
    EXPECT_EQ(device->discoverySource, u"lan"_s);
    EXPECT_EQ(device->scheme, u"http"_s);
    EXPECT_EQ(device->faceToFaceGroupCode, u"0042"_s);
    EXPECT_EQ(device->faceToFaceGroupSessionId, u"ftf-00112233aabbccdd"_s);
    EXPECT_EQ(device->faceToFaceGroupName, u"Picnic"_s);
    EXPECT_EQ(device->faceToFaceGroupExpiresAt,
              announcement.faceToFaceGroupAdvertisement->expiresAt);
    EXPECT_FALSE(device->avatarImageVersion);
    EXPECT_FALSE(device->temporaryHotspot);
}

TEST(MdnsCodec, ShortIdsAndLongLabels)
{
    // An id shorter than the usual cut is used whole, without padding.
    EXPECT_EQ(MdnsCodec::instanceName(u"abc123"_s), u"Vantrel-abc123._vantrel._tcp.local"_s);
    EXPECT_EQ(MdnsCodec::hostName(u"abc123"_s), u"vantrel-abc123.local"_s);

    auto announcement = sampleAnnouncement();
    // A DNS label holds at most 63 bytes, since the two top bits of its length byte are taken. The
    // writer must throw before sending a name that readers would misread.
    announcement.serviceType = QString(64, u'x') + u".local"_s;
    try {
        MdnsCodec::buildServiceResponse(announcement);
        FAIL() << "a 64-byte label was written";
    } catch (const FormatError &error) {
        EXPECT_EQ(error.text(), QString(u"DNS label is too long: "_s + QString(64, u'x')));
    }
}

TEST(MdnsCodec, LongDeviceNameIsShortenedInsteadOfHidingTheDevice)
{
    auto announcement = sampleAnnouncement();
    // 100 three-byte characters: 300 bytes, more than a TXT string holds.
    announcement.identity.name = QString(100, QChar(0x4E2D));
    // An over-long emoji (not a display name) is left out as before.
    announcement.identity.avatarEmoji = QString(130, u'é');
    const auto device = MdnsCodec::decodeDeviceAnnouncement(
        MdnsCodec::buildServiceResponse(announcement), sender, seenAt);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->name, QString(83, QChar(0x4E2D))); // 5 + 83 * 3 = 254 bytes
    EXPECT_EQ(device->avatarEmoji, u"👤"_s);

    // A cut never splits a surrogate pair.
    announcement.identity.name = u"a"_s + QString(u"😀"_s).repeated(70);
    const auto emojiDevice = MdnsCodec::decodeDeviceAnnouncement(
        MdnsCodec::buildServiceResponse(announcement), sender, seenAt);
    ASSERT_TRUE(emojiDevice);
    EXPECT_EQ(emojiDevice->name, u"a"_s + QString(u"😀"_s).repeated(62)); // 5 + 1 + 62 * 4 = 254
}

TEST(MdnsCodec, DecodesHandBuiltResponses)
{
    struct Case
    {
        const char *what;
        QStringList txt;
        bool withPtr = true;
        bool withA = true;
        QString aOwner = host;
        int port = 8080;
        std::function<void(const std::optional<RemoteDevice> &)> check;
    };
    // Captures the text by value because the returned lambda runs later, after this call has
    // ended.
    const auto expectHost = [](QString expected) {
        return [expected](const std::optional<RemoteDevice> &device) {
            // ASSERT_TRUE returns from this lambda only, which is enough to keep the next line
            // from reading an empty optional.
            ASSERT_TRUE(device);
            EXPECT_EQ(device->host, expected);
        };
    };
    const auto expectNone = [](const std::optional<RemoteDevice> &device) { EXPECT_FALSE(device); };
    // The address comes from the A record owned by the SRV target; with none, or one for another
    // name, the sender's address is used. A missing platform key rejects the device, but an empty
    // platform is accepted. In the last row later strings win, so "version=x" replaces 2 and,
    // being no number, gives 1. An emoji that is present but empty stays empty, while a missing
    // one gets the default.
    const std::vector<Case> cases{
        {"A record of the target", basicTxt(), true, true, host, 8080, expectHost(u"10.1.2.3"_s)},
        {"no A record: sender address", basicTxt(), true, false, host, 8080,
         expectHost(u"192.168.1.20"_s)},
        {"A record of another name", basicTxt(), true, true, u"other.local"_s, 8080,
         expectHost(u"192.168.1.20"_s)},
        {"no PTR: first TXT owner", basicTxt(), false, true, host, 8080, expectHost(u"10.1.2.3"_s)},
        {"platform missing", {u"id=x"_s, u"name=n"_s}, true, true, host, 8080, expectNone},
        {"platform empty",
         {u"id=x"_s, u"name=n"_s, u"platform="_s},
         true,
         true,
         host,
         8080,
         [](const std::optional<RemoteDevice> &device) {
             ASSERT_TRUE(device);
             EXPECT_EQ(device->platform, QString());
             EXPECT_EQ(device->avatarEmoji, u"👤"_s);
             EXPECT_EQ(device->version, 1);
             EXPECT_EQ(device->publicKey, QString());
         }},
        {"port 0 is unusable", basicTxt(), true, true, host, 0, expectNone},
        {"version x, empty emoji, odd strings",
         basicTxt() + QStringList{u"version=x"_s, u"avatarEmoji="_s, u"=orphan"_s, u"noequals"_s,
                                  u"name=Later"_s, u"instanceId=   "_s},
         true, true, host, 8080,
         [](const std::optional<RemoteDevice> &device) {
             ASSERT_TRUE(device);
             EXPECT_EQ(device->version, 1);
             EXPECT_EQ(device->avatarEmoji, QString());
             EXPECT_EQ(device->name, u"Later"_s);
             EXPECT_FALSE(device->instanceId);
         }},
    };
    for (const auto &c : cases) {
        // The checks sit in shared lambdas, so without this trace a failure would not tell which
        // row it belongs to.
        SCOPED_TRACE(c.what);
        PacketBuilder builder;
        if (c.withPtr)
            builder.record(PacketBuilder::name(service), 12, PacketBuilder::name(instance));
        builder.record(PacketBuilder::name(instance), 33, srv(c.port, host));
        builder.record(PacketBuilder::name(instance), 16, txt(c.txt));
        if (c.withA)
            builder.record(PacketBuilder::name(c.aOwner), 1, QByteArray::fromHex("0a010203"));
        c.check(MdnsCodec::decodeDeviceAnnouncement(builder.build(), sender, seenAt));
    }
}

TEST(MdnsCodec, FaceToFaceCodeMustBeFourDigits)
{
    // Spaces around the code are trimmed before the check, and its leading zeros are kept because
    // it stays text. The last row has four Arabic-Indic digits, which count as digits in Unicode
    // but are refused; only ASCII ones pass.
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {u"1234"_s, u"1234"_s},     {u" 0042 "_s, u"0042"_s},  {u"123"_s, std::nullopt},
        {u"12345"_s, std::nullopt}, {u"12a4"_s, std::nullopt}, {u"١٢٣٤"_s, std::nullopt}};
    for (const auto &[code, expected] : cases) {
        PacketBuilder builder;
        builder.record(PacketBuilder::name(service), 12, PacketBuilder::name(instance))
            .record(PacketBuilder::name(instance), 33, srv(1, host))
            .record(PacketBuilder::name(instance), 16, txt(basicTxt() << u"ftfCode="_s + code));
        const auto device = MdnsCodec::decodeDeviceAnnouncement(builder.build(), sender, seenAt);
        // A bad code must cost only the code: the device itself is still found.
        ASSERT_TRUE(device) << code.toStdString();
        EXPECT_EQ(device->faceToFaceGroupCode, expected) << code.toStdString();
    }
}

TEST(MdnsCodec, RecognisesQueriesInTheirVariants)
{
    PacketBuilder viaPointer;
    // Taken before anything is added, so it is 12, the offset of the first question's name.
    const int serviceAt = viaPointer.size();
    viaPointer.question(PacketBuilder::name(u"_other._tcp.local"_s), 12);
    // "_vantrel" followed by a pointer to "_tcp.local" inside the first question.
    viaPointer.question(QByteArray("\x08_vantrel") + PacketBuilder::pointer(serviceAt + 7), 12);

    const QByteArray serviceName = PacketBuilder::name(service);
    // Class 0x8001 is IN with the top bit set, which in mDNS asks for a unicast reply and must be
    // ignored when matching. The name is compared with letter case. Chopping 3 bytes leaves a
    // single byte of the type field.
    const std::vector<std::pair<const char *, std::pair<QByteArray, bool>>> cases{
        {"through a compression pointer", {viaPointer.build(0), true}},
        {"class ANY", {PacketBuilder().question(serviceName, 12, 255).build(0), true}},
        {"unicast-response bit",
         {PacketBuilder().question(serviceName, 12, 0x8001).build(0), true}},
        {"inside a response", {PacketBuilder().question(serviceName).build(0x8400), true}},
        {"type SRV", {PacketBuilder().question(serviceName, 33).build(0), false}},
        {"other letter case",
         {PacketBuilder().question(PacketBuilder::name(u"_Vantrel._tcp.local"_s)).build(0), false}},
        {"eleven bytes", {MdnsCodec::buildPtrQuery().left(11), false}},
        {"type cut off", {MdnsCodec::buildPtrQuery().chopped(3), false}},
    };
    for (const auto &[what, c] : cases)
        EXPECT_EQ(MdnsCodec::isPtrQueryForService(c.first), c.second) << what;
}

// Packets built to trip the reader: none may crash, hang or yield a device.
TEST(MdnsCodec, MalformedPacketsYieldNothing)
{
    // One header announces a single answer, the other a single question, so the bytes added after
    // it are read as that item.
    const QByteArray header1 = QByteArray::fromHex("000084000000000100000000");
    const QByteArray header1q = QByteArray::fromHex("000000000001000000000000");
    QByteArray longChain = header1q;
    // Thousands of pointers, each to the one before: deep, but no loop.
    longChain += QByteArray("\x01x\x00", 3);
    for (int i = 0; i < 8000; ++i)
        longChain += PacketBuilder::pointer(12 + (i == 0 ? 0 : 3 + 2 * (i - 1)));
    longChain += QByteArray::fromHex("000c0001");

    // Strings containing zero bytes carry an explicit length, or they would end at the first zero.
    // "\x03" and "abc" are separate literals because the compiler would take the letters as more
    // hex digits. Length 0x80 has top bits 10, which mean neither a label nor a pointer. The data
    // length ffff claims 65535 bytes that are not there, and C3 28 is no valid UTF-8.
    const std::vector<std::pair<const char *, QByteArray>> cases{
        {"empty", {}},
        {"eleven bytes", header1.left(11)},
        {"counts without records", header1q.left(4) + QByteArray::fromHex("ffffffffffffffff")},
        {"pointer to itself",
         header1q + PacketBuilder::pointer(12) + QByteArray::fromHex("000c0001")},
        {"two pointers to each other", header1q + PacketBuilder::pointer(14) +
                                           PacketBuilder::pointer(12) +
                                           QByteArray::fromHex("000c0001")},
        {"pointer without second byte", header1q + QByteArray("\xC0", 1)},
        {"pointer past the end",
         header1q + PacketBuilder::pointer(0x3FFF) + QByteArray::fromHex("000c0001")},
        {"label past the end", header1q + QByteArray("\x3F_vantrel")},
        {"name without end", header1q + QByteArray("\x03"
                                                   "abc")},
        {"label of length 0x80", header1q + QByteArray("\x80") + QByteArray(20, 'a')},
        {"bad UTF-8 label",
         header1q + QByteArray("\x02\xC3\x28\x00", 4) + QByteArray::fromHex("000c0001")},
        {"record data past the end",
         header1 + PacketBuilder::name(instance) + QByteArray::fromHex("0010000100000078ffff")},
        {"record header cut",
         header1 + PacketBuilder::name(instance) + QByteArray::fromHex("00100001")},
        {"bad UTF-8 in TXT", PacketBuilder()
                                 .record(PacketBuilder::name(instance), 33, srv(1, host))
                                 .record(PacketBuilder::name(instance), 16,
                                         txt(basicTxt()) + QByteArray("\x02\xFF\xFE"))
                                 .build()},
        {"SRV data too short", PacketBuilder()
                                   .record(PacketBuilder::name(instance), 16, txt(basicTxt()))
                                   .record(PacketBuilder::name(instance), 33, QByteArray("\x00", 1))
                                   .build()},
        {"long pointer chain", longChain},
    };
    // Both entry points get every packet, as they must each cope with bytes straight from the
    // network.
    for (const auto &[what, packet] : cases) {
        EXPECT_FALSE(MdnsCodec::isPtrQueryForService(packet)) << what;
        EXPECT_FALSE(MdnsCodec::decodeDeviceAnnouncement(packet, sender, seenAt)) << what;
    }
}

TEST(MdnsCodec, TruncatedAndCorruptedResponsesNeverCrash)
{
    auto announcement = sampleAnnouncement();
    announcement.faceToFaceGroupAdvertisement =
        FaceToFaceGroupAdvertisement{u"s"_s, u"n"_s, u"1234"_s, seenAt};
    const QByteArray packet = MdnsCodec::buildServiceResponse(announcement);

    // Every prefix short of the A record loses the device or falls back to the sender.
    for (qsizetype length = 0; length < packet.size(); ++length)
        EXPECT_FALSE(MdnsCodec::decodeDeviceAnnouncement(packet.left(length), sender, seenAt))
            << length;

    // A fixed seed repeats the same damage on each run, so a failing round can be reproduced.
    QRandomGenerator random(20261214);
    for (int round = 0; round < 20000; ++round) {
        QByteArray corrupt = packet;
        // Gives 1 to 6 changed positions. A position may be hit twice or receive its old value,
        // which does no harm here.
        const int flips = 1 + random.bounded(6);
        for (int i = 0; i < flips; ++i)
            corrupt[random.bounded(int(corrupt.size()))] = char(random.bounded(256));
        // The results are ignored, since a damaged packet may still decode. The test fails on a
        // crash or an escaping exception.
        MdnsCodec::isPtrQueryForService(corrupt);
        MdnsCodec::decodeDeviceAnnouncement(corrupt, sender, seenAt);
    }
}

namespace {

// The bytes as a text2pcap hex dump.
QByteArray hexDump(const QByteArray &bytes)
{
    QByteArray out;
    for (qsizetype offset = 0; offset < bytes.size(); offset += 16) {
        // Six hex digits of offset start each line of up to 16 bytes, so the second line begins
        // with 000010. An offset of zero tells text2pcap that a new packet starts, so two dumps
        // can simply be joined.
        out += QByteArray::number(offset, 16).rightJustified(6, '0');
        for (const char byte : bytes.mid(offset, 16))
            out += ' ' + QByteArray(1, byte).toHex();
        out += '\n';
    }
    return out;
}

} // namespace

// An independent mDNS dissector reads our query and response without complaint.
TEST(MdnsCodec, TsharkDissectsQueryAndResponse)
{
    // Both tools are needed, and a machine without them skips the test instead of failing it.
    if (QStandardPaths::findExecutable(u"tshark"_s).isEmpty() ||
        QStandardPaths::findExecutable(u"text2pcap"_s).isEmpty())
        GTEST_SKIP() << "tshark is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto announcement = sampleAnnouncement();
    announcement.faceToFaceGroupAdvertisement =
        FaceToFaceGroupAdvertisement{u"ftf-1"_s, u"Picnic"_s, u"0420"_s, seenAt};
    const QString dump = folder.filePath(u"packets.txt"_s);
    const QString capture = folder.filePath(u"packets.pcap"_s);
    test::writeFile(dump, hexDump(MdnsCodec::buildPtrQuery()) +
                              hexDump(MdnsCodec::buildServiceResponse(announcement)));
    // The dump holds only DNS bytes, so text2pcap adds IPv4 and UDP headers with the mDNS port on
    // both sides. The file must be written first, and the asserted exit code stops the test before
    // tshark reads a missing capture.
    const auto wrapped =
        test::runProgram(u"text2pcap"_s, {u"-q"_s, u"-4"_s, u"10.0.0.5,224.0.0.251"_s, u"-u"_s,
                                          u"5353,5353"_s, dump, capture});
    ASSERT_EQ(wrapped.exitCode, 0) << wrapped.err.toStdString();
    const auto dissected = test::runProgram(
        u"tshark"_s, {u"-r"_s, capture, u"-V"_s, u"-d"_s, u"udp.port==5353,mdns"_s});
    ASSERT_EQ(dissected.exitCode, 0) << dissected.err.toStdString();
    const QString text = QString::fromUtf8(dissected.out);
    // tshark can exit with 0 even when a packet is broken, so its text is searched for the marks
    // it leaves on malformed or doubtful fields.
    EXPECT_FALSE(text.contains(u"Malformed"_s, Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"Expert Info"_s)) << text.toStdString();
    // Ties the dissector's reading back to the sample: the names cut from the id, port 40123, all
    // four answers, the 120 second lifetime and the trimmed instance id.
    for (const QString &expected :
         {u"_vantrel._tcp.local: type PTR, class IN"_s,
          u"Vantrel-01234567._vantrel._tcp.local: type SRV, class IN"_s,
          u"Vantrel-01234567._vantrel._tcp.local: type TXT, class IN"_s,
          u"vantrel-0123456789ab.local: type A, class IN, addr 10.0.0.5"_s, u"Port: 40123"_s,
          u"Answer RRs: 4"_s, u"Time to live: 120"_s, u"TXT: name=Kitchen laptop"_s,
          u"TXT: ftfCode=0420"_s, u"TXT: instanceId=run-7"_s})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
}
