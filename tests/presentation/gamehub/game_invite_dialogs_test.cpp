// The dialogs of a group game as they open: a picker never taller than the
// screen, its list scrolling under the wheel with its cancel button always in
// reach; the variant picker's rows as tall as their texts, with their own
// icons; both pickers in the session's language; and the exit confirmation's
// buttons whole while one has the focus.
#include "presentation/gamehub/game_invite_dialogs.h"
#include "presentation/kit/icons.h"

#include "support/await.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Dialogs are opened over a plain context widget, found among its children by object name,
// measured, and then closed through their own controls. The opening functions return at once with
// a result still pending, so a test has to keep that result, close the dialog and only then await
// it. Layout is settled by processing events before sizes are read. The language test builds its
// dialogs without showing them and reads just their texts.
QList<GamePackageManifest> games(int count)
{
    QList<GamePackageManifest> list;
    for (int i = 0; i < count; ++i) {
        // Formats alternate, bundled for even numbers and vrma for odd, so two games are enough to
        // bring up both kinds of row.
        GamePackageManifest package;
        package.id = u"game-%1"_s.arg(i);
        package.title = u"Game %1"_s.arg(i);
        package.packageFormat = i % 2 ? GamePackageFormat::vrma : GamePackageFormat::bundled;
        list.append(package);
    }
    return list;
}

// The dialog of that name on show; closed ones linger until deleted.
QDialog *openedDialog(QWidget &context, const QString &name)
{
    // The visibility check matters when a test opens the same dialog several times over one
    // context.
    for (QDialog *dialog : context.findChildren<QDialog *>(name)) {
        if (dialog->isVisible())
            return dialog;
    }
    // Records the failure without ending the test, so callers still have to stop on the null they
    // get.
    ADD_FAILURE() << "no " << name.toStdString() << " open";
    return nullptr;
}

// `outer` must be an ancestor of the widget, as mapTo() requires. For a row scrolled out of view
// the box lies partly or wholly outside the outer rectangle.
QRect boxIn(QWidget *widget, QWidget *outer)
{
    return {widget->mapTo(outer, QPoint(0, 0)), widget->size()};
}

// Turns the wheel over `widget` until `done` holds, at most `turns` times.
bool wheelUntil(QWidget *widget, const std::function<bool()> &done, int turns)
{
    // The condition is tested before each turn, so nothing is sent when it already holds.
    for (int i = 0; i < turns && !done(); ++i) {
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        // An angle of -120 is one notch of a common wheel, towards the end of the list.
        QWheelEvent wheel(at, widget->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        // Delivered directly rather than queued, so the next check of `done` sees the new
        // position.
        QApplication::sendEvent(widget, &wheel);
    }
    return done();
}

} // namespace

TEST(GameInviteDialogs, AGroupGamePickerFitsTheScreenAndItsListScrolls)
{
    QWidget context;
    context.resize(420, 800);
    context.show();
    // The available area leaves out panels and docks, so it can be less than the full screen.
    const int screenHeight = context.screen()->availableGeometry().height();
    // From a list that is short to one whose rows could not all fit on a common screen.
    for (const int count : {3, 13, 40}) {
        SCOPED_TRACE(count);
        auto picking = pickGroupGamePackage(&context, games(count), TransferLanguage::chinese);
        QDialog *dialog = openedDialog(context, u"game-picker"_s);
        ASSERT_TRUE(dialog);
        QCoreApplication::processEvents();
        EXPECT_LE(dialog->height(), screenHeight);
        auto *cancel = dialog->findChild<QPushButton *>(u"game-picker-cancel"_s);
        ASSERT_TRUE(cancel);
        // Checked before any scrolling, so the button must be in reach from the start.
        EXPECT_TRUE(dialog->rect().contains(boxIn(cancel, dialog)));
        // Every row can be brought into view with the wheel.
        auto *last =
            dialog->findChild<QPushButton *>(u"game-picker-package-game-%1"_s.arg(count - 1));
        ASSERT_TRUE(last);
        // Measures both boxes again on each call, since scrolling moves the row while the button
        // stays. The row has to end above the button, not merely inside the dialog.
        const auto lastInView = [&] {
            const QRect row = boxIn(last, dialog);
            return row.top() >= 0 && row.bottom() <= boxIn(cancel, dialog).top();
        };
        auto *area = dialog->findChild<QScrollArea *>();
        // A short list may pass with no scroll area at all. Otherwise the wheel gets four turns a
        // game, 12 for three games and 160 for forty.
        EXPECT_TRUE(lastInView() || (area && wheelUntil(area->viewport(), lastInView, 4 * count)));
        QTest::mouseClick(cancel, Qt::LeftButton);
        // Cancelling must yield no package. Awaiting here also finishes this round before the next
        // picker opens.
        EXPECT_FALSE(await(std::move(picking)));
    }
}

TEST(GameInviteDialogs, TheVariantPickerShowsItsIconsInRowsAsTallAsTheirTexts)
{
    QWidget context;
    context.resize(420, 800);
    context.show();
    auto choosing = pickWerewolfVariant(&context, TransferLanguage::chinese);
    QDialog *dialog = openedDialog(context, u"game-picker"_s);
    ASSERT_TRUE(dialog);
    QCoreApplication::processEvents();
    // In the order of the rows, so an icon on the wrong row fails too.
    const QList<IconKind> icons{IconKind::moon, IconKind::group, IconKind::eyeOff};
    int rowsHeight = 0;
    for (int i = 0; i < icons.size(); ++i) {
        SCOPED_TRACE(i);
        auto *row = dialog->findChild<QPushButton *>(u"game-picker-row-%1"_s.arg(i));
        ASSERT_TRUE(row);
        // Drawn in black at the size the rows use. Both images are brought to one format so their
        // pixels can be compared.
        const QImage wanted = makeIcon(icons[i], Qt::black, 26)
                                  .pixmap(26, 26)
                                  .toImage()
                                  .convertToFormat(QImage::Format_ARGB32);
        bool found = false;
        for (QLabel *label : row->findChildren<QLabel *>()) {
            // A label that holds text has no pixmap and gives a null image, which the check below
            // passes over.
            const QImage shown = label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
            // The same outline, whatever the tint.
            found = found || (!shown.isNull() && shown.size() == wanted.size() && [&] {
                        for (int y = 0; y < shown.height(); ++y)
                            for (int x = 0; x < shown.width(); ++x)
                                if (qAlpha(shown.pixel(x, y)) != qAlpha(wanted.pixel(x, y)))
                                    return false;
                        return true;
                    }());
        }
        EXPECT_TRUE(found) << "the row shows another icon";
        // The height the texts need at the row's actual width, wrapping included, or the row's
        // minimum if that is larger. One pixel is allowed on top for rounding.
        const int needed =
            std::max(row->minimumHeight(), row->layout()->totalHeightForWidth(row->width()));
        EXPECT_LE(row->height(), needed + 1);
        rowsHeight += row->height();
    }
    // No band beyond the title, the rows, their dividers and the cancel button.
    auto *cancel = dialog->findChild<QPushButton *>(u"game-picker-cancel"_s);
    // The 140 pixels cover the title, the dividers and the margins. A dialog stretched beyond its
    // contents would exceed the sum.
    EXPECT_LE(dialog->height(), rowsHeight + cancel->height() + 140);
    // The first row has to give the werewolf variant, which ties the order of the rows to the
    // values they return.
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"game-picker-row-0"_s), Qt::LeftButton);
    EXPECT_EQ(await(std::move(choosing)), WerewolfGameVariant::werewolf);
}

// Every text of both pickers in the session's language: the catalogue's, and
// no Chinese in an English or Spanish session.
TEST(GameInviteDialogs, ThePickersSpeakTheSessionsLanguage)
{
    struct Case
    {
        TransferLanguage language;
        QStringList texts;
    };
    const QList<Case> cases{
        {TransferLanguage::english,
         {u"Start a game"_s, u"Choose a variant"_s, u"Cancel"_s, u"Built-in game"_s,
          u"VRMA mini game package"_s}},
        {TransferLanguage::spanish,
         {u"Iniciar un juego"_s, u"Elige una modalidad"_s, u"Cancelar"_s, u"Juego integrado"_s,
          u"Paquete de minijuego VRMA"_s}},
        {TransferLanguage::chinese,
         {u"发起游戏"_s, u"选择玩法"_s, u"取消"_s, u"内置游戏"_s, u"VRMA 小游戏包"_s}},
    };
    const QRegularExpression han(u"\\p{Han}"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.language));
        QStringList shown;
        // Both dialogs are made before the loop body first runs, and with no parent they belong to
        // this test, hence the delete at the end of each round.
        for (QDialog *dialog : {makeGroupGamePicker(nullptr, games(2), c.language),
                                makeWerewolfVariantPicker(nullptr, c.language)}) {
            // Title, labels and buttons are gathered into one list because the expected texts are
            // spread over all three.
            shown.append(dialog->windowTitle());
            for (QLabel *label : dialog->findChildren<QLabel *>())
                shown.append(label->text());
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                shown.append(button->text());
            delete dialog;
        }
        // The list is searched for whole entries, so a text that is merely part of a longer label
        // does not count.
        for (const QString &text : c.texts)
            EXPECT_TRUE(shown.contains(text)) << text.toStdString();
        if (c.language != TransferLanguage::chinese) {
            // The made-up titles, "Game 0" and "Game 1", are in Latin letters, so any Han
            // character found comes from the dialogs' own texts.
            for (const QString &text : shown)
                EXPECT_FALSE(text.contains(han)) << text.toStdString();
        }
    }
}

// Whichever button has the focus, both show their whole label.
TEST(GameInviteDialogs, TheExitConfirmationsButtonsKeepTheirLabelsWholeWithFocus)
{
    QWidget context;
    context.resize(420, 800);
    context.show();
    for (const GameExitTexts &texts :
         {GameExitTexts{u"Close the room?"_s, u"Everyone in your room leaves with it."_s,
                        u"Keep playing"_s, u"Close room"_s},
          GameExitTexts{u"关闭房间？"_s, u"房间里的人会一起离开。"_s, u"继续游戏"_s,
                        u"关闭房间"_s}}) {
        SCOPED_TRACE(texts.keepPlaying.toStdString());
        auto asking = confirmGameExit(&context, texts);
        QDialog *dialog = openedDialog(context, u"game-exit-confirmation"_s);
        ASSERT_TRUE(dialog);
        for (const QString &name : {u"game-exit-keep-playing"_s, u"game-exit-confirm"_s}) {
            auto *button = dialog->findChild<QPushButton *>(name);
            ASSERT_TRUE(button);
            // The button's state is copied and the focus flag added by hand, so both buttons are
            // measured as focused without moving the real focus.
            QStyleOptionButton option;
            option.initFrom(button);
            option.state |= QStyle::State_HasFocus;
            // initFrom() copies what widgets have in common, not a button's text, so that is set
            // separately.
            option.text = button->text();
            const QRect contents =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            // The room the style leaves for the label must hold its full width, or the text would
            // be clipped once focus changes the padding.
            EXPECT_GE(contents.width(), button->fontMetrics().horizontalAdvance(button->text()))
                << name.toStdString();
        }
        // Dismissing the dialog without choosing a button must count as not leaving.
        dialog->reject();
        EXPECT_FALSE(await(std::move(asking)));
    }
}
