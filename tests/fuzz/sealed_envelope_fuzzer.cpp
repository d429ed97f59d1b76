// libFuzzer harness for the envelope opener: any JSON a peer sends as an
// "encryptedPayload" must be opened or refused with the opener's error, never
// crash or read out of bounds; an envelope's own optional "peerKey" and
// "purpose" texts stand in for the sender's key and the route's purpose, so
// that key texts are read too. The input bytes are also sealed and opened
// again: what comes out must be exactly what went in (empty bytes, which
// cannot travel, excepted).
// Built and run by cmake/VantrelFuzz.cmake and scripts/fuzz.
#include "fuzz_support.h"
#include "infrastructure/peer/secure_transfer_codec.h"
#include "platform/json.h"

#include <cstdio>
#include <cstdlib>

using namespace vantrel;
using fuzz::refusedOrRead;

namespace {

QString textOr(const Json &json, const char *key, const QString &fallback)
{
    const Json *value = json.is_object() ? findKey(json, key) : nullptr;
    return value && value->is_string() ? fromUtf8String(value->get_ref<const std::string &>())
                                       : fallback;
}

void open(const Json &json)
{
    const QString peerKey = textOr(json, "peerKey", fuzz::senderIdentity().publicKey);
    const QString purpose = textOr(json, "purpose", purpose::message);
    refusedOrRead([&] { EncryptedPayload::fromJson(json); });
    refusedOrRead([&] {
        SecureTransferCodec::decryptJson(fuzz::receiverIdentity(), purpose, peerKey, json);
    });
    SecureTransferCodec::canEncrypt(fuzz::receiverIdentity(), peerKey);
}

void sealAndOpen(const QByteArray &bytes)
{
    const EncryptedPayload sealed = SecureTransferCodec::encryptBytes(
        fuzz::senderIdentity(), bytes, purpose::callSignal, fuzz::receiverIdentity().publicKey);
    const Json envelope = sealed.toJson();
    if (bytes.isEmpty()) {
        // Empty clear bytes cannot travel: their cipher text is empty.
        refusedOrRead([&] {
            EncryptedPayload::fromJson(envelope);
            std::fprintf(stderr, "fuzz: an envelope of nothing was read\n");
            std::abort();
        });
        return;
    }
    const QByteArray opened = SecureTransferCodec::decryptBytes(
        EncryptedPayload::fromJson(envelope), fuzz::receiverIdentity(), purpose::callSignal,
        fuzz::senderIdentity().publicKey);
    if (opened != bytes) {
        std::fprintf(stderr, "fuzz: a sealed payload opened to other bytes\n");
        std::abort();
    }
    // The JSON form of the same: an object comes out as itself, anything
    // else is refused.
    refusedOrRead([&] {
        const Json value =
            SecureTransferCodec::decryptJson(fuzz::receiverIdentity(), purpose::callSignal,
                                             fuzz::senderIdentity().publicKey, envelope);
        if (compactJson(value) != compactJson(parseJson(bytes))) {
            std::fprintf(stderr, "fuzz: a sealed object opened to another object\n");
            std::abort();
        }
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::ensureApplication();
    const QByteArray bytes = fuzz::bytesOf(data, size);
    refusedOrRead([&] { open(parseJson(bytes)); });
    sealAndOpen(bytes);
    return 0;
}
