// The receive-PIN prompt: what it shows, what each way of closing answers,
// and when it answers nothing without a dialog.
#include "composer_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

using namespace test;
using namespace composer_test;

// Waits until a prompt is visible under the given widget and returns null if none appears, so
// callers assert on the result. Closed prompts that still exist are passed over.
ReceivePinDialog *openPrompt(QWidget *context)
{
    ReceivePinDialog *found = nullptr;
    waitUntil([&] {
        for (ReceivePinDialog *dialog : context->findChildren<ReceivePinDialog *>()) {
            if (dialog->isVisible())
                found = dialog;
        }
        return found != nullptr;
    });
    return found;
}

TEST(ReceivePinPromptTest, AnswersWhatTheDialogClosedWith)
{
    // The screen has to be shown, because a prompt for a hidden one answers nothing and opens no
    // dialog.
    QWidget screen;
    screen.resize(800, 600);
    screen.show();
    struct Case
    {
        const char *name;
        bool invalidPrevious;
        QString typed;
        // Receives the open dialog and closes it in the manner the case is about.
        std::function<void(ReceivePinDialog &)> close;
        std::optional<QString> answer;
    };
    // An empty field that is sent gives an answer that is present but empty, while cancel and
    // escape give none, even with digits typed. Callers can thus tell an empty PIN from a refusal.
    const QList<Case> cases = {
        {"send trims", false, u" 4821 "_s, [](ReceivePinDialog &d) { d.sendButton()->click(); },
         u"4821"_s},
        {"enter submits", true, u"12"_s,
         [](ReceivePinDialog &d) { QTest::keyClick(d.field(), Qt::Key_Return); }, u"12"_s},
        {"empty send answers empty", false, QString(),
         [](ReceivePinDialog &d) { d.sendButton()->click(); }, u""_s},
        {"cancel", true, u"99"_s, [](ReceivePinDialog &d) { d.cancelButton()->click(); },
         std::nullopt},
        {"escape", false, u"99"_s, [](ReceivePinDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); },
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Kept without awaiting, because the dialog has to be filled in and closed before there is
        // an answer.
        auto asking = promptForReceivePin(&screen, kEnglish, composerDevice(u"a"_s, u"Mia"_s),
                                          c.invalidPrevious, false);
        ReceivePinDialog *dialog = openPrompt(&screen);
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->field()->text().isEmpty()) << "every prompt starts empty";
        EXPECT_EQ(dialog->field()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(dialog->focusWidget(), dialog->field());
        EXPECT_EQ(dialog->hintLine()->text(), u"Mia requires a PIN before receiving files."_s);
        // The error text is set in each case; what follows the earlier wrong PIN is whether it can
        // be seen.
        EXPECT_EQ(dialog->errorLine()->isVisible(), c.invalidPrevious);
        EXPECT_EQ(dialog->errorLine()->text(), u"PIN incorrect. Try again."_s);
        dialog->field()->setText(c.typed);
        c.close(*dialog);
        EXPECT_EQ(await(std::move(asking)), c.answer);
    }
}

TEST(ReceivePinPromptTest, LockedOrClosedScreensAnswerNothingWithoutADialog)
{
    // Held by pointer so that the test can destroy the screen while a prompt is still open on it.
    auto screen = std::make_unique<QWidget>();
    screen->show();
    // The last argument marks the receiver as locked. The screen is visible here, so the flag
    // alone keeps the dialog away.
    EXPECT_EQ(await(promptForReceivePin(screen.get(), kEnglish, composerDevice(u"a"_s, u"Mia"_s),
                                        false, true)),
              std::nullopt);
    EXPECT_TRUE(screen->findChildren<ReceivePinDialog *>().isEmpty());
    screen->hide();
    // Now the flag is off and the hidden screen is the reason for having no dialog.
    EXPECT_EQ(await(promptForReceivePin(screen.get(), kEnglish, composerDevice(u"a"_s, u"Mia"_s),
                                        false, false)),
              std::nullopt);
    EXPECT_TRUE(screen->findChildren<ReceivePinDialog *>().isEmpty());

    // A screen closed while its prompt is up answers nothing.
    screen->show();
    auto asking =
        promptForReceivePin(screen.get(), kEnglish, composerDevice(u"a"_s, u"Mia"_s), false, false);
    // The prompt must really be up before the screen goes, or this would repeat the hidden case
    // above.
    ASSERT_TRUE(openPrompt(screen.get()));
    // Deletes the dialog together with its parent; the waiting task still has to end, with no
    // answer, instead of hanging.
    screen.reset();
    EXPECT_EQ(await(std::move(asking)), std::nullopt);
    // This resolver takes no screen at all and answers nothing, here even when told that an
    // earlier PIN was wrong.
    EXPECT_EQ(await(noPinReceiveResolver()(composerDevice(u"a"_s, u"Mia"_s), true, false)),
              std::nullopt);
}

} // namespace
} // namespace vantrel
