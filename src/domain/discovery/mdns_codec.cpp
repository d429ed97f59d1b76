/*
 * Writes and reads the DNS packets of LAN discovery. The writing half appends big-endian fields
 * and length-prefixed names to a byte array, building the data of a record first because its
 * length is written ahead of it. The reading half walks the packet once into a list of records
 * that hold offsets, not copies, then joins PTR, SRV, TXT and A records by their owner names into
 * one device. Inner readers throw on bad input, and the two public readers catch that and answer
 * false or nothing. Both halves share the TXT key names, so a key changed in the writer must
 * change in the decoder too.
 */
#include "domain/discovery/mdns_codec.h"

#include "domain/face_to_face/face_to_face_group_invite_payload.h"
#include "platform/errors.h"
#include "platform/iso_time.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>

#include <utility>

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

constexpr quint16 classIn = 1;
// The top bit marks a response and 0x0400 an authoritative answer, as mDNS responses carry them.
constexpr quint16 responseFlags = 0x8400;
constexpr int headerSize = 12;
// A length byte with its two top bits set means a compression pointer, so six bits are left for a
// label's length: 63 at most.
constexpr int maxLabelBytes = 63;

// A read past the end of the packet.
class PacketRangeError : public FormatError
{
public:
    PacketRangeError() : FormatError(QStringLiteral("DNS field exceeds packet length.")) {}
};

QString serviceType()
{
    return QString::fromUtf16(mdnsServiceType);
}

void writeUint16(QByteArray &out, quint16 value)
{
    out.append(char(value >> 8));
    out.append(char(value & 0xFF));
}

void writeUint32(QByteArray &out, quint32 value)
{
    writeUint16(out, quint16(value >> 16));
    writeUint16(out, quint16(value & 0xFFFF));
}

// Writes each dot-separated part as a length byte and its UTF-8 bytes, then a zero byte as the
// end. "a.local" becomes 1, "a", 5, "local", 0. A trailing dot makes no difference, and an empty
// name is the zero byte alone.
void writeName(QByteArray &out, QString name)
{
    if (name.endsWith(u'.'))
        name.chop(1);
    for (const QString &part : name.split(u'.')) {
        // An empty part would end the name early.
        if (part.isEmpty())
            continue;
        const QByteArray label = part.toUtf8();
        // The limit counts UTF-8 bytes, not characters, so a label of 40 two-byte letters (80
        // bytes) is refused.
        if (label.size() > maxLabelBytes)
            throw FormatError(QString(u"DNS label is too long: "_s + part));
        out.append(char(label.size()));
        out.append(label);
    }
    out.append('\0');
}

QByteArray encodedName(const QString &name)
{
    QByteArray out;
    writeName(out, name);
    return out;
}

// Appends one whole record. The data must be complete when it is passed in, since its size is
// written before it; a name inside it is already in DNS form, as encodedName or writeName leaves
// it.
void writeRecord(QByteArray &out, const QByteArray &data, const QString &owner, quint16 type)
{
    writeName(out, owner);
    writeUint16(out, type);
    writeUint16(out, classIn);
    writeUint32(out, MdnsCodec::recordTtlSeconds);
    writeUint16(out, quint16(data.size()));
    out.append(data);
}

// The longest prefix of `text` whose UTF-8 form fits in `maxBytes`, cut
// between code points.
QByteArray utf8Prefix(const QString &text, qsizetype maxBytes)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one piece of two units; encoding its halves apart would
        // spoil the character.
        const qsizetype length =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        const QByteArray piece = text.mid(i, length).toUtf8();
        // Stops at the first piece that does not fit, even if a later one would, so the result
        // stays a true prefix. With room for 5 bytes, "ab" followed by a four-byte emoji gives
        // "ab", because 2 + 4 is over 5.
        if (out.size() + piece.size() > maxBytes)
            break;
        out.append(piece);
        i += length;
    }
    return out;
}

struct TxtEntry
{
    const char *key;
    QString value;
    // Display texts are shortened to fit instead of being left out, so a long
    // device name does not make the whole announcement unreadable.
    bool shortenToFit = false;
};

// Packs the entries as "key=value" strings, each behind a single length byte, which is why key,
// equals sign and value together may take no more than 255 bytes. For "name" the prefix takes 5
// bytes and leaves 250 for the value.
QByteArray encodeTxt(const std::vector<TxtEntry> &entries)
{
    QByteArray out;
    for (const auto &entry : entries) {
        const QByteArray prefix = QByteArray(entry.key) + '=';
        QByteArray value = entry.value.toUtf8();
        if (prefix.size() + value.size() > MdnsCodec::maxTxtStringBytes) {
            // An entry that may not be shortened, such as a key or an id, is left out whole: a cut
            // one would read as a different value.
            if (!entry.shortenToFit)
                continue;
            value = utf8Prefix(entry.value, MdnsCodec::maxTxtStringBytes - prefix.size());
        }
        const QByteArray text = prefix + value;
        out.append(char(text.size()));
        out.append(text);
    }
    return out;
}

// --- reading ---

struct Header
{
    int questionCount = 0;
    int answerCount = 0;
    int authorityCount = 0;
    int additionalCount = 0;
};

struct DnsRecord
{
    QString owner;
    quint16 type = 0;
    int dataOffset = 0;
    int dataLength = 0;
};

struct NameRead
{
    QString name;
    int end = 0;
};

// Offsets count from the start of the packet, and the range is checked on each read, so callers
// may pass an offset taken from packet data.
quint8 readUint8(const QByteArray &packet, int offset)
{
    if (offset < 0 || offset >= packet.size())
        throw PacketRangeError();
    return quint8(packet.at(offset));
}

quint16 readUint16(const QByteArray &packet, int offset)
{
    if (offset < 0 || offset + 2 > packet.size())
        throw PacketRangeError();
    return quint16((quint8(packet.at(offset)) << 8) | quint8(packet.at(offset + 1)));
}

QString decodeStrictUtf8(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of something kept for a next
    // call; ConvertInitialBom keeps a leading byte order mark as part of the text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    // The conversion takes place when the result becomes a QString, so hasError has to be asked
    // after this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw FormatError(QStringLiteral("Malformed UTF-8 in DNS packet."));
    return text;
}

// Follows compression pointers in a loop (not by recursion, so a long chain
// of pointers cannot exhaust the stack); every offset is visited at most once.
NameRead readName(const QByteArray &packet, int offset, QSet<int> &visited)
{
    QStringList labels;
    // The place where the caller goes on reading. It is set at the first pointer only, because
    // what follows a jump lies elsewhere in the packet.
    std::optional<int> end;
    int position = offset;
    while (position < packet.size()) {
        if (visited.contains(position))
            throw FormatError(QStringLiteral("DNS compression pointer loop."));
        visited.insert(position);
        const quint8 length = quint8(packet.at(position));
        if (length == 0) {
            labels.removeAll(QString());
            return {labels.join(u'.'), end.value_or(position + 1)};
        }
        if ((length & 0xC0) == 0xC0) {
            if (position + 1 >= packet.size())
                throw FormatError(QStringLiteral("Invalid DNS compression pointer."));
            // The low six bits and the next byte form an offset from the packet start: the bytes
            // 0xC0 0x0C lead to 12, the first byte after the header.
            const int target = ((length & 0x3F) << 8) | quint8(packet.at(position + 1));
            // A pointer takes two bytes and closes the name in place, so the field after it starts
            // there, however far the jumps go on.
            if (!end)
                end = position + 2;
            position = target;
            continue;
        }
        const int labelStart = position + 1;
        if (labelStart + length > packet.size())
            throw FormatError(QStringLiteral("DNS label exceeds packet length."));
        labels.append(decodeStrictUtf8(QByteArrayView(packet).sliced(labelStart, length)));
        position = labelStart + length;
    }
    throw FormatError(QStringLiteral("DNS name exceeds packet length."));
}

NameRead readName(const QByteArray &packet, int offset)
{
    QSet<int> visited;
    return readName(packet, offset, visited);
}

// Reads the four counts that follow the two-byte id and two-byte flags. Neither of those is looked
// at.
Header readHeader(const QByteArray &packet)
{
    if (packet.size() < headerSize)
        throw FormatError(QStringLiteral("DNS packet is too short."));
    return {readUint16(packet, 4), readUint16(packet, 6), readUint16(packet, 8),
            readUint16(packet, 10)};
}

std::vector<DnsRecord> readRecords(const QByteArray &packet)
{
    const Header header = readHeader(packet);
    int offset = headerSize;
    // Questions have to be walked through even though they are not used, since their names vary in
    // length; the 4 bytes after each name are its type and class.
    for (int i = 0; i < header.questionCount; ++i)
        offset = readName(packet, offset).end + 4;

    // The three sections share one record layout and are read as one list, so it does not matter
    // in which of them a sender puts its SRV, TXT or A record. Three 16-bit counts add up to
    // 196605 at most, which fits an int.
    const int recordCount = header.answerCount + header.authorityCount + header.additionalCount;
    std::vector<DnsRecord> records;
    for (int i = 0; i < recordCount; ++i) {
        const NameRead owner = readName(packet, offset);
        offset = owner.end;
        const quint16 type = readUint16(packet, offset);
        offset += 2;
        if (offset + 6 > packet.size())
            throw PacketRangeError();
        // Skips the class (2 bytes) and the TTL (4 bytes) unread.
        offset += 6;
        const int dataLength = readUint16(packet, offset);
        offset += 2;
        // Checked before the record is stored, so later readers can rely on the data lying inside
        // the packet. One bad length rejects the whole packet, not just this record.
        if (offset + dataLength > packet.size())
            throw PacketRangeError();
        records.push_back({owner.name, type, offset, dataLength});
        offset += dataLength;
    }
    return records;
}

QHash<QString, QString> readTxtRecord(const QByteArray &packet, const DnsRecord &record)
{
    QHash<QString, QString> values;
    const int end = record.dataOffset + record.dataLength;
    int offset = record.dataOffset;
    while (offset < end) {
        const int length = quint8(packet.at(offset));
        const int start = offset + 1;
        // A string that claims to run past the record ends the reading; the entries found before
        // it are kept.
        if (start + length > end)
            break;
        const QString text = decodeStrictUtf8(QByteArrayView(packet).sliced(start, length));
        offset = start + length;
        const qsizetype equals = text.indexOf(u'=');
        // Covers both a string without an equals sign (-1) and one with an empty key (0). Only the
        // first equals sign splits, so "k=a=b" gives the value "a=b", which keeps padded Base64
        // values whole. A repeated key keeps its last value.
        if (equals <= 0)
            continue;
        values.insert(text.left(equals), text.mid(equals + 1));
    }
    return values;
}

std::optional<QString> trimmedOrNone(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> valueOf(const QHash<QString, QString> &table, const QString &key)
{
    const auto found = table.constFind(key);
    if (found == table.cend())
        return std::nullopt;
    return *found;
}

struct SrvRecord
{
    quint16 port = 0;
    QString target;
};

// First gathers all records, then joins them, because a packet may list them in any order. The
// path runs from the PTR record to the instance name, from there to its SRV and TXT records, and
// from the SRV target to the A record. Gives nothing when a needed part is absent and throws when
// the packet is malformed.
std::optional<RemoteDevice> decodeAnnouncementOrThrow(const QByteArray &packet,
                                                      const QHostAddress &sourceAddress,
                                                      const QDateTime &seenAt)
{
    const auto records = readRecords(packet);
    std::optional<QString> instance;
    std::optional<QString> firstTxtOwner;
    QHash<QString, SrvRecord> services;
    QHash<QString, QHash<QString, QString>> texts;
    QHash<QString, QString> addresses;
    for (const auto &record : records) {
        switch (record.type) {
        case MdnsCodec::typePtr:
            if (record.owner == serviceType())
                instance = readName(packet, record.dataOffset).name;
            break;
        case MdnsCodec::typeSrv:
            // SRV data starts with two bytes of priority and two of weight, so the port lies at 4
            // and the target name at 6. The name is read from the whole packet, since a pointer in
            // it counts from the packet start.
            services.insert(record.owner, {readUint16(packet, record.dataOffset + 4),
                                           readName(packet, record.dataOffset + 6).name});
            break;
        case MdnsCodec::typeTxt:
            if (!firstTxtOwner)
                firstTxtOwner = record.owner;
            texts.insert(record.owner, readTxtRecord(packet, record));
            break;
        case MdnsCodec::typeA:
            if (record.dataLength == 4) {
                // Each byte is widened to 32 unsigned bits before the shift; as a plain int, a
                // first byte of 128 or more shifted by 24 would reach the sign bit.
                const quint32 ipv4 = (quint32(readUint8(packet, record.dataOffset)) << 24) |
                                     (quint32(readUint8(packet, record.dataOffset + 1)) << 16) |
                                     (quint32(readUint8(packet, record.dataOffset + 2)) << 8) |
                                     quint32(readUint8(packet, record.dataOffset + 3));
                addresses.insert(record.owner, QHostAddress(ipv4).toString());
            }
            break;
        default:
            break;
        }
    }

    // Without a PTR record for our service the owner of the first TXT record stands in; it still
    // needs an SRV record under the same name.
    if (!instance)
        instance = firstTxtOwner;
    if (!instance || !texts.contains(*instance) || !services.contains(*instance))
        return std::nullopt;
    const auto &txt = texts[*instance];
    const SrvRecord service = services[*instance];
    const auto id = valueOf(txt, u"id"_s);
    const auto name = valueOf(txt, u"name"_s);
    const auto platform = valueOf(txt, u"platform"_s);
    if (!id || !name || !platform)
        return std::nullopt;
    // A service on port 0 cannot be reached.
    if (service.port == 0)
        return std::nullopt;

    RemoteDevice device;
    device.id = *id;
    device.name = *name;
    device.platform = *platform;
    // When no A record belongs to the SRV target, the address the packet came from is used.
    device.host = addresses.value(service.target, sourceAddress.toString());
    device.port = service.port;
    device.publicKey = valueOf(txt, u"publicKey"_s).value_or(QString());
    device.signingPublicKey = valueOf(txt, u"signingPublicKey"_s).value_or(QString());
    bool versionIsInteger = false;
    const int version = valueOf(txt, u"version"_s).value_or(QString()).toInt(&versionIsInteger);
    // toInt gives 0 for a missing or unreadable number, so the flag decides, and such a sender
    // counts as version 1.
    device.version = versionIsInteger ? version : 1;
    device.lastSeenAt = seenAt;
    device.avatarEmoji =
        valueOf(txt, u"avatarEmoji"_s).value_or(QString::fromUtf16(defaultAvatarEmoji));
    device.avatarImageVersion = valueOf(txt, u"avatarImageVersion"_s);
    device.scheme = u"http"_s;
    device.expiresWhenStale = true;
    device.discoverySource = u"lan"_s;
    device.instanceId = trimmedOrNone(valueOf(txt, u"instanceId"_s));
    if (const auto code = valueOf(txt, u"ftfCode"_s))
        device.faceToFaceGroupCode = MdnsCodec::cleanFaceToFaceGroupCode(*code);
    device.faceToFaceGroupSessionId = trimmedOrNone(valueOf(txt, u"ftfSessionId"_s));
    device.faceToFaceGroupName = trimmedOrNone(valueOf(txt, u"ftfName"_s));
    if (const auto expiresAt = valueOf(txt, u"ftfExpiresAt"_s))
        device.faceToFaceGroupExpiresAt = parseIso8601(*expiresAt);
    return device;
}

} // namespace

// Takes the first 8 UTF-16 units of the id, or the whole id if it is shorter. Ids that share those
// units share an instance name, so the full id travels in the TXT record.
QString MdnsCodec::instanceName(const QString &deviceId)
{
    return QString(u"Vantrel-"_s + deviceId.left(8) + u'.' + serviceType());
}

QString MdnsCodec::hostName(const QString &deviceId)
{
    return QString(u"vantrel-"_s + deviceId.left(12) + u".local"_s);
}

std::optional<QString> MdnsCodec::cleanFaceToFaceGroupCode(const QString &text)
{
    return FaceToFaceGroupInvitePayload::normalizeJoinCode(text);
}

QByteArray MdnsCodec::buildPtrQuery()
{
    QByteArray out;
    writeUint16(out, 0);
    writeUint16(out, 0);
    // One question, in the first of the four counts; the id, the flags and the other counts stay
    // zero.
    writeUint16(out, 1);
    writeUint16(out, 0);
    writeUint16(out, 0);
    writeUint16(out, 0);
    writeName(out, serviceType());
    writeUint16(out, typePtr);
    writeUint16(out, classIn);
    return out;
}

// Writes PTR, SRV, TXT and A in a chain: the PTR data names the instance, which owns SRV and TXT,
// and the SRV target names the host, which owns the A record. The decoder follows the same names,
// so instance and host must be written alike wherever they occur.
QByteArray MdnsCodec::buildServiceResponse(const MdnsServiceAnnouncement &announcement)
{
    const DeviceIdentity &identity = announcement.identity;
    const QString instance = instanceName(identity.id);
    const QString host = hostName(identity.id);

    std::vector<TxtEntry> entries{
        {"id", identity.id},
        {"name", identity.name, true},
        {"platform", identity.platform},
        {"avatarEmoji", identity.avatarEmoji},
    };
    if (const auto version = identity.avatarImageVersion())
        entries.push_back({"avatarImageVersion", *version});
    entries.push_back({"publicKey", identity.publicKey});
    if (identity.signingPublicKey)
        entries.push_back({"signingPublicKey", *identity.signingPublicKey});
    entries.push_back({"version", u"2"_s});
    if (const auto instanceId = trimmedOrNone(announcement.instanceId))
        entries.push_back({"instanceId", *instanceId});
    if (const auto &advertisement = announcement.faceToFaceGroupAdvertisement) {
        entries.push_back({"ftfCode", advertisement->code});
        entries.push_back({"ftfSessionId", advertisement->sessionId});
        entries.push_back({"ftfName", advertisement->name, true});
        entries.push_back({"ftfExpiresAt", formatIso8601(advertisement->expiresAt)});
    }

    QByteArray out;
    writeUint16(out, 0);
    writeUint16(out, responseFlags);
    writeUint16(out, 0);
    // The answer count has to match the number of writeRecord calls below; a reader told of more
    // records than there are runs off the end and drops the packet.
    writeUint16(out, 4);
    writeUint16(out, 0);
    writeUint16(out, 0);

    writeRecord(out, encodedName(instance), announcement.serviceType, typePtr);

    QByteArray srv;
    writeUint16(srv, 0);
    writeUint16(srv, 0);
    writeUint16(srv, quint16(announcement.port));
    writeName(srv, host);
    writeRecord(out, srv, instance, typeSrv);

    writeRecord(out, encodeTxt(entries), instance, typeTxt);

    QByteArray a;
    writeUint32(a, announcement.address.toIPv4Address());
    writeRecord(out, a, host, typeA);
    return out;
}

// Looks through all questions and stops at the first match, so damage after that point goes
// unnoticed. The class is not compared and neither are the header flags.
bool MdnsCodec::isPtrQueryForService(const QByteArray &packet)
{
    try {
        const Header header = readHeader(packet);
        int offset = headerSize;
        for (int i = 0; i < header.questionCount; ++i) {
            const NameRead name = readName(packet, offset);
            const quint16 type = readUint16(packet, name.end);
            if (name.name == serviceType() && type == typePtr)
                return true;
            offset = name.end + 4;
        }
    } catch (const std::exception &) {
    }
    return false;
}

std::optional<RemoteDevice> MdnsCodec::decodeDeviceAnnouncement(const QByteArray &packet,
                                                                const QHostAddress &sourceAddress,
                                                                const QDateTime &seenAt)
{
    try {
        return decodeAnnouncementOrThrow(packet, sourceAddress, seenAt);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace vantrel
