// libFuzzer harness for the mDNS readers: any packet must be answered without
// a crash, a hang or undefined behaviour.
// Built and run by cmake/VantrelFuzz.cmake and scripts/fuzz.
#include "domain/discovery/mdns_codec.h"

#include <QHostAddress>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray packet(reinterpret_cast<const char *>(data), qsizetype(size));
    vantrel::MdnsCodec::isPtrQueryForService(packet);
    vantrel::MdnsCodec::decodeDeviceAnnouncement(packet, QHostAddress(QStringLiteral("10.0.0.1")),
                                                 QDateTime());
    return 0;
}
