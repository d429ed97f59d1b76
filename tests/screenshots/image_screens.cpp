// The image viewer, the annotation editor with a stroke of every tool, the
// offline peer test and the face-to-face group dialog.
#include "application/face_to_face/face_to_face_app_controller.h"
#include "domain/core/annotation_event.h"
#include "infrastructure/nearby/offline_peer_probe.h"
#include "platform/async.h"
#include "platform/channels/platform_channel_registry.h"
#include "presentation/offline_probe/offline_peer_probe_dialog.h"
#include "presentation/widgets/annotation_canvas.h"
#include "presentation/widgets/face_to_face_group_dialog.h"
#include "presentation/widgets/image_annotation_editor.h"
#include "presentation/widgets/image_viewer_dialog.h"
#include "presentation/widgets/image_viewer_page.h"
#include "sample_data.h"
#include "screenshot_registry.h"

#include <QDir>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel::screenshots {

namespace {

// Builds the picture viewer, annotation editor, nearby-device test and face-to-face group dialog
// from sample data. The dialogs get what a phone or the network would deliver from two small
// classes: SampleProvider, registered on the platform channel, and SampleFaceToFaceApp, passed in
// as the controller. imageCases() pairs a builder with a readiness test where content arrives
// later, such as a loaded picture or found peers. The probe cases share one provider between
// builds, so probe() sets it up or takes it down as each case needs.
QList<IncomingMessage> pictures(const ScreenshotContext &context)
{
    QList<IncomingMessage> list;
    for (const IncomingMessage &message : sampleConversation(context.language, context.samples)) {
        if (message.kind == MessageKind::image)
            list.append(message);
    }
    return list;
}

QWidget *viewer(const ScreenshotContext &context, bool broken)
{
    // The sample conversation must hold at least one picture, as first() needs a list that is not
    // empty.
    QList<IncomingMessage> images = pictures(context);
    // The same picture is listed twice under different ids, which gives the viewer a second page.
    IncomingMessage second = images.first();
    second.id = u"second"_s;
    images.append(second);
    // The copy was taken before this change, so only the first page, the one the viewer opens
    // with, points to the other path; the second keeps the sample picture.
    if (broken)
        images.first().content = QDir(context.samples).filePath(u"gone.jpg"_s);
    auto *view = new ImageViewerDialog(
        images.first(), TransferStrings(context.language),
        [](IncomingMessage) -> QCoro::Task<void> { co_return; }, images, nullptr);
    // One turn each way cancels out, so the picture ends in the orientation it started with.
    view->rotateRight();
    view->rotateLeft();
    return view;
}

// Looks at the current page only. A failed page counts as ready too; otherwise the broken picture
// would hold up each run until the four-second limit in main.cpp.
bool viewerReady(QWidget *widget)
{
    const auto *view = static_cast<ImageViewerDialog *>(widget);
    const auto state = view->page(view->currentIndex())->state();
    return state == ImageViewerPage::State::ready || state == ImageViewerPage::State::failed;
}

// Points are given as fractions, as the values in editor() show. The text is passed for the text
// tool only and stays empty for the others.
AnnotationStroke stroke(AnnotationTool tool, QRgb color, qreal width, QList<QPointF> points,
                        std::optional<QString> text = std::nullopt)
{
    AnnotationStroke s;
    // Each stroke needs an id of its own, so a new one is made at every call.
    s.id = AnnotationEvent::newId();
    s.tool = tool;
    s.color = QColor::fromRgb(color);
    s.width = width;
    s.points = std::move(points);
    s.text = std::move(text);
    return s;
}

QWidget *editor(const ScreenshotContext &context)
{
    auto *view = new ImageAnnotationDialog(QDir(context.samples).filePath(u"photo.jpg"_s),
                                           QString(), TransferStrings(context.language));
    // A wave of 41 points for the pen: x runs from 0.08 to 0.48 in steps of 0.01, and y swings
    // 0.06 around 0.25. The sine's argument ends at 40 / 4 = 10, a little over one and a half
    // periods.
    QList<QPointF> wave;
    for (int i = 0; i <= 40; ++i)
        wave.append({0.08 + i * 0.01, 0.25 + 0.06 * std::sin(i / 4.0)});
    // The pen takes a whole path, the arrow, rectangle and oval take two points each, and the text
    // takes a single point plus its string.
    const QList<AnnotationStroke> strokes{
        stroke(AnnotationTool::pen, kAnnotationColors[0], 4, wave),
        stroke(AnnotationTool::arrow, kAnnotationColors[1], 4, {{0.45, 0.2}, {0.68, 0.38}}),
        stroke(AnnotationTool::rectangle, kAnnotationColors[2], 3, {{0.62, 0.28}, {0.82, 0.58}}),
        stroke(AnnotationTool::oval, kAnnotationColors[3], 3, {{0.1, 0.55}, {0.38, 0.85}}),
        stroke(AnnotationTool::text, kAnnotationColors[5], 3, {{0.45, 0.7}},
               sampleTexts(context.language).question),
    };
    // Replaces the whole list in one edit. The strokes are captured by reference, so the function
    // has to run before editor() returns.
    view->canvas()->editStrokes([&strokes](QList<AnnotationStroke> &list) {
        list = strokes;
        return true;
    });
    // Tool, colour and width repeat those of the arrow stroke above, so the toolbar agrees with
    // something visible in the picture.
    view->setTool(AnnotationTool::arrow);
    view->setColor(QColor::fromRgb(kAnnotationColors[1]));
    view->setStrokeWidth(4);
    return view;
}

// A failed load ends the wait as well, so a missing sample shows up in the picture instead of
// using up the time limit.
bool editorReady(QWidget *widget)
{
    const auto *view = static_cast<ImageAnnotationDialog *>(widget);
    return view->canvas()->hasImage() || view->canvas()->imageFailed();
}

// A nearby provider that answers and reports two phones, for the offline peer test.
class SampleProvider : public PlatformEventSource
{
public:
    // Answers every method call with true and registers itself as the source of events. The
    // registry is given a plain pointer, so the entry must be removed before this object is
    // deleted, as probe() does.
    SampleProvider()
    {
        PlatformChannelRegistry::instance().setMethodHandler(
            kChannel, [](QString, ChannelValue) -> QCoro::Task<ChannelValue> { co_return true; });
        PlatformChannelRegistry::instance().setEventSource(kChannel + u"/events"_s, this);
    }
    // Both peers are reported before the connection state, because that last event refers to the
    // second peer by its endpoint id.
    void onListen(const ChannelValue &) override
    {
        const auto peer = [](const QString &id, const QString &name) {
            return ChannelValue::emptyMap()
                .with(u"type"_s, u"peer_found"_s)
                .with(u"endpointId"_s, id)
                .with(u"name"_s, name);
        };
        Q_EMIT event(peer(u"2FQK"_s, u"Pixel 8"_s));
        Q_EMIT event(peer(u"9XDA"_s, u"Galaxy Tab S9"_s));
        Q_EMIT event(ChannelValue::emptyMap()
                         .with(u"type"_s, u"connection_state"_s)
                         .with(u"endpointId"_s, u"9XDA"_s)
                         .with(u"state"_s, u"awaiting_acceptance"_s));
    }

    // Registration and removal both build their names from this constant, the event channel by
    // adding "/events", so the two cannot drift apart.
    static inline const QString kChannel = u"vantrel/offline_peer/google_nearby"_s;
};

// The static provider outlives the dialog. The running case creates it at its first build and
// reuses it for the other languages; the empty case takes it down, so its dialog opens without one
// even when it follows the running case.
QWidget *probe(const ScreenshotContext &context, bool running)
{
    static SampleProvider *provider = nullptr;
    if (running && !provider)
        provider = new SampleProvider;
    // Both registrations go before the object they lead to is deleted. If the running case was
    // never built, there is nothing to remove.
    if (!running && provider) {
        PlatformChannelRegistry::instance().removeMethodHandler(SampleProvider::kChannel);
        PlatformChannelRegistry::instance().removeEventSource(SampleProvider::kChannel +
                                                              u"/events"_s);
        delete provider;
        provider = nullptr;
    }
    auto *view = new OfflinePeerProbeDialog(TransferStrings(context.language), u"Desk"_s);
    // Starting returns at once and the peers arrive while main.cpp processes events, which is why
    // this case has a readiness test.
    if (running)
        spawn(view->probe()->start(), u"sample probe"_s);
    return view;
}

// The application controller as the face-to-face dialog sees it, with two
// phones that joined.
class SampleFaceToFaceApp : public FaceToFaceAppController
{
public:
    explicit SampleFaceToFaceApp(const ScreenshotContext &context)
    {
        DeviceIdentity identity = DeviceIdentity::create(u"default"_s);
        identity.name = u"Desk"_s;
        _identity = identity;
        // Keeps the first two sample devices at most; they stay hidden until join() is called.
        _devices = sampleDevices(context.language, context.samples).mid(0, 2);
    }
    std::optional<DeviceIdentity> localIdentity() const override { return _identity; }
    std::optional<QString> localEndpoint() const override { return u"192.168.1.20:52431"_s; }
    QString instanceId() const override { return u"run-1"_s; }
    // Before join() the list is empty, which is what the waiting case shows.
    QList<RemoteDevice> devices() const override
    {
        return _joined ? _devices : QList<RemoteDevice>{};
    }
    QSet<QString> faceToFaceGroupJoinerIds(const QString &) const override { return {}; }
    // Invites are dropped and the group calls below finish at once, so opening the dialog sends
    // nothing.
    void publishFaceToFaceGroupInvite(const FaceToFaceGroupSession &) override {}
    void clearFaceToFaceGroupInvite(const QString &) override {}
    QCoro::Task<GroupConversation> createGroup(QList<RemoteDevice>, QString) override
    {
        co_return GroupConversation{};
    }
    QCoro::Task<void> trustDevice(RemoteDevice) override { co_return; }
    QCoro::Task<void> sendGroupMessage(QString, GroupConversation, MessageKind) override
    {
        co_return;
    }
    // Borrows the name change of a plain QObject as the change signal, so this class needs no
    // signal of its own. The connection ends with `context`.
    QMetaObject::Connection onChanged(QObject *context, std::function<void()> listener) override
    {
        return QObject::connect(&_notifier, &QObject::objectNameChanged, context,
                                [listener](const QString &) { listener(); });
    }
    // The phones show up after the session started.
    void join()
    {
        // Both builders call join() after creating the dialog. The extra second keeps the time
        // past the start of the session even if both fall in the same instant.
        for (RemoteDevice &device : _devices)
            device.lastSeenAt = QDateTime::currentDateTime().addSecs(1);
        // Must be set before the name changes: listeners run inside setObjectName(), and one that
        // asks for devices() would still get the empty list.
        _joined = true;
        // Qt signals a name change only when the name differs, so a second join() would notify
        // nobody.
        _notifier.setObjectName(u"joined"_s);
    }

private:
    std::optional<DeviceIdentity> _identity;
    QList<RemoteDevice> _devices;
    bool _joined = false;
    QObject _notifier;
};

QWidget *faceToFace(const ScreenshotContext &context, bool joined)
{
    auto app = std::make_shared<SampleFaceToFaceApp>(context);
    const TransferStrings strings(context.language);
    auto *view = new FaceToFaceGroupDialog(*app, strings, strings.defaultGroupName(3));
    // The sample controller lives as long as the dialog.
    QObject::connect(view, &QObject::destroyed, [app] {});
    // Lifts the dialog's own limit so that it can fill the height of the screenshot.
    view->setMaximumHeight(QWIDGETSIZE_MAX);
    if (joined)
        app->join();
    return view;
}

// The dialog as a window of this width opens it, in the middle of a grey
// window-sized backdrop.
QWidget *faceToFaceInWindow(const ScreenshotContext &context)
{
    auto *window = new QWidget;
    window->setObjectName(u"faceToFaceBackdrop"_s);
    window->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one widget, so the grey does not spread to the dialog inside it.
    window->setStyleSheet(u"#faceToFaceBackdrop { background: #8A9099; }"_s);
    // Sized before the dialog is created, because main.cpp resizes the window only after the
    // builder returns and the dialog would otherwise see a parent of default size.
    window->resize(context.width, 1200);
    auto app = std::make_shared<SampleFaceToFaceApp>(context);
    const TransferStrings strings(context.language);
    auto *dialog =
        new FaceToFaceGroupDialog(*app, strings, strings.defaultGroupName(3), {}, window);
    // The dialog works on a reference to the controller, so the captured pointer keeps it alive
    // until the dialog is gone.
    QObject::connect(dialog, &QObject::destroyed, [app] {});
    app->join();
    // Turns the dialog from a window of its own into an ordinary child, so the layout can place it
    // and the grab of the backdrop includes it.
    dialog->setWindowFlags(Qt::Widget);
    dialog->setMaximumHeight(QWIDGETSIZE_MAX);
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(dialog, 0, Qt::AlignHCenter | Qt::AlignTop);
    return window;
}

// A case with an empty readiness test gets only the minimum settling time of 150 ms in main.cpp.
QList<ScreenshotCase> imageCases()
{
    return {
        {u"image-viewer"_s,
         {400, 1024},
         700,
         [](const ScreenshotContext &c) { return viewer(c, false); },
         viewerReady},
        {u"image-viewer-broken"_s,
         {400},
         600,
         [](const ScreenshotContext &c) { return viewer(c, true); },
         viewerReady},
        {u"annotation-editor"_s,
         {420, 1280},
         720,
         [](const ScreenshotContext &c) { return editor(c); },
         editorReady},
        {u"offline-peer-probe"_s,
         {620},
         640,
         [](const ScreenshotContext &c) { return probe(c, true); },
         [](QWidget *w) {
             // Two is the number of peers SampleProvider reports; its third event changes the
             // state of one of them and adds none.
             return static_cast<OfflinePeerProbeDialog *>(w)->probe()->peers().size() == 2;
         }},
        {u"offline-peer-probe-empty"_s,
         {620},
         520,
         [](const ScreenshotContext &c) { return probe(c, false); },
         {}},
        {u"face-to-face-group"_s,
         {620},
         1080,
         [](const ScreenshotContext &c) { return faceToFace(c, true); },
         {}},
        {u"face-to-face-group-in-window"_s,
         {420, 1280},
         1200,
         [](const ScreenshotContext &c) { return faceToFaceInWindow(c); },
         {}},
        {u"face-to-face-group-waiting"_s,
         {620},
         1000,
         [](const ScreenshotContext &c) { return faceToFace(c, false); },
         {}},
    };
}

} // namespace

VANTREL_SCREENSHOTS(imageCases);

} // namespace vantrel::screenshots
