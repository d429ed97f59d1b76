// libFuzzer harness for the local HTTP service as a peer or a browser reaches
// it: request heads and bodies through HttpRequestParser, then the service's
// route table (every route but the network probes, which fetch from the
// network), all without sockets. Any bytes must end in a reply or a refusal:
// no crash, no hang, no unbounded memory, no undefined behaviour.
//
// The input is one or more HTTP/1.1 requests back to back; each is read as
// its own connection from 192.168.1.20 to one service made for the input, so
// that an offer can be followed by its uploads. Every request must be
// answered. Three harness conventions let the fuzzer past what it cannot
// forge:
// - a first line "#fuzz <words>" sets up the receiver: "pin" (untrusted
//   senders need the receive PIN "1234"), "trusted" (the client device, id
//   "fuzz-c", is trusted), "ask" (offers wait for the user, who accepts) and
//   "reject" (... who rejects); otherwise every offer is accepted at once;
// - "$UPLOAD", "$DOWNLOAD" and "$ARCHIVE" in a request target, header or body
//   stand for the tokens of a browser upload link, a download link of a
//   small file (password "secret") and a download link of an archive, made
//   for the input;
// - a JSON body whose "encryptedPayload" is {"seal": X} has X sealed from the
//   client identity for the route's purpose, and a PUT with the header
//   "X-Fuzz-Seal" has its body sealed as the chunk at its offset, so the
//   fuzzer reaches what sealed requests carry.
// Built and run by cmake/VantrelFuzz.cmake and scripts/fuzz.
#include "fuzz_support.h"
#include "infrastructure/http/http_reply.h"
#include "infrastructure/http/http_request.h"
#include "infrastructure/http/http_request_parser.h"
#include "infrastructure/peer/local_http_server.h"
#include "infrastructure/peer/secure_transfer_codec.h"
#include "infrastructure/peer/workspace/download_byte_range.h"
#include "platform/base64url.h"
#include "platform/json.h"
#include "platform/text_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace vantrel;

namespace {

constexpr int maxRequests = 8;
const QString pinSalt = QStringLiteral("00112233445566778899aabbccddeeff");

struct Setup
{
    bool pin = false;
    bool trusted = false;
    bool ask = false;
    bool reject = false;
};

// Reads and drops the "#fuzz" line.
Setup readSetup(QByteArrayView &input)
{
    Setup setup;
    if (!input.startsWith("#fuzz"))
        return setup;
    const qsizetype end = input.indexOf('\n');
    const QByteArray line = input.first(end < 0 ? input.size() : end).toByteArray();
    input = end < 0 ? QByteArrayView() : input.sliced(end + 1);
    for (const QByteArray &word : line.split(' ')) {
        setup.pin |= word == "pin";
        setup.trusted |= word == "trusted";
        setup.ask |= word == "ask";
        setup.reject |= word == "reject";
    }
    return setup;
}

LocalHttpServer::Arguments argumentsFor(const Setup &setup, const QString &folder)
{
    LocalHttpServer::Arguments arguments;
    arguments.identity = fuzz::receiverIdentity();
    arguments.receiveDirectory = folder;
    arguments.batchReceivePolicy =
        setup.ask || setup.reject ? BatchReceivePolicy::askOnce : BatchReceivePolicy::acceptAll;
    if (setup.pin) {
        arguments.receivePinHash = pinDigest(QStringLiteral("1234"), pinSalt);
        arguments.receivePinSalt = pinSalt;
        arguments.requirePinForUntrustedDevices = true;
    }
    if (setup.trusted) {
        TrustedDevice trusted;
        trusted.id = fuzz::senderIdentity().id;
        trusted.name = fuzz::senderIdentity().name;
        trusted.publicKey = fuzz::senderIdentity().publicKey;
        arguments.trustedDevices.append(trusted);
    }
    for (const LanGameRoute &route : lanGameRoutes()) {
        arguments.snapshotProviders[route.game] = [](const std::optional<QString> &,
                                                     const std::optional<QString> &) {
            return std::optional<Json>(Json{{"type", "room"}, {"protocolVersion", 1}});
        };
    }
    arguments.instanceId = fuzz::receiverIdentity().instanceId;
    return arguments;
}

// The envelope purpose of a JSON route, or nothing.
std::optional<QString> purposeOf(const QString &path)
{
    if (path == u"/message")
        return purpose::message;
    if (path == u"/call/signal")
        return purpose::callSignal;
    if (path == u"/group-call/signal")
        return purpose::groupCallSignal;
    if (path == u"/annotation/event")
        return purpose::annotationEvent;
    for (const LanGameRoute &route : lanGameRoutes()) {
        if (path == route.path)
            return route.framePurpose;
    }
    return std::nullopt;
}

// Seals {"seal": X} in a JSON body; any other body stays as it is.
QByteArray sealJsonBody(const QByteArray &body, const QString &path)
{
    const auto purpose = purposeOf(path);
    if (!purpose)
        return body;
    try {
        Json json = parseJson(body);
        Json *envelope = json.is_object() && json.contains("encryptedPayload")
                             ? &json["encryptedPayload"]
                             : nullptr;
        if (!envelope || !envelope->is_object() || !envelope->contains("seal") ||
            !(*envelope)["seal"].is_object())
            return body;
        *envelope = SecureTransferCodec::encryptJson(fuzz::senderIdentity(), *purpose,
                                                     fuzz::receiverIdentity().publicKey,
                                                     (*envelope)["seal"]);
        return compactJson(json);
    } catch (const std::exception &) {
        return body;
    }
}

// Seals a chunk upload's body and writes the envelope's headers.
QByteArray sealChunk(HttpRequestHead &head, const QByteArray &body)
{
    const QString taskId = head.segments.value(2);
    const qint64 offset = head.header("X-Vantrel-Offset").value_or("0").toLongLong();
    const EncryptedPayload sealed = SecureTransferCodec::encryptBytes(
        fuzz::senderIdentity(), body, purpose::fileChunk(taskId, offset),
        fuzz::receiverIdentity().publicKey);
    const auto setHeader = [&](const QByteArray &name, const QByteArray &value) {
        head.headers.append({name, value});
    };
    setHeader("X-Vantrel-Encrypted", "1");
    setHeader("X-Vantrel-Algorithm", transferEnvelopeAlgorithm);
    setHeader("X-Vantrel-Nonce", base64UrlEncode(sealed.nonce).toLatin1());
    setHeader("X-Vantrel-Mac", base64UrlEncode(sealed.mac).toLatin1());
    return sealed.cipherText;
}

// The browser links an input names, made for it.
struct Links
{
    QList<QPair<QByteArray, QByteArray>> tokens;

    Links(LocalHttpServer &server, const QByteArray &input, const QString &folder)
    {
        const auto add = [&](const QByteArray &marker, std::optional<QString> token) {
            if (token)
                tokens.append({marker, token->toLatin1()});
        };
        if (input.contains("$UPLOAD"))
            add("$UPLOAD", fuzz::resultOf(server.createWebUploadToken()));
        if (!input.contains("$DOWNLOAD") && !input.contains("$ARCHIVE"))
            return;
        const QString file = QDir(folder).filePath(QStringLiteral("shared/notes.txt"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile notes(file);
        if (!notes.open(QIODevice::WriteOnly) || notes.write("hello, browser") < 0)
            return;
        notes.close();
        if (input.contains("$DOWNLOAD"))
            add("$DOWNLOAD",
                fuzz::resultOf(server.createWebDownloadToken(file, QStringLiteral("secret"))));
        if (input.contains("$ARCHIVE"))
            add("$ARCHIVE", fuzz::resultOf(server.createWebDownloadArchiveToken(
                                {file, QFileInfo(file).absolutePath()},
                                QStringLiteral("bundle.zip"), QString())));
    }

    QByteArray apply(QByteArray bytes) const
    {
        for (const auto &[marker, token] : tokens)
            bytes.replace(marker, token);
        return bytes;
    }

    void apply(HttpRequestHead &head) const
    {
        if (tokens.isEmpty())
            return;
        head.setTarget(apply(head.target));
        for (auto &header : head.headers)
            header.second = apply(header.second);
    }
};

bool isNetworkProbe(const HttpRequestHead &head)
{
    return head.path.endsWith(u"/network-probe");
}

// One request from the front of `input`, which keeps what follows it. False
// when nothing more can be read.
bool serveOne(const HttpRouter &router, const Links &links, QByteArrayView &input)
{
    HttpRequestParser parser;
    // Bytes arrive in pieces of a size the input decides, as from a socket.
    const qsizetype stride = 1 + input.size() % 251;
    QByteArray inbox;
    qsizetype offered = 0;
    const auto refill = [&] {
        const qsizetype take = qMin(stride, input.size() - offered);
        inbox.append(input.sliced(offered, take).toByteArray());
        offered += take;
        return take > 0;
    };

    HttpRequestParser::Result result;
    while (true) {
        if (inbox.isEmpty() && !refill())
            return false;
        result = parser.feed(inbox);
        inbox.remove(0, result.consumed);
        if (result.status == HttpRequestParser::Status::Bad)
            return false;
        if (result.status == HttpRequestParser::Status::HeadReady)
            break;
        if (!refill())
            return false;
    }

    HttpRequestHead head = parser.head();
    QByteArray body;
    bool complete = parser.isDone();
    QString failure;
    while (!complete) {
        if (inbox.isEmpty() && !refill()) {
            failure = QStringLiteral("Connection closed.");
            break;
        }
        result = parser.feed(inbox);
        inbox.remove(0, result.consumed);
        if (result.status == HttpRequestParser::Status::Bad) {
            failure = parser.errorText();
            break;
        }
        body += result.body;
        complete = result.status == HttpRequestParser::Status::Done;
        if (result.status == HttpRequestParser::Status::NeedMore && !refill()) {
            failure = QStringLiteral("Connection closed.");
            break;
        }
    }
    // What the parser did not take belongs to the next request.
    input = input.sliced(offered - inbox.size());

    if (isNetworkProbe(head))
        return failure.isEmpty();
    links.apply(head);
    body = links.apply(body);
    // Range headers are read before the link's file is sent.
    DownloadByteRange::parse(head.header("Range"), 14);
    if (head.method == u"PUT" && head.header("X-Fuzz-Seal"))
        body = sealChunk(head, body);
    else
        body = sealJsonBody(body, head.path);

    auto request = std::make_shared<HttpRequest>(head, QHostAddress(QStringLiteral("192.168.1.20")),
                                                 quint16(50123));
    auto reply = std::make_shared<HttpReply>(nullptr);
    QCoro::Task<void> handling = router.handle(request, reply);
    request->appendBody(body);
    if (failure.isEmpty())
        request->finishBody();
    else
        request->abort(failure);
    fuzz::runToEnd(std::move(handling));
    // Every request is answered by its route or by the router.
    if (!reply->hasStarted()) {
        std::fprintf(stderr, "fuzz: %s %s ended without a reply\n", qPrintable(head.method),
                     head.target.constData());
        std::abort();
    }
    // FUZZ_VERBOSE=1 shows what each request came to, for writing seeds.
    static const bool verbose = qEnvironmentVariableIsSet("FUZZ_VERBOSE");
    if (verbose)
        std::fprintf(stderr, "%s %s -> %d\n", qPrintable(head.method), head.target.constData(),
                     reply->status());
    return failure.isEmpty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::ensureApplication();
    const QByteArray bytes = fuzz::bytesOf(data, size);
    QByteArrayView input = bytes;
    const Setup setup = readSetup(input);

    QTemporaryDir folder;
    if (!folder.isValid())
        return 0;
    {
        LocalHttpServer server(argumentsFor(setup, folder.path()));
        QObject::connect(&server, &LocalHttpServer::transferUpdated, &server,
                         [&server, setup](const FileTransferTask &task) {
                             if (task.status != FileTransferStatus::awaitingDecision)
                                 return;
                             // The user answers on a later turn, as from a dialog.
                             const QString id = task.id;
                             QMetaObject::invokeMethod(
                                 &server,
                                 [&server, id, setup] {
                                     if (setup.reject)
                                         server.rejectTransfer(id);
                                     else
                                         server.acceptTransfer(id);
                                 },
                                 Qt::QueuedConnection);
                         });
        const Links links(server, bytes, folder.path());
        for (int i = 0; i < maxRequests && !input.isEmpty(); ++i) {
            if (!serveOne(server.router(), links, input))
                break;
            fuzz::settle();
        }
    }
    fuzz::settle();
    return 0;
}
