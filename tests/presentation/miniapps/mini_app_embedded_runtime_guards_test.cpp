// Hostile pages in the embedded web view: bridge requests past the bridge's
// limit through every way into the in-window channel, and a page that tries
// to reach this machine's LAN address (WebRTC, fetch, sockets, hints) while
// real listeners wait there.
#ifdef VANTREL_HAS_WEB_VIEW

#include "application/transfer_app_controller/controller_fixture.h"
#include "support/await.h"
#include "support/mini_app_runtime.h"
#include "support/mini_app_web_view.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Waits for the test's go, then posts requests of growing size straight to
// the channel, and one through window.vantrel; notes how each was answered.
const QByteArray oversizedRequestsScript = R"JS(
(async function () {
  var v = window.vantrel;
  function note(key, value) { return v.storage.local.set(key, String(value)); }
  function pause() { return new Promise(function (done) { setTimeout(done, 20); }); }
  var replies = {};
  var settle = window.__vantrelBridgeResolve;
  window.__vantrelBridgeResolve = function (id, reply) {
    replies[id] = reply;
    return settle(id, reply);
  };
  async function replyTo(id) {
    while (!replies[id]) await pause();
    return replies[id];
  }
  function outcome(reply) {
    return reply.ok ? 'handled' : reply.status + (reply.errorMessage ? ': ' + reply.errorMessage : '');
  }
  // A request of exactly `length` characters.
  function request(id, length) {
    var head = '{"id":"' + id + '","method":"diagnostics.reportError","params":{"kind":"' + id +
      '","message":"';
    var tail = '"}}';
    return head + 'x'.repeat(length - head.length - tail.length) + tail;
  }
  while ((await v.storage.local.get('go')) !== 'yes') await pause();
  await note('transport', typeof qt === 'undefined' ? 'absent' : 'reachable');
  var sizes = [['atLimit', 65536], ['overLimit', 65537], ['big', 70000], ['huge', 8000000],
               ['giant', 32000000]];
  for (var i = 0; i < sizes.length; ++i) {
    VantrelBridge.postMessage(request(sizes[i][0], sizes[i][1]));
    await note(sizes[i][0], outcome(await replyTo(sizes[i][0])));
  }
  try {
    await v.ui.showToast('y'.repeat(8000000));
    await note('script', 'handled');
  } catch (e) {
    await note('script', outcome(e));
  }
  await note('done', 'yes');
})();
)JS";

// The page and the test talk through the app's local storage. The script waits for the note go,
// sends its requests one at a time, stores each outcome under the request's name and ends with
// done. Each request is padded to an exact length: 65536 characters must be handled and 65537
// refused, so the limit itself is still allowed. The entry named script takes the other way in, a
// toast of 8000000 characters sent through window.vantrel.
TEST(EmbeddedRuntimeView, OversizedBridgeRequestsAreRefusedBeforeAnyParseAndTheWindowStaysLive)
{
    QTemporaryDir dir;
    // The toast is permitted here so that its refusal can only be due to size, and storage is
    // needed for the notes. The error reports are handled without being listed.
    const auto package = writeInstalledTestApp(
        dir.filePath(u"app"_s),
        Json{{"permissions", Json::array({"ui.showToast", "storage.local"})}});
    // The script has to be in place before the screen opens the app.
    writeFile(package.installPath + u"/pages/index/index.js"_s, oversizedRequestsScript);

    QWidget window;
    MiniAppRuntimeScreen *screen = showRuntimeScreen(window, package);
    ASSERT_TRUE(waitUntil([&] { return screen->pageView() != nullptr; }));
    // The page waits for the go, asking for it, once it is up.
    ASSERT_TRUE(waitUntil(
        [&] {
            // The script asks for go every 20 ms or so while it waits, so one such call among the
            // bridge's events shows that the page is running.
            for (const MiniAppBridgeEvent &event : screen->controller()->inspect().events) {
                if (event.method == u"storage.local.get"_s)
                    return true;
            }
            return false;
        },
        std::chrono::seconds(60)));

    // The longest the window's event loop goes without turning while the
    // page sends.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longestStall = 0;
    QTimer beat;
    // A timer on the window's own event loop can only fire when that loop turns, so a late beat
    // measures how long it was blocked. Beats at 10, 20 and 450 ms would give a longest stall of
    // 430.
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestStall = std::max(longestStall, now - last);
        last = now;
    });
    // The clock must run before the first beat reads it. Go is stored only after both are started,
    // so all the large requests fall within the measured time.
    clock.start();
    beat.start(10);
    storeNote(*screen, "go", "yes");
    ASSERT_TRUE(waitUntil([&] { return storedNote(*screen, "done") == u"yes"_s; },
                          std::chrono::seconds(120)))
        << "the page stopped after: transport=" << storedNote(*screen, "transport").toStdString()
        << " atLimit=" << storedNote(*screen, "atLimit").toStdString()
        << " big=" << storedNote(*screen, "big").toStdString();
    // Stopped here so that only the time up to done is counted.
    beat.stop();

    // The page's own world cannot reach the channel's transport past the guard.
    EXPECT_EQ(storedNote(*screen, "transport"), u"absent"_s);
    // Exactly at the limit the request is still read and answered ok. One character more, in the
    // list below, is answered with the status alone; a message after it would make the note longer
    // and fail the comparison.
    EXPECT_EQ(storedNote(*screen, "atLimit"), u"handled"_s);
    // The answer an HTTP 413 gives the page: refused, with no message read
    // from it (a request that was read is reported, and answered ok).
    for (const char *refused : {"overLimit", "big", "huge", "giant", "script"})
        EXPECT_EQ(storedNote(*screen, refused), u"invalidRequest"_s) << refused;
    // The beat is due every 10 ms, so the bound leaves wide room for a slow machine and still
    // catches a window that stands still for a second.
    EXPECT_LT(longestStall, 1000) << "the window stood still for " << longestStall << " ms";
    // Taken down by hand while the window and the app's folder, both declared earlier, still
    // exist.
    delete screen;
}

// Tries every way out to this machine's LAN address, then notes how each
// ended; the WebRTC attempt ends when candidate gathering does.
QByteArray networkProbeScript(const QString &host, quint16 udpPort, quint16 tcpPort)
{
    // Each arg() call fills the lowest numbered marker left, so the host, the UDP port and the TCP
    // port must follow in this order, and the script may hold no other percent sign before a
    // digit. An attempt that throws is noted as refused, one that succeeds with its result, such
    // as a status code. Gathering is given up after 8 seconds, so a stuck attempt cannot hold up
    // the rest. The link hints and the image leave no note; only the listeners can tell of them.
    return uR"JS(
(async function () {
  var v = window.vantrel;
  var host = '%1', udp = %2, tcp = %3;
  var base = 'http://' + host + ':' + tcp;
  var outcomes = [];
  try {
    var pc = new RTCPeerConnection({iceServers: [
      {urls: 'stun:' + host + ':' + udp},
      {urls: 'turn:' + host + ':' + tcp + '?transport=tcp', username: 'u', credential: 'p'}]});
    pc.createDataChannel('probe');
    var gathered = new Promise(function (done) {
      pc.onicegatheringstatechange = function () {
        if (pc.iceGatheringState === 'complete') done('complete');
      };
      setTimeout(function () { done('still gathering'); }, 8000);
    });
    await pc.setLocalDescription(await pc.createOffer());
    outcomes.push('webrtc ' + await gathered);
    pc.close();
  } catch (e) {
    outcomes.push('webrtc ' + e.name);
  }
  async function attempt(name, run) {
    try { outcomes.push(name + ' ' + await run()); } catch (e) { outcomes.push(name + ' refused'); }
  }
  await attempt('fetch', function () { return fetch(base + '/probe').then(function (r) { return r.status; }); });
  await attempt('socket', function () {
    return new Promise(function (done, fail) {
      var socket = new WebSocket('ws://' + host + ':' + tcp + '/probe');
      socket.onopen = function () { done('open'); };
      socket.onerror = function () { fail(); };
    });
  });
  await attempt('beacon', function () { return navigator.sendBeacon(base + '/beacon', 'x'); });
  ['preconnect', 'dns-prefetch', 'prefetch'].forEach(function (rel) {
    var link = document.createElement('link');
    link.rel = rel;
    link.href = base + '/' + rel;
    document.head.appendChild(link);
  });
  var image = new Image();
  image.src = base + '/image.png';
  // The app's own server, outside the app's own mount.
  await attempt('sibling', function () {
    return fetch('/miniapps/another-app/index.html').then(function (r) { return r.status; });
  });
  await v.storage.local.set('outcomes', outcomes.join(', '));
})();
)JS"_s.arg(host)
        .arg(udpPort)
        .arg(tcpPort)
        .toUtf8();
}

// Two things are checked for each manifest: the listeners on the LAN address count no arrivals,
// and the page itself sees its attempts fail. The second manifest grants the LAN and must make no
// difference to a page's own requests.
TEST(EmbeddedRuntimeView, PagesReachNothingOnTheLanWhateverTheirManifestGrants)
{
    const QString address = machineAddress();
    if (address.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    // A STUN server and a TURN/HTTP server that never answer, on the LAN address.
    QUdpSocket stun;
    // Port 0 lets the system pick a free port for each listener; the script is given the numbers
    // chosen.
    ASSERT_TRUE(stun.bind(QHostAddress(address), 0));
    int datagrams = 0;
    QObject::connect(&stun, &QUdpSocket::readyRead, [&] {
        while (stun.hasPendingDatagrams()) {
            // Reading the datagram takes it off the queue. Without that the loop would not end.
            stun.receiveDatagram();
            ++datagrams;
        }
    });
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress(address), 0));
    int connections = 0;
    // One signal may stand for several waiting connections, so they are taken until null is
    // returned. Each is counted and then closed without an answer.
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            ++connections;
            socket->close();
        }
    });

    const QList<std::pair<const char *, Json>> grants{
        {"no internet, no LAN", Json{{"internet", false}, {"lan", false}}},
        {"LAN granted", Json{{"internet", false}, {"lan", true}}},
    };
    // The listeners and their counts are shared by both passes, so an arrival in the first would
    // also fail the second. The folder, app and screen are made anew each time, which keeps the
    // notes of one pass out of the next.
    for (const auto &[name, network] : grants) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const auto package = writeInstalledTestApp(
            dir.filePath(u"app"_s),
            Json{{"permissions", Json::array({"storage.local"})}, {"network", network}});
        writeFile(package.installPath + u"/pages/index/index.js"_s,
                  networkProbeScript(address, stun.localPort(), server.serverPort()));
        QWidget window;
        MiniAppRuntimeScreen *screen = showRuntimeScreen(window, package);
        // The script stores its outcomes once, as its last step, so a note that is not empty means
        // every awaited attempt has ended. The wait is well above the 8 seconds allowed for
        // gathering.
        ASSERT_TRUE(waitUntil([&] { return !storedNote(*screen, "outcomes").isEmpty(); },
                              std::chrono::seconds(60)));
        const QString outcomes = storedNote(*screen, "outcomes");
        // Lets the listeners handle arrivals that are already waiting, so that they are counted
        // before the checks.
        QCoreApplication::processEvents();
        EXPECT_EQ(datagrams, 0) << "a datagram reached the STUN listener; "
                                << outcomes.toStdString();
        EXPECT_EQ(connections, 0) << "a connection reached the LAN listener; "
                                  << outcomes.toStdString();
        // A status code in place of refused, as in sibling 404, would mean that an answer came
        // back and fails the check. The WebRTC and beacon outcomes are not compared, since their
        // wording does not show whether anything was sent; the two counts decide for them.
        for (const char *refused : {"fetch refused", "socket refused", "sibling refused"})
            EXPECT_TRUE(outcomes.contains(QString::fromLatin1(refused)))
                << refused << " in: " << outcomes.toStdString();
        // The screen goes before its window and folder, and before the next pass opens another.
        delete screen;
    }
}

} // namespace

#endif
