// libFuzzer harness for the JSON records and wire readers of the peer
// protocol: messages and their groups, transfer tasks, annotation events,
// call and group-call signals, identity answers with their challenge proof,
// connection offers and rooms, and the peer records. Any JSON document must
// be read or refused; a record that was read must write JSON that reads back
// to the same JSON (a history or receipt that cannot be read again is lost).
// Built and run by cmake/VantrelFuzz.cmake and scripts/fuzz.
#include "domain/calls/lan_call_signal.h"
#include "domain/calls/lan_group_call_signal.h"
#include "domain/connection/connection_offer.h"
#include "domain/core/annotation_event.h"
#include "domain/core/device_identity.h"
#include "domain/core/file_transfer_task.h"
#include "domain/core/group_conversation.h"
#include "domain/core/incoming_message.h"
#include "domain/core/trusted_device.h"
#include "fuzz_support.h"
#include "infrastructure/peer/transfer_client.h"
#include "platform/json.h"

#include <cstdio>
#include <cstdlib>

using namespace vantrel;
using fuzz::readAndWriteBack;
using fuzz::refusedOrRead;

namespace {

// The nonce the identity answers of the seed corpus were signed for.
const QString challengeNonce = QStringLiteral("00112233445566778899aabbccddeeff");

void identityAnswer(const Json &json)
{
    refusedOrRead([&] {
        // As TransferClient::fetchIdentity takes a peer's "/identity" answer.
        const DeviceIdentity identity = DeviceIdentity::fromJson(json);
        TransferClient::verifyIdentityChallenge(json, challengeNonce, identity);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::ensureApplication();
    Json json;
    try {
        json = parseJson(fuzz::bytesOf(data, size));
    } catch (const std::exception &) {
        return 0;
    }
    readAndWriteBack<IncomingMessage>("IncomingMessage", json);
    readAndWriteBack<GroupConversation>("GroupConversation", json);
    readAndWriteBack<GroupMember>("GroupMember", json);
    readAndWriteBack<FileTransferTask>("FileTransferTask", json);
    readAndWriteBack<AnnotationEvent>("AnnotationEvent", json);
    readAndWriteBack<LanCallSignal>("LanCallSignal", json);
    readAndWriteBack<LanGroupCallSignal>("LanGroupCallSignal", json);
    readAndWriteBack<ConnectionOffer>("ConnectionOffer", json);
    readAndWriteBack<RemoteConnectionRoom>("RemoteConnectionRoom", json);
    readAndWriteBack<TrustedDevice>("TrustedDevice", json);
    identityAnswer(json);
    refusedOrRead([&] {
        const auto offer = ConnectionOffer::fromJson(json);
        offer.toRemoteDevice();
        offer.effectiveExpiry();
    });
    return 0;
}
