// The network probe: which targets it accepts, and a real probe between two
// services inside a network namespace the test makes, whose signed receipt
// openssl verifies.
#include "infrastructure/http/http_reply.h"
#include "infrastructure/http/http_router.h"
#include "infrastructure/http/http_server.h"
#include "infrastructure/peer/workspace/lan_game_network_probe.h"
#include "platform/base64url.h"
#include "platform/crypto.h"
#include "platform/json.h"
#include "support/peer_http_fixture.h"
#include "support/temp_folder.h"
#include "support/workspace_network_namespace.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Builds the body that every test here posts to a probe route. Only the collector id, the target
// endpoint and the target id vary. The nonce is fixed so that a test can look for "nonce-123" in
// the signed payload.
Json probeRequest(const QString &collectorId, const QString &target, const QString &targetId)
{
    return Json{{"runId", "run-1"},
                {"scenarioId", "scenario-1"},
                {"collectorDeviceId", collectorId},
                {"collectorEndpoint", "10.77.0.1:1"},
                {"targetEndpoint", target},
                {"targetDeviceId", targetId},
                {"probeDirection", "host-to-guest"},
                {"probeChallengeNonce", "nonce-123"}};
}

// Puts a fixed 12-byte header before the raw key, which gives the DER form that openssl reads with
// -pubin and -keyform DER. The key length is not checked here, so a key of the wrong size would
// only show up when openssl fails.
QByteArray ed25519PublicDer(const QByteArray &raw)
{
    return QByteArray::fromHex("302a300506032b6570032100") + raw;
}

} // namespace

TEST(LanGameNetworkProbe, AcceptsOnlyHttpTargetsOnLanHosts)
{
    const struct
    {
        const char *endpoint;
        const char *url; // nullptr: refused
    } cases[] = {
        {"192.168.1.20:5000", "http://192.168.1.20:5000/web/status"},
        {"http://172.16.0.1:80/", "http://172.16.0.1:80/web/status"},
        {"169.254.10.10:80", "http://169.254.10.10:80/web/status"},
        {"printer.local:80", "http://printer.local:80/web/status"},
        {"[fe80::1]:80", "http://[fe80::1]:80/web/status"},
        {"10.0.0.1:8080", "http://10.0.0.1:8080/web/status"},
        {"192.168.1.20:5000/x", nullptr},
        {"192.168.1.20", nullptr},
        {"192.168.1.20:5000?a=1", nullptr},
        {"https://192.168.1.20:5000", nullptr},
        {"http://user@192.168.1.20:5000", nullptr},
        {"127.0.0.1:80", nullptr},
        {"localhost:80", nullptr},
        {"[::1]:80", nullptr},
        {"169.254.169.254:80", nullptr},
        {"203.0.113.5:80", nullptr},
        {"172.32.0.1:80", nullptr},
        {"10.0.0.256:80", nullptr},
        {"fileserver:80", nullptr},
    };
    for (const auto &c : cases) {
        const auto url = LanGameNetworkProbe::webStatusUrlFor(QString::fromUtf8(c.endpoint));
        if (!c.url) {
            EXPECT_FALSE(url.has_value()) << c.endpoint;
            continue;
        }
        // Has to stop the test on failure, because the next line dereferences the optional.
        ASSERT_TRUE(url.has_value()) << c.endpoint;
        EXPECT_EQ(url->toString(), QString::fromUtf8(c.url)) << c.endpoint;
    }
}

TEST(LanGameNetworkProbe, RefusesIncompleteOrForeignRequestsWithTheirCodes)
{
    // The service's own id goes into the requests, so each one below has a single fault and its
    // error code can have only one cause.
    PeerService collector(DeviceIdentity::create(u"default"_s));
    const QString id = collector.identity.id;
    const auto post = [&](const Json &body) {
        return postJsonTo(collector.url(u"/color-clash/network-probe"_s), body);
    };
    // A nonce of spaces counts as missing, so a check for an empty string alone would not pass
    // this case.
    Json missing = probeRequest(id, u"10.77.0.1:1"_s, u"x"_s);
    missing["probeChallengeNonce"] = "  ";
    EXPECT_EQ(post(missing).body, (Json{{"error", "target_probe_required"}}));
    EXPECT_EQ(post(probeRequest(u"someone-else"_s, u"10.77.0.1:1"_s, u"x"_s)).body,
              (Json{{"error", "collector_mismatch"}}));
    // The ids and the nonce are in order here, which leaves the loopback target as the only reason
    // for the 400.
    const JsonReply loopback = post(probeRequest(id, u"127.0.0.1:80"_s, u"x"_s));
    EXPECT_EQ(loopback.status, 400);
    EXPECT_EQ(loopback.body, (Json{{"error", "invalid_lan_target"}}));
}

TEST(LanGameNetworkProbe, SignedReceiptOfARealProbeVerifiesWithOpenssl)
{
    // The namespace comes before the services because a Linux socket belongs to the namespace in
    // which it was created.
    WorkspaceNetworkNamespace netns;
    // Where no namespace can be made the test is skipped, so such a run says nothing about the
    // signature.
    if (!netns.ready())
        GTEST_SKIP() << "no network namespace: " << netns.error().toStdString();
    // The probe refuses loopback targets, so the target service needs a private address of its own
    // to be reached at.
    ASSERT_TRUE(netns.addAddress(u"10.77.0.1/32"_s));

    PeerService collector(DeviceIdentity::create(u"default"_s));
    PeerService target(DeviceIdentity::create(u"default"_s));
    const QString targetEndpoint = u"10.77.0.1:%1"_s.arg(target.port());

    const JsonReply reply =
        postJsonTo(collector.url(u"/texas-holdem/network-probe"_s),
                   probeRequest(collector.identity.id, targetEndpoint, target.identity.id));
    // The checks below index into the body, so a refusal ends the test here and prints the answer.
    ASSERT_EQ(reply.status, 200) << reply.body.dump();
    const Json &answer = reply.body;
    EXPECT_EQ(answer["status"], "ok");
    EXPECT_EQ(answer["appOriginNetworkProbe"], true);
    EXPECT_EQ(answer["collector"]["id"], collector.identity.id.toStdString());
    const Json &probe = answer["probe"];
    EXPECT_EQ(probe["httpStatus"], 200);
    // The probed URL is the one webStatusUrlFor derives from the bare "host:port" in the request.
    EXPECT_EQ(probe["probeUrl"], u"http://%1/web/status"_s.arg(targetEndpoint).toStdString());
    EXPECT_EQ(probe["responseDeviceId"], target.identity.id.toStdString());
    EXPECT_EQ(probe["responseDeviceName"], target.identity.name.toStdString());
    EXPECT_EQ(probe["responseLocalNetworkOnly"], true);
    EXPECT_FALSE(probe.contains("error"));

    const Json &receipt = answer["collectorProbeReceipt"];
    const Json &payload = receipt["payload"];
    EXPECT_EQ(receipt["algorithm"], "ed25519-canonical-json-v1");
    // The purpose names the game whose route was called; the color-clash call further down gets a
    // different one.
    EXPECT_EQ(payload["purpose"], "texas-holdem-lan-network-probe");
    EXPECT_EQ(payload["probeChallengeNonce"], "nonce-123");
    EXPECT_EQ(payload["result"], "ok");
    EXPECT_TRUE(readString(payload, "observedAt").endsWith(u'Z'));
    // The hash and the signature both cover the canonical bytes, so the payload is serialised
    // again in that form. Another key order or spacing would change the hash.
    const QByteArray canonical = canonicalJson(payload);
    EXPECT_EQ(readString(receipt, "payloadSha256"),
              QString::fromLatin1(crypto::sha256(canonical).toHex()));
    EXPECT_EQ(readString(receipt, "signingPublicKey"), collector.identity.signingPublicKey.value());

    // openssl takes its input from files. The receipt carries the key and the signature as
    // base64url text, so both are decoded to raw bytes before they are written.
    QTemporaryDir dir;
    const QString message = dir.filePath(u"payload.json"_s);
    const QString key = dir.filePath(u"key.der"_s);
    const QString signature = dir.filePath(u"signature.bin"_s);
    writeFile(message, canonical);
    writeFile(key, ed25519PublicDer(base64UrlDecode(readString(receipt, "signingPublicKey"))));
    writeFile(signature, base64UrlDecode(readString(receipt, "signature")));
    // With -rawin, openssl takes the file as the message itself and not as a digest, which Ed25519
    // needs because it does its own hashing.
    const auto verified = runProgram(
        u"openssl"_s, {u"pkeyutl"_s, u"-verify"_s, u"-pubin"_s, u"-inkey"_s, key, u"-keyform"_s,
                       u"DER"_s, u"-rawin"_s, u"-in"_s, message, u"-sigfile"_s, signature});
    EXPECT_EQ(verified.exitCode, 0) << verified.out.constData() << verified.err.constData();

    // Another device id at that address fails without an error.
    const JsonReply wrong =
        postJsonTo(collector.url(u"/color-clash/network-probe"_s),
                   probeRequest(collector.identity.id, targetEndpoint, u"other"_s));
    // A failed probe still comes back with a receipt, and its purpose follows the route.
    EXPECT_EQ(wrong.body["status"], "failed");
    EXPECT_EQ(wrong.body["collectorProbeReceipt"]["payload"]["purpose"],
              "color-clash-lan-network-probe");
    EXPECT_FALSE(wrong.body["probe"].contains("error"));
}

TEST(LanGameNetworkProbe, RedirectsAndOversizedAnswersFail)
{
    WorkspaceNetworkNamespace netns;
    if (!netns.ready())
        GTEST_SKIP() << "no network namespace: " << netns.error().toStdString();
    ASSERT_TRUE(netns.addAddress(u"10.77.0.2/32"_s));

    // The server's handler holds the router by reference, so the router is declared first and
    // destroyed last.
    HttpRouter router;
    router.add(u"GET"_s, u"/web/status"_s,
               [](auto, std::shared_ptr<HttpReply> reply) -> QCoro::Task<void> {
                   // The 302 itself has to be reported. A probe that followed the location would
                   // not end with httpStatus 302.
                   reply->setStatus(302);
                   reply->setHeader("location", "http://10.77.0.2:1/web/status");
                   reply->send("");
                   co_return;
               });
    HttpServer redirecting(
        [&router](auto request, auto reply) { return router.handle(request, reply); });
    redirecting.listen();
    HttpRouter bigRouter;
    bigRouter.add(u"GET"_s, u"/web/status"_s,
                  [](auto, std::shared_ptr<HttpReply> reply) -> QCoro::Task<void> {
                      // 65537 bytes is one more than 64 KiB (65536).
                      reply->send(QByteArray(65537, ' '));
                      co_return;
                  });
    HttpServer oversized(
        [&bigRouter](auto request, auto reply) { return bigRouter.handle(request, reply); });
    oversized.listen();

    PeerService collector(DeviceIdentity::create(u"default"_s));
    const auto probe = [&](quint16 port) {
        return postJsonTo(collector.url(u"/texas-holdem/network-probe"_s),
                          probeRequest(collector.identity.id, u"10.77.0.2:%1"_s.arg(port), u"t"_s))
            .body;
    };
    const Json redirected = probe(redirecting.port());
    EXPECT_EQ(redirected["status"], "failed");
    EXPECT_EQ(redirected["probe"]["httpStatus"], 302);

    const Json big = probe(oversized.port());
    EXPECT_EQ(big["status"], "failed");
    // The HTTP status stays 200 in the probe and in the signed payload, so only the status and the
    // error text tell that the body was refused.
    EXPECT_EQ(big["probe"]["httpStatus"], 200);
    EXPECT_EQ(big["probe"]["error"], "Response body is too large.");
    EXPECT_EQ(big["collectorProbeReceipt"]["payload"]["httpStatus"], 200);
}
