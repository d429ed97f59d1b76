// The composer and the conversation timeline.
#include "presentation/kit/scene_list_view.h"
#include "presentation/widgets/chat_composer.h"
#include "presentation/widgets/chat_message_list.h"
#include "sample_data.h"
#include "screenshot_registry.h"

using namespace Qt::StringLiterals;

namespace vantrel::screenshots {

namespace {

// Shows the message composer and the conversation timeline as widgets on their own, outside the
// dashboard. Both builders follow the same path: create the widget, set its callbacks, fill a
// model from the sample data and apply it. The composer varies by message kind, target and errors;
// the timeline is either full or empty. The full timeline also has a readiness check,
// timelineReady, because its voice players start up after the model is applied.
QWidget *composer(const ScreenshotContext &context, MessageKind kind, bool target, bool errors)
{
    auto *view = new ChatComposer;
    ChatComposer::Callbacks callbacks;
    callbacks.onStartGame = [] {};
    view->setCallbacks(callbacks);
    const SampleTexts texts = sampleTexts(context.language);
    ChatComposer::Model model;
    model.language = context.language;
    model.messageKind = kind;
    // Without a target the name stays unset, and the question below is not filled in either.
    if (target)
        model.targetName = texts.groupName;
    // Derived from the kind: choosing audio always shows a recording in progress, so there is no
    // picture of an idle voice composer.
    model.isRecordingVoice = kind == MessageKind::audio;
    // One switch sets the message error, the file error and the sending state together, so a
    // single picture shows all three.
    if (errors) {
        model.messageError = TransferStrings(context.language).messageNotDelivered();
        // The compiler joins the two literals into one UTF-16 string; the u of the first and the
        // _s of the second apply to the whole.
        model.fileError = u"HttpException: Connection refused, uri = http://192.168.1.31:52431/"
                          "transfer/offer"_s;
        model.isSendingFiles = true;
    }
    view->apply(model);
    // Text is set on the widget, not in the model, and only for a text message with a target.
    if (target && kind == MessageKind::text)
        view->setText(texts.question);
    return view;
}

// With empty set, only the language reaches the model, so messages and transfers stay empty lists
// and the widget shows its empty state.
QWidget *timeline(const ScreenshotContext &context, bool empty)
{
    auto *view = new ChatMessageList;
    ChatMessageList::Callbacks callbacks;
    callbacks.onJoinGameInvite = [](const GameLaunchInvite &) {};
    view->setCallbacks(callbacks);
    ChatMessageList::Model model;
    model.language = context.language;
    if (!empty) {
        model.messages = sampleConversation(context.language, context.samples);
        model.transfers = sampleTransfers(context.language, context.samples);
    }
    view->apply(model);
    return view;
}

// Polled on the widget that timeline built. Only audio messages can hold the answer back; every
// other row passes at once.
bool timelineReady(QWidget *widget)
{
    // The cast is unchecked, so this function may only be paired with a builder that returns a
    // ChatMessageList.
    auto *view = static_cast<ChatMessageList *>(widget);
    const auto *model = view->timelineModel();
    // Every picture decoded and every player past its start.
    for (int row = 0; row < model->rowCount(); ++row) {
        // A row need not be a message; message() is then null and the row is skipped.
        const IncomingMessage *message = model->rowAt(row).item.message();
        if (!message)
            continue;
        if (message->kind == MessageKind::audio) {
            MediaPlayback *player = view->playerOf(message->id);
            // A player that does not exist yet counts as not ready. Any state other than
            // initializing passes, whichever it is, so the check does not insist on a playable
            // file.
            if (!player || player->state() == MediaPlayback::State::initializing)
                return false;
        }
    }
    // Reached when no voice message is still starting, and also when the model has no rows.
    return true;
}

QList<ScreenshotCase> conversationCases()
{
    return {
        {u"composer"_s,
         {400, 720},
         0,
         [](const ScreenshotContext &c) { return composer(c, MessageKind::text, true, true); },
         {}},
        {u"composer-link"_s,
         {720},
         0,
         [](const ScreenshotContext &c) { return composer(c, MessageKind::link, true, false); },
         {}},
        {u"composer-no-target"_s,
         {400},
         0,
         [](const ScreenshotContext &c) { return composer(c, MessageKind::text, false, false); },
         {}},
        {u"composer-voice"_s,
         {400},
         0,
         [](const ScreenshotContext &c) { return composer(c, MessageKind::audio, true, false); },
         {}},
        {u"timeline"_s,
         {400, 760},
         2300,
         [](const ScreenshotContext &c) { return timeline(c, false); },
         timelineReady},
        {u"timeline-empty"_s,
         {400},
         300,
         [](const ScreenshotContext &c) { return timeline(c, true); },
         {}},
    };
}

} // namespace

VANTREL_SCREENSHOTS(conversationCases);

} // namespace vantrel::screenshots
