// A mini app's page in the embedded web view, on the offscreen platform: its
// script calls the bridge through the native channel and tries what the
// view must not allow.
#ifdef VANTREL_HAS_WEB_VIEW

#include "presentation/miniapps/mini_app_embedded_runtime_view.h"
#include "presentation/miniapps/mini_app_runtime_screen.h"
#include "support/await.h"
#include "support/mini_app_runtime.h"
#include "support/mini_app_web_view.h"
#include "support/temp_folder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// The page records what happened in the app's storage, which the test reads
// from the controller.
const QByteArray probeScript = R"JS(
(async function () {
  var v = window.vantrel;
  function note(key, value) { return v.storage.local.set(key, value); }
  await note('channel', typeof VantrelBridge === 'object' ? 'native' : 'none');
  await note('seen', 'yes');
  await note('readBack', await v.storage.local.get('seen'));
  try { await v.room.create({}); await note('room', 'allowed'); }
  catch (e) { await note('room', e.status + ': ' + e.errorMessage); }
  var opened = window.open('http://127.0.0.1:9/elsewhere');
  await note('window', opened ? 'made' : 'none');
  var clip = 'none';
  try { await navigator.clipboard.readText(); clip = 'read'; } catch (e) { clip = 'refused'; }
  await note('clipboard', clip);
  navigator.geolocation.getCurrentPosition(function () { note('location', 'granted'); },
    function () { note('location', 'denied'); });
  setTimeout(function () { note('stayed', 'yes'); }, 300);
  window.location.href = 'http://127.0.0.1:9/away';
})();
)JS";

// The probe script saves one note per finding, and most notes are awaited in turn. The timer
// behind "stayed" is armed just before the script tries to navigate away, so that note shows both
// that the earlier awaited notes were written and that the page outlived the attempt.
TEST(EmbeddedRuntimeView, SampleAppCallsTheBridgeThroughTheChannelAndStaysConfined)
{
    QTemporaryDir dir;
    // storage.local must be granted or the probe could save no notes at all. room.create is left
    // out on purpose, which makes the call in the script fail with the denial text compared below.
    const auto package = writeInstalledTestApp(
        dir.filePath(u"app"_s),
        Json{{"permissions", Json::array({"ui.showToast", "storage.local"})}});
    // Replaces the app's entry script before the screen opens, so the page loads the probe.
    writeFile(package.installPath + u"/pages/index/index.js"_s, probeScript);

    // Declared after the folder, so it is destroyed first and the app's files outlast the widgets
    // that use them.
    QWidget window;
    MiniAppRuntimeScreen *screen = showRuntimeScreen(window, package);
    ASSERT_TRUE(waitUntil([&] { return screen->pageView() != nullptr; }));
    EXPECT_FALSE(screen->isShowingDiagnostics());

    const auto stored = [&](const char *key) { return storedNote(*screen, key); };
    // Starting the web view and loading the page can be slow, hence the long limit. On a timeout
    // the last notes tell how far the script got: an empty channel note means it never reached the
    // bridge.
    ASSERT_TRUE(waitUntil([&] { return !stored("stayed").isEmpty(); }, std::chrono::seconds(60)))
        << "the page's script did not finish; last notes: channel="
        << stored("channel").toStdString() << " window=" << stored("window").toStdString();
    EXPECT_EQ(stored("channel"), u"native"_s);
    EXPECT_EQ(stored("readBack"), u"yes"_s);
    EXPECT_EQ(stored("room"), u"denied: Mini app permission room.create is not granted."_s);
    EXPECT_EQ(stored("window"), u"none"_s);
    EXPECT_EQ(stored("clipboard"), u"refused"_s);
    // The navigation away was refused: the page is still the app's.
    const auto *view = pageOf(*screen);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->pageUrl(), *screen->runtimeState().launchUri);
    // The geolocation answer arrives through a callback the script does not await, so it may come
    // after "stayed" and needs its own wait.
    ASSERT_TRUE(waitUntil([&] { return !stored("location").isEmpty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(stored("location"), u"denied"_s);
    delete screen;
}

TEST(EmbeddedRuntimeView, LuckyDrawSampleReadsItsNamesThroughTheBridge)
{
    QTemporaryDir dir;
    const auto package = installSampleCopy(u"lucky_draw"_s, dir.filePath(u"lucky_draw"_s));
    QWidget window;
    MiniAppRuntimeScreen *screen = showRuntimeScreen(window, package);
    // The bridge log serves as the evidence here: an event matches when its method is
    // storage.local.get and its message is the key, "names". The sample's own script makes the
    // call, so no probe is needed.
    const auto readNames = [&] {
        for (const MiniAppBridgeEvent &event : screen->controller()->inspect().events) {
            if (event.method == u"storage.local.get"_s && event.message == u"names"_s)
                return true;
        }
        return false;
    };
    // An expectation rather than an assertion, so a timeout still reaches the delete below.
    EXPECT_TRUE(waitUntil(readNames, std::chrono::seconds(60)));
    EXPECT_FALSE(screen->isShowingDiagnostics());
    delete screen;
}

TEST(EmbeddedRuntimeView, OnlyTheAppsOwnMountIsARuntimeAddress)
{
    // An allowed address must agree with this one in scheme, host, port and mount folder. The
    // folder has to match as a whole segment: /miniapps/abcd/ begins with the text /miniapps/abc
    // yet is refused. localhost is refused too, because hosts are compared as written and not by
    // what they resolve to.
    const QUrl launch(u"http://127.0.0.1:4321/miniapps/abc/__vantrel_runtime.html"_s);
    const QList<std::pair<QString, bool>> cases{
        {u"http://127.0.0.1:4321/miniapps/abc/pages/x.html"_s, true},
        {u"http://127.0.0.1:4321/miniapps/abc/__vantrel_runtime.html"_s, true},
        {u"http://127.0.0.1:4321/miniapps/abcd/x.html"_s, false},
        {u"http://127.0.0.1:4321/miniapps/other/x.html"_s, false},
        {u"http://127.0.0.1:4322/miniapps/abc/x.html"_s, false},
        {u"http://localhost:4321/miniapps/abc/x.html"_s, false},
        {u"https://127.0.0.1:4321/miniapps/abc/x.html"_s, false},
        {u"http://user@127.0.0.1:4321/miniapps/abc/x.html"_s, false},
        {u"file:///etc/passwd"_s, false},
        {u"javascript:alert(1)"_s, false},
    };
    for (const auto &[url, allowed] : cases)
        EXPECT_EQ(MiniAppEmbeddedRuntimeView::isRuntimeAddress(launch, QUrl(url)), allowed)
            << url.toStdString();
}

} // namespace

#endif
