/*
 * Sends bridge messages to a runtime controller and compares the complete JSON replies, then reads
 * the controller's state and event log through inspect(). The fixture writes a small installed
 * package into a temporary folder and builds a controller without a room server on it. Most tests
 * hand over parsed messages with handleMessage; others pass raw text to handleJsonMessageAsync, or
 * call startServing first and post to the bridge over HTTP. Storage, rooms and log belong to the
 * controller, so the order of calls inside a test matters, while each test starts with a new one.
 */
#include "application/miniapps/mini_app_runtime_controller.h"
#include "infrastructure/miniapps/mini_app_runtime_file_server.h"
#include "support/await.h"
#include "support/mini_app_runtime.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// What make() grants unless a test passes a shorter list to provoke a denial.
// diagnostics.reportError has no entry here because it is answered without any permission.
const Json allPermissions =
    Json::array({"room.create", "room.join", "room.message", "nearby.discoverPeers",
                 "storage.local", "ui.showToast", "ui.setKeepScreenOn"});

class RuntimeController : public ::testing::Test
{
protected:
    // make() writes to the same "app" folder on every call, so a test that needs a second package
    // brings a temporary folder of its own.
    QTemporaryDir dir;

    // Passes no room server, which keeps the room calls of these tests on the device. An intent
    // given here is acted on by startServing, not by this call.
    std::shared_ptr<MiniAppRuntimeController>
    make(const Json &permissions = allPermissions,
         std::optional<MiniAppRoomLaunchIntent> intent = std::nullopt)
    {
        const auto package =
            writeInstalledTestApp(dir.filePath(u"app"_s), Json{{"permissions", permissions}});
        return defaultMiniAppRuntimeController(package, std::nullopt, intent);
    }

    // The default id is the one ok() also expects by default, so tests name an id only where the
    // id itself matters.
    static Json request(const QString &method, const Json &params = Json::object(),
                        const QString &id = u"r1"_s)
    {
        return Json{{"id", id}, {"method", method}, {"params", params}};
    }
    // Goes straight into the controller, with no text parsing and no HTTP. It therefore works
    // whether or not the controller is serving.
    static Json call(MiniAppRuntimeController &controller, const QString &method,
                     const Json &params = Json::object())
    {
        return controller.handleMessage(request(method, params)).toJson();
    }
    // Replies are compared as whole objects, so an extra field such as a result in a refusal would
    // fail the test. An empty id stands for a request whose own id could not be used.
    static Json refusal(const QString &id, const QString &status, const QString &message)
    {
        return Json{{"id", id}, {"ok", false}, {"status", status}, {"errorMessage", message}};
    }
    static Json ok(const Json &result, const QString &id = u"r1"_s)
    {
        return Json{{"id", id}, {"ok", true}, {"status", "ok"}, {"result", result}};
    }
};

TEST_F(RuntimeController, MalformedRequestsAreAnsweredWithTheirRefusalAndLeaveNoLog)
{
    // With only the toast granted, the storage and room cases below are well formed and supported,
    // and can fail on nothing but their permission.
    auto controller = make(Json::array({"ui.showToast"}));
    const QString badId = u"Bridge message id must be 1-80 safe request characters."_s;
    const QString badMethod = u"Mini app bridge method must be a safe dotted name."_s;
    struct Case
    {
        Json message;
        Json reply;
    };
    // An unusable id (absent, 81 characters, with a blank inside, or a number) is answered with an
    // empty id, while the later refusals echo "r1". A method needs a dotted name starting in lower
    // case to get past the name check: "camera.open" does and is then unsupported, while
    // "showToast" is already refused for its form.
    const QList<Case> cases{
        {Json{{"method", "ui.showToast"}}, refusal({}, u"invalidRequest"_s, badId)},
        {request(u"ui.showToast"_s, {}, QString(81, u'a')),
         refusal({}, u"invalidRequest"_s, badId)},
        {request(u"ui.showToast"_s, {}, u"a b"_s), refusal({}, u"invalidRequest"_s, badId)},
        {Json{{"id", 7}, {"method", "ui.showToast"}}, refusal({}, u"invalidRequest"_s, badId)},
        {request(u"showToast"_s), refusal(u"r1"_s, u"invalidRequest"_s, badMethod)},
        {request(u"UI.showToast"_s), refusal(u"r1"_s, u"invalidRequest"_s, badMethod)},
        {request(u"ui..x"_s), refusal(u"r1"_s, u"invalidRequest"_s, badMethod)},
        {request(u"camera.open"_s),
         refusal(u"r1"_s, u"unsupported"_s, u"Unsupported mini app bridge method."_s)},
        {request(u"storage.local.get"_s, Json{{"key", "k"}}),
         refusal(u"r1"_s, u"denied"_s, u"Mini app permission storage.local is not granted."_s)},
        {request(u"room.poll"_s),
         refusal(u"r1"_s, u"denied"_s, u"Mini app permission room.message is not granted."_s)},
        // Parameters that are no object read as none.
        {Json{{"id", "r1"}, {"method", "ui.showToast"}, {"params", Json::array({"hi"})}},
         refusal(u"r1"_s, u"invalidRequest"_s, u"Toast message must be concise text."_s)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(controller->handleMessage(c.message).toJson(), c.reply) << c.message.dump();
    // Must come before the error report at the end of this test, which is accepted and would add
    // an entry.
    EXPECT_TRUE(controller->inspect().events.isEmpty());

    // Text that breaks off does not parse, while "[1,2]" parses but is no object. The two get
    // different messages, and both replies have an empty id because none could be read.
    const auto notJson = await(controller->handleJsonMessageAsync(u"{\"id\":"_s));
    EXPECT_EQ(notJson.toJson(),
              refusal({}, u"invalidRequest"_s, u"Bridge message must be valid JSON."_s));
    const auto notObject = await(controller->handleJsonMessageAsync(u"[1,2]"_s));
    EXPECT_EQ(notObject.toJson(),
              refusal({}, u"invalidRequest"_s, u"Bridge message must be a JSON object."_s));
    // Surrounding blanks of the id are not part of it.
    const auto trimmed = await(controller->handleJsonMessageAsync(
        u"{\"id\":\" x-1 \",\"method\":\"diagnostics.reportError\"}"_s));
    // The report is accepted although this controller was granted only the toast.
    EXPECT_EQ(trimmed.toJson(), ok(Json{{"reported", true}}, u"x-1"_s));
}

// Whatever carries the page's text (HTTP or the window's channel), a text
// past the bridge's limit is refused as HTTP refuses it, before it is parsed:
// the reply carries the id a request written by the bridge script starts
// with, so the page's call is settled, and nothing else.
TEST_F(RuntimeController, RequestsLongerThanTheBridgeLimitAreRefusedUnread)
{
    auto controller = make();
    // Pads the message with "x" until the whole text is exactly length characters long. For "at"
    // and 65536 the head takes 79 and the tail 3, leaving 65454 of padding. The id doubles as the
    // kind, so the log later shows which request was carried out. All characters are ASCII, so
    // characters and UTF-8 bytes count the same.
    const auto request = [](const QString &id, qsizetype length) -> QString {
        const QString head =
            u"{\"id\":\""_s + id +
            u"\",\"method\":\"diagnostics.reportError\",\"params\":{\"kind\":\""_s + id +
            u"\",\"message\":\""_s;
        const QString tail = u"\"}}"_s;
        return head + QString(length - head.size() - tail.size(), u'x') + tail;
    };
    // Built by hand because this refusal carries no errorMessage, which refusal() would add.
    const Json tooLarge = [](const char *id) {
        return Json{{"id", id}, {"ok", false}, {"status", "invalidRequest"}};
    }("over");
    // The limit is inclusive: 65536 characters are still carried out, and one more is refused.
    EXPECT_EQ(await(controller->handleJsonMessageAsync(request(u"at"_s, 65536))).toJson(),
              ok(Json{{"reported", true}}, u"at"_s));
    EXPECT_EQ(await(controller->handleJsonMessageAsync(request(u"over"_s, 65537))).toJson(),
              tooLarge);
    // Thirty-two million characters answer at once: nothing of them is read
    // beyond the id at their start.
    const QString giant = request(u"over"_s, 32'000'000);
    // Started only after the giant text exists, so the time to build it is not counted.
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(await(controller->handleJsonMessageAsync(giant)).toJson(), tooLarge);
    EXPECT_LT(clock.elapsed(), 250);
    // Without an id where the bridge script writes it, the refusal has none.
    const QString unnamed = u"{\"method\":\"ui.showToast\",\"id\":\"late\",\"x\":\""_s +
                            QString(70000, u'x') + u"\"}"_s;
    EXPECT_EQ(await(controller->handleJsonMessageAsync(unnamed)).toJson(),
              (Json{{"id", ""}, {"ok", false}, {"status", "invalidRequest"}}));
    // Of all the requests above, only the one at the limit was carried out and logged; its kind
    // "at" identifies it.
    ASSERT_EQ(controller->inspect().events.size(), 1);
    EXPECT_EQ(controller->inspect().events.first().message,
              u"Mini app runtime error reported (at)."_s);
}

TEST_F(RuntimeController, ToastKeepScreenOnNearbyAndErrorReportsAreAnsweredAndLogged)
{
    auto controller = make();
    const QString concise = u"Toast message must be concise text."_s;
    // 120 characters are the most a toast may have, and 121 are refused below. The text may also
    // come under "text" instead of "message", and one made only of blanks counts as empty.
    EXPECT_EQ(call(*controller, u"ui.showToast"_s, Json{{"message", QString(120, u'x')}}),
              ok(Json{{"displayed", true}}));
    EXPECT_EQ(call(*controller, u"ui.showToast"_s, Json{{"text", "from text"}}),
              ok(Json{{"displayed", true}}));
    EXPECT_EQ(call(*controller, u"ui.showToast"_s, Json{{"message", QString(121, u'x')}}),
              refusal(u"r1"_s, u"invalidRequest"_s, concise));
    EXPECT_EQ(call(*controller, u"ui.showToast"_s, Json{{"message", "   "}}),
              refusal(u"r1"_s, u"invalidRequest"_s, concise));
    EXPECT_EQ(call(*controller, u"ui.setKeepScreenOn"_s, Json{{"enabled", true}}),
              ok(Json{{"enabled", true}}));
    // Only a JSON true switches it on. The text "true" is not refused but read as false, and the
    // reply and the log say so.
    EXPECT_EQ(call(*controller, u"ui.setKeepScreenOn"_s, Json{{"enabled", "true"}}),
              ok(Json{{"enabled", false}}));
    EXPECT_EQ(call(*controller, u"nearby.discoverPeers"_s), ok(Json{{"queued", true}}));
    // "Error" with its capital is logged as "runtime", while "unhandledrejection" keeps its name.
    // The page gets the same reply either way.
    EXPECT_EQ(call(*controller, u"diagnostics.reportError"_s, Json{{"kind", "Error"}}),
              ok(Json{{"reported", true}}));
    EXPECT_EQ(call(*controller, u"diagnostics.reportError"_s, Json{{"kind", "unhandledrejection"}}),
              ok(Json{{"reported", true}}));

    // Nine calls were made but seven entries are expected, as the two refused toasts leave none.
    // The newest entry comes first, so the expected list reads the calls from last to first.
    QStringList log;
    for (const MiniAppBridgeEvent &event : controller->inspect().events)
        log.append(event.method + u" | "_s + event.message);
    EXPECT_EQ(
        log,
        (QStringList{
            u"diagnostics.reportError | Mini app runtime error reported (unhandledrejection)."_s,
            u"diagnostics.reportError | Mini app runtime error reported (runtime)."_s,
            u"nearby.discoverPeers | Nearby peer discovery requested."_s,
            u"ui.setKeepScreenOn | Keep screen on cleared."_s,
            u"ui.setKeepScreenOn | Keep screen on requested."_s,
            u"ui.showToast | Toast requested."_s,
            u"ui.showToast | Toast requested."_s,
        }));
}

TEST_F(RuntimeController, LogKeepsTheTwentyNewestEntriesNewestFirst)
{
    auto controller = make();
    // Writes k0 to k20, one entry more than the log holds, so k0 drops out and k1 becomes the
    // oldest. The message of a storage.local.set entry is its key.
    for (int i = 0; i < 21; ++i)
        call(*controller, u"storage.local.set"_s,
             Json{{"key", "k" + std::to_string(i)}, {"value", "v"}});
    const auto events = controller->inspect().events;
    ASSERT_EQ(events.size(), 20);
    EXPECT_EQ(events.first().message, u"k20"_s);
    EXPECT_EQ(events.last().message, u"k1"_s);
    // Not strictly less, since two quick calls may get the same timestamp.
    EXPECT_LE(events.last().createdAt, events.first().createdAt);
    EXPECT_EQ(events.first().createdAt.timeSpec(), Qt::UTC);
}

TEST_F(RuntimeController, StorageKeepsValuesWithinItsKeyAndByteQuotas)
{
    auto controller = make();
    const QString badKey = u"Storage key must be 1-80 safe characters."_s;
    const QString badValue = u"Storage value must be concise text."_s;
    EXPECT_EQ(call(*controller, u"storage.local.get"_s, Json{{"key", "missing"}}),
              ok(Json{{"key", "missing"}, {"value", nullptr}}));
    // A blank inside, no characters, 81 characters (one past the limit) and a number are all
    // refused with the same message.
    for (const Json &key : {Json("a b"), Json(""), Json(QString(81, u'k')), Json(5)})
        EXPECT_EQ(call(*controller, u"storage.local.set"_s, Json{{"key", key}, {"value", "v"}}),
                  refusal(u"r1"_s, u"invalidRequest"_s, badKey))
            << key.dump();
    // A missing value is refused like one that is too long; it is not stored as empty.
    EXPECT_EQ(call(*controller, u"storage.local.set"_s, Json{{"key", "k"}}),
              refusal(u"r1"_s, u"invalidRequest"_s, badValue));
    EXPECT_EQ(call(*controller, u"storage.local.set"_s,
                   Json{{"key", "k"}, {"value", QString(4097, u'v')}}),
              refusal(u"r1"_s, u"invalidRequest"_s, badValue));
    EXPECT_EQ(call(*controller, u"storage.local.set"_s,
                   Json{{"key", "k"}, {"value", QString(4096, u'v')}}),
              ok(Json{{"key", "k"}}));
    // Key and value are both trimmed, so " k " replaces the 4096 characters stored under "k" just
    // before.
    EXPECT_EQ(
        call(*controller, u"storage.local.set"_s, Json{{"key", " k "}, {"value", "  padded "}}),
        ok(Json{{"key", "k"}}));
    EXPECT_EQ(call(*controller, u"storage.local.get"_s, Json{{"key", "k"}}),
              ok(Json{{"key", "k"}, {"value", "padded"}}));
    // Also empties the storage for the key count below. Were "k" still there, the 64th new key
    // would be refused and the loop would stop the test.
    EXPECT_EQ(call(*controller, u"storage.local.remove"_s, Json{{"key", "k"}}),
              ok(Json{{"key", "k"}}));
    EXPECT_EQ(call(*controller, u"storage.local.get"_s, Json{{"key", "k"}}),
              ok(Json{{"key", "k"}, {"value", nullptr}}));

    // 64 keys at most; replacing one of them is still allowed.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(call(*controller, u"storage.local.set"_s,
                       Json{{"key", "key" + std::to_string(i)}, {"value", "v"}})["ok"],
                  true);
    EXPECT_EQ(call(*controller, u"storage.local.set"_s, Json{{"key", "one-more"}, {"value", "v"}}),
              refusal(u"r1"_s, u"invalidRequest"_s, u"Storage quota exceeded: too many keys."_s));
    EXPECT_EQ(call(*controller, u"storage.local.set"_s, Json{{"key", "key0"}, {"value", "new"}}),
              ok(Json{{"key", "key0"}}));
}

TEST_F(RuntimeController, StorageCountsUtf8BytesOfKeysAndValuesUpTo64KiB)
{
    auto controller = make();
    // Fifteen entries of 4,096 bytes each, then one that reaches 65,536
    // exactly with three-byte characters.
    qint64 total = 0;
    // Keys k00 to k14 take 3 bytes and values 4093, so each entry counts 4096 and all fifteen
    // together 61440.
    for (int i = 0; i < 15; ++i) {
        const QString key = u"k"_s + QString::number(i).rightJustified(2, u'0');
        const QString value(4096 - 3, u'v');
        ASSERT_EQ(
            call(*controller, u"storage.local.set"_s, Json{{"key", key}, {"value", value}})["ok"],
            true);
        // size() counts UTF-16 units, which equal the UTF-8 bytes here only because keys and
        // values are ASCII.
        total += key.size() + value.size();
    }
    // Leaves room for the 3 bytes of the key "end": 65536 - 61440 - 3 = 4093.
    const qint64 rest = 65536 - total - 3;
    // Keeps the last value within the limit of a single value, so the total is what the following
    // calls test.
    ASSERT_LT(rest, 4096);
    // 4093 / 3 gives 1364 wide characters of three bytes each, and the remainder of 1 adds one
    // "x". That is 1365 characters but 4093 bytes, so a count by characters would miss that the
    // storage is now full.
    const QString wide = QString(rest / 3, QChar(0x4e2d)) + QString(rest % 3, u'x');
    EXPECT_EQ(call(*controller, u"storage.local.set"_s, Json{{"key", "end"}, {"value", wide}}),
              ok(Json{{"key", "end"}}));
    const QString full(1, u'x');
    EXPECT_EQ(call(*controller, u"storage.local.set"_s, Json{{"key", "new"}, {"value", "x"}}),
              refusal(u"r1"_s, u"invalidRequest"_s,
                      u"Storage quota exceeded: total storage is limited."_s));
    // Replacing an entry counts its new size in place of its old one.
    EXPECT_EQ(call(*controller, u"storage.local.set"_s,
                   Json{{"key", "end"}, {"value", QString(wide + full)}}),
              refusal(u"r1"_s, u"invalidRequest"_s,
                      u"Storage quota exceeded: total storage is limited."_s));
    // A full storage still accepts a replacement that makes the entry smaller.
    EXPECT_EQ(call(*controller, u"storage.local.set"_s, Json{{"key", "end"}, {"value", "short"}}),
              ok(Json{{"key", "end"}}));
}

TEST_F(RuntimeController, StartServingMountsThePackageAndItsPageReachesTheBridgeOverHttp)
{
    auto controller = make();
    const MiniAppRuntimeState state = await(controller->startServing());
    ASSERT_TRUE(state.launchUri) << state.launchError.value_or(QString()).toStdString();
    EXPECT_TRUE(state.entryExists);
    EXPECT_FALSE(state.launchError);
    // Read while serving, because the port is needed again after close() to see that nothing
    // answers there.
    const quint16 port = quint16(state.launchUri->port());
    // Keeps the first two segments of the path, as "/a/b/c" becomes "/a/b". The bridge is reached
    // below this prefix, not at the root of the server.
    const QString base = state.launchUri->path().section(u'/', 0, 2);
    EXPECT_EQ(httpExchange(port, "GET", state.launchUri->path().toLatin1()).status, 200);

    const auto post = [&](const Json &message) {
        return httpExchange(port, "POST", (base + u"/__vantrel_bridge"_s).toLatin1(),
                            compactJson(message));
    };
    const HttpAnswer set = post(Json{{"id", "a"},
                                     {"method", "storage.local.set"},
                                     {"params", {{"key", "best"}, {"value", "9"}}}});
    EXPECT_EQ(set.status, 200);
    EXPECT_EQ(parseJson(set.body), ok(Json{{"key", "best"}}, u"a"_s));
    // Refusals are answers too, with HTTP 200.
    const HttpAnswer refused = post(Json{{"id", "b"}, {"method", "camera.open"}});
    EXPECT_EQ(refused.status, 200);
    EXPECT_EQ(parseJson(refused.body),
              refusal(u"b"_s, u"unsupported"_s, u"Unsupported mini app bridge method."_s));
    // These bytes are neither valid UTF-8 nor JSON. The page still gets an ordinary refusal in the
    // body, with an empty id.
    const HttpAnswer garbage =
        httpExchange(port, "POST", (base + u"/__vantrel_bridge"_s).toLatin1(), "\xff\xfe{");
    EXPECT_EQ(parseJson(garbage.body),
              refusal({}, u"invalidRequest"_s, u"Bridge message must be valid JSON."_s));

    // Ends only the serving. The call below goes directly to the controller and still finds the
    // value that was stored over HTTP.
    await(controller->close());
    EXPECT_TRUE(refusesConnections(port));
    // The controller keeps what the page stored.
    EXPECT_EQ(call(*controller, u"storage.local.get"_s, Json{{"key", "best"}})["result"]["value"],
              "9");
}

TEST_F(RuntimeController, LaunchErrorsAreShownInsteadOfAnAddress)
{
    // The entry file is deleted after the controller was built, so the state must reflect the
    // folder as it is now and not as it was at construction.
    auto missing = make();
    ASSERT_TRUE(QFile::remove(dir.filePath(u"app/pages/index/index.js"_s)));
    EXPECT_FALSE(missing->inspect().entryExists);
    const MiniAppRuntimeState noEntry = await(missing->startServing());
    // A failed launch arrives as a state with no address and an error text; await() returns
    // normally.
    EXPECT_FALSE(noEntry.launchUri);
    EXPECT_EQ(noEntry.launchError, u"Entry file is missing."_s);

    QTemporaryDir other;
    auto package = writeInstalledTestApp(other.filePath(u"app"_s));
    package.status = MiniAppInstallStatus::disabled;
    auto disabled = defaultMiniAppRuntimeController(package, std::nullopt, std::nullopt);
    const MiniAppRuntimeState refused = await(disabled->startServing());
    EXPECT_FALSE(refused.launchUri);
    EXPECT_EQ(refused.launchError,
              u"MiniAppRuntimeFileServerException: Disabled mini apps cannot be served."_s);
}

TEST_F(RuntimeController, InitialRoomIntentJoinsOnceAndNeedsTheRoomPermission)
{
    // The last field, the room key, stays empty because no room server is involved.
    const MiniAppRoomLaunchIntent intent{MiniAppRoomLaunchIntentKind::join, u"invite-room"_s,
                                         u"guest-7"_s, std::nullopt};
    auto controller = make(allPermissions, intent);
    const MiniAppRuntimeState state = await(controller->startServing());
    // The controller joins by itself while it starts serving and logs this like a join by the
    // page, before the page has sent anything.
    ASSERT_EQ(state.events.size(), 1);
    EXPECT_EQ(state.events.first().method, u"room.join"_s);
    // The poll names no room, so the answer shows that the invitation's room has become the
    // current one.
    EXPECT_EQ(call(*controller, u"room.poll"_s)["result"]["roomId"], "invite-room");
    EXPECT_EQ(call(*controller, u"room.poll"_s)["result"]["members"], Json::array({"guest-7"}));
    // Without a room server the room is this device's alone: the page joining
    // under its own id takes the invitation's place rather than making two,
    // and a second player of the same page is a second member.
    EXPECT_EQ(
        call(*controller, u"room.join"_s, Json{{"memberId", "player-1"}})["result"]["members"],
        Json::array({"player-1"}));
    EXPECT_EQ(
        call(*controller, u"room.join"_s, Json{{"memberId", "player-2"}})["result"]["members"],
        Json::array({"player-1", "player-2"}));
    EXPECT_EQ(call(*controller, u"room.poll"_s)["result"]["roomId"], "invite-room");

    // The same intent with a package that may only show toasts: serving starts, but no join is
    // made or logged.
    QTemporaryDir other;
    const auto package = writeInstalledTestApp(
        other.filePath(u"app"_s), Json{{"permissions", Json::array({"ui.showToast"})}});
    auto denied = defaultMiniAppRuntimeController(package, std::nullopt, intent);
    EXPECT_TRUE(await(denied->startServing()).events.isEmpty());
}

} // namespace
