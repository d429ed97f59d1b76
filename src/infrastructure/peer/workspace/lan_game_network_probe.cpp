/*
 * Checks a probe request, fetches the target's status document and returns what was seen together
 * with a signed receipt. Bad requests are refused by exception before any network traffic, while a
 * target that fails or answers wrongly still yields a normal answer with the result "failed". The
 * fetch gathers its findings in an Observation whose gaps become JSON nulls. The target address
 * passes the URL and host checks first, and the same checked URL is then fetched, signed and
 * reported.
 */
#include "infrastructure/peer/workspace/lan_game_network_probe.h"

#include "infrastructure/http/http_route_error.h"
#include "infrastructure/http/network_reply.h"
#include "infrastructure/peer/peer_network_manager.h"
#include "platform/async.h"
#include "platform/crypto.h"
#include "platform/errors.h"
#include "platform/lan_address.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

namespace vantrel {

namespace {

// Each of these must be present and not blank after trimming, or the probe is refused.
constexpr const char *fieldNames[] = {
    "runId",          "scenarioId",     "collectorDeviceId", "collectorEndpoint",
    "targetEndpoint", "targetDeviceId", "probeDirection",    "probeChallengeNonce"};

// Every field is optional so that "not seen" stays distinct from a real value: a missing
// localNetworkOnly is reported as null, not as false.
struct Observation
{
    std::optional<int> httpStatus;
    std::optional<QString> deviceId;
    std::optional<QString> deviceName;
    std::optional<bool> localNetworkOnly;
    std::optional<QString> error;
};

Json orNull(const std::optional<QString> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

// The id and name come from a nested "device" object when there is one, else from the top level;
// localNetworkOnly is always read from the top level. Fields are filled in order, so an exception
// on a later one leaves the earlier ones set.
void readStatusDocument(const QByteArray &bytes, Observation &seen)
{
    // The decoded text is thrown away; decoding runs only to learn whether the bytes are valid
    // UTF-8 before they are parsed.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(bytes);
    if (decoder.hasError())
        throw FormatError(QStringLiteral("Response body is not valid UTF-8."));
    const Json document = parseJson(bytes);
    // Valid JSON that is not an object sets no error, but the empty fields make run() report
    // "failed".
    if (!document.is_object())
        return;
    const Json *device = readOptionalObject(document, "device");
    const Json &source = device ? *device : document;
    seen.deviceId = readOptionalString(source, "id");
    seen.deviceName = readOptionalString(source, "name");
    seen.localNetworkOnly = readOptionalBool(document, "localNetworkOnly");
}

// GET the status document over the thread's peer network manager (no proxy,
// no redirects) with a connection time-out, an overall deadline and a body
// cap. Failures end up in `error`; what was read before a failure stays.
QCoro::Task<Observation> fetchStatus(QUrl url)
{
    Observation seen;
    QNetworkAccessManager &manager = peerNetworkManager();
    QNetworkRequest request(url);
    // A redirect is recorded as its own status, for example 302, and not followed, because only
    // the original host went through isLanProbeHost().
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader("Connection", "close");

    // Shared by the signal handlers and this coroutine; each handler's copy of the pointer keeps
    // it alive for as long as the handler may run.
    struct State
    {
        QByteArray received;
        std::optional<QString> failure;
        Completer<void> finished;
    };
    auto state = std::make_shared<State>();
    const std::unique_ptr<QNetworkReply, ReplyRelease> reply(manager.get(request));
    QNetworkReply *raw = reply.get();
    // The first failure wins, so a later one cannot replace its text. The text is set before the
    // abort because aborting a reply finishes it, and the code after the wait decides by this
    // text.
    const auto fail = [state, raw](const QString &text) {
        if (!state->failure)
            state->failure = text;
        abortReply(raw);
    };
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    QObject::connect(&connectTimer, &QTimer::timeout, raw,
                     [fail] { fail(QStringLiteral("Connection timed out.")); });
    QTimer deadlineTimer;
    deadlineTimer.setSingleShot(true);
    QObject::connect(&deadlineTimer, &QTimer::timeout, raw,
                     [fail] { fail(QStringLiteral("The target did not answer in time.")); });
    // Either signal shows that the connection stands, so only the connection timer stops. The
    // deadline timer keeps running and still covers a target that goes silent afterwards.
    QObject::connect(raw, &QNetworkReply::requestSent, &connectTimer, &QTimer::stop);
    QObject::connect(raw, &QNetworkReply::metaDataChanged, &connectTimer, &QTimer::stop);
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [state, raw, fail] {
        state->received += raw->readAll();
        // The cap is tested as data arrives, so an endless body is cut off early. Exactly 65536
        // bytes pass; one more aborts.
        if (state->received.size() > LanGameNetworkProbe::maxStatusBytes)
            fail(QStringLiteral("Response body is too large."));
    });
    QObject::connect(raw, &QNetworkReply::finished, raw, [state] { state->finished.complete(); });
    connectTimer.start(LanGameNetworkProbe::connectTimeout);
    deadlineTimer.start(LanGameNetworkProbe::fetchDeadline);
    // Covers a reply that had already finished before the handlers were connected, whose signal
    // would otherwise be missed.
    if (raw->isFinished())
        state->finished.complete();
    co_await state->finished;

    // Read before the failure check, so a body that times out or grows too large is still reported
    // with the status that came before it.
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        seen.httpStatus = status.toInt();
    if (state->failure) {
        seen.error = *state->failure;
        co_return seen;
    }
    // No status means that no HTTP answer arrived, so the network error is the reason. With a
    // status, even a 404 body goes on to be parsed.
    if (!seen.httpStatus) {
        seen.error = raw->errorString();
        co_return seen;
    }
    // Picks up bytes not yet taken by the readyRead handler, which is why the cap is tested again
    // below.
    state->received += raw->readAll();
    try {
        if (state->received.size() > LanGameNetworkProbe::maxStatusBytes)
            throw VantrelError(QStringLiteral("Response body is too large."));
        readStatusDocument(state->received, seen);
    } catch (const std::exception &error) {
        // Kept as text and not rethrown, so that run() can sign a failed observation too.
        seen.error = errorText(error);
    }
    co_return seen;
}

HttpRouteError refusal(const char *code)
{
    return HttpRouteError(400, QLatin1String(code));
}

} // namespace

// Decides on the host text alone, without a name lookup. Loopback is ruled out first, then names
// and IPv6 link-local hosts are accepted by their text, and what remains must be an IPv4 address
// in an accepted range.
bool LanGameNetworkProbe::isLanProbeHost(const QString &rawHost)
{
    const QString host = rawHost.toLower();
    if (host == u"localhost" || host == u"::1" || host.startsWith(u"127."))
        return false;
    if (host.endsWith(u".local") || host.startsWith(u"fe80:"))
        return true;
    // A plain dotted quad only: no short or octal forms that a resolver might
    // read as another address.
    const QStringList parts = host.split(u'.');
    if (parts.size() != 4)
        return false;
    quint32 value = 0;
    for (const QString &part : parts) {
        bool ok = false;
        // QChar::isDigit also accepts digits of other scripts, hence the extra limit to ASCII.
        // Signs, blanks and empty parts fail here as well.
        const bool digits = !part.isEmpty() && part.size() <= 3 &&
                            std::all_of(part.begin(), part.end(),
                                        [](QChar c) { return c.isDigit() && c.unicode() < 128; });
        const int octet = part.toInt(&ok);
        if (!digits || !ok || octet > 255)
            return false;
        value = (value << 8) | quint32(octet);
    }
    // The cloud metadata address is link-local, and never a LAN peer.
    if (host == u"169.254.169.254")
        return false;
    const QHostAddress address(value);
    return isPrivateIpv4(address) || address.isLinkLocal();
}

std::optional<QUrl> LanGameNetworkProbe::webStatusUrlFor(const QString &targetEndpoint)
{
    const QString text = targetEndpoint.contains(u"://")
                             ? targetEndpoint
                             : QStringLiteral("http://") + targetEndpoint;
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"http" || url.host().isEmpty() || url.port() < 0 ||
        !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() ||
        (!url.path().isEmpty() && url.path() != u"/"))
        return std::nullopt;
    if (!isLanProbeHost(url.host()))
        return std::nullopt;
    url.setPath(QStringLiteral("/web/status"));
    return url;
}

// The steps run in a fixed order: fields, collector id, target address, signing key, then the
// fetch. A request that could not be signed therefore never reaches the target.
QCoro::Task<Json> LanGameNetworkProbe::run(DeviceIdentity collector, Json request, QString purpose)
{
    QHash<QString, QString> fields;
    for (const char *name : fieldNames) {
        const QString value = readOptionalString(request, name).value_or(QString()).trimmed();
        if (value.isEmpty())
            throw refusal("target_probe_required");
        fields.insert(QLatin1String(name), value);
    }
    const auto field = [&fields](const char *name) { return fields.value(QLatin1String(name)); };
    // The request must name this very device, since the receipt is signed in its name.
    if (field("collectorDeviceId") != collector.id)
        throw refusal("collector_mismatch");
    const auto url = webStatusUrlFor(field("targetEndpoint"));
    if (!url)
        throw refusal("invalid_lan_target");
    const QString signingKey = collector.signingPublicKey.value_or(QString()).trimmed();
    if (signingKey.isEmpty() || !collector.hasSigningKeyPair())
        throw refusal("signing_key_unavailable");

    QElapsedTimer stopwatch;
    stopwatch.start();
    const Observation seen = co_await fetchStatus(*url);
    const qint64 elapsedMs = stopwatch.elapsed();
    // An empty optional equals no value, so a missing status, id or flag counts as a failure. A
    // 200 from a device with another id fails too.
    const bool ok = seen.httpStatus == 200 && seen.deviceId == field("targetDeviceId") &&
                    seen.localNetworkOnly == true;
    const char *result = ok ? "ok" : "failed";
    const QString probeUrl = url->toString();
    const Json httpStatus = seen.httpStatus ? Json(*seen.httpStatus) : Json(nullptr);
    const Json flag = seen.localNetworkOnly ? Json(*seen.localNetworkOnly) : Json(nullptr);

    // This object is what gets signed. The elapsed time, the device name and the error text go
    // only into "probe" below and are not covered by the signature.
    Json payload = Json::object();
    payload["purpose"] = purpose;
    payload["version"] = 1;
    payload["runId"] = field("runId");
    payload["scenarioId"] = field("scenarioId");
    payload["collectorDeviceId"] = collector.id;
    payload["collectorEndpoint"] = field("collectorEndpoint");
    payload["targetDeviceId"] = field("targetDeviceId");
    payload["targetEndpoint"] = field("targetEndpoint");
    payload["probeDirection"] = field("probeDirection");
    payload["probeChallengeNonce"] = field("probeChallengeNonce");
    payload["targetProbePath"] = "/web/status";
    payload["targetProbeUrl"] = probeUrl;
    payload["httpStatus"] = httpStatus;
    payload["responseDeviceId"] = orNull(seen.deviceId);
    payload["responseLocalNetworkOnly"] = flag;
    payload["result"] = result;
    payload["observedAt"] = QDateTime::currentDateTimeUtc();

    // The payload must not change after this point: the receipt carries it along with its hash and
    // signature, and a later edit would make them disagree.
    const auto signature = collector.signCanonicalJson(payload);
    if (!signature || signature->isEmpty())
        throw refusal("signing_key_unavailable");

    Json probe = Json::object();
    probe["direction"] = field("probeDirection");
    probe["targetDeviceId"] = field("targetDeviceId");
    probe["targetEndpoint"] = field("targetEndpoint");
    probe["probePath"] = "/web/status";
    probe["probeUrl"] = probeUrl;
    probe["httpStatus"] = httpStatus;
    probe["elapsedMs"] = elapsedMs;
    probe["responseDeviceId"] = orNull(seen.deviceId);
    probe["responseDeviceName"] = orNull(seen.deviceName);
    probe["responseLocalNetworkOnly"] = flag;
    probe["result"] = result;
    // Unlike the other fields, which turn into null, the error key is left out when there is none.
    if (seen.error)
        probe["error"] = *seen.error;

    Json receipt = Json::object();
    receipt["algorithm"] = signedPayloadAlgorithm;
    receipt["payload"] = payload;
    receipt["payloadSha256"] = QString::fromLatin1(crypto::sha256(canonicalJson(payload)).toHex());
    receipt["signature"] = *signature;
    receipt["signingPublicKey"] = signingKey;

    Json answer = Json::object();
    answer["status"] = result;
    answer["appOriginNetworkProbe"] = true;
    answer["collector"] = Json{{"id", collector.id},
                               {"name", collector.name},
                               {"platform", collector.platform},
                               {"version", 2}};
    answer["probe"] = probe;
    answer["collectorProbeReceipt"] = receipt;
    co_return answer;
}

} // namespace vantrel
