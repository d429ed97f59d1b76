// libFuzzer harness for the reader of the JSON announcements other copies
// broadcast on UDP port 45124: any datagram must give a device or nothing,
// never a crash, and a device only on a usable port.
// Built and run by cmake/VantrelFuzz.cmake and scripts/fuzz.
#include "fuzz_support.h"
#include "infrastructure/discovery/mdns_discovery_service.h"

#include <QHostAddress>

#include <cstdio>
#include <cstdlib>

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::ensureApplication();
    static const QDateTime now = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    const QByteArray datagram = fuzz::bytesOf(data, size);
    for (const QHostAddress &source :
         {QHostAddress(QStringLiteral("192.168.1.40")), QHostAddress(QStringLiteral("::1"))}) {
        const auto device =
            MdnsDiscoveryService::decodeBroadcastAnnouncement(datagram, source, now);
        if (!device)
            continue;
        if (device->port < 1 || device->port > 65535) {
            std::fprintf(stderr, "fuzz: an announced device on port %d\n", device->port);
            std::abort();
        }
        MdnsDiscoveryService::isOwnAnnouncement(*device, fuzz::receiverIdentity());
        MdnsDiscoveryService::deviceWithObservedHost(*device, source);
        device->uri(QStringLiteral("/identity"));
    }
    return 0;
}
