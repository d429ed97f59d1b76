// A dashboard over a recording source with the composer actions bound to a
// seam that records every controller call as one line, scripted pickers and
// an annotation editor that answers what the test sets.
#pragma once

#include "../../widgets/view_fixtures.h"
#include "presentation/dashboard/composer/composer_actions.h"
#include "presentation/dashboard/composer/launch_inputs.h"
#include "presentation/dashboard/composer/receive_pin_prompt.h"
#include "support/recording_dashboard_source.h"

#include <QApplication>
#include <QTemporaryDir>

// Its own namespace: helpers of other test folders share the test binary.
namespace vantrel::composer_test {

using namespace Qt::StringLiterals;
using namespace vantrel::test;

// "prompt" when the resolver asks the user (its dialog is cancelled),
// "none" when it answers nothing at once.
inline QString resolverKind(const ReceivePinResolver &resolver, QWidget *context)
{
    // An empty resolver gets its own answer, because calling one would throw instead of telling
    // the test what was bound.
    if (!resolver)
        return QStringLiteral("missing");
    // The coroutine below writes this flag by reference. The lambda stays in a named local because
    // a coroutine lambda reaches its captures through the lambda object, which has to live as long
    // as the task does.
    bool done = false;
    auto body = [&]() -> QCoro::Task<void> {
        auto asking = resolver(lanDevice(QStringLiteral("a"), QStringLiteral("Mia")), false, false);
        co_await std::move(asking);
        done = true;
    };
    auto task = body();
    // One round of events lets a resolver that answers through the event loop finish. If the flag
    // is set by now, no dialog had to be closed for it.
    QCoreApplication::processEvents();
    if (done)
        return QStringLiteral("none");
    // Dialogs of earlier prompts may still be children of the context, so hidden ones are skipped.
    ReceivePinDialog *dialog = nullptr;
    for (ReceivePinDialog *open : context->findChildren<ReceivePinDialog *>()) {
        if (open->isVisible())
            dialog = open;
    }
    // The resolver has neither answered nor shown a dialog, which is told apart from both regular
    // outcomes so that a test fails with a readable word.
    if (!dialog)
        return QStringLiteral("pending");
    // Cancelling lets the resolver finish. The wait after it keeps the flag and the lambda alive
    // until the coroutine has used them for the last time.
    dialog->reject();
    waitUntil([&] { return done; });
    return QStringLiteral("prompt");
}

// Stands in for the controller. Each send or retry builds one line of text and hands it to step,
// which records it and then waits, fails or returns as the public fields say. Tests set those
// fields directly, before or even during a call.
class RecordingComposerSeam : public ComposerSeam
{
public:
    // Lines in call order. A call is listed before it waits or fails, so a failed send shows up
    // here too.
    QStringList calls;
    // Filled by sendFiles and the two retry methods, which are the calls that take a resolver. The
    // last entry belongs to the latest of those, not to the latest line in calls.
    QList<ReceivePinResolver> resolvers;
    // Every call fails with this while set.
    std::optional<QString> failure;
    // Every call fails as a peer's error reply would while set.
    std::optional<HttpStatusError> httpFailure;
    // Read by sendGroupMessage alone; it makes that call fail after it was recorded.
    bool partialGroupFailure = false;
    std::optional<LanCallSession> call;
    // Grows in step with assetIds: the entries at one index come from the same annotationSession
    // call.
    QList<std::optional<QString>> sessionIds;
    QList<std::optional<QString>> assetIds;
    // Calls whose line starts with `gatedPrefix` wait until the test completes it.
    std::optional<Completer<void>> gate;
    // Left at its default it matches each line, so a gate that is set then holds whichever call
    // comes next.
    QString gatedPrefix;

    QCoro::Task<void> sendMessage(QString text, RemoteDevice device, MessageKind kind) override
    {
        // The text "hi" to device a gives a line that begins "message a hi " and ends with the
        // wire name of the kind.
        return step(u"message "_s + device.id + u' ' + text + u' ' + toWire(kind));
    }
    QCoro::Task<void> sendGroupMessage(QString text, GroupConversation group,
                                       MessageKind kind) override
    {
        // The partial failure travels as step's own failure, which is checked last, so it shows
        // only while failure and httpFailure are unset.
        return step(u"groupMessage "_s + group.id + u' ' + text + u' ' + toWire(kind),
                    partialGroupFailure
                        ? std::optional<QString>(u"Some group members could not be reached: Noah"_s)
                        : std::nullopt);
    }
    QCoro::Task<void> sendSticker(RemoteDevice device, QString sticker) override
    {
        return step(u"sticker "_s + device.id + u' ' + sticker);
    }
    QCoro::Task<void> sendGroupSticker(GroupConversation group, QString sticker) override
    {
        return step(u"groupSticker "_s + group.id + u' ' + sticker);
    }
    QCoro::Task<void> sendFiles(QStringList files, ReceivePinResolver resolver,
                                std::optional<FileTransferSecurityMode> mode,
                                FileSendTarget target) override
    {
        // A target is read as one device first, then as a group, and otherwise as a device list.
        // Ids are joined in the order given, so devices a and b become "devices:a,b".
        QString to;
        if (target.device)
            to = u"device:"_s + target.device->id;
        else if (target.group)
            to = u"group:"_s + target.group->id;
        else {
            QStringList ids;
            for (const RemoteDevice &d : target.devices)
                ids.append(d.id);
            to = u"devices:"_s + ids.join(u',');
        }
        // Bare file names keep the expected lines free of the temporary folder, whose path differs
        // from run to run.
        QStringList names;
        for (const QString &file : files)
            names.append(QFileInfo(file).fileName());
        // Stored before the line is recorded, so a test that sees the line in calls can already
        // take its resolver from the end of this list.
        resolvers.append(resolver);
        // Two files to group g1 without a mode read "files group:g1 [a.txt,b.txt] default". The
        // root part is added only when the target has a root directory.
        return step(u"files "_s + to + u" ["_s + names.join(u',') + u"] "_s +
                    (mode ? toWire(*mode) : QStringLiteral("default")) +
                    (target.rootDirectory
                         ? u" root:"_s + QFileInfo(*target.rootDirectory).fileName()
                         : QString()));
    }
    QCoro::Task<void> sendImage(RemoteDevice device, QString file, QString note) override
    {
        // The note comes last because it is free text; without one the line ends in "note:".
        return step(u"image "_s + device.id + u' ' + QFileInfo(file).fileName() + u" note:"_s +
                    note);
    }
    QCoro::Task<void> sendGroupImage(QString file, GroupConversation group, QString note) override
    {
        return step(u"groupImage "_s + group.id + u' ' + QFileInfo(file).fileName() + u" note:"_s +
                    note);
    }
    QCoro::Task<void> sendVideo(RemoteDevice device, QString file) override
    {
        return step(u"video "_s + device.id + u' ' + QFileInfo(file).fileName());
    }
    QCoro::Task<void> sendGroupVideo(QString file, GroupConversation group) override
    {
        return step(u"groupVideo "_s + group.id + u' ' + QFileInfo(file).fileName());
    }
    QCoro::Task<void> sendAudio(RemoteDevice device, QString file) override
    {
        return step(u"audio "_s + device.id + u' ' + QFileInfo(file).fileName());
    }
    QCoro::Task<void> sendGroupAudio(QString file, GroupConversation group) override
    {
        return step(u"groupAudio "_s + group.id + u' ' + QFileInfo(file).fileName());
    }
    QCoro::Task<void> retryTransfer(QString taskId, ReceivePinResolver resolver) override
    {
        resolvers.append(resolver);
        return step(u"retry "_s + taskId);
    }
    QCoro::Task<void> retryFailedTransfersInBatch(QString batchId,
                                                  ReceivePinResolver resolver) override
    {
        resolvers.append(resolver);
        return step(u"retryBatch "_s + batchId);
    }
    // What usesFile answers.
    bool filesInUse = false;
    // The path is ignored: the test decides one answer for whatever file is asked about.
    bool usesFile(const QString &) const override { return filesInUse; }
    std::optional<LanCallSession> activeCall() const override { return call; }
    SharedAnnotationSession annotationSession(std::optional<QString> sessionId,
                                              std::optional<QString> assetId,
                                              std::optional<QString> peer) override
    {
        // The ids are logged and also copied into the session, so a caller gets back exactly what
        // it asked for, whether or not a value was given.
        sessionIds.append(sessionId);
        assetIds.append(assetId);
        SharedAnnotationSession session;
        session.sessionId = sessionId;
        session.assetId = assetId;
        session.peerDeviceId = peer;
        return session;
    }

private:
    // Shared end of the send and retry methods. A QCoro task starts running when it is called, so
    // the line is in calls even before the caller awaits. The arguments are taken by value because
    // the coroutine may outlive the caller's strings while it waits at the gate.
    QCoro::Task<void> step(QString line, std::optional<QString> ownFailure = std::nullopt)
    {
        calls.append(line);
        if (gate && line.startsWith(gatedPrefix)) {
            // The local copy lives in the coroutine frame, so the wait does not depend on the
            // member staying set. Completing the member still wakes it.
            Completer<void> waiting = *gate;
            co_await waiting;
        }
        // The failures are read after the gate, so a test can let a call start, set a failure
        // while it waits, and have that same call fail. The first one set wins: failure, then
        // httpFailure, then the call's own.
        if (failure)
            throw StateError(*failure);
        if (httpFailure)
            throw *httpFailure;
        if (ownFailure)
            throw StateError(*ownFailure);
    }
};

// Answers each pick from the matching field without showing anything. A list left empty is what
// the tests use for a cancelled picker.
class ScriptedFilePicker : public FilePicker
{
public:
    QStringList files;
    QStringList images;
    QStringList videos;
    std::optional<QString> folder;
    // Counts the picks of files, images, videos and folders together, including one that is still
    // waiting at the gate.
    int opened = 0;
    // While set, the file picker answers only when the test completes it.
    std::optional<Completer<QStringList>> filesGate;

    QCoro::Task<QStringList> pickFiles(QWidget *) override
    {
        ++opened;
        if (filesGate) {
            // The answer comes from whoever completes the gate; the files field is not read on
            // this path.
            auto waiting = filesGate->future();
            QStringList answer = co_await std::move(waiting);
            co_return answer;
        }
        // A copy: g++ 12 moves from a member named in co_return.
        QStringList answer = files;
        co_return answer;
    }
    QCoro::Task<QStringList> pickImages(QWidget *) override
    {
        ++opened;
        // A copy: g++ 12 moves from a member named in co_return.
        QStringList answer = images;
        co_return answer;
    }
    QCoro::Task<QStringList> pickVideos(QWidget *) override
    {
        ++opened;
        // A copy: g++ 12 moves from a member named in co_return.
        QStringList answer = videos;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> pickFolder(QWidget *) override
    {
        ++opened;
        // The member keeps its value, so a later pick answers the same folder again.
        std::optional<QString> answer = folder;
        co_return answer;
    }
};

// Answers the picture set by the test, or nothing when it is unset. A failure takes precedence
// over a picture.
class ScriptedCamera : public CameraPicker
{
public:
    std::optional<QString> picture;
    std::optional<QString> failure;

    QCoro::Task<std::optional<QString>> takePicture(QWidget *) override
    {
        // This is a plain standard exception and not the StateError the seam throws, so the camera
        // path is tried with an error of a foreign type.
        if (failure)
            throw std::runtime_error(failure->toStdString());
        std::optional<QString> answer = picture;
        co_return answer;
    }
};

// Holds the scripted parts and the dashboard built over them. Tests adjust source, seam or picker,
// call make once, and then read the recorded lists. The dashboard is declared after the parts and
// lists its callbacks write to, so it is destroyed before them.
struct ComposerFixture
{
    Platform platform;
    std::shared_ptr<RecordingDashboardSource> source = std::make_shared<RecordingDashboardSource>();
    std::shared_ptr<RecordingComposerSeam> seam = std::make_shared<RecordingComposerSeam>();
    std::shared_ptr<ScriptedFilePicker> picker = std::make_shared<ScriptedFilePicker>();
    std::shared_ptr<ScriptedCamera> camera = std::make_shared<ScriptedCamera>();
    // What the editor answers: the file given, with this note; nothing when unset.
    std::optional<QString> editorNote = QStringLiteral("");
    // When set, the editor answers an export of these bytes in place of the file.
    std::optional<QByteArray> editorExport;
    // One entry for each opening of the editor: the bare file name, " note:" and the note it was
    // opened with.
    QStringList editorOpened;
    QStringList consumed;
    QStringList connected;
    QStringList manualTexts;
    int shareLinks = 0;
    std::unique_ptr<TransferDashboard> dashboard;
    // Null until make has run, as is launch below; the fixture does not delete either of them
    // itself.
    ComposerActions *actions = nullptr;
    LaunchInputs *launch = nullptr;
    GroupConversation group;

    ComposerFixture()
    {
        source->state.languageCode = QStringLiteral("en");
        // Three devices allow a test to untick one and still have the two that a send to several
        // devices needs.
        source->state.devices = {lanDevice(QStringLiteral("a"), QStringLiteral("Mia")),
                                 lanDevice(QStringLiteral("b"), QStringLiteral("Noah")),
                                 lanDevice(QStringLiteral("c"), QStringLiteral("Ava"))};
        // The group has an id and a name but no members, which is why the launch picker's test
        // expects a count of 0.
        group.id = QStringLiteral("g1");
        group.name = QStringLiteral("Family");
        source->state.groups = {group};
    }

    // Builds the dashboard and both action objects, binds them and shows the window. State the
    // dashboard should start with has to be in the source or the config before this call.
    TransferDashboard &make(TransferDashboard::Config config = {})
    {
        // Replaces a callback the caller put in the config, so that handed-back files end up in
        // consumed in each test.
        config.onLaunchFilesConsumed = [this](const QStringList &paths) { consumed += paths; };
        dashboard = std::make_unique<TransferDashboard>(source, std::move(config), nullptr,
                                                        platform.actions, createQtMediaPlayback);
        ComposerActions::Services services;
        services.seam = seam;
        services.files = picker;
        services.camera = camera;
        // The opening is recorded before the answer is worked out, so even an editor that answers
        // nothing leaves a trace.
        services.editor = [this](QWidget *, QString file, QString note, TransferStrings,
                                 SharedAnnotationSession) {
            editorOpened.append(QFileInfo(file).fileName() + u" note:"_s + note);
            return answerEditor(file);
        };
        actions = new ComposerActions(dashboard.get(), services);
        LaunchInputs::Services launchServices;
        launchServices.createPendingLaunchShareLink = [this] { ++shareLinks; };
        launchServices.showManualConnectionText = [this](QString text) {
            manualTexts.append(text);
        };
        // The body has no suspension point, so the payload is in connected as soon as the call
        // returns.
        launchServices.connectToEndpoint = [this](QString payload) -> QCoro::Task<void> {
            connected.append(payload);
            co_return;
        };
        launch = new LaunchInputs(actions, launchServices);
        // Both objects fill the same set of entry points before it is moved into the dashboard.
        // Setting them one after the other would replace the first set with the second.
        TransferDashboard::EntryPoints points;
        actions->bind(points);
        launch->bind(points);
        dashboard->resize(1100, 760);
        dashboard->show();
        dashboard->setEntryPoints(std::move(points));
        settleViews();
        return *dashboard;
    }

    // Three outcomes: no note means the edit was cancelled, export bytes give a newly written file
    // with the flag true, and otherwise the original file comes back with the flag false. The note
    // is checked first, so a cancelled edit writes no export.
    QCoro::Task<std::optional<AnnotatedImageResult>> answerEditor(QString file)
    {
        if (!editorNote)
            co_return std::nullopt;
        if (editorExport)
            co_return AnnotatedImageResult{writeAnnotatedExport(*editorExport), *editorNote, true};
        co_return AnnotatedImageResult{file, *editorNote, false};
    }

    // Needs make to have run, since it reads through the dashboard pointer.
    const TransferDashboard::State &state() const { return dashboard->state(); }
    void selectDevice(const QString &id = QStringLiteral("a"))
    {
        // The device is looked up in the source's current state, so a changed list is respected.
        // An id that is not there selects nothing and reports nothing.
        for (const RemoteDevice &d : source->state.devices) {
            if (d.id == id)
                dashboard->selectDevice(d);
        }
    }
    void selectGroup() { dashboard->selectGroup(group); }
};

// Writes a small file, making its folders.
inline QString makeFile(const QString &path, const QByteArray &bytes = "x")
{
    // Creates the parent folder of the file, not a folder with the file's own name.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // The path is returned even if the file could not be opened, so a failed write shows up later,
    // in the test that needs the file.
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace vantrel::composer_test
