// libFuzzer harness for the readers of texts a user scans, pastes or opens:
// LinkUri, the connection payload decoders, launch links, face-to-face
// invitations and the endpoint texts of the transfer client and the network
// probe. Any text must be read or refused; a parsed URI written out again
// must parse to the same text, and query components must decode to what was
// encoded.
// Built and run by cmake/VantrelFuzz.cmake and scripts/fuzz.
#include "domain/connection/connection_payload.h"
#include "domain/face_to_face/face_to_face_group_invite_payload.h"
#include "fuzz_support.h"
#include "infrastructure/links/launch_links.h"
#include "infrastructure/peer/peer_request.h"
#include "infrastructure/peer/transfer_client.h"
#include "infrastructure/peer/workspace/lan_game_network_probe.h"
#include "platform/link_uri.h"

#include <cstdio>
#include <cstdlib>

using namespace vantrel;
using fuzz::refusedOrRead;

namespace {

[[noreturn]] void finding(const char *what, const QString &text)
{
    std::fprintf(stderr, "fuzz: %s: %s\n", what, qPrintable(text));
    std::abort();
}

void linkUri(const QString &text)
{
    const auto uri = LinkUri::parse(text);
    if (!uri)
        return;
    uri->pathSegments();
    uri->queryParameters();
    uri->uniqueQueryValue(u"code");
    uri->effectivePort();
    uri->hostAndPort();
    const QString written = uri->toString();
    const auto again = LinkUri::parse(written);
    if (!again)
        finding("a written URI does not parse", written);
    if (again->toString() != written)
        finding("a written URI parses to another URI", written);
}

void queryComponents(const QString &text)
{
    // Texts with unpaired surrogates have no UTF-8 form to carry.
    if (QString::fromUtf8(text.toUtf8()) != text)
        return;
    if (decodeQueryComponent(encodeQueryComponent(text)) != text)
        finding("a query component does not decode to itself", text);
    if (decodePathComponent(encodePathComponent(text)) != text)
        finding("a path component does not decode to itself", text);
}

void connectionTexts(const QString &text)
{
    if (const auto offer = ConnectionPayload::decodeOffer(text)) {
        offer->toRemoteDevice();
        offer->isExpired();
        if (offer->endpoint)
            ConnectionOffer::parseEndpoint(*offer->endpoint);
        // What this device writes for a read offer must read again.
        const QString written = ConnectionPayload::encodeOffer(*offer);
        if (offer->endpoint && !ConnectionPayload::decodeEndpoint(written) &&
            ConnectionOffer::parseEndpoint(*offer->endpoint))
            finding("a written offer loses its endpoint", written);
    }
    ConnectionPayload::decodeEndpoint(text);
    ConnectionOffer::parseEndpoint(text);
    FaceToFaceGroupInvitePayload::decode(text);
    FaceToFaceGroupInvitePayload::normalizeJoinCode(text);
    vantrelConnectPayloadFromUri(text);
    vantrelShareTextFromUri(text);
    for (const FilePathStyle style :
         {FilePathStyle::posix, FilePathStyle::windows, FilePathStyle::native})
        localFilePathFromLaunchArg(text, style);
    refusedOrRead([&] { TransferClient::parseEndpoint(text); });
    peer_request::endpointUrl(text);
    LanGameNetworkProbe::webStatusUrlFor(text);
    LanGameNetworkProbe::isLanProbeHost(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::ensureApplication();
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    linkUri(text);
    queryComponents(text);
    connectionTexts(text);
    return 0;
}
