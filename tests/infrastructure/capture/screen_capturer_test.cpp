// Screen capture on the free desktops: the desktop portal's request and
// response over a private session bus with a stand-in portal, and what is
// left when neither a portal nor an X server answers.
#include "infrastructure/capture/screen_capturer.h"
#include "support/await.h"
#include "support/private_session_bus.h"
#include "support/temp_folder.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

// The request object the stand-in portal makes for each call.
class PortalRequest : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    // Stays true once set, so it tells of one test case only; each case builds its own portal and
    // request.
    bool closed = false;
public Q_SLOTS:
    void Close() { closed = true; }
};

// Answers each Screenshot call with the response it was given, after the
// reply, on the request path the portal's rules give.
class ScreenshotPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
public:
    explicit ScreenshotPortal(QDBusConnection bus) : _bus(bus) {}

    // Left unset, the portal still replies with a request path but sends no Response signal.
    std::optional<uint> response;
    QVariantMap results;
    QVariantMap receivedOptions;
    QString receivedParent;
    PortalRequest request;

public Q_SLOTS:
    // Qt fills the trailing QDBusMessage with the incoming call and leaves it out of the D-Bus
    // signature. It is the way to the caller's unique name.
    QDBusObjectPath Screenshot(const QString &parent, const QVariantMap &options,
                               const QDBusMessage &message)
    {
        receivedParent = parent;
        receivedOptions = options;
        // The unique name becomes one path element: ":1.5" loses its colon and turns into "1_5",
        // since neither colons nor dots may stand in an object path.
        const QString sender = message.service().mid(1).replace(u'.', u'_');
        const QString path = u"/org/freedesktop/portal/desktop/request/"_s + sender + u'/' +
                             options.value(u"handle_token"_s).toString();
        // Registered before the reply leaves, so the request already exists when the client learns
        // its path and may call Close on it.
        _bus.registerObject(path, &request, QDBusConnection::ExportAllSlots);
        if (response) {
            // The zero timer fires only after this slot has returned to the event loop, which puts
            // the signal behind the reply. The path is copied, but response and results are read
            // when the timer fires, so they must still be set then.
            QTimer::singleShot(0, this, [this, path] {
                QDBusMessage signal = QDBusMessage::createSignal(
                    path, u"org.freedesktop.portal.Request"_s, u"Response"_s);
                // The code goes out first and the map second. It has to stay a uint, because its
                // C++ type decides the D-Bus type in the signal.
                signal << *response << results;
                _bus.send(signal);
            });
        }
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection _bus;
};

// For saved the target must hold the portal's picture; the other two stand for the two exceptions
// that capture can end in.
enum class Expect
{
    saved,
    cancelled,
    failed,
};

struct PortalCase
{
    const char *name;
    std::optional<uint> response;
    // "png", "empty" or a literal URI.
    QString picture;
    Expect expect;
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const PortalCase &c, std::ostream *out)
{
    *out << c.name;
}

struct PortalFixture : ::testing::TestWithParam<PortalCase>
{
};

TEST_P(PortalFixture, TheResponseDecidesTheCapture)
{
    if (!test::PrivateSessionBus::isAvailable())
        GTEST_SKIP() << "dbus-daemon is not installed";
    const PortalCase &c = GetParam();
    test::PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection service = bus.connect(u"portal-service"_s);
    ScreenshotPortal portal(service);
    // The object comes before the service name, so whoever sees the name on the bus also finds the
    // object behind it.
    ASSERT_TRUE(service.registerObject(u"/org/freedesktop/portal/desktop"_s, &portal,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(u"org.freedesktop.portal.Desktop"_s));
    // The capturer is given only this connection's name, so the connection must be open under it
    // beforehand.
    ASSERT_TRUE(bus.connect(u"portal-client"_s).isConnected());

    QTemporaryDir folder;
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QByteArray png = test::pngBytes(image);
    QString uri = c.picture;
    // Both words produce a real local file with a valid URI; they differ only in whether it has
    // content. Other texts go to the portal's results unchanged.
    if (c.picture == u"png"_s || c.picture == u"empty"_s) {
        const QString source = folder.filePath(u"portal-picture.png"_s);
        test::writeFile(source, c.picture == u"png"_s ? png : QByteArray());
        uri = QUrl::fromLocalFile(source).toString();
    }
    portal.response = c.response;
    // The URI is sent with codes 1 and 2 as well, so in those rows the code alone has to stop the
    // capture although a good picture is there.
    portal.results = {{u"uri"_s, uri}};

    // The short timeout keeps the NoAnswer row from holding up the run.
    DesktopScreenCapturer capturer(
        {.dbusConnection = u"portal-client"_s, .portalResponseTimeout = std::chrono::seconds(1)});
    const QString target = folder.filePath(u"screen-1.png"_s);
    switch (c.expect) {
    case Expect::saved:
        test::await(capturer.capture(target));
        EXPECT_EQ(test::readFile(target), png);
        break;
    case Expect::cancelled:
        EXPECT_THROW(test::await(capturer.capture(target)), ScreenshotCancelledError);
        break;
    case Expect::failed:
        EXPECT_THROW(test::await(capturer.capture(target)), ScreenshotFailedError);
        break;
    }
    // The picture is taken without the portal's dialog, for no parent window.
    EXPECT_EQ(portal.receivedOptions.value(u"interactive"_s), QVariant(false));
    EXPECT_TRUE(
        portal.receivedOptions.value(u"handle_token"_s).toString().startsWith(u"vantrel_"_s));
    EXPECT_EQ(portal.receivedParent, QString());
    // A portal that never answers has its request closed.
    if (!c.response) {
        // Close travels over the bus and may arrive after the capture has already thrown, hence
        // the polling.
        EXPECT_TRUE(test::waitUntil([&] { return portal.request.closed; }));
    } else {
        EXPECT_FALSE(portal.request.closed);
    }
}

// Code 0 alone is not enough: the URI must also name a local file that exists and has content. An
// empty file counts as cancelled like code 1, while code 2, a web address or a missing file counts
// as failed. The names become parts of the test names, so they must be unique and purely
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    ScreenCapture, PortalFixture,
    ::testing::Values(
        PortalCase{"Saved", 0u, u"png"_s, Expect::saved},
        PortalCase{"EmptyPicture", 0u, u"empty"_s, Expect::cancelled},
        PortalCase{"DismissedByTheUser", 1u, u"png"_s, Expect::cancelled},
        PortalCase{"PortalFailure", 2u, u"png"_s, Expect::failed},
        PortalCase{"NotALocalFile", 0u, u"https://example.com/a.png"_s, Expect::failed},
        PortalCase{"MissingPicture", 0u, u"file:///nonexistent/a.png"_s, Expect::failed},
        PortalCase{"NoAnswer", std::nullopt, u"png"_s, Expect::failed}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScreenCapture, WithoutPortalOrXServerTheCaptureFailsAndWritesNothing)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(u"screen-1.png"_s);
    // A bus without a portal: the X server is asked next, and offscreen has none.
    if (test::PrivateSessionBus::isAvailable()) {
        test::PrivateSessionBus bus;
        ASSERT_TRUE(bus.connect(u"portal-less-client"_s).isConnected());
        DesktopScreenCapturer capturer({.dbusConnection = u"portal-less-client"_s});
        EXPECT_THROW(test::await(capturer.capture(target)), ScreenshotFailedError);
    }
    // No bus at all.
    DesktopScreenCapturer busless({.dbusConnection = u"never-connected"_s});
    EXPECT_THROW(test::await(busless.capture(target)), ScreenshotFailedError);
    // Both attempts use the same target, so this one check covers them both.
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(ScreenCapture, TheWindowsCommandIsTheFixedScriptWithThePathAsItsArgument)
{
    const QString script = DesktopScreenCapturer::windowsCaptureScript();
    // Size, line count and last line pin the script without repeating it here; an edit to the
    // script has to update these numbers.
    EXPECT_EQ(script.size(), 467);
    EXPECT_EQ(script.count(u'\n'), 9);
    EXPECT_TRUE(script.endsWith(u"$bitmap.Dispose()\n"_s));
    const QString path = u"C:/Temp/vantrel_screenshot_ab/screen-1.png"_s;
    // The path is an argument of its own after the script and is not pasted into the script's
    // text, so its characters need no quoting there.
    EXPECT_EQ(DesktopScreenCapturer::windowsCaptureArguments(path),
              (QStringList{u"-NoProfile"_s, u"-ExecutionPolicy"_s, u"Bypass"_s, u"-Command"_s,
                           script, path}));
}

} // namespace
} // namespace vantrel

#include "screen_capturer_test.moc"
