// One running application controller with its stores in a folder, for tests
// that start it inside a network namespace. It takes one JSON command a line
// on standard input and prints one JSON event a line; it ends when standard
// input closes.
//
//   controller_peer --data FOLDER [--accept-all] [--no-lan-discovery]
//                   [--tone HZ [--camera] [--broken-microphone]]
//
// --accept-all takes every offered file without asking (first run only).
// With --tone the microphone is a test tone of that frequency and received
// call audio goes to a meter instead of the speaker; --camera adds a moving
// test picture as the camera; --broken-microphone puts a microphone that
// fails once it streams in place of the tone.
//
// Commands: {"cmd":"send","to":ID,"text":T}
//           {"cmd":"createGroup","name":N,"members":[ID...]}
//           {"cmd":"sendGroup","group":ID,"text":T}
//           {"cmd":"sendFolder","to":ID,"folder":PATH,"fastLan":BOOL}
//           {"cmd":"stats"}: history writes of the transfer list, peak memory,
//                         and the process's stats (see processStats); with
//                         "resetPeak" the next peak counts from then on
//           {"cmd":"sendFile","to":ID,"file":PATH} (result "status": the send's
//                                         status once it ended)
//           {"cmd":"requirePin","pin":P}  (untrusted senders must give P)
//           {"cmd":"block","device":ID}
//           {"cmd":"received"}            (result "tasks": the received files'
//                                         "id", "deviceId" and "status")
//           {"cmd":"link"}                (result "link": a link to this device)
//           {"cmd":"connect","text":T}    (result "device": the id reached)
//           {"cmd":"regenerateIdentity"}  (result "id": the new id)
//           {"cmd":"faceToFace","name":N} (result "code": the session's join code)
//           {"cmd":"faceToFaceGroup","text":T} (creates the session's group with
//                                         T as its first message; result "group")
//           {"cmd":"call","to":ID,"kind":"audio"|"video"}, {"cmd":"accept"},
//           {"cmd":"end"}
//           {"cmd":"voiceRoom","room":R,"host":ID}
//           {"cmd":"groupCall","callId":C,"room":R,"participant":P,
//            "targets":[{"id":ID,"participant":P}...]}, {"cmd":"leaveGroup"}
// Events:   {"event":"ready","id","publicKey","port","endpoint"} or
//           {"event":"startFailed","status"}; then {"event":"device",...} when
//           a shown device changes, {"event":"message",...} for every message
//           recorded (the loaded history first), {"event":"group",...},
//           {"event":"result","cmd","ok","error"}, {"event":"sent","completed",
//           "failed","ms"} each time another thousand sent files settled (and
//           when all did), and {"event":"log","text"} for the diagnostics the
//           controller writes; {"event":"call","callId","status","message"}
//           when the call changes, {"event":"groupCall","peers":{ID:status}}
//           when the group call changes, {"event":"heard","hz"} when the tone
//           heard from a call changes, {"event":"callDiagnostic","name",
//           "detail"} for each call diagnostic, and {"event":"participant","id"}
//           for each device that joins the face-to-face session, and
//           {"event":"pinGuessed"} once the controller says someone guesses
//           the receive PIN.
#include "peer_process.h"

#include "application/face_to_face/face_to_face_group_controller.h"
#include "infrastructure/media/webrtc_lan_call_media_session.h"
#include "infrastructure/storage/file_transfer_history_store.h"

#include "platform/async.h"
#include "platform/file_system.h"
#include "platform/text_format.h"
#include "support/call_media_fixture.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTimer>

using namespace vantrel;
using namespace vantrel::peer_process;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Counts the writes of the transfer list.
class CountingHistoryStore : public FileTransferHistoryStore
{
public:
    using FileTransferHistoryStore::FileTransferHistoryStore;
    // Shares its object with the controller, which writes through it while the "stats" command
    // reads this count.
    int transferWrites = 0;

    // Takes the list by value, so the coroutine frame owns it for as long as the write is
    // suspended.
    QCoro::Task<void> saveTransfers(QList<FileTransferTask> tasks) override
    {
        // Counted before the write is awaited, so a write still under way, or one that throws, is
        // already in the number.
        ++transferWrites;
        // The base class name is needed here: an unqualified call would dispatch back to this
        // override and recurse.
        co_await FileTransferHistoryStore::saveTransfers(std::move(tasks));
    }
};

// The process's peak resident memory in KiB (VmHWM).
qint64 peakMemoryKiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // For a line such as "VmHWM:   51200 kB", mid(6) drops the label, trimmed() leaves "51200 kB",
    // and the first part before the space gives 51200.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    // A missing line gives 0, as does a file that does not open, so 0 stands for "not known" and
    // not for a measured peak.
    return 0;
}

// Turns the controller's bare "something changed" into events. The signal is handled without any
// detail of what changed, so each report walks the current state and compares it with what was
// printed last, kept in the fields below. Commands run as coroutines on this object and use it
// after they resume, so it has to outlive them.
class Peer
{
public:
    // The controller is held by reference and must outlive this object; the history store is
    // shared, so it must be the same instance the controller was given or the write count stays 0.
    Peer(TransferAppController &controller, std::shared_ptr<CountingHistoryStore> history)
        : _controller(controller), _history(std::move(history))
    {
    }

    // Runs on each change of the controller and once after start. A repeated call with nothing new
    // prints nothing, so it may be called freely.
    void report()
    {
        reportSent();
        // The flag is never cleared, so the event comes at most once in the life of the process,
        // however often the controller reports the guessing again.
        if (_controller.receivePinGuessed() && !_pinGuessedShown) {
            _pinGuessedShown = true;
            printJson(Json{{"event", "pinGuessed"}});
        }
        for (const RemoteDevice &device : _controller.devices()) {
            const QString code = device.faceToFaceGroupCode.value_or(QString());
            const QString shown = device.host + u':' + QString::number(device.port) + u':' +
                                  device.publicKey + u':' + device.name + u':' + code;
            // An unknown id yields an empty string, which never equals the text above because that
            // holds at least its colons, so a new device is always printed. Entries are not
            // removed when a device disappears: if it comes back unchanged, no second event
            // follows.
            if (_devices.value(device.id) == shown)
                continue;
            _devices.insert(device.id, shown);
            Json event = Json::object();
            event["event"] = "device";
            event["id"] = device.id;
            event["name"] = device.name;
            event["host"] = device.host;
            event["port"] = device.port;
            event["publicKey"] = device.publicKey;
            event["transient"] = device.expiresWhenStale;
            event["faceToFaceGroupCode"] = code;
            printJson(event);
        }
        // Held in a local so that both reverse iterators below belong to one and the same list.
        const QList<IncomingMessage> messages = _controller.messages();
        // Walked from the back, so events come out in the reverse of the list's order: a list of
        // c, b, a prints a, b, c.
        for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
            // Messages are told apart by id alone, so a later change to a message already printed
            // gives no new event.
            if (_messages.contains(it->id))
                continue;
            _messages.insert(it->id);
            Json event = Json::object();
            event["event"] = "message";
            event["id"] = it->id;
            event["deviceId"] = it->deviceId;
            event["deviceName"] = it->deviceName;
            event["content"] = it->content;
            event["outbound"] = it->isOutbound;
            event["groupId"] = it->groupId.value_or(QString());
            printJson(event);
        }
        reportCalls();
        for (const GroupConversation &group : _controller.groups()) {
            QStringList members;
            for (const GroupMember &member : group.members)
                members.append(member.id);
            // Members are joined in the order the controller lists them, so a changed order counts
            // as a change just as a joined or departed member does. As with devices, the colon
            // keeps the text from ever being empty, and a new group is always printed.
            const QString shown = group.name + u':' + members.join(u',');
            if (_groups.value(group.id) == shown)
                continue;
            _groups.insert(group.id, shown);
            Json event = Json::object();
            event["event"] = "group";
            event["id"] = group.id;
            event["name"] = group.name;
            event["members"] = members;
            printJson(event);
        }
    }

    // Also called from the timer in main(), because call state is polled there as well as reported
    // on changes. Diagnostics are printed ahead of the call event, so within one pass a reader
    // sees them before the status they accompany.
    void reportCalls()
    {
        const auto &call = _controller.activeCall();
        Json event = Json::object();
        event["event"] = "call";
        // With no active call the event still exists, with an empty id and the status "none"; that
        // is how the end of a call becomes a change that gets printed.
        event["callId"] = call ? call->callId : QString();
        // Indexed by the numeric value of the call's status, so the order must match that
        // enumeration and a status added there needs its name here, or the lookup runs past the
        // table.
        static const char *const names[] = {"ringing", "connecting", "active", "failed"};
        event["status"] = call ? names[int(call->status)] : "none";
        event["message"] = _controller.callStatusMessage().value_or(QString());
        // Call diagnostics newer than the last one printed.
        const QList<LanCallDiagnosticEvent> diagnostics = _controller.callDiagnostics();
        // Stays 0 when nothing was printed before or when the last printed entry is no longer in
        // the list; the whole list is then printed.
        qsizetype first = 0;
        // Looks for the last printed entry from the newest end. With A, B, C, D in the list and B
        // printed last, the match at index 1 sets first to 2, and C and D are printed. Searching
        // backwards means that of several equal entries the newest one counts, so the ones between
        // are not printed twice.
        for (qsizetype i = diagnostics.size() - 1; i >= 0; --i) {
            if (_lastDiagnostic && diagnostics[i] == *_lastDiagnostic) {
                first = i + 1;
                break;
            }
        }
        for (qsizetype i = first; i < diagnostics.size(); ++i) {
            Json entry = Json::object();
            entry["event"] = "callDiagnostic";
            entry["name"] = diagnostics[i].name;
            entry["detail"] = diagnostics[i].detail.value_or(QString());
            printJson(entry);
        }
        // An empty list keeps the old marker, so entries already printed are still recognised if
        // they show up again.
        if (!diagnostics.isEmpty())
            _lastDiagnostic = diagnostics.last();
        const QByteArray shown = compactJson(event);
        // The serialised event is compared as a whole, so a field added to it takes part in the
        // comparison by itself. The stored text starts empty, which no JSON object serialises to,
        // so the first pass prints the state even without a call.
        if (shown != _lastCall) {
            _lastCall = shown;
            printJson(event);
        }
        const Json group = groupCallEvent(_controller);
        const QByteArray groupShown = compactJson(group);
        if (groupShown != _lastGroupCall) {
            _lastGroupCall = groupShown;
            printJson(group);
        }
    }

    // The tone heard from a call, rounded to 10 Hz; silence is 0.
    void reportTone(const ToneMeter &meter)
    {
        const Json event = heardEvent(meter.frequency());
        // Compares the value taken from the event, after rounding, so small wobbles of the
        // measured frequency within one step print nothing.
        if (event["hz"] == _heard)
            return;
        _heard = event["hz"].get<int>();
        printJson(event);
    }

    // The command is taken by value because the caller's object may be gone when the coroutine
    // resumes after a co_await. A command that arrives while another is waiting may finish first,
    // so the result repeats the command's name for the reader to match them up.
    QCoro::Task<void> run(Json command)
    {
        // A command without "cmd" gets an empty name, matches no branch and ends as "Unknown
        // command.".
        const QString name = readOptionalString(command, "cmd").value_or(QString());
        Json result = Json::object();
        result["event"] = "result";
        result["cmd"] = name;
        try {
            if (name == u"send") {
                co_await _controller.sendMessage(readString(command, "text"),
                                                 device(readString(command, "to")),
                                                 MessageKind::text);
            } else if (name == u"createGroup") {
                QList<RemoteDevice> members;
                // A missing "members" counts as an empty list. Each id is looked up before the
                // group is created, so one unknown id fails the command without leaving a group
                // behind.
                for (const QString &id :
                     readOptionalStringList(command, "members").value_or(QStringList()))
                    members.append(device(id));
                const GroupConversation group =
                    co_await _controller.createGroup(members, readString(command, "name"));
                result["group"] = group.id;
            } else if (name == u"sendGroup") {
                const QString id = readString(command, "group");
                // A copy and not a pointer into the controller's list, which may change while the
                // send is awaited.
                std::optional<GroupConversation> group;
                for (const GroupConversation &candidate : _controller.groups()) {
                    if (candidate.id == id)
                        group = candidate;
                }
                if (!group)
                    throw VantrelError(u"No such group."_s);
                co_await _controller.sendGroupMessage(readString(command, "text"), *group,
                                                      MessageKind::text);
            } else if (name == u"call") {
                const QString kind = readOptionalString(command, "kind").value_or(u"audio"_s);
                co_await _controller.startLanCall(device(readString(command, "to")),
                                                  lanCallKindFromWire(kind));
            } else if (name == u"accept") {
                co_await _controller.acceptLanCall();
            } else if (name == u"end") {
                co_await _controller.endLanCall();
            } else if (name == u"voiceRoom") {
                _controller.setGroupCallVoiceRoom(TransferAppController::GroupCallVoiceRoom{
                    readString(command, "room"), readString(command, "host")});
            } else if (name == u"groupCall") {
                // All targets are resolved first, so an unknown device ends the command before the
                // call is started.
                QList<LanGroupCallInviteTarget> targets;
                for (const Json &target : readArray(command, "targets"))
                    targets.append({device(readString(target, "id")),
                                    readString(target, "participant"), std::nullopt});
                co_await _controller.startLanGroupCall(
                    readString(command, "callId"), readString(command, "participant"), std::nullopt,
                    readString(command, "room"), targets);
            } else if (name == u"leaveGroup") {
                co_await _controller.leaveLanGroupCall();
            } else if (name == u"sendFolder") {
                const QString folder = readString(command, "folder");
                const bool fastLan = command.value("fastLan", false);
                FileSendTarget target;
                target.device = device(readString(command, "to"));
                target.rootDirectory = folder;
                // Starting the clock is also what switches reportSent() on; until then that method
                // returns at once. It has to run before the send begins so that progress during
                // the send is reported and timed.
                _sendClock.start();
                _reportedThousands = 0;
                QCoro::Task<void> send = _controller.sendFiles(
                    sortedFilesUnderFolder(folder), {},
                    fastLan ? FileTransferSecurityMode::fastLan : FileTransferSecurityMode::secure,
                    target);
                co_await send;
                result["ms"] = _sendClock.elapsed();
                // Gives the closing line if no change of the controller has brought it yet; once
                // it has been printed the clock is stopped and this call does nothing.
                reportSent();
            } else if (name == u"block") {
                co_await _controller.blockDevice(device(readString(command, "device")));
            } else if (name == u"received") {
                Json tasks = Json::array();
                for (const FileTransferTask &task : _controller.transfers()) {
                    if (task.direction == FileTransferDirection::receive)
                        tasks.push_back(Json{{"id", task.id},
                                             {"deviceId", task.deviceId},
                                             {"status", toWire(task.status)}});
                }
                result["tasks"] = tasks;
            } else if (name == u"stats") {
                result["historyWrites"] = _history->transferWrites;
                result["peakMemoryKiB"] = peakMemoryKiB();
                // Merges the process's figures into the result; a key that is already set above
                // would be overwritten by one of the same name.
                result.update(processStats());
                // Reset after the peak has been read, so this answer still carries the old peak
                // and the next one covers what happens from here on.
                if (command.value("resetPeak", false))
                    resetPeakMemory();
            } else if (name == u"sendFile") {
                const QString file = readString(command, "file");
                co_await _controller.sendFile(device(readString(command, "to")), file);
                // The send's status is looked up in the transfer list by direction and local path
                // once the send has been awaited. The first match is taken; without one the result
                // carries no "status", although "ok" is still true.
                for (const FileTransferTask &task : _controller.transfers()) {
                    if (task.direction == FileTransferDirection::send &&
                        task.localPath == std::optional(file)) {
                        result["status"] = toWire(task.status);
                        break;
                    }
                }
            } else if (name == u"requirePin") {
                // Digest and salt belong together: the digest is computed with this salt, so both
                // must go into the same update. The receive policy and folder are handed back as
                // they are now to leave them unchanged.
                const QString salt = newPinSalt();
                const AppSettings &settings = _controller.settings();
                co_await _controller.updateReceiveSettings(
                    settings.batchReceivePolicy, settings.receiveDirectoryPath,
                    pinDigest(readString(command, "pin"), salt), salt, true);
            } else if (name == u"link") {
                result["link"] = _controller.localConnectionPayload().value_or(QString());
            } else if (name == u"connect") {
                // Within this branch the local name hides the device() lookup, which is not needed
                // here because the device comes from the connection itself.
                const RemoteDevice device =
                    co_await _controller.connectManually(readString(command, "text"));
                result["device"] = device.id;
            } else if (name == u"regenerateIdentity") {
                const DeviceIdentity identity = co_await _controller.regenerateIdentity();
                result["id"] = identity.id;
            } else if (name == u"faceToFace") {
                // Replaces an earlier session, whose controller is destroyed together with its
                // signal connection. The set of participants is cleared with it, so a device that
                // also joins the new session is reported again.
                _faceToFace = std::make_unique<FaceToFaceGroupController>(_controller);
                _participants.clear();
                // Connected before the session starts so that changes during the start are not
                // missed; the direct call after the start picks up participants that were there
                // without a signal.
                QObject::connect(_faceToFace.get(), &FaceToFaceGroupController::changed,
                                 [this] { reportParticipants(); });
                result["code"] = _faceToFace->startSession(readString(command, "name")).joinCode;
                reportParticipants();
            } else if (name == u"faceToFaceGroup") {
                // This command depends on an earlier "faceToFace" command having created the
                // session.
                if (!_faceToFace)
                    throw VantrelError(u"No face-to-face session."_s);
                const GroupConversation group =
                    co_await _faceToFace->createGroup(readString(command, "text"));
                result["group"] = group.id;
            } else {
                throw VantrelError(u"Unknown command."_s);
            }
            // Reached only when the chosen branch has run to its end, including what it awaited;
            // an exception skips it and the handler sets false.
            result["ok"] = true;
        } catch (const std::exception &error) {
            result["ok"] = false;
            result["error"] = errorText(error);
        }
        printJson(result);
    }

private:
    // Needs a session to exist: its callers are the command that has just created one and that
    // session's own signal. A participant is printed once per session, even if it leaves and
    // returns.
    void reportParticipants()
    {
        for (const FaceToFaceGroupParticipant &participant : _faceToFace->participants()) {
            if (_participants.contains(participant.device.id))
                continue;
            _participants.insert(participant.device.id);
            printJson(Json{{"event", "participant"}, {"id", participant.device.id}});
        }
    }

    // One line per thousand settled sends, and one when none is left running.
    void reportSent()
    {
        // A running clock marks a folder send being followed, so single "sendFile" commands
        // outside one print no progress lines.
        if (!_sendClock.isValid())
            return;
        int completed = 0;
        int failed = 0;
        int running = 0;
        // Counted afresh on each call over the controller's whole list, so sends from earlier
        // commands that are still listed are included. Whatever has ended without completing
        // counts as failed.
        for (const FileTransferTask &task : _controller.transfers()) {
            if (task.direction != FileTransferDirection::send)
                continue;
            if (task.status == FileTransferStatus::completed)
                ++completed;
            else if (isEnded(task.status))
                ++failed;
            else
                ++running;
        }
        // Whole thousands by integer division: 1998 completed and 3 failed give 2001 / 1000 = 2,
        // so a line is printed if 1 was reported last. A jump over several thousands between two
        // calls gives one line, not one for each.
        const int thousands = (completed + failed) / 1000;
        if (thousands == _reportedThousands && running > 0)
            return;
        _reportedThousands = thousands;
        Json event = Json::object();
        event["event"] = "sent";
        event["completed"] = completed;
        event["failed"] = failed;
        event["ms"] = _sendClock.elapsed();
        printJson(event);
        // Stopping the clock makes later calls return at the top, so the closing line is not
        // repeated with each further change.
        if (running == 0)
            _sendClock.invalidate();
    }

    // Returns a copy, which stays valid while a command awaits and the controller's list changes.
    // The id must match a device the controller lists at this moment; otherwise the exception
    // becomes the command's error.
    RemoteDevice device(const QString &id) const
    {
        for (const RemoteDevice &device : _controller.devices()) {
            if (device.id == id)
                return device;
        }
        throw VantrelError(u"No such device."_s);
    }

    TransferAppController &_controller;
    std::shared_ptr<CountingHistoryStore> _history;
    QElapsedTimer _sendClock;
    int _reportedThousands = 0;
    std::unique_ptr<FaceToFaceGroupController> _faceToFace;
    QSet<QString> _participants;
    QHash<QString, QString> _devices;
    QSet<QString> _messages;
    QHash<QString, QString> _groups;
    QByteArray _lastCall;
    std::optional<LanCallDiagnosticEvent> _lastDiagnostic;
    QByteArray _lastGroupCall;
    // Below any frequency, so the first reading is printed even when it is silence, which is 0.
    int _heard = -1;
    bool _pinGuessedShown = false;
};

} // namespace

// The objects are built in order of dependence: the store and the meter first, then the controller
// that uses them, then the peer that refers to the controller. They all live in this function
// until the event loop has ended, which the references captured by the callbacks rely on.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption dataOption(u"data"_s, u"data folder"_s, u"folder"_s);
    const QCommandLineOption toneOption(u"tone"_s, u"test tone in place of the microphone"_s,
                                        u"hz"_s);
    parser.addOption(dataOption);
    parser.addOption(toneOption);
    const QCommandLineOption cameraOption(u"camera"_s, u"test picture in place of the camera"_s);
    parser.addOption(cameraOption);
    const QCommandLineOption brokenMicrophoneOption(u"broken-microphone"_s,
                                                    u"a microphone that fails"_s);
    parser.addOption(brokenMicrophoneOption);
    const QCommandLineOption acceptAllOption(u"accept-all"_s, u"take every offered file"_s);
    parser.addOption(acceptAllOption);
    const QCommandLineOption noLanDiscoveryOption(u"no-lan-discovery"_s,
                                                  u"first run without LAN discovery"_s);
    parser.addOption(noLanDiscoveryOption);
    parser.process(app);
    // Set up before the controller is made, so diagnostics written while it is being built already
    // come out as events.
    printDiagnosticsAsEvents();
    const QString data = parser.value(dataOption);
    // Kept under its own type here so that the peer can read the counter of the very store the
    // controller writes to.
    auto history = std::make_shared<CountingHistoryStore>(data);
    const auto meter = std::make_shared<ToneMeter>();
    const bool tone = parser.isSet(toneOption);
    // Gives 0 when the value is missing or not a number; whether a tone is used is decided by the
    // option being set, not by this value.
    const int toneHz = parser.value(toneOption).toInt();
    const std::unique_ptr<TransferAppController> controller = makeController(
        data, {.lanDiscoveryEnabled = !parser.isSet(noLanDiscoveryOption),
               .acceptAll = parser.isSet(acceptAllOption),
               .historyStore = history,
               .adjustEnvironment = [&](TransferAppController::Environment &environment) {
                   // Without --tone the call media stay as they were set up, so --camera and
                   // --broken-microphone have no effect on their own.
                   if (!tone)
                       return;
                   LanCallMediaDevices devices =
                       testCallDevices(toneHz, meter, parser.isSet(cameraOption));
                   // Replaces the microphone alone; the meter and the optional camera from the
                   // test devices stay in use.
                   if (parser.isSet(brokenMicrophoneOption))
                       devices.microphone = brokenMicrophone;
                   environment.callMediaFactory =
                       std::make_shared<WebRtcLanCallMediaFactory>(std::move(devices));
               }});
    Peer peer(*controller, history);
    // Connected before start() runs, so changes during the start are reported as they happen.
    QObject::connect(controller.get(), &TransferAppController::changed, [&] { peer.report(); });
    // What the meter hears changes without a signal from the controller, so it is polled ten times
    // a second, and the call state with it. Without --tone the timer is never started.
    QTimer toneReport;
    QObject::connect(&toneReport, &QTimer::timeout, [&] {
        peer.reportTone(*meter);
        peer.reportCalls();
    });
    if (tone)
        toneReport.start(100);
    readCommands(app, [&](const Json &command) { spawn(peer.run(command), u"command"_s); });

    // The lambda captures nothing and takes pointers as parameters: parameters are copied into the
    // coroutine frame, while captures would live in the lambda object and could not be relied on
    // after a suspension.
    const auto startUp = [](TransferAppController *controller, Peer *peer) -> QCoro::Task<void> {
        co_await controller->start();
        printJson(startupEvent(*controller));
        // Prints whatever start() loaded that no change signal has brought out yet; state already
        // printed is filtered out.
        peer->report();
    };
    spawn(startUp(controller.get(), &peer), u"start"_s);
    return execAndFinish(app);
}
