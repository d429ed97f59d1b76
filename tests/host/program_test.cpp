// The real program: the launch inputs it reads from its command line, its
// start-up to a painted window, its refusal to start without the application
// library, and a message from a peer on another machine reaching its history.
#include "infrastructure/storage/file_transfer_history_store.h"
#include "platform/json.h"
#include "support/await.h"
#include "support/netns_harness.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

const QString hostProgram = QStringLiteral(VANTREL_HOST_PROGRAM);
const QString controllerProgram = QStringLiteral(VANTREL_CONTROLLER_PEER);

// The program's surroundings: offscreen, its own home, no desktop session.
QProcessEnvironment programEnvironment(const QString &home)
{
    // Starts from the tester's environment, so search paths stay usable, and then replaces what
    // would tie the program to the tester's desktop or files.
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"HOME"_s, home);
    // Both XDG folders are set outright because an inherited value would win over HOME. The
    // settings written below and the history read in the last test rely on data lying under
    // home/.local/share.
    environment.insert(u"XDG_DATA_HOME"_s, home + u"/.local/share"_s);
    environment.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
    environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    return environment;
}

// A home whose settings keep discovery off, so that a program started outside a
// network namespace sends nothing onto the machine's network.
void writeQuietSettings(const QString &home)
{
    // Has to be the vantrel folder under the XDG_DATA_HOME that programEnvironment sets for the
    // same home, and has to be filled before the program starts.
    const QString folder = home + u"/.local/share/vantrel"_s;
    QDir().mkpath(folder);
    writeFile(folder + u"/settings.json"_s,
              R"({"lanDiscoveryEnabled": false, "bluetoothDiscoveryEnabled": false})");
}

// One line a program printed, when it is a JSON object.
std::optional<Json> jsonLine(const QByteArray &line)
{
    // Other output, such as log text, is told apart by its first character; a line that starts
    // like an object but does not parse also gives no value, so callers can feed in every line.
    if (!line.startsWith('{'))
        return std::nullopt;
    try {
        return parseJson(line);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool isEvent(const std::optional<Json> &line, const char *name)
{
    // An absent line is no event, and an object without an "event" key compares as an empty name.
    // Callers rely on this to test a line first and dereference it after &&.
    return line && line->value("event", std::string()) == name;
}

// What the program made of its command line. The members' order matters, as the cases below fill
// them by position: files, text, connection.
struct LaunchInputs
{
    QStringList files;
    QString text;
    QString connectionPayload;
    bool operator==(const LaunchInputs &) const = default;
};

// GoogleTest prints both sides of a failed comparison through this, so a mismatch shows the values
// and not raw bytes.
std::ostream &operator<<(std::ostream &out, const LaunchInputs &inputs)
{
    return out << "files=" << inputs.files.join(u',').toStdString() << " text=\""
               << inputs.text.toStdString() << "\" connection=\""
               << inputs.connectionPayload.toStdString() << '"';
}

// Runs `command` (the program, or a launcher of it) in the test-only mode that
// prints the launch inputs and ends.
LaunchInputs printedLaunchInputs(const QString &command, const QStringList &arguments,
                                 const QString &workingFolder)
{
    QProcess process;
    // The working folder doubles as the home, so settings and data of the run stay in the test's
    // temporary folder.
    auto environment = programEnvironment(workingFolder);
    environment.insert(u"VANTREL_TEST_PRINT_LAUNCH_INPUTS"_s, u"1"_s);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingFolder);
    process.start(command, arguments);
    // Failures throw instead of returning an empty LaunchInputs: several cases expect exactly
    // that, and would pass although the program had not run. waitForFinished is also false when
    // the command could not be started.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        throw std::runtime_error("the program did not print its inputs: " +
                                 process.readAllStandardError().toStdString());
    // The whole output has to be a single JSON object; trimming removes the line end and any space
    // that would hide the opening brace.
    const auto line = jsonLine(process.readAllStandardOutput().trimmed());
    if (!line)
        throw std::runtime_error("no JSON line");
    // A missing "files" list counts as no files.
    return {readOptionalStringList(*line, "files").value_or(QStringList()),
            readString(*line, "text"), readString(*line, "connectionPayload")};
}

// Gives each test a fresh folder with two files, a subfolder and a symbolic link to a.txt, and
// removes it afterwards.
class ProgramLaunchInputs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        writeFile(path(u"a.txt"_s), "a");
        writeFile(path(u"b note.txt"_s), "b");
        ASSERT_TRUE(QDir(folder.path()).mkdir(u"photos"_s));
        // The link leads to a.txt, so both names have one canonical path and the program can be
        // seen to count them as one file.
        ASSERT_TRUE(QFile::link(path(u"a.txt"_s), path(u"link.txt"_s)));
    }
    QString path(const QString &name) const { return folder.filePath(name); }
    // The path is absolute, so the result has three slashes. Nothing is percent-encoded: use it
    // for names that need no encoding, such as a.txt, and not for "b note.txt".
    QString fileUri(const QString &name) const { return u"file://"_s + path(name); }

    QTemporaryDir folder;
};

} // namespace

TEST_F(ProgramLaunchInputs, TheCommandLineBecomesFilesTextAndAConnectionOffer)
{
    // The program is expected to report canonical paths, and the temporary folder may itself lie
    // behind a link, so the expected values are resolved the same way.
    const QString a = QFileInfo(path(u"a.txt"_s)).canonicalFilePath();
    const QString b = QFileInfo(path(u"b note.txt"_s)).canonicalFilePath();
    struct Case
    {
        const char *name;
        // Passed on as separate arguments without a shell, so spaces and percent signs arrive
        // unchanged.
        QStringList arguments;
        // Members left out are empty: {} expects nothing at all, and {{a}} one file with no text
        // and no connection.
        LaunchInputs expected;
    };
    // Texts are joined by a line break and only the ends of the whole are trimmed: " a  b " and "
    // c " become "a  b", a space, the break, two spaces and "c". An option takes the next argument
    // whatever it looks like, so in the last case -t takes --text, a.txt is left to be read as a
    // file, its URI is dropped as a duplicate, and the share link adds "hi".
    const Case cases[] = {
        {"nothing", {}, {}},
        {"two texts in order", {u"--text"_s, u"first"_s, u"-t=second"_s}, {{}, u"first\nsecond"_s}},
        {"a lone text is trimmed", {u"--text"_s, u"  only  "_s}, {{}, u"only"_s}},
        {"inner spaces stay", {u"-t"_s, u" a  b "_s, u"--text=  c "_s}, {{}, u"a  b \n  c"_s}},
        {"blank texts add nothing", {u"--text=   "_s, u"-t=  "_s, u"-t"_s, u" "_s}, {}},
        {"an upper-case option is ignored and its value read as a file",
         {u"--TEXT"_s, path(u"a.txt"_s)},
         {{a}}},
        {"... which is dropped when missing", {u"--TEXT"_s, path(u"missing.txt"_s)}, {}},
        {"-t takes --text as its text", {u"-t"_s, u"--text"_s}, {{}, u"--text"_s}},
        {"--text as the last argument", {u"--text"_s}, {}},
        {"the last connect link wins",
         {u"vantrel://connect?code=10.0.0.1%3A1"_s, u"vantrel://connect?code=10.0.0.2%3A2"_s},
         {{}, {}, u"10.0.0.2:2"_s}},
        {"a connect link with garbage is dropped",
         {u"vantrel://connect?code=%%%garbage"_s, u"vantrel://connect"_s},
         {}},
        {"one file by path, URI and link",
         {path(u"a.txt"_s), fileUri(u"a.txt"_s), path(u"link.txt"_s), u"a.txt"_s},
         {{a}}},
        {"missing files and folders are dropped",
         {path(u"missing.txt"_s), path(u"photos"_s), fileUri(u"photos"_s)},
         {}},
        {"files keep their order", {path(u"b note.txt"_s), u"a.txt"_s}, {{b, a}}},
        {"a share link's text",
         {u"vantrel://share?text=hi&url=https%3A%2F%2Fexample.test"_s},
         {{}, u"hi\nhttps://example.test"_s}},
        {"a share link without text is read as a file and dropped",
         {u"vantrel://share?text=%20"_s},
         {}},
        {"everything together",
         {u"-t"_s, u"--text"_s, u"a.txt"_s, fileUri(u"a.txt"_s), u"vantrel://share?text=hi"_s,
          u"--other"_s},
         {{a}, u"--text\nhi"_s}},
    };
    // Every case starts the program anew, so none can inherit files or text from the one before.
    // The fixture's folder is the working folder, which is what lets a bare a.txt resolve.
    for (const Case &c : cases) {
        EXPECT_EQ(printedLaunchInputs(hostProgram, c.arguments, folder.path()), c.expected)
            << c.name;
    }
}

TEST_F(ProgramLaunchInputs, ArgumentsThatAreNotUtf8AreIgnored)
{
    // Byte arguments need a launcher that passes them as they are.
    const QString launcher = u"import os, sys\n"
                             u"os.execv(sys.argv[1], [sys.argv[1], b'-t', b'caf\\xe9', "
                             u"b'--text', b'ok', b'\\xff\\xfe.txt', b'a.txt'])"_s;
    // execv replaces the Python process with the program, so the output and exit code read here
    // are the program's own.
    const LaunchInputs inputs =
        printedLaunchInputs(u"python3"_s, {u"-c"_s, launcher, hostProgram}, folder.path());
    // The broken text still has to count as the value of -t. If it were removed and not just
    // emptied, -t would take --text as its text, and "ok" would be read as a missing file.
    EXPECT_EQ(inputs, (LaunchInputs{{QFileInfo(path(u"a.txt"_s)).canonicalFilePath()}, u"ok"_s}));
}

// Start-up under the offscreen platform: the plug-ins in their order, the
// game assets found, the root view, then the window shown and painted;
// closing it ends the program with 0.
TEST(Program, StartsPaintsItsWindowAndEndsWhenItCloses)
{
    QTemporaryDir home;
    // This run is not in a namespace of its own, so discovery has to be off before the program
    // starts.
    writeQuietSettings(home.path());
    QProcess process;
    auto environment = programEnvironment(home.path());
    environment.insert(u"VANTREL_TEST_REPORT"_s, u"1"_s);
    // Makes the program close its window by itself after painting; without it the wait below would
    // run into its limit.
    environment.insert(u"VANTREL_TEST_CLOSE_AFTER_PAINT"_s, u"1"_s);
    process.setProcessEnvironment(environment);
    process.start(hostProgram, {});
    // The answer is kept so that a program that hangs is killed before the failed assertion leaves
    // the test.
    const bool ended = process.waitForFinished(60000);
    if (!ended)
        process.kill();
    ASSERT_TRUE(ended) << "the program did not end when its window closed";
    QStringList events;
    std::optional<Json> plugins;
    std::optional<Json> shown;
    for (const QByteArray &text : process.readAllStandardOutput().split('\n')) {
        const auto line = jsonLine(text);
        // Status lines are left out because their number and place are not part of the sequence
        // checked below; one of them would break the exact comparison.
        if (!line || isEvent(line, "status"))
            continue;
        events.append(readString(*line, "event"));
        if (isEvent(line, "plugins"))
            plugins = line;
        if (isEvent(line, "windowShown"))
            shown = line;
    }
    // Reading empties the channel, so the text is kept once for all the checks that need it.
    const QByteArray errors = process.readAllStandardError();
    // Checked along with the code, since after a crash the exit code means nothing.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    // Comparing the whole list catches a missing event, a repeated one and a wrong order alike.
    EXPECT_EQ(events, (QStringList{u"plugins"_s, u"rootView"_s, u"windowShown"_s, u"firstPaint"_s}))
        << errors.toStdString();
    // The game assets beside the library were found and registered.
    EXPECT_FALSE(errors.contains("packaged assets unavailable")) << errors.toStdString();
    // The optional is dereferenced next, so a missing event has to end the test here.
    ASSERT_TRUE(shown);
    EXPECT_EQ(readString(*shown, "title"), u"Vantrel"_s);
    EXPECT_EQ((*shown)["size"], Json::parse("[1280, 720]"));
    ASSERT_TRUE(plugins);
    // A report without "order" gives an empty optional, which is unequal to the list and fails the
    // check without throwing.
    EXPECT_EQ(
        readOptionalStringList(*plugins, "order"),
        (QStringList{u"audio_playback"_s, u"file_drop"_s, u"file_dialogs"_s, u"webrtc_media"_s,
                     u"clipboard"_s, u"audio_recording"_s, u"url_launcher"_s}));
}

TEST(Program, WithoutItsLibraryEndsWithOneAndShowsNoWindow)
{
    QTemporaryDir folder;
    const QString copy = folder.filePath(u"vantrel"_s);
    // Only the executable is copied, so nothing else from its build folder lies beside it.
    ASSERT_TRUE(QFile::copy(hostProgram, copy));
    QProcess process;
    auto environment = programEnvironment(folder.path());
    // With reporting on, a shown window would leave a windowShown line; without it, finding no
    // such line would prove nothing.
    environment.insert(u"VANTREL_TEST_REPORT"_s, u"1"_s);
    process.setProcessEnvironment(environment);
    process.start(copy, {u"--text"_s, u"hello"_s});
    ASSERT_TRUE(process.waitForFinished(60000));
    // A normal end with code 1 tells an orderly refusal from a crash in the loader.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    const QByteArray output = process.readAllStandardOutput();
    EXPECT_FALSE(output.contains("windowShown")) << output.toStdString();
    EXPECT_TRUE(process.readAllStandardError().contains("app.so"));
}

// The program in one namespace, a peer controller in another: they find each
// other without any set-up and the peer's message lands in the program's
// stored history.
TEST(ProgramNetns, APeersMessageLandsInTheProgramsHistory)
{
    NetnsHarness net;
    // Network namespaces are not available on every machine; there the test is skipped with the
    // harness's reason and does not fail.
    if (!net.isReady())
        GTEST_SKIP() << net.error().toStdString();
    const QString home = net.peerFolder(0) + u"/home"_s;
    QDir().mkpath(home);
    // No quiet settings are written here: the two sides need discovery to find each other, and the
    // namespace keeps their traffic off the machine's network.
    auto environment = programEnvironment(home);
    environment.insert(u"VANTREL_TEST_REPORT"_s, u"1"_s);
    NetnsProcess program(net, 0, hostProgram, {}, environment);
    // The peer is started only after this line, so that the program is already on the network when
    // the peer looks for it. Only the start of the text is compared, as more may follow.
    ASSERT_TRUE(program.waitForLine([](const QByteArray &line) {
        const auto event = jsonLine(line);
        return isEvent(event, "status") &&
               readString(*event, "text").startsWith(u"Local network ready."_s);
    })) << program.lines().join('\n').toStdString()
        << program.standardError().toStdString();

    auto peerEnvironment = QProcessEnvironment::systemEnvironment();
    peerEnvironment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    NetnsProcess peer(net, 1, controllerProgram, {u"--data"_s, net.peerFolder(1) + u"/app"_s},
                      peerEnvironment);
    QString peerId;
    QString programId;
    // The predicate collects as it looks: "ready" gives the peer's own id, and a "device" at the
    // program's address gives the id to send to. The wait ends with the latter, so "ready" has to
    // come first or peerId stays empty and the history check below cannot match.
    ASSERT_TRUE(peer.waitForLine([&](const QByteArray &line) {
        const auto event = jsonLine(line);
        if (isEvent(event, "ready"))
            peerId = readString(*event, "id");
        if (isEvent(event, "device") && readString(*event, "host") == net.address(0))
            programId = readString(*event, "id");
        return !programId.isEmpty();
    })) << peer.lines().join('\n').toStdString();

    peer.writeLine(
        compactJson(Json{{"cmd", "send"}, {"to", programId}, {"text", "hello program"}}));
    // This is the peer's view of the sending; a result without "ok" counts as failed.
    ASSERT_TRUE(peer.waitForLine([](const QByteArray &line) {
        const auto event = jsonLine(line);
        return isEvent(event, "result") && event->value("ok", false);
    })) << peer.lines().join('\n').toStdString();

    // The program saves its history on its own; read it as the program would.
    FileTransferHistoryStore store(home + u"/.local/share/vantrel"_s);
    // Loads the messages anew on each call, as another process writes them. The sender's id and
    // the direction are compared too, so a message with the same text from elsewhere does not
    // count.
    const auto isStored = [&] {
        const QList<IncomingMessage> messages = await(store.loadMessages());
        return std::any_of(messages.cbegin(), messages.cend(), [&](const IncomingMessage &m) {
            return m.content == u"hello program"_s && m.deviceId == peerId && !m.isOutbound;
        });
    };
    // The save may come after the peer's result, so the store is asked repeatedly for up to 30
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor(isStored, 30000))
        << readFile(store.messagesFile()).toStdString() << "\n"
        << program.lines().join('\n').toStdString();
}
