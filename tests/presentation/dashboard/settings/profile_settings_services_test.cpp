// The avatar copy with its extension rule on real files, the receive PIN
// salt and digest against an independent SHA-256, and the fallbacks of the
// way to the system's settings with a scripted native side.
#include "presentation/dashboard/settings/profile_avatar_files.h"
#include "presentation/dashboard/settings/receive_pin_digest.h"
#include "presentation/dashboard/settings/system_settings_links.h"

#include "platform/file_system.h"
#include "support/await.h"
#include "support/platform_channel_fixture.h"
#include "support/temp_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Exercises three helpers of the settings area: copying an avatar picture into the profile,
// hashing the receive PIN, and finding a settings page that opens. The avatar tests run on real
// files in temporary folders and compare whole file contents, so a copy that was re-encoded or
// overwritten shows up. The PIN test computes its expected digest itself. The link tests script
// the platform channel and record what the openers are asked for, because the fallback order can
// be seen only in those calls.
QString writeImage(const QString &path)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The format from the content, whatever the name says.
    if (!image.save(path, "PNG"))
        throw std::runtime_error("cannot write test image");
    return path;
}

// Lists regular files only. A profile_avatars folder that does not exist gives an empty list as
// well, so the refusal test holds whether or not the folder was created.
QStringList avatarFiles(const QString &support)
{
    return QDir(QDir(support).filePath(u"profile_avatars"_s)).entryList(QDir::Files);
}

TEST(AvatarImageExtension, KeepsAcceptedExtensionsAndFallsBackToPng)
{
    // Only the text after the last dot counts, and it is compared without regard to case.
    // "photo.png.exe" therefore ends in an extension that is not accepted and gets .png as the
    // fallback, not because of the inner ".png".
    const std::vector<std::pair<QString, QString>> cases = {
        {u"portrait.JPEG"_s, u".jpeg"_s},
        {u"portrait.jpg"_s, u".jpg"_s},
        {u"scan.tiff"_s, u".png"_s},
        {u"dot.at.end."_s, u".png"_s},
        {u"no-extension"_s, u".png"_s},
        {u"anim.GIF"_s, u".gif"_s},
        {u"a.b.webp"_s, u".webp"_s},
        {u"old.Bmp"_s, u".bmp"_s},
        {u"photo.png.exe"_s, u".png"_s},
        {u".jpg"_s, u".jpg"_s},
        // Taken from the name as it is, not parsed as a URI.
        {u"photo#2.jpg"_s, u".jpg"_s},
        {u"what?.gif"_s, u".gif"_s},
        {u"50%25.webp"_s, u".webp"_s},
    };
    for (const auto &[name, extension] : cases)
        EXPECT_EQ(avatarImageExtension(name), extension) << name.toStdString();
}

TEST(AvatarImageCopy, CopiesIntoProfileAvatarsNamedByTheTime)
{
    QTemporaryDir source;
    QTemporaryDir support;
    // The name carries a space, a "#" and an upper-case extension, while the content is PNG. The
    // copy takes .jpg from the name and the bytes unchanged from the file.
    const QString image = writeImage(source.filePath(u"Me at #2.JPG"_s));

    const QString copy =
        copyAvatarImageToSupportDirectory(image, support.path(), 1'700'000'000'123);

    // The returned path may use the platform's own separators, so it is normalised before the
    // comparison.
    EXPECT_EQ(QDir::fromNativeSeparators(copy),
              support.filePath(u"profile_avatars/avatar_1700000000123.jpg"_s));
    EXPECT_EQ(readFile(copy), readFile(image));
    // A second later: a second file, the first one untouched.
    const QString later =
        copyAvatarImageToSupportDirectory(image, support.path(), 1'700'000'001'123);
    EXPECT_NE(later, copy);
    EXPECT_EQ(avatarFiles(support.path()).size(), 2);
}

TEST(AvatarImageCopy, NeverOverwritesAnAvatarOfTheSameMillisecond)
{
    QTemporaryDir source;
    QTemporaryDir support;
    const QString first = writeImage(source.filePath(u"first.png"_s));
    QImage other(4, 4, QImage::Format_RGB32);
    other.fill(Qt::blue);
    const QString second = source.filePath(u"second.png"_s);
    ASSERT_TRUE(other.save(second, "PNG"));

    const QString a = copyAvatarImageToSupportDirectory(first, support.path(), 5000);
    // The same time is passed twice. avatar_5000.png is already taken, so the number moves on to
    // 5001. The two pictures differ in size and colour, so a mix-up would show in the contents.
    const QString b = copyAvatarImageToSupportDirectory(second, support.path(), 5000);

    EXPECT_TRUE(b.endsWith(u"avatar_5001.png"_s)) << b.toStdString();
    EXPECT_EQ(readFile(a), readFile(first));
    EXPECT_EQ(readFile(b), readFile(second));
}

TEST(AvatarImageCopy, RefusesWhatIsNoPictureAndLeavesNothingBehind)
{
    QTemporaryDir source;
    QTemporaryDir support;
    const QString text = source.filePath(u"notes.png"_s);
    writeFile(text, "these are not pixels");

    // The two refusals differ in type: a file that exists but cannot be read as a picture is an
    // ArgumentError, a file that is not there is a FileSystemError.
    EXPECT_THROW(copyAvatarImageToSupportDirectory(text, support.path(), 1), ArgumentError);
    EXPECT_THROW(
        copyAvatarImageToSupportDirectory(source.filePath(u"gone.png"_s), support.path(), 1),
        FileSystemError);
    EXPECT_TRUE(avatarFiles(support.path()).isEmpty());
    EXPECT_FALSE(isReadableAvatarImage(text));
}

TEST(AvatarImagePicker, GivesTheTrimmedPathOrNothing)
{
    const std::vector<std::pair<std::optional<QString>, std::optional<QString>>> cases = {
        {u"  /pictures/me.png \n"_s, u"/pictures/me.png"_s},
        {u"   "_s, std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &[picked, expected] : cases) {
        // A coroutine lambda reaches its captures through the closure object and not through its
        // own frame, so the closure has to stay alive until the task has finished.
        AvatarImagePicker picker = [picked](QWidget *) -> QCoro::Task<std::optional<QString>> {
            co_return picked;
        };
        EXPECT_EQ(await(chooseAvatarImagePath(picker, nullptr)), expected);
    }
    // An empty picker gives no path and does not fail.
    EXPECT_EQ(await(chooseAvatarImagePath({}, nullptr)), std::nullopt);
}

TEST(ReceivePinDigest, IsSha256OfSaltColonTrimmedPin)
{
    // 32 lower-case hex digits, the text form of 16 bytes.
    const QRegularExpression lowerHex32(u"^[0-9a-f]{32}$"_s);
    const QString salt = newReceivePinSalt();
    EXPECT_TRUE(lowerHex32.match(salt).hasMatch()) << salt.toStdString();
    // A constant salt would pass the pattern above, so a second one must differ.
    EXPECT_NE(newReceivePinSalt(), salt);

    const std::vector<QString> pins = {u"1234"_s, u"  1234 "_s, u"\t1234\n"_s};
    // Each of the three PIN texts must be hashed as salt + ":1234". Without trimming spaces, tabs
    // and line ends first, a PIN typed with a stray blank would give another digest.
    const QString expected = QString::fromLatin1(
        QCryptographicHash::hash((salt + u":1234"_s).toUtf8(), QCryptographicHash::Sha256).toHex());
    for (const QString &pin : pins) {
        const ReceivePinDigest digest = receivePinHash(pin, salt);
        EXPECT_EQ(digest.hash, expected);
        EXPECT_EQ(digest.salt, salt);
    }
    EXPECT_NE(receivePinHash(u"1235"_s, salt).hash, expected);
}

// The native side's answers and what the action ends with.
struct SettingsLinkCase
{
    const char *name;
    // When empty, no answer is scripted for the method, which is how a case stands for a platform
    // without a native side. The same holds for the app field.
    std::optional<ChannelValue> location;
    std::optional<ChannelValue> app;
    bool desktopOpens;
    // The channel methods expected, in the order of the calls.
    QStringList methods;
    QStringList urls;
    // Whether the desktop opener must have been asked at all, which is separate from whether it
    // opened something.
    bool desktopTried;
};

TEST(SystemSettingsLinks, FallBackUntilSomethingOpens)
{
    const QStringList both = {u"openLocationSettings"_s, u"openAppSettings"_s};
    // The order is location page, app page, desktop page and last the app-settings: URL, and the
    // first one that opens ends the search. Only a boolean true counts as opened: the answers
    // "yes" and 1 in the last case are passed over, so both methods, the desktop page and the URL
    // are all tried.
    const std::vector<SettingsLinkCase> cases = {
        {"location page opened",
         ChannelValue(true),
         std::nullopt,
         false,
         {u"openLocationSettings"_s},
         {},
         false},
        {"app page opened", ChannelValue(false), ChannelValue(true), false, both, {}, false},
        {"no native side, no desktop page",
         std::nullopt,
         std::nullopt,
         false,
         both,
         {u"app-settings:"_s},
         true},
        {"no native side, desktop page", std::nullopt, std::nullopt, true, both, {}, true},
        {"answers that are no true",
         ChannelValue(u"yes"_s),
         ChannelValue(1),
         false,
         both,
         {u"app-settings:"_s},
         true},
    };
    for (const SettingsLinkCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that the recorded methods belong to this case alone.
        PlatformChannelFixture channel(u"vantrel/network"_s);
        if (c.location)
            channel.answer(u"openLocationSettings"_s, *c.location);
        if (c.app)
            channel.answer(u"openAppSettings"_s, *c.app);
        QStringList urls;
        bool desktopTried = false;
        SystemSettingsOpeners openers;
        openers.openUrl = [&urls](QUrl url) -> QCoro::Task<void> {
            urls.append(url.toString());
            co_return;
        };
        openers.openDesktopNetworkSettings = [&] {
            desktopTried = true;
            return c.desktopOpens;
        };
        await(openLocationSettings(openers));
        EXPECT_EQ(channel.methodsCalled(), c.methods);
        EXPECT_EQ(urls, c.urls);
        EXPECT_EQ(desktopTried, c.desktopTried);
    }
}

TEST(SystemSettingsLinks, ANativeErrorIsNeverPassedOn)
{
    PlatformChannelFixture channel(u"vantrel/network"_s);
    // Each way out fails here: the channel method reports an error, no desktop opener is set and
    // the URL opener throws. The call must still finish normally after trying the URL.
    channel.fail(u"openAppSettings"_s, u"unavailable"_s, u"no settings app"_s);
    QStringList urls;
    SystemSettingsOpeners openers;
    openers.openUrl = [&urls](QUrl url) -> QCoro::Task<void> {
        urls.append(url.toString());
        throw std::runtime_error("no opener");
        // Not reached, but its presence makes the lambda a coroutine. The exception is then stored
        // in the task and appears when that is awaited, instead of leaving the call itself.
        co_return;
    };
    EXPECT_NO_THROW(await(openNetworkSettings(openers)));
    EXPECT_EQ(urls, QStringList{u"app-settings:"_s});
}

} // namespace
