/*
 * Tests for the row in which a chat message is typed and sent, driven by key and mouse events,
 * triggered menu entries and direct calls. A test gives the composer callbacks that write into a
 * ComposerCalls record, hands it a state through apply, and then reads the widgets or the record.
 * The callbacks do nothing but take notes, so a state that an action would lead to, such as
 * recording, has to be applied by the test itself. The record is captured by reference and is
 * therefore declared ahead of the composer that uses it.
 */
#include "presentation/kit/round_button.h"
#include "presentation/widgets/chat_composer.h"
#include "presentation/widgets/color_swatch.h"
#include "presentation/widgets/kind_menu_button.h"
#include "presentation/widgets/message_field.h"
#include "presentation/widgets/voice_record_control.h"
#include "support/await.h"
#include "view_fixtures.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Plain actions land in log in the order they were called, so one comparison checks both what ran
// and when. Calls that carry a value or are counted have fields of their own and leave log
// untouched.
struct ComposerCalls
{
    QStringList log;
    // Empty until onKindChanged runs, so a report of the kind already set can be told from no
    // report.
    std::optional<MessageKind> kind;
    QString sticker;
    // The answer onPasteImage gives. True means an image was taken, and the composer then leaves
    // the clipboard's text alone.
    bool pasteImage = false;
    int pasteImageCalls = 0;
};

// Builds callbacks that write into calls, which has to outlive every copy of them. With withGame
// false onStartGame stays unset, the case in which the game button is hidden.
ChatComposer::Callbacks recordComposer(ComposerCalls &calls, bool withGame = true)
{
    ChatComposer::Callbacks callbacks;
    // The inner closure copies the pointer and not the characters, which is enough because string
    // literals are passed and these live as long as the program.
    const auto note = [&calls](const char *name) {
        return [&calls, name] { calls.log.append(QString::fromLatin1(name)); };
    };
    callbacks.onSendMessage = note("send");
    callbacks.onSendFile = note("file");
    callbacks.onSendFolder = note("folder");
    callbacks.onSendImage = note("image");
    callbacks.onTakePhoto = note("photo");
    callbacks.onSendVideo = note("video");
    callbacks.onSendScreenshot = note("screenshot");
    callbacks.onToggleNextFileTransferFastLan = note("fastLan");
    callbacks.onStartVoiceRecording = note("startVoice");
    callbacks.onStopVoiceRecordingAndSend = note("stopVoice");
    callbacks.onCancelVoiceRecording = note("cancelVoice");
    if (withGame)
        callbacks.onStartGame = note("game");
    callbacks.onKindChanged = [&calls](MessageKind kind) { calls.kind = kind; };
    callbacks.onSendSticker = [&calls](QString sticker) { calls.sticker = sticker; };
    // There is no co_await in the body, so it runs through in one go and does not read its capture
    // after the callback object could be gone.
    callbacks.onPasteImage = [&calls]() -> QCoro::Task<bool> {
        ++calls.pasteImageCalls;
        co_return calls.pasteImage;
    };
    return callbacks;
}

// An idle model with a target. Only the name is filled in and selectedDevice stays unset, so the
// tests that send with it also show that a name alone counts as a target.
ChatComposer::Model targeted(MessageKind kind = MessageKind::text)
{
    ChatComposer::Model model;
    model.targetName = u"Mia"_s;
    model.messageKind = kind;
    return model;
}

// Separators are included and have an empty text, so one added to a menu shows up as an extra
// empty entry in the comparison.
QStringList actionTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts.append(action->text());
    return texts;
}

} // namespace

// A message under way turns off sticker, game and send but leaves the field open for the next
// text. Files under way turn off the attachment button, the fast LAN button and the voice entry,
// while text, stickers and games can still go out.
TEST(ChatComposer, WhatIsEnabledFollowsTargetAndBusyFlags)
{
    const struct
    {
        bool target, sendingMessage, sendingFiles;
        // attachment, fast LAN, field, kind menu, sticker, game, send, voice entry
        bool enabled[8];
    } cases[] = {
        {false, false, false, {false, false, false, false, false, false, false, false}},
        {true, false, false, {true, true, true, true, true, true, true, true}},
        {true, true, false, {true, true, true, true, false, false, false, true}},
        {true, false, true, {false, false, true, true, true, true, true, false}},
    };
    for (const auto &c : cases) {
        ComposerCalls calls;
        ChatComposer composer;
        composer.setCallbacks(recordComposer(calls));
        ChatComposer::Model model;
        // A default device without a name is already a target: the second row of the table expects
        // all eight controls enabled with it.
        if (c.target)
            model.selectedDevice = RemoteDevice{};
        model.isSendingMessage = c.sendingMessage;
        model.isSendingFiles = c.sendingFiles;
        composer.apply(model);
        // Blank text disables the send button by itself, so there has to be some text before the
        // flags can be seen to matter.
        composer.setText(u"hello"_s);
        // Voice is the third entry after Text and Link. It is the entry that gets disabled, not
        // the menu, so the other kinds stay within reach while files are sent.
        QAction *voice = composer.kindMenu()->actions().at(2);
        const bool actual[8] = {
            composer.attachmentButton()->isEnabled(), composer.fastLanButton()->isEnabled(),
            composer.messageField()->isEnabled(),     composer.kindMenuButton()->isEnabled(),
            composer.stickerButton()->isEnabled(),    composer.gameButton()->isEnabled(),
            composer.sendButton()->isEnabled(),       voice->isEnabled()};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(actual[i], c.enabled[i])
                << "control " << i << " target " << c.target << " message " << c.sendingMessage
                << " files " << c.sendingFiles;
        EXPECT_EQ(composer.sendButton()->isBusy(), c.sendingMessage);
        EXPECT_EQ(composer.attachmentButton()->isBusy(), c.sendingFiles);
    }
}

// The texts explain why the controls are off, so they have to follow the target. Applying a second
// model to the same composer shows that they are renewed and not fixed when the widget is made.
TEST(ChatComposer, WithoutTargetTheControlsAskToSelectADevice)
{
    ChatComposer composer;
    composer.apply(ChatComposer::Model{});
    EXPECT_EQ(composer.messageField()->placeholderText(), u"Select a device to start chatting"_s);
    EXPECT_EQ(composer.attachmentButton()->toolTip(), u"Select a device to send files"_s);
    EXPECT_EQ(composer.sendButton()->toolTip(), u"Select a device to send messages"_s);

    composer.apply(targeted(MessageKind::link));
    EXPECT_EQ(composer.messageField()->placeholderText(), u"Paste a link for Mia"_s);
    EXPECT_EQ(composer.sendButton()->toolTip(), u"Send"_s);
    EXPECT_EQ(composer.kindMenuButton()->label(), u"Link"_s);
}

// Enter has to obey the same conditions as the send button. The field goes through blank text, a
// line break, a send and a busy state, and by the end only one send may be in the log.
TEST(ChatComposer, EnterSendsOnlyWhatCanBeSentAndShiftEnterBreaksTheLine)
{
    ComposerCalls calls;
    ChatComposer composer;
    composer.setCallbacks(recordComposer(calls));
    composer.apply(targeted());
    composer.show();
    MessageField *field = composer.messageField();
    field->setFocus();
    composer.setText(u"   \n  "_s);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(calls.log.isEmpty()) << "blanks are not sent";
    EXPECT_FALSE(composer.sendButton()->isEnabled());

    composer.setText(u"hi"_s);
    EXPECT_TRUE(composer.sendButton()->isEnabled()) << "re-evaluated on every change of the text";
    // Puts the caret behind "hi" whatever position setText left it in. With the caret in front,
    // the break would give "\nhi".
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(composer.text(), u"hi\n"_s);
    // The text is "hi\n" now. A single entry in the log shows that this press sent and that
    // Shift+Enter before it did not.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(calls.log, QStringList{u"send"_s});

    ChatComposer::Model busy = targeted();
    busy.isSendingMessage = true;
    composer.apply(busy);
    // Key_Enter is the key on the number pad, Key_Return the one in the main block. While a
    // message is under way the log has to stay at the one earlier send.
    QTest::keyClick(field, Qt::Key_Enter);
    EXPECT_EQ(calls.log, QStringList{u"send"_s});
}

// Paste asks onPasteImage first and turns to the clipboard's text only if that answers false. The
// text then replaces the user's selection, goes in at a bare caret, or is appended when the
// program had set the text.
TEST(ChatComposer, PasteReplacesTheSelectionAppendsOtherwiseAndLetsImagesGoFirst)
{
    const struct
    {
        const char16_t *text;
        int selectionStart; // -1: the text was set by the program, no selection of the user's
        int selectionEnd;
        const char16_t *clipboard;
        bool imagePasted;
        const char16_t *expected;
        // Position in UTF-16 units after the paste, or -1 to leave it unchecked. Replacing 6 to 11
        // with the five letters of "there" ends at 6 + 5 = 11. The emoji takes two units, so the x
        // behind it is 2 to 3 and the caret ends at 3.
        int caret;
    } cases[] = {
        {u"Hello world", 6, 11, u"there", false, u"Hello there", 11},
        {u"Hello world", 5, 5, u",", false, u"Hello, world", 6},
        {u"Hello", -1, -1, u" again", false, u"Hello again", 11},
        {u"\U0001F600x", 2, 3, u"y", false, u"\U0001F600y", 3},
        {u"keep", 0, 4, u"ignored", true, u"keep", -1},
        {u"keep", 0, 4, u"", false, u"keep", -1},
    };
    for (const auto &c : cases) {
        ComposerCalls calls;
        calls.pasteImage = c.imagePasted;
        ChatComposer composer;
        composer.setCallbacks(recordComposer(calls));
        composer.apply(targeted());
        composer.show();
        composer.setText(QString::fromUtf16(c.text));
        // Skipped for "Hello", where the paste has to append: 5 + 6 characters put the caret at
        // 11.
        if (c.selectionStart >= 0) {
            composer.messageField()->setFocus();
            QTextCursor cursor = composer.messageField()->textCursor();
            cursor.setPosition(c.selectionStart);
            // KeepAnchor leaves the anchor at the start and moves only the caret, which makes the
            // selection. Equal values, as in the comma case, give a bare caret.
            cursor.setPosition(c.selectionEnd, QTextCursor::KeepAnchor);
            composer.messageField()->setTextCursor(cursor);
            // Shift alone gives the field a key event and changes neither its text nor the
            // selection.
            QTest::keyClick(composer.messageField(), Qt::Key_Shift);
        }
        // The clipboard belongs to the whole application, so every case sets it anew. The image
        // case puts text there too, which must be ignored.
        QApplication::clipboard()->setText(QString::fromUtf16(c.clipboard));
        vantrel::test::await(composer.paste());
        // The image is asked for in every case, even with an empty clipboard text. In that last
        // case the selected "keep" has to survive and not be replaced by nothing.
        EXPECT_EQ(calls.pasteImageCalls, 1);
        EXPECT_EQ(composer.text(), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.expected).toStdString();
        if (c.caret >= 0) {
            EXPECT_EQ(composer.messageField()->textCursor().position(), c.caret);
            EXPECT_FALSE(composer.messageField()->textCursor().hasSelection());
        }
    }
}

// Both shortcuts have to reach the composer's own paste, because the field's built-in one would
// not ask for an image. The second press goes to the sticker button, so the shortcut is not tied
// to the field.
TEST(ChatComposer, CtrlVAndMetaVRunTheComposersPaste)
{
    ComposerCalls calls;
    // With this answer the paste ends at the image, so whatever text an earlier test left in the
    // clipboard plays no part.
    calls.pasteImage = true;
    ChatComposer composer;
    composer.setCallbacks(recordComposer(calls));
    composer.apply(targeted());
    composer.show();
    // Qt matches shortcuts against the active window and the widget with the focus, so both are
    // set up before the keys.
    composer.activateWindow();
    composer.messageField()->setFocus();
    QTest::keyClick(composer.messageField(), Qt::Key_V, Qt::ControlModifier);
    settleViews();
    EXPECT_EQ(calls.pasteImageCalls, 1);
    composer.stickerButton()->setFocus();
    QTest::keyClick(composer.stickerButton(), Qt::Key_V, Qt::MetaModifier);
    settleViews();
    EXPECT_EQ(calls.pasteImageCalls, 2);
}

// The order is the composer's own: the file error is set first in the model and still comes
// second.
TEST(ChatComposer, ErrorsStandAboveTheRowMessageErrorFirst)
{
    ChatComposer composer;
    ChatComposer::Model model = targeted();
    model.fileError = u"Could not send file"_s;
    model.messageError = u"Bad state: This device is blocked."_s;
    composer.apply(model);
    EXPECT_EQ(composer.errorTexts(),
              (QStringList{u"Bad state: This device is blocked."_s, u"Could not send file"_s}));
    // isHidden reads the panel's own flag. isVisible would be false in any case, since the
    // composer is not shown here.
    EXPECT_FALSE(composer.errorPanel()->isHidden());
    // An error of blanks counts as none, just like a reset one. If it did not, the panel would
    // stand open with nothing to read.
    model.messageError = u"   "_s;
    model.fileError.reset();
    composer.apply(model);
    EXPECT_TRUE(composer.errorTexts().isEmpty());
    EXPECT_TRUE(composer.errorPanel()->isHidden());
}

TEST(ChatComposer, MenusListTheirEntriesInOrderAndCallTheirCallbacks)
{
    ComposerCalls calls;
    ChatComposer composer;
    composer.setCallbacks(recordComposer(calls));
    composer.apply(targeted());
    QMenu *attachments = composer.attachmentMenu();
    EXPECT_EQ(actionTexts(attachments),
              (QStringList{u"Send files"_s, u"Send folder"_s, u"Send image"_s, u"Send video"_s,
                           u"Capture screen"_s}));
    // Triggering the entries in menu order and comparing the whole log ties each entry to its
    // callback, as a swapped pair would change the order. onTakePhoto is set as well, but no entry
    // here calls it.
    for (QAction *action : attachments->actions())
        action->trigger();
    EXPECT_EQ(calls.log,
              (QStringList{u"file"_s, u"folder"_s, u"image"_s, u"video"_s, u"screenshot"_s}));

    QMenu *stickers = composer.stickerMenu();
    EXPECT_EQ(actionTexts(stickers), ChatComposer::stickers());
    // Fatal, because the entry at index 3 is used below.
    ASSERT_EQ(stickers->actions().size(), 8);
    // U+FE0F asks for the emoji form of the heart. It has to reach the callback too, or the plain
    // symbol U+2764 would be sent.
    EXPECT_EQ(ChatComposer::stickers()[3], u"\u2764\uFE0F"_s);
    stickers->actions().at(3)->trigger();
    EXPECT_EQ(calls.sticker, u"\u2764\uFE0F"_s);

    QMenu *kinds = composer.kindMenu();
    EXPECT_EQ(actionTexts(kinds), (QStringList{u"Text"_s, u"Link"_s, u"Voice"_s}));
    EXPECT_TRUE(kinds->actions().at(0)->isChecked());
    kinds->actions().at(1)->trigger();
    EXPECT_EQ(calls.kind, MessageKind::link);
}

// The button depends on whether onStartGame is set and not on the model. The send button is
// checked along with it, so a composer that hides everything would not pass.
TEST(ChatComposer, WithoutAGameCallbackThereIsNoGameButton)
{
    ComposerCalls calls;
    ChatComposer composer;
    composer.setCallbacks(recordComposer(calls, false));
    composer.apply(targeted());
    EXPECT_TRUE(composer.gameButton()->isHidden());
    EXPECT_FALSE(composer.sendButton()->isHidden());
}

// In a 420-pixel window the voice control is narrow: its longest texts
// (Spanish "Mantén presionado para hablar") show whole, smaller or over two
// lines, never cut by the control's edge.
TEST(ChatComposer, TheVoiceControlShowsItsWholeTextInANarrowWindow)
{
    // Each language gets a composer of its own, so no layout carries over, and the trace names the
    // language when a check fails.
    for (const TransferLanguage language : kTransferLanguages) {
        const TransferStrings strings(language);
        SCOPED_TRACE(transferLanguageCode(language).toStdString());
        ChatComposer composer;
        ChatComposer::Model model = targeted(MessageKind::audio);
        model.language = language;
        composer.apply(model);
        composer.resize(420, 120);
        composer.show();
        settleViews();
        VoiceRecordControl *voice = composer.voiceControl();
        // The control swaps these two texts when recording starts. faceFor gives the layout for
        // either one without a recording.
        for (const QString &text : {strings.holdToTalk(), strings.releaseToSend()}) {
            const VoiceRecordControl::Face face = voice->faceFor(text);
            EXPECT_TRUE(QRectF(voice->rect()).contains(face.icon)) << text.toStdString();
            EXPECT_GE(face.text.left(), 0) << text.toStdString();
            EXPECT_LE(face.text.right(), voice->width()) << text.toStdString();
            // Measures the text again with the font and flags the control chose, in the width it
            // set aside. A result that is too wide means a word that does not fit even when
            // wrapped, and one that is too high means more lines than there is room for.
            const QRectF needed = QFontMetricsF(face.font).boundingRect(
                QRectF(face.text.left(), 0, face.text.width(), voice->height()), face.flags, text);
            // Half a pixel of slack allows for rounding in the fractional metrics.
            EXPECT_LE(needed.width(), face.text.width() + 0.5) << text.toStdString();
            EXPECT_LE(needed.height(), voice->height()) << text.toStdString();
        }
    }
}

// Goes through a tap, a long press, the keyboard and a missing target with one control, clearing
// the log in between so that each comparison covers one gesture.
TEST(ChatComposer, VoiceKindHoldsToTalkInPlaceOfFieldAndSendButton)
{
    ComposerCalls calls;
    ChatComposer composer;
    composer.setCallbacks(recordComposer(calls));
    composer.apply(targeted(MessageKind::audio));
    composer.show();
    VoiceRecordControl *voice = composer.voiceControl();
    EXPECT_FALSE(voice->isHidden());
    EXPECT_TRUE(composer.messageField()->isHidden());
    EXPECT_TRUE(composer.sendButton()->isHidden());
    EXPECT_EQ(voice->shownText(), u"Hold to talk"_s);

    // A tap is a long press given up.
    QTest::mousePress(voice, Qt::LeftButton);
    // The release follows at once, before the press counts as long, so startVoice must not be in
    // the log at all.
    QTest::mouseRelease(voice, Qt::LeftButton);
    EXPECT_EQ(calls.log, QStringList{u"cancelVoice"_s});

    calls.log.clear();
    QTest::mousePress(voice, Qt::LeftButton);
    // Recording starts only after the button has been down for a while, hence the wait. It is
    // fatal because the next steps need a started recording.
    ASSERT_TRUE(waitUntil([&] { return !calls.log.isEmpty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(calls.log, QStringList{u"startVoice"_s});
    // The callback has only logged the start, so the test takes the owner's part and applies the
    // recording state.
    ChatComposer::Model recording = targeted(MessageKind::audio);
    recording.isRecordingVoice = true;
    composer.apply(recording);
    EXPECT_EQ(voice->shownText(), u"Release to send"_s);
    QTest::mouseRelease(voice, Qt::LeftButton);
    EXPECT_EQ(calls.log, (QStringList{u"startVoice"_s, u"stopVoice"_s}));

    // From the keyboard: Space held records, Escape gives it up.
    calls.log.clear();
    voice->setFocus();
    // keyPress leaves Space down. The start is expected without a wait, unlike with the mouse.
    QTest::keyPress(voice, Qt::Key_Space);
    QTest::keyClick(voice, Qt::Key_Escape);
    EXPECT_EQ(calls.log, (QStringList{u"startVoice"_s, u"cancelVoice"_s}));

    // Without a target nothing reacts.
    calls.log.clear();
    ChatComposer::Model none;
    // The kind stays audio so that the press still meets the voice control and only the target is
    // missing. Even the cancelVoice of a tap must not come now.
    none.messageKind = MessageKind::audio;
    composer.apply(none);
    QTest::mousePress(voice, Qt::LeftButton);
    QTest::mouseRelease(voice, Qt::LeftButton);
    EXPECT_TRUE(calls.log.isEmpty());
}

// A click gives the kind chip, the hold-to-talk control and a colour swatch
// the focus but no outline, even once a menu it opened has closed; a key
// pressed then shows it. The outline follows the keyboard, as on every other
// control.
TEST(ChatComposer, ClickedControlsDrawNoFocusOutlineUntilAKeyIsPressed)
{
    ComposerCalls calls;
    ChatComposer composer;
    composer.setCallbacks(recordComposer(calls));
    composer.apply(targeted(MessageKind::audio));
    // As a child it shares the composer's window and is deleted with it. It is in no layout, so it
    // is placed by hand.
    auto *swatch = new ColorSwatch(Qt::red, &composer);
    swatch->move(4, 4);
    composer.resize(480, 140);
    composer.show();
    composer.activateWindow();
    // A widget has the focus only in the active window, and the window system activates it in its
    // own time.
    ASSERT_TRUE(waitUntil([&] { return composer.isActiveWindow(); }));

    KindMenuButton *kind = composer.kindMenuButton();
    QTest::mouseClick(kind, Qt::LeftButton);
    QMenu *menu = nullptr;
    // Waits for the entries as well as the popup, since the last one is clicked next.
    ASSERT_TRUE(waitUntil([&] {
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu && !menu->actions().isEmpty();
    }));
    // The last entry is Voice, the kind already set, so the voice control stays in place for the
    // loop below. The choice has to be reported even though nothing changes.
    QTest::mouseClick(menu, Qt::LeftButton, {},
                      menu->actionGeometry(menu->actions().last()).center());
    ASSERT_TRUE(waitUntil([&] { return !QApplication::activePopupWidget(); }));
    EXPECT_EQ(calls.kind, MessageKind::audio);
    composer.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return composer.isActiveWindow(); }));
    // Gives the focus back for a reason other than Tab, so it must not count as reached from the
    // keyboard.
    kind->setFocus(Qt::OtherFocusReason);

    for (QWidget *control :
         {static_cast<QWidget *>(kind), static_cast<QWidget *>(composer.voiceControl()),
          static_cast<QWidget *>(swatch)}) {
        SCOPED_TRACE(control->metaObject()->className());
        // kind has the focus already, and another click would open its menu again.
        if (control != kind)
            QTest::mouseClick(control, Qt::LeftButton);
        settleViews();
        ASSERT_TRUE(control->hasFocus());
        EXPECT_FALSE(drawsFocus(control));
        // Shift does nothing to the control itself, yet as a key press it is enough to bring up
        // the outline.
        QTest::keyClick(control, Qt::Key_Shift);
        settleViews();
        EXPECT_TRUE(drawsFocus(control));
    }
}
