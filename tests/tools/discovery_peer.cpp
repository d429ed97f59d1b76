// A running copy's LAN discovery alone, for tests that start it inside a
// network namespace. Prints "ready broadcast=<0|1>" once started, then one
// JSON line per device heard; ends when standard input closes.
//
//   discovery_peer --id ID [--name N] [--instance I] [--port P] [--code 1234]
//                  [--mdns-port N] [--broadcast-port N] [--block-broadcast]
//                  [--flood COUNT]
#include "infrastructure/discovery/mdns_discovery_service.h"

#include "domain/discovery/mdns_codec.h"
#include "platform/async.h"
#include "platform/json.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QUdpSocket>

#include <cstdio>
#include <unistd.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

void printLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Sends malformed and hostile datagrams on both channels.
void flood(int count, const MdnsDiscoveryService::Channels &channels,
           const DeviceIdentity &identity)
{
    QUdpSocket socket;
    socket.bind(QHostAddress::AnyIPv4, 0);
    QRandomGenerator random(7);
    MdnsServiceAnnouncement announcement;
    announcement.identity = identity;
    announcement.identity.id = u"flood"_s;
    announcement.port = 1;
    announcement.address = QHostAddress(u"10.9.9.9"_s);
    const QByteArray valid = MdnsCodec::buildServiceResponse(announcement);
    const QByteArray loop = QByteArray::fromHex("000000000001000000000000c00c000c0001");
    for (int i = 0; i < count; ++i) {
        QByteArray junk;
        switch (i % 4) {
        case 0:
            junk = loop;
            break;
        case 1:
            junk = valid.left(random.bounded(int(valid.size())));
            break;
        case 2:
            junk = valid;
            for (int flip = 0; flip < 4; ++flip)
                junk[random.bounded(int(junk.size()))] = char(random.bounded(256));
            break;
        default:
            junk = QByteArray(random.bounded(1400), char(random.bounded(256)));
        }
        socket.writeDatagram(junk, channels.multicastGroup, channels.mdnsPort);
        const QByteArray json =
            i % 2
                ? QByteArray(
                      R"({"protocol":"vantrel","kind":"announcement","id":"x","name":"n","platform":"p","port":70000})")
                : QByteArray(1200, '{');
        socket.writeDatagram(json, channels.broadcastAddress, channels.broadcastPort);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption idOption(u"id"_s, u"device id"_s, u"id"_s);
    const QCommandLineOption nameOption(u"name"_s, u"device name"_s, u"name"_s, u"Peer"_s);
    const QCommandLineOption instanceOption(u"instance"_s, u"instance id"_s, u"id"_s);
    const QCommandLineOption portOption(u"port"_s, u"HTTP port"_s, u"port"_s, u"40000"_s);
    const QCommandLineOption codeOption(u"code"_s, u"face-to-face code"_s, u"code"_s);
    const QCommandLineOption mdnsPortOption(u"mdns-port"_s, u"mDNS port"_s, u"port"_s, u"5353"_s);
    const QCommandLineOption broadcastPortOption(u"broadcast-port"_s, u"broadcast port"_s,
                                                 u"port"_s, u"45124"_s);
    const QCommandLineOption blockOption(u"block-broadcast"_s, u"hold the broadcast port"_s);
    const QCommandLineOption floodOption(u"flood"_s, u"malformed datagrams first"_s, u"count"_s,
                                         u"0"_s);
    parser.addOptions({idOption, nameOption, instanceOption, portOption, codeOption, mdnsPortOption,
                       broadcastPortOption, blockOption, floodOption});
    parser.process(app);

    DeviceIdentity identity;
    identity.id = parser.value(idOption);
    identity.name = parser.value(nameOption);
    identity.platform = u"linux"_s;
    identity.publicKey = QString(u"key-"_s + identity.id);
    identity.instanceId = parser.value(instanceOption);

    MdnsDiscoveryService::Channels channels;
    channels.mdnsPort = quint16(parser.value(mdnsPortOption).toUInt());
    channels.broadcastPort = quint16(parser.value(broadcastPortOption).toUInt());

    // Holding the port without address reuse keeps the service off it.
    QUdpSocket blocker;
    if (parser.isSet(blockOption) && !blocker.bind(QHostAddress::AnyIPv4, channels.broadcastPort,
                                                   QUdpSocket::DontShareAddress)) {
        printLine("cannot hold the broadcast port");
        return 2;
    }
    if (const int count = parser.value(floodOption).toInt(); count > 0)
        flood(count, channels, identity);

    MdnsDiscoveryService service(identity, parser.value(portOption).toInt(), channels,
                                 [] { return QDateTime::currentDateTime(); });
    if (parser.isSet(codeOption))
        service.updateFaceToFaceGroupAdvertisement(
            FaceToFaceGroupAdvertisement{u"ftf-test"_s, u"Test group"_s, parser.value(codeOption),
                                         QDateTime::currentDateTime().addSecs(300)});
    QObject::connect(&service, &MdnsDiscoveryService::devices, [](const RemoteDevice &device) {
        Json line = Json::object();
        line["id"] = device.id;
        line["name"] = device.name;
        line["host"] = device.host;
        line["port"] = device.port;
        line["instanceId"] = device.instanceId.value_or(QString());
        line["ftfCode"] = device.faceToFaceGroupCode.value_or(QString());
        printLine(compactJson(line));
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });

    const auto run = [&]() -> QCoro::Task<void> {
        try {
            co_await service.start();
            printLine(QByteArray("ready broadcast=") +
                      (service.isBroadcastAvailable() ? "1" : "0"));
        } catch (const std::exception &error) {
            printLine(QByteArray("failed ") + errorText(error).toUtf8());
            app.exit(1);
        }
    };
    auto started = run();
    return app.exec();
}
