// The settings dialog driven like a user would: what it shows from the
// draft and the application, what acts at once, and what Save and Close do.
#include "recording_settings_operations.h"

#include "presentation/dashboard/people_lists.h"
#include "presentation/dashboard/settings/settings_dialog.h"
#include "presentation/dashboard/settings/settings_dialog_pieces.h"
#include "support/await.h"
#include "support/wheel_events.h"
#include "tools/layout_check.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Drives a real settings dialog through its widgets and compares what it shows with what reaches a
// recording operations object. A test first fills the operations' reading, then opens the dialog,
// because the draft is taken from that reading at opening and is not refreshed afterwards. Edits
// stay in the draft until Save is awaited, while language, trusted and blocked actions are
// expected in the recorded calls without it. Hooks stand in for the language store and the image
// and folder pickers, so a test steers them through the fixture's fields. The later tests use no
// fixture and check the dialog's size, its smaller widgets and its layout in a narrow window.
class SettingsDialogTest : public ::testing::Test
{
protected:
    RecordingSettingsOperations operations;
    TransferLanguage language = TransferLanguage::english;
    // Every language handed to the setLanguage hook, in order, so a test can tell one choice from
    // several and from none.
    QList<TransferLanguage> languageChoices;
    // What the image picker answers next; no value means the person cancelled. The hook reads it
    // when it runs, so it may be changed after open().
    std::optional<QString> picked;
    QTemporaryDir support;
    // Declared last so that it is destroyed first: the dialog holds a pointer to operations, and
    // its hooks reach back into the fixture.
    std::unique_ptr<SettingsDialog> dialog;

    // The identity must hold a value before its name and emoji are set through it. Tests adjust
    // this reading further before they call open().
    void SetUp() override
    {
        operations.reading.identity = DeviceIdentity{};
        operations.reading.identity->name = u"Desk"_s;
        operations.reading.identity->avatarEmoji = u"😎"_s;
    }

    // Builds and shows a dialog over the present reading. A second call replaces the first dialog,
    // so a reference returned earlier must not be used after it.
    SettingsDialog &open(std::optional<QString> version = u"3.1.0"_s)
    {
        SettingsDialog::Hooks hooks;
        hooks.language = [this] { return language; };
        // Writes the choice back into the field that the language hook reads, so the dialog finds
        // the new language when it asks again.
        hooks.setLanguage = [this](TransferLanguage l) {
            language = l;
            languageChoices.append(l);
        };
        hooks.pickAvatarImage = [this](QWidget *) -> QCoro::Task<std::optional<QString>> {
            co_return picked;
        };
        hooks.chooseFolder = [](QWidget *) -> QCoro::Task<std::optional<QString>> {
            co_return u"/chosen/folder"_s;
        };
        hooks.save.appSupportDirectory = [this]() -> QCoro::Task<QString> {
            co_return support.path();
        };
        // The application's own image check is used here, so a refusal in these tests comes from
        // the content of a real file.
        hooks.save.isImage = isReadableAvatarImage;
        dialog = std::make_unique<SettingsDialog>(&operations, version, std::move(hooks));
        dialog->resize(700, 800);
        dialog->show();
        return *dialog;
    }

    // Writes a small PNG under one fixed name. Calling it again rewrites the same file and returns
    // the same path, so it also serves as the expected value in a comparison.
    QString picture()
    {
        QImage image(6, 6, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        const QString path = support.filePath(u"pick.png"_s);
        image.save(path, "PNG");
        return path;
    }
};

TEST_F(SettingsDialogTest, ShowsTheDraftReadOnceWithSectionsInOrder)
{
    operations.reading.settings.historyLimit = 80;
    operations.reading.roomServerUrl = u"https://rooms.example.com"_s;
    SettingsDialog &d = open();
    QStringList titles;
    for (SettingsSection *section : d.sections())
        titles.append(section->title());
    EXPECT_EQ(titles, (QStringList{u"Profile"_s, u"Connection"_s, u"Save location"_s, u"Privacy"_s,
                                   u"Trusted devices"_s, u"About"_s}));
    EXPECT_EQ(d.nameField()->text(), u"Desk"_s);
    EXPECT_EQ(d.historyLimitField()->text(), u"80"_s);
    EXPECT_EQ(d.roomServerField()->text(), u"https://rooms.example.com"_s);
    EXPECT_TRUE(d.pinField()->text().isEmpty());
    EXPECT_EQ(d.saveLocationField()->placeholderText(), u"Default Vantrel folder"_s);
    EXPECT_EQ(d.aboutCard()->versionLabel()->text(), u"3.1.0"_s);
    // The emoji of the identity is selected in the grid.
    for (AvatarChoiceButton *button : d.avatarGrid()->buttons())
        EXPECT_EQ(button->isSelected(), button->emoji() == u"😎"_s);
    // A later change of the application does not reset what is being edited.
    d.nameField()->setText(u"Edited"_s);
    operations.reading.identity->name = u"Elsewhere"_s;
    operations.publish();
    // Lets queued updates run first; without this the check below could pass merely because the
    // change had not yet arrived.
    QCoreApplication::processEvents();
    EXPECT_EQ(d.nameField()->text(), u"Edited"_s);
}

TEST_F(SettingsDialogTest, VersionFallsBackToUnknown)
{
    const std::vector<std::optional<QString>> versions = {std::nullopt, u""_s, u"   "_s};
    // Each turn opens a fresh dialog. The version of three spaces shows that blank text counts as
    // no version at all.
    for (const auto &version : versions) {
        SettingsDialog &d = open(version);
        EXPECT_EQ(d.aboutCard()->versionLabel()->text(), u"Unknown"_s);
        EXPECT_TRUE(d.aboutCard()->versionLabel()->textInteractionFlags() &
                    Qt::TextSelectableByMouse);
    }
}

TEST_F(SettingsDialogTest, LanguageActsAtOnceAndStaysAfterClose)
{
    SettingsDialog &d = open();
    // The menu lists the languages in the order of the enum, so the value of the enum is also the
    // index.
    const int russian = int(TransferLanguage::russian);
    d.languageMenu()->setCurrentIndex(russian);
    // QComboBox emits activated only when a person chooses an entry, not from setCurrentIndex, so
    // the test sends the signal itself after moving the index.
    Q_EMIT d.languageMenu()->activated(russian);
    EXPECT_EQ(languageChoices, QList<TransferLanguage>{TransferLanguage::russian});
    EXPECT_EQ(operations.calls.filter(u"language"_s), QStringList{u"language ru"_s});
    // The dialog speaks the new language at once.
    EXPECT_EQ(d.windowTitle(), TransferStrings(TransferLanguage::russian).settings());
    d.footer()->closeButton()->click();
    EXPECT_FALSE(d.isVisible());
    // The whole list is compared, not just a filter of it: opening asked for the diagnostics, the
    // choice wrote the language, and closing added nothing.
    EXPECT_EQ(operations.calls, (QStringList{u"diagnostics"_s, u"language ru"_s}));
}

// The body scrolled under a resting pointer puts a menu under it: the next
// turns of the wheel go on scrolling and neither the language nor the batch
// rule changes. Only a menu the user focused takes the wheel.
TEST_F(SettingsDialogTest, TheWheelScrollsPastTheMenusWithoutChangingThem)
{
    SettingsDialog &d = open();
    // A low window makes the sections taller than the body. Without a scroll range the wheel would
    // have nothing to move and the test would prove nothing.
    d.resize(700, 360);
    auto *body = d.findChild<QScrollArea *>(u"settingsBody"_s);
    ASSERT_TRUE(body);
    QScrollBar *bar = body->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; }));
    for (QComboBox *menu : {d.languageMenu(), d.batchMenu()}) {
        SCOPED_TRACE(menu->objectName().toStdString());
        // Scrolls first and reads the bar afterwards, so that the movement compared below comes
        // from the wheel alone.
        body->ensureWidgetVisible(menu);
        const int index = menu->currentIndex();
        const int scrolled = bar->value();
        test::turnWheel(menu, -1);
        test::turnWheel(menu, -1);
        EXPECT_EQ(menu->currentIndex(), index);
        EXPECT_NE(bar->value(), scrolled);
    }
    EXPECT_TRUE(languageChoices.isEmpty());
    EXPECT_TRUE(operations.calls.filter(u"language"_s).isEmpty());

    // A widget gets keyboard focus only in an active window, hence the activation before setFocus
    // and the wait after it.
    d.activateWindow();
    d.batchMenu()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return d.batchMenu()->hasFocus(); }));
    const int batch = d.batchMenu()->currentIndex();
    test::turnWheel(d.batchMenu(), -1);
    // One turn of -1 moves to the next entry, so this needs a batch rule that is not the last one
    // in the menu.
    EXPECT_EQ(d.batchMenu()->currentIndex(), batch + 1);
}

TEST_F(SettingsDialogTest, PinControlsFollowTheStoredPinAndTheClearSwitch)
{
    SettingsDialog &d = open();
    // isHidden asks about the tile itself, whereas isVisible would also depend on its parents.
    EXPECT_TRUE(d.clearPinTile()->isHidden());
    EXPECT_EQ(d.pinStatusLabel()->text(), u"No PIN set for browser upload links."_s);

    // The stored PIN is followed live, unlike the drafted fields: publishing a hash is enough to
    // change the status line and bring out the clear switch in the open dialog.
    operations.reading.settings.receivePinHash = u"abc"_s;
    operations.publish();
    ASSERT_TRUE(waitUntil([&] { return !d.clearPinTile()->isHidden(); }));
    EXPECT_EQ(d.pinStatusLabel()->text(), u"PIN enabled. Browser upload links will ask for it."_s);
    EXPECT_EQ(d.pinField()->echoMode(), QLineEdit::Password);

    // Digits only.
    d.pinField()->setFocus();
    // Typed as key presses so that the field's own input rules apply. Of "12a-3 4" the letter, the
    // hyphen and the space are dropped, leaving 1234.
    QTest::keyClicks(d.pinField(), u"12a-3 4"_s);
    EXPECT_EQ(d.pinField()->text(), u"1234"_s);

    // Asking to clear the stored PIN locks the field, so a new PIN cannot be typed while the draft
    // says to remove the old one.
    d.clearPinTile()->toggle()->click();
    EXPECT_TRUE(d.draft().clearPin);
    EXPECT_FALSE(d.pinField()->isEnabled());
}

TEST_F(SettingsDialogTest, HistoryLimitIsEditableOnlyWhileHistoryIsSaved)
{
    SettingsDialog &d = open();
    EXPECT_TRUE(d.historyLimitField()->isEnabled());
    // Set while the field is still enabled. Turning history off disables the field but must not
    // lose its text.
    d.historyLimitField()->setText(u"1000"_s);
    d.saveHistoryTile()->toggle()->click();
    EXPECT_FALSE(d.historyLimitField()->isEnabled());
    await(d.save());
    // The recorded call carries the limit and then the save switch: 1000 is still written although
    // history is now off, shown as 0.
    EXPECT_TRUE(operations.calls.contains(u"history 1000 0"_s))
        << operations.calls.join(u", "_s).toStdString();
}

TEST_F(SettingsDialogTest, SwitchesChipsAndMenusOnlyChangeTheDraft)
{
    SettingsDialog &d = open();
    d.lanDiscoveryTile()->toggle()->click();
    d.fastLanModeChip()->click();
    // Index 3 is the rule that accepts everything, as the recorded receive call shows after the
    // save. The activated signal is again sent by hand.
    d.batchMenu()->setCurrentIndex(3);
    Q_EMIT d.batchMenu()->activated(3);
    d.chooseFolderButton()->click();
    // The folder picker is a coroutine started by the click, so its answer is waited for instead
    // of being expected on return.
    ASSERT_TRUE(waitUntil([&] { return d.saveLocationField()->text() == u"/chosen/folder"_s; }));
    EXPECT_TRUE(operations.calls.filter(u"discovery"_s).isEmpty());
    EXPECT_TRUE(d.fastLanModeChip()->isChecked());
    // The two mode chips exclude each other: checking fast LAN unchecks secure mode.
    EXPECT_FALSE(d.secureModeChip()->isChecked());

    await(d.save());
    // Only the LAN switch was clicked, so it goes from on to 0 while Bluetooth keeps its 1; both
    // values are written in a single call.
    EXPECT_EQ(operations.calls.filter(u"discovery"_s),
              QStringList{u"discovery lan=0 bluetooth=1"_s});
    EXPECT_TRUE(operations.calls.contains(u"transfer fastLan"_s));
    EXPECT_TRUE(operations.calls.contains(u"receive acceptAll|/chosen/folder"_s));
    EXPECT_FALSE(d.isVisible());
}

// The step and its failure are joined as the language joins them (Chinese
// and Japanese with their full-width colon).
TEST_F(SettingsDialogTest, AFailedSaveNamesItsStepInThePersonsLanguage)
{
    const std::pair<TransferLanguage, QString> cases[] = {
        {TransferLanguage::english, u"Room server: "_s},
        {TransferLanguage::chinese, u"房间服务器："_s},
        {TransferLanguage::japanese, u"ルームサーバー："_s},
    };
    for (const auto &[shown, step] : cases) {
        SCOPED_TRACE(int(shown));
        // Set before open(), so the dialog is built in this language from the start.
        language = shown;
        operations.failAt = u"room"_s;
        SettingsDialog &d = open();
        await(d.save());
        // The label is made of the step's name and the general failure text in the person's
        // language; the recorder's own wording, "room refused.", is not shown.
        EXPECT_EQ(d.saveErrorLabel()->text(), step + TransferStrings(shown).actionFailed());
    }
}

TEST_F(SettingsDialogTest, AFailedSaveNamesItsStepAndKeepsTheDialogOpen)
{
    SettingsDialog &d = open();
    // The room server is the second writing step, so the profile has already been written when
    // this save stops.
    operations.failAt = u"room"_s;
    d.nameField()->setText(u"New name"_s);
    await(d.save());
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.saveErrorLabel()->text(),
              u"Room server: "_s + TransferStrings(TransferLanguage::english).actionFailed());
    EXPECT_EQ(d.nameField()->text(), u"New name"_s);
    EXPECT_TRUE(d.footer()->saveButton()->isEnabled());

    operations.failAt.clear();
    // Clears the record of the failed attempt, so that the count below covers the second save
    // alone.
    operations.calls.clear();
    await(d.save());
    EXPECT_FALSE(d.isVisible());
    // A retry starts again from the first step: all six parts are written, including the profile
    // that went through before.
    EXPECT_EQ(operations.kinds().size(), 6);
}

TEST_F(SettingsDialogTest, AvatarPickRemoveAndRefusal)
{
    SettingsDialog &d = open();
    EXPECT_TRUE(d.removeAvatarButton()->isHidden());

    // Not a picture: refused, the draft keeps what it had.
    const QString text = support.filePath(u"letter.png"_s);
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("dear peer");
    file.close();
    picked = text;
    await(d.chooseAvatarImage());
    EXPECT_EQ(d.avatarErrorLabel()->text(), u"This image cannot be opened."_s);
    EXPECT_FALSE(d.draft().avatarImageChanged);

    // Cancelled: nothing changes.
    picked.reset();
    await(d.chooseAvatarImage());
    EXPECT_FALSE(d.draft().avatarImageChanged);

    // The spaces around the path are trimmed before the draft keeps it, as the comparison with
    // picture() shows.
    picked = u"  "_s + picture() + u" "_s;
    await(d.chooseAvatarImage());
    // A good pick also takes away the message left by the refused one.
    EXPECT_TRUE(d.avatarErrorLabel()->isHidden());
    EXPECT_EQ(d.draft().avatarImagePath, picture());
    EXPECT_FALSE(d.removeAvatarButton()->isHidden());

    d.removeAvatarButton()->click();
    EXPECT_TRUE(d.removeAvatarButton()->isHidden());
    await(d.save());
    // The fields are emoji, image path, image choice and name. Picking and then removing ends in
    // "clear" with no path, not in "keep": a removal is a change that has to be written.
    EXPECT_EQ(operations.calls.filter(u"profile"_s), QStringList{u"profile 😎||clear|Desk"_s});
}

TEST_F(SettingsDialogTest, TrustedAndBlockedActAtOnce)
{
    TrustedDevice trusted;
    trusted.id = u"t1"_s;
    trusted.name = u"Tablet"_s;
    operations.reading.trustedDevices = {trusted};
    RemoteDevice blocked;
    blocked.id = u"b1"_s;
    blocked.name = u"Noisy"_s;
    operations.reading.blockedDevices = {blocked};
    SettingsDialog &d = open();

    d.trustedList()->triggerAction(100);
    // Removing and unblocking run asynchronously, so each call is awaited before the test goes on.
    ASSERT_TRUE(waitUntil([&] { return operations.calls.contains(u"removeTrusted t1"_s); }));
    d.blockedList()->triggerAction(100);
    ASSERT_TRUE(waitUntil([&] { return operations.calls.contains(u"unblock b1"_s); }));
    // Rebuilt from the application: both lists are empty now.
    EXPECT_TRUE(waitUntil([&] {
        return d.trustedList()->scene().texts().contains(u"No trusted devices yet"_s) &&
               d.blockedList()->scene().texts().contains(u"No blocked devices yet"_s);
    }));
    d.footer()->closeButton()->click();
    // Closing after these actions saves no profile: the two lists are written on their own, apart
    // from the draft.
    EXPECT_FALSE(operations.calls.join(u' ').contains(u"profile"_s));
}

TEST_F(SettingsDialogTest, ProviderLineWaitsForTheDiagnostics)
{
    SettingsDialog &d = open();
    // The line starts with the "checking" text and changes once the answer is in; reading it
    // earlier would compare the wrong text.
    ASSERT_TRUE(waitUntil([&] {
        return d.providerLabel()->text() !=
               TransferStrings(TransferLanguage::english).offlinePeerProviderChecking();
    }));
    // An exact match of the entry, counted: opening the dialog asks for the diagnostics once, not
    // again whenever the line is drawn.
    EXPECT_EQ(operations.calls.count(u"diagnostics"_s), 1);
    EXPECT_EQ(d.providerLabel()->text(),
              offlinePeerProviderStatusLabel(TransferStrings(TransferLanguage::english), {}));
}

TEST(SettingsDialogAbove, ProbeAndDiagnosticsOpenOverTheDialogInItsLanguage)
{
    RecordingSettingsOperations operations;
    QList<std::pair<QWidget *, TransferLanguage>> shown;
    SettingsDialog::Hooks hooks;
    // This hook alone decides the language, which must then reach the strings passed to the nested
    // dialog.
    hooks.language = [] { return TransferLanguage::japanese; };
    hooks.showOfflinePeerProbeDialog = [&](QWidget *context,
                                           TransferStrings strings) -> QCoro::Task<void> {
        shown.append({context, strings.language()});
        co_return;
    };
    SettingsDialog dialog(&operations, std::nullopt, hooks);
    dialog.show();
    // Without a diagnostics dialog its button is left out.
    EXPECT_TRUE(dialog.callDiagnosticsButton()->isHidden());
    dialog.probeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    // The context is the settings dialog itself, so what opens next stands over it and not over a
    // window below.
    EXPECT_EQ(shown.front().first, &dialog);
    EXPECT_EQ(shown.front().second, TransferLanguage::japanese);
}

TEST(SettingsDialogSize, FollowsTheWindowUpToItsLimits)
{
    // The dialog takes the window less 48 in width and 56 in height, at most 760 x 820. A 600 x
    // 500 window gives 552 x 444, and 808 x 876 is the size at which both limits are just reached.
    const std::vector<std::pair<QSize, QSize>> cases = {
        {{1280, 900}, {760, 820}},
        {{600, 500}, {552, 444}},
        {{808, 876}, {760, 820}},
    };
    for (const auto &[window, expected] : cases)
        EXPECT_EQ(SettingsDialog::sizeFor(window), expected);
}

TEST(SettingsDialogPieces, GridTilesAndAboutSections)
{
    AvatarChoiceGrid grid;
    QString chosen;
    // The emoji handed in is not one of those offered, so no button may appear selected.
    grid.apply(u"🦊"_s, [&](const QString &emoji) { chosen = emoji; });
    QStringList emoji;
    for (AvatarChoiceButton *button : grid.buttons()) {
        EXPECT_FALSE(button->isSelected());
        emoji.append(button->emoji());
    }
    EXPECT_EQ(emoji, avatarChoiceEmoji());
    // Buttons count from zero, so this is the fifth; the click reports its emoji through the
    // callback.
    grid.buttons()[4]->click();
    EXPECT_EQ(chosen, u"🚀"_s);

    SettingsToggleTile tile;
    // Without a callback a tile has nothing to report to, so its switch is disabled; applying
    // again with one enables it.
    tile.apply(u"Title"_s, u"Subtitle"_s, true, {});
    EXPECT_FALSE(tile.toggle()->isEnabled());
    bool value = true;
    tile.apply(u"Title"_s, u"Subtitle"_s, true, [&](bool v) { value = v; });
    tile.toggle()->click();
    EXPECT_FALSE(value);
    // A press on the row's texts counts as well.
    value = true;
    tile.resize(300, 60);
    tile.show();
    QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(20, 15));
    EXPECT_FALSE(value);
    // The tile shows what it is handed, not what was pressed.
    EXPECT_TRUE(tile.toggle()->value());

    SettingsAboutSection section;
    section.apply(u"Notes"_s, {u"a"_s, u"b"_s});
    // A second apply() replaces the items of the first, so an empty list must leave none behind.
    section.apply(u"Notes"_s, {});
    EXPECT_TRUE(section.items().isEmpty());
}

// Children of fixed sizes (their minimum above their hint, as styled
// buttons have): where each stands and how tall the row is at a width.
TEST(SettingsWrappingRow, WrapsWhereTheWidthEnds)
{
    struct Case
    {
        int width;
        QList<QPoint> places;
        int height;
    };
    // Three children of 100 x 36 with a gap of 8 need 316 in a line. At 400 all fit. At 220 two
    // take 208 and the third starts a new line at 36 + 8 = 44, giving a height of 80. At 100 each
    // has its own line: 3 x 36 + 2 x 8 = 124.
    const std::vector<Case> cases = {
        {400, {{0, 0}, {108, 0}, {216, 0}}, 36},
        {220, {{0, 0}, {108, 0}, {0, 44}}, 80},
        {100, {{0, 0}, {0, 44}, {0, 88}}, 124},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        WrappingRow row(8);
        QList<QWidget *> children;
        for (int i = 0; i < 3; ++i) {
            auto *child = new QWidget;
            child->setMinimumSize(100, 36);
            row.addWidget(child);
            children.append(child);
        }
        // The height given is far too small on purpose: the places must follow from the width
        // alone.
        row.resize(c.width, 10);
        row.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(row.heightForWidth(c.width), c.height);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(children[i]->pos(), c.places[i]) << i;
    }
}

TEST(SettingsDialogSize, FollowsTheWindowItStandsOver)
{
    RecordingSettingsOperations operations;
    QWidget window;
    window.resize(1280, 900);
    window.show();
    SettingsDialog dialog(&operations, std::nullopt, {}, &window);
    EXPECT_EQ(dialog.size(), QSize(760, 820));
    window.resize(500, 600);
    // 500 - 48 and 600 - 56. No events are processed in between, so the dialog has to follow the
    // resize directly.
    EXPECT_EQ(dialog.size(), QSize(452, 544));
}

// Over a phone-wide window every button reads whole and every card stands
// clear of the scroll bar, in the languages with the longest and the widest
// texts, scrolled from the first section to the last.
TEST(SettingsDialogSize, OverAPhoneWideWindowNothingIsCut)
{
    for (const TransferLanguage language :
         {TransferLanguage::spanish, TransferLanguage::chinese, TransferLanguage::english}) {
        SCOPED_TRACE(transferLanguageCode(language).toStdString());
        RecordingSettingsOperations operations;
        operations.reading.identity = DeviceIdentity{};
        operations.reading.identity->name = u"Portátil de Lucía"_s;
        // A stored PIN brings out the clear switch, and the trusted device below adds a row, so
        // more of the dialog is laid out and checked.
        operations.reading.settings.receivePinHash = u"digest"_s;
        TrustedDevice trusted;
        trusted.id = u"peer-1"_s;
        trusted.name = u"Estudio"_s;
        operations.reading.trustedDevices = {trusted};
        QWidget window;
        window.resize(360, 780);
        window.show();
        SettingsDialog::Hooks hooks;
        hooks.language = [language] { return language; };
        // Does nothing when called, but a hook must be set for its button to be shown and
        // measured.
        const auto nothing = [](QWidget *, TransferStrings) -> QCoro::Task<void> { co_return; };
        hooks.showOfflinePeerProbeDialog = nothing;
        hooks.showCallDiagnosticsDialog = nothing;
        SettingsDialog dialog(&operations, u"3.1.0"_s, std::move(hooks), &window);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QScrollBar *bar = dialog.body()->verticalScrollBar();
        for (SettingsSection *section : dialog.sections()) {
            // The scroll bar limits the value to its range, so the last sections may stand lower
            // than the top of the body.
            bar->setValue(section->y());
            QCoreApplication::processEvents();
            const Json found = layoutFaults();
            EXPECT_TRUE(found["faults"].empty())
                << section->title().toStdString() << ": " << found["faults"].dump();
            // The cards end before the scroll bar begins.
            const QRect card(section->mapTo(dialog.body(), QPoint(0, 0)), section->size());
            // right() is the last column inside the card. With the bar at 300 the card may end at
            // 296 at most, which leaves three free columns between them.
            EXPECT_LE(card.right(), bar->mapTo(dialog.body(), QPoint(0, 0)).x() - 4)
                << section->title().toStdString();
        }
    }
}

} // namespace
