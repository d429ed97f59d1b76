/*
 * Runs discovery over two UDP sockets that share one identity, host address and optional group
 * advertisement. start() picks the address, binds the sockets, sends a first query and
 * announcement, and then leaves the repeats to two timers. Incoming datagrams pass through
 * drainDatagrams() to a decoder, then through the own-announcement test, and come out as the
 * devices signal. The update methods replace stored state and announce it at once, and each
 * announcement is built afresh from that state. stop() is final: it sets a flag that start(),
 * sendAnnouncement() and both receive handlers check.
 */
#include "infrastructure/discovery/mdns_discovery_service.h"

#include "domain/core/record_json.h"
#include "domain/discovery/mdns_codec.h"
#include "platform/errors.h"
#include "platform/iso_time.h"
#include "platform/json.h"
#include "platform/lan_address.h"
#include "platform/logging.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

// Datagrams handled per read event; the rest wait for the next turn of the
// event loop so that a flood cannot starve everything else.
constexpr int maxDatagramsPerTurn = 64;
// UDP over IPv4 has a 16-bit length field, so a datagram is always smaller than this and none is
// cut short by the read.
constexpr qint64 maxDatagramSize = 65536;

// Makes a blank value equal to a missing one: " a1 " gives "a1", while "   " gives nothing.
// Instance ids go through this both when sent and when compared, so stray spaces cannot make two
// equal ids differ.
std::optional<QString> trimmedOrNone(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    QString trimmed = value->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// A value's text form, trimmed; nothing when missing or blank.
std::optional<QString> cleanString(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    // A sender may write a value as a number instead of text: 1234 and "1234" both end up as the
    // text 1234. Other kinds, such as booleans or arrays, are kept as their compact JSON.
    QString text;
    if (found->is_string())
        text = found->get<QString>();
    else if (found->is_number_integer())
        text = QString::number(found->get<qint64>());
    else
        text = QString::fromUtf8(compactJson(*found));
    return trimmedOrNone(text);
}

// Two filters in a row: blank or missing values stop at cleanString(), and the codec then decides
// whether the remaining text is kept as a code.
std::optional<QString> cleanFaceToFaceGroupCode(const Json &object, const char *key)
{
    const auto text = cleanString(object, key);
    return text ? MdnsCodec::cleanFaceToFaceGroupCode(*text) : std::nullopt;
}

// Reads at least once per call: the socket raises readyRead even when the
// datagram is gone by the time it is read (poll and peek disagree), and a
// readyRead left without a read switches the socket's notifications off for
// good. An explicit size makes even that empty read reach the socket.
template<typename Handler> void drainDatagrams(QUdpSocket *socket, Handler handler)
{
    int handled = 0;
    do {
        // Counted before the read, so invalid datagrams use up the budget too. With 100 datagrams
        // waiting, 64 are read in this turn; the 65th pass reads nothing and queues a new call,
        // which starts again from zero and takes the other 36.
        if (++handled > maxDatagramsPerTurn) {
            // Queued on the socket: dropped when the socket goes first.
            QMetaObject::invokeMethod(
                socket, [socket, handler] { drainDatagrams(socket, handler); },
                Qt::QueuedConnection);
            return;
        }
        const QNetworkDatagram datagram = socket->receiveDatagram(maxDatagramSize);
        // In a do-while loop, continue jumps to the condition, so an empty read ends the loop
        // unless more datagrams are pending.
        if (!datagram.isValid())
            continue;
        // Caught for each datagram, so that one failing handler neither ends the loop for the
        // datagrams behind it nor lets an exception escape into Qt's event delivery.
        try {
            handler(datagram);
        } catch (const std::exception &error) {
            qCWarning(lcVantrel) << "discovery dropped a datagram:" << errorText(error);
        }
    } while (socket->hasPendingDatagrams());
}

} // namespace

MdnsDiscoveryService::MdnsDiscoveryService(DeviceIdentity identity, int port, QObject *parent)
    : MdnsDiscoveryService(
          std::move(identity), port, Channels{}, [] { return QDateTime::currentDateTime(); },
          parent)
{
}

// Stores its arguments and opens nothing; the sockets and timers wait for start(). The clock
// supplies the time for both advertisement expiry and lastSeenAt, so a caller that passes its own
// clock controls both.
MdnsDiscoveryService::MdnsDiscoveryService(DeviceIdentity identity, int port, Channels channels,
                                           Clock clock, QObject *parent)
    : QObject(parent), _identity(std::move(identity)), _port(port), _channels(std::move(channels)),
      _clock(std::move(clock))
{
}

MdnsDiscoveryService::~MdnsDiscoveryService() = default;

std::optional<QString> MdnsDiscoveryService::effectiveInstanceId() const
{
    return trimmedOrNone(_identity.instanceId);
}

std::optional<FaceToFaceGroupAdvertisement>
MdnsDiscoveryService::currentFaceToFaceGroupAdvertisement() const
{
    // An expired advertisement stays stored but is hidden here. The next periodic announcement
    // therefore goes out without the group, with no call needed to withdraw it.
    if (!_advertisement || _advertisement->isExpiredAt(_clock()))
        return std::nullopt;
    return _advertisement;
}

QCoro::Task<void> MdnsDiscoveryService::start(std::optional<QHostAddress> hostAddress)
{
    // A second start() does nothing once the mDNS socket exists, and a stopped service cannot be
    // started again.
    if (_mdnsSocket || _stopped)
        co_return;
    // The service may be destroyed while the coroutine is suspended, so the guarded pointer is
    // checked after the co_await, before any member is touched.
    QPointer<MdnsDiscoveryService> self(this);
    if (hostAddress) {
        _hostAddress = *hostAddress;
    } else {
        const QHostAddress preferred = co_await preferredIpv4Address();
        if (!self)
            co_return;
        _hostAddress = preferred;
    }
    // The mDNS bind comes first because it may throw: at that point no timer exists and
    // _mdnsSocket is still null, so start() can be tried again. The first messages need the
    // sockets and the host address, which is why they follow both.
    bindMdnsSocket();
    tryBindBroadcastSocket();
    sendQuery();
    sendAnnouncement();

    // The messages above cover time zero, so queries go out at 0, 6, 12 seconds and announcements
    // at 0, 3, 6 seconds.
    _queryTimer = new QTimer(this);
    connect(_queryTimer, &QTimer::timeout, this, [this] { sendQuery(); });
    _queryTimer->start(queryPeriodMs);
    _announcementTimer = new QTimer(this);
    connect(_announcementTimer, &QTimer::timeout, this, [this] { sendAnnouncement(); });
    _announcementTimer->start(announcementPeriodMs);
}

void MdnsDiscoveryService::bindMdnsSocket()
{
    // The unique_ptr deletes the socket if a step below throws, which also detaches it from its
    // parent. After release() the service owns it as a QObject child, and the member is just a
    // pointer to it.
    auto socket = std::make_unique<QUdpSocket>(this);
    // Address reuse lets the socket live beside a system mDNS responder.
    if (!socket->bind(QHostAddress::AnyIPv4, _channels.mdnsPort,
                      QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        throw VantrelError(QString(u"Could not bind the mDNS socket: "_s + socket->errorString()));
    // A TTL of 1 keeps the multicast on the local link, since routers do not forward it.
    socket->setSocketOption(QAbstractSocket::MulticastTtlOption, 1);
    if (!socket->joinMulticastGroup(_channels.multicastGroup))
        throw VantrelError(QString(u"Could not join the mDNS group: "_s + socket->errorString()));
    _mdnsSocket = socket.release();
    connect(_mdnsSocket, &QUdpSocket::readyRead, this, &MdnsDiscoveryService::handleMdnsDatagrams);
}

void MdnsDiscoveryService::tryBindBroadcastSocket()
{
    auto socket = std::make_unique<QUdpSocket>(this);
    // A failed bind is not an error here. The local socket is deleted on return and
    // _broadcastSocket stays null, which isBroadcastAvailable() reports and
    // sendBroadcastAnnouncement() takes as a reason to skip.
    if (!socket->bind(QHostAddress::AnyIPv4, _channels.broadcastPort,
                      QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        return;
    _broadcastSocket = socket.release();
    connect(_broadcastSocket, &QUdpSocket::readyRead, this,
            &MdnsDiscoveryService::handleBroadcastDatagrams);
}

void MdnsDiscoveryService::refresh()
{
    sendQuery();
    sendAnnouncement();
}

void MdnsDiscoveryService::updateIdentity(DeviceIdentity identity)
{
    // Stored before announcing, because the announcement reads the member. Other devices thus
    // learn of the change now instead of at the next 3-second tick. Before start() the new value
    // is just kept.
    _identity = std::move(identity);
    sendAnnouncement();
}

void MdnsDiscoveryService::updateHostAddress(QHostAddress address)
{
    _hostAddress = std::move(address);
    sendAnnouncement();
}

void MdnsDiscoveryService::updateFaceToFaceGroupAdvertisement(
    std::optional<FaceToFaceGroupAdvertisement> advertisement)
{
    // Passing nothing withdraws the group: the announcement sent next no longer carries its
    // fields.
    _advertisement = std::move(advertisement);
    sendAnnouncement();
}

QCoro::Task<void> MdnsDiscoveryService::stop()
{
    // Set first and never cleared. A slot connected to devices may call stop() in the middle of a
    // drain, and the handlers check this flag before they emit for the datagrams that remain.
    _stopped = true;
    delete _queryTimer;
    _queryTimer = nullptr;
    delete _announcementTimer;
    _announcementTimer = nullptr;
    // The pointers are cleared at once, so later sends and reads find no socket. Deletion is
    // deferred because a drain loop further up the call stack may still be using the object.
    for (QUdpSocket **socket : {&_mdnsSocket, &_broadcastSocket}) {
        if (*socket) {
            (*socket)->close();
            (*socket)->deleteLater();
            *socket = nullptr;
        }
    }
    co_return;
}

void MdnsDiscoveryService::send(const QByteArray &bytes)
{
    // Without a socket, before start() or after stop(), the message is silently dropped. The
    // result of the write is not examined; the timers send the next message anyway.
    if (_mdnsSocket)
        _mdnsSocket->writeDatagram(bytes, _channels.multicastGroup, _channels.mdnsPort);
}

void MdnsDiscoveryService::sendQuery()
{
    send(MdnsCodec::buildPtrQuery());
}

void MdnsDiscoveryService::sendAnnouncement()
{
    // The mDNS response has to name an address, so nothing is announced on either channel until
    // one is known.
    if (!_hostAddress || _stopped)
        return;
    MdnsServiceAnnouncement announcement;
    announcement.identity = _identity;
    announcement.port = _port;
    announcement.address = *_hostAddress;
    announcement.instanceId = effectiveInstanceId();
    announcement.faceToFaceGroupAdvertisement = currentFaceToFaceGroupAdvertisement();
    // A failure to build the mDNS response is logged here, so it does not escape into a timer or
    // socket slot and the broadcast below still goes out.
    try {
        send(MdnsCodec::buildServiceResponse(announcement));
    } catch (const std::exception &error) {
        qCWarning(lcVantrel) << "mDNS announcement not sent:" << errorText(error);
    }
    sendBroadcastAnnouncement();
}

void MdnsDiscoveryService::sendBroadcastAnnouncement()
{
    if (!_broadcastSocket)
        return;
    try {
        _broadcastSocket->writeDatagram(
            encodeBroadcastAnnouncement(_identity, _port, effectiveInstanceId(),
                                        currentFaceToFaceGroupAdvertisement()),
            _channels.broadcastAddress, _channels.broadcastPort);
    } catch (const std::exception &error) {
        qCWarning(lcVantrel) << "broadcast announcement not sent:" << errorText(error);
    }
}

void MdnsDiscoveryService::handleMdnsDatagrams()
{
    if (!_mdnsSocket)
        return;
    drainDatagrams(_mdnsSocket, [this](const QNetworkDatagram &datagram) {
        const QByteArray data = datagram.data();
        // Queries are tested for first because the same socket receives both questions and
        // answers; what is not a query for this service is tried as an announcement.
        if (MdnsCodec::isPtrQueryForService(data)) {
            // Answered to the group, never to the asker alone.
            sendAnnouncement();
            return;
        }
        const QHostAddress source = datagram.senderAddress();
        const auto device = MdnsCodec::decodeDeviceAnnouncement(data, source, _clock());
        if (device && !isOwnAnnouncement(*device, _identity) && !_stopped)
            Q_EMIT devices(deviceWithObservedHost(*device, source));
    });
}

void MdnsDiscoveryService::handleBroadcastDatagrams()
{
    if (!_broadcastSocket)
        return;
    drainDatagrams(_broadcastSocket, [this](const QNetworkDatagram &datagram) {
        // The JSON carries no host, so the sender address given here becomes the device's host
        // directly. That is why the mDNS step deviceWithObservedHost() is not needed on this
        // channel.
        const auto device =
            decodeBroadcastAnnouncement(datagram.data(), datagram.senderAddress(), _clock());
        if (device && !isOwnAnnouncement(*device, _identity) && !_stopped)
            Q_EMIT devices(*device);
    });
}

QByteArray MdnsDiscoveryService::encodeBroadcastAnnouncement(
    const DeviceIdentity &identity, int port, const std::optional<QString> &instanceId,
    const std::optional<FaceToFaceGroupAdvertisement> &advertisement)
{
    Json json = Json::object();
    json["protocol"] = "vantrel";
    json["kind"] = "announcement";
    json["id"] = identity.id;
    json["name"] = identity.name;
    json["platform"] = identity.platform;
    json["avatarEmoji"] = identity.avatarEmoji;
    // Optional values are left out when absent, not written as null. The reader then fills in its
    // own default or leaves the field empty.
    if (const auto version = identity.avatarImageVersion())
        json["avatarImageVersion"] = *version;
    json["publicKey"] = identity.publicKey;
    if (identity.signingPublicKey)
        json["signingPublicKey"] = *identity.signingPublicKey;
    if (const auto instance = trimmedOrNone(instanceId))
        json["instanceId"] = *instance;
    // The four group fields travel together or not at all. The callers in this class pass an
    // advertisement already checked for expiry.
    if (advertisement) {
        json["faceToFaceGroupCode"] = advertisement->code;
        json["faceToFaceGroupSessionId"] = advertisement->sessionId;
        json["faceToFaceGroupName"] = advertisement->name;
        json["faceToFaceGroupExpiresAt"] = formatIso8601(advertisement->expiresAt);
    }
    json["version"] = 2;
    json["port"] = port;
    return compactJson(json);
}

std::optional<RemoteDevice>
MdnsDiscoveryService::decodeBroadcastAnnouncement(const QByteArray &datagram,
                                                  const QHostAddress &source, const QDateTime &now)
{
    // Anything on the network can write to this port, so an exception from parsing or from reading
    // a field means "not a device" and ends in an empty result.
    try {
        const Json json = parseJson(datagram);
        if (!json.is_object())
            return std::nullopt;
        const auto protocol = json.find("protocol");
        const auto kind = json.find("kind");
        if (protocol == json.end() || *protocol != "vantrel" || kind == json.end() ||
            *kind != "announcement")
            return std::nullopt;

        RemoteDevice device;
        device.id = readString(json, "id");
        device.name = readString(json, "name");
        device.platform = readString(json, "platform");
        // Read as 64 bits and checked before the narrowing below: 65537 is rejected here, whereas
        // cut to 16 bits it would pass for port 1.
        const qint64 port = readInt(json, "port");
        // A device on a port outside 1..65535 could never be reached.
        if (port < 1 || port > 65535)
            return std::nullopt;
        device.host = source.toString();
        device.port = int(port);
        // A missing key becomes an empty string, which isOwnAnnouncement() refuses to treat as a
        // match, so two devices without keys are not taken for the same one.
        device.publicKey = readOptionalString(json, "publicKey").value_or(QString());
        device.signingPublicKey = readOptionalString(json, "signingPublicKey").value_or(QString());
        device.version = readVersion(json);
        device.lastSeenAt = now;
        device.avatarEmoji = readOptionalString(json, "avatarEmoji")
                                 .value_or(QString::fromUtf16(defaultAvatarEmoji));
        device.avatarImageVersion = readOptionalString(json, "avatarImageVersion");
        device.instanceId = readOptionalString(json, "instanceId");
        device.faceToFaceGroupCode = cleanFaceToFaceGroupCode(json, "faceToFaceGroupCode");
        device.faceToFaceGroupSessionId = cleanString(json, "faceToFaceGroupSessionId");
        device.faceToFaceGroupName = cleanString(json, "faceToFaceGroupName");
        if (const auto expiresAt = cleanString(json, "faceToFaceGroupExpiresAt"))
            device.faceToFaceGroupExpiresAt = parseIso8601(*expiresAt);
        device.scheme = u"http"_s;
        device.expiresWhenStale = true;
        device.discoverySource = u"lan"_s;
        return device;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Our own multicasts and broadcasts can come back to us, and this test filters them out. With the
// same id and instance "a" on both sides the announcement is ours; with "a" against "b" it is
// another copy. If either side has no instance id the answer is no, even when id and key match.
bool MdnsDiscoveryService::isOwnAnnouncement(const RemoteDevice &device,
                                             const DeviceIdentity &identity)
{
    const bool sameIdentity = device.id == identity.id || (!device.publicKey.isEmpty() &&
                                                           device.publicKey == identity.publicKey);
    if (!sameIdentity)
        return false;
    const auto theirs = trimmedOrNone(device.instanceId);
    const auto ours = trimmedOrNone(identity.instanceId);
    return theirs && ours && *theirs == *ours;
}

RemoteDevice MdnsDiscoveryService::deviceWithObservedHost(RemoteDevice device,
                                                          const QHostAddress &source)
{
    if (source.isLoopback() || source.isLinkLocal() || source.isMulticast())
        return device;
    device.host = source.toString();
    return device;
}

QList<NetworkInterfaceAddress> MdnsDiscoveryService::systemInterfaceAddresses()
{
    QList<NetworkInterfaceAddress> result;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &networkInterface : interfaces) {
        // An interface with two IPv4 addresses gives two entries under the same name, in the order
        // the system lists them.
        for (const QNetworkAddressEntry &entry : networkInterface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback() ||
                address.isLinkLocal())
                continue;
            result.append({networkInterface.humanReadableName(), address});
        }
    }
    return result;
}

QHostAddress
MdnsDiscoveryService::preferredIpv4Address(const QList<NetworkInterfaceAddress> &addresses)
{
    static const QStringList preferredPrefixes{u"en"_s, u"eth"_s, u"wlan"_s, u"bridge"_s, u"ap"_s};
    QList<NetworkInterfaceAddress> candidates;
    for (const auto &entry : addresses) {
        // Names are lowercased because the prefix test is case-sensitive: "Ethernet" has to become
        // "ethernet" to match "eth".
        if (!entry.address.isLoopback())
            candidates.append({entry.interfaceName.toLower(), entry.address});
    }
    for (const auto &candidate : candidates) {
        const bool preferredName = std::any_of(
            preferredPrefixes.cbegin(), preferredPrefixes.cend(),
            [&](const QString &prefix) { return candidate.interfaceName.startsWith(prefix); });
        if (preferredName && isPrivateIpv4(candidate.address))
            return candidate.address;
    }
    for (const auto &candidate : candidates) {
        if (isPrivateIpv4(candidate.address))
            return candidate.address;
    }
    if (!candidates.isEmpty())
        return candidates.first().address;
    return QHostAddress(QHostAddress::LocalHost);
}

QCoro::Task<QHostAddress> MdnsDiscoveryService::preferredIpv4Address()
{
    co_return preferredIpv4Address(systemInterfaceAddresses());
}

} // namespace vantrel
