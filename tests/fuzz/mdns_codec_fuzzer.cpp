// libFuzzer harness for the mDNS readers: any packet must be answered without
// a crash, a hang or undefined behaviour. Not part of the CMake build (the
// project compiles with g++); build it by hand with clang against a built tree:
//
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fPIC \
//     -DQT_NO_KEYWORDS -DQT_NO_CAST_FROM_ASCII -DQT_USE_QSTRINGBUILDER -Isrc \
//     $(pkg-config --cflags Qt6Core Qt6Network) tests/fuzz/mdns_codec_fuzzer.cpp \
//     src/domain/discovery/mdns_codec.cpp build/libdomain.a build/libplatform.a \
//     $(pkg-config --libs Qt6Core Qt6Network) -lcrypto -o mdns_codec_fuzzer
//   ./mdns_codec_fuzzer -max_len=1500 -max_total_time=60 corpus/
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
