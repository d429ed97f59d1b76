/*
 * Asks the user which game or Werewolf variant to start, or whether to leave a running table, and
 * turns the way the dialog was closed into an awaited result. For a choice, a row list is built
 * from the candidates or variants, makePicker lays it out, and pickRow awaits the dialog and
 * reduces its result code to a row index. That index is then looked up in the list the rows came
 * from, so both must keep the same order. The exit confirmation takes the same build, await and
 * delete path, but ends in a plain accept or reject.
 */
#include "presentation/gamehub/game_invite_dialogs.h"

#include "presentation/gamehub/game_home_strings.h"
#include "presentation/kit/dialog_pieces.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/theme.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Filled by position in the picker builders below, so reordering the fields means changing those
// initializers too.
struct PickerRow
{
    IconKind icon;
    QString title;
    QString subtitle;
    // The row's object name; "game-picker-row-" and its index when empty.
    QString name;
};

// A tappable row of icon, title and subtitle, as tall as its texts need at
// the width it is given (not as tall as they would be wrapped word by word).
class PickerRowButton : public QPushButton
{
public:
    explicit PickerRowButton(QWidget *parent) : QPushButton(parent)
    {
        // A layout asks for heightForWidth only when the size policy says so, hence the flag
        // besides the override below.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // Needs the row's layout to be installed already, because the height is computed from it. The
    // minimum height is the floor: texts needing 48 pixels still give a row of 60.
    int heightForWidth(int width) const override
    {
        return std::max(minimumHeight(), layout()->totalHeightForWidth(width));
    }
    QSize sizeHint() const override
    {
        const int width = layout()->totalSizeHint().width();
        return {width, heightForWidth(width)};
    }
    // Zero width lets a row shrink to the list's width and wrap its texts. Long texts would
    // otherwise push the row past the edge, where no horizontal scroll bar can reach it.
    QSize minimumSizeHint() const override { return {0, minimumHeight()}; }
};

// A list as tall as its rows at the width it will have: the dialog's own
// height bound, not the scroll area's few-lines default, decides when it
// scrolls.
class PickerList : public QScrollArea
{
public:
    PickerList(int width, QWidget *parent) : QScrollArea(parent), _width(width) {}
    QSize sizeHint() const override
    {
        const int frame = 2 * frameWidth();
        // Before setWidget there are no rows to measure, so the stock hint has to do.
        if (!widget())
            return QScrollArea::sizeHint();
        // Measured beside a scroll bar: rows that wrap once more beside one
        // must not make the list call for it.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        // With the picker's 380 width, no frame and a bar of, say, 15 pixels, the rows are
        // measured at 365, while the hint still asks for the full 380.
        return {_width, widget()->heightForWidth(_width - frame - bar) + frame};
    }

private:
    int _width;
};

// A titled list of rows, 420 wide, with one cancel action, never taller than
// the screen it opens on: its list scrolls instead. Finishes with 100 plus the
// index of the tapped row.
QDialog *makePicker(QWidget *context, const QString &title, const QList<PickerRow> &rows,
                    const GameHomeStrings &strings)
{
    auto *dialog = new QDialog(context);
    dialog->setObjectName(u"game-picker"_s);
    dialog->setWindowTitle(title);
    constexpr int width = 420;
    constexpr int margin = 20;
    dialog->setFixedWidth(width);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(margin, margin, margin, 12);
    column->addWidget(dialogLabel(title, TextStyle::title, Theme::text(), dialog));
    column->addSpacing(8);
    // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
    auto *list = new QWidget;
    auto *lines = new QVBoxLayout(list);
    lines->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0)
            lines->addWidget(makeThinDivider(list));
        const PickerRow &shown = rows[i];
        auto *row = new PickerRowButton(list);
        row->setObjectName(shown.name.isEmpty() ? u"game-picker-row-"_s + QString::number(i)
                                                : shown.name);
        row->setCursor(Qt::PointingHandCursor);
        row->setMinimumHeight(60);
        row->setStyleSheet(u"QPushButton{text-align:left;border:none;border-radius:8px;"
                           u"padding:6px;}QPushButton:hover{background:%1;}"
                           u"QPushButton[focusOutline=true]{border:2px solid %2;}"_s.arg(
                               Theme::mutedSurface().name(), Theme::brand().name()));
        auto *line = new QHBoxLayout(row);
        // Keeps the layout from imposing size limits on the button, whose height comes from the
        // minimum above and its own heightForWidth.
        line->setSizeConstraint(QLayout::SetNoConstraint);
        auto *glyph = new QLabel(row);
        glyph->setObjectName(u"game-picker-row-icon"_s);
        glyph->setPixmap(makeIcon(shown.icon, Theme::brand(), 26).pixmap(26, 26));
        line->addWidget(glyph);
        auto *texts = new QVBoxLayout;
        texts->addWidget(dialogLabel(shown.title, TextStyle::label, Theme::text(), row));
        texts->addWidget(
            dialogLabel(shown.subtitle, TextStyle::small, Theme::secondaryText(), row));
        line->addLayout(texts, 1);
        // Clicks on the icon or texts must reach the button beneath. This has to run after the
        // labels are created, since it covers just those that exist by now.
        for (QLabel *label : row->findChildren<QLabel *>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The offset keeps row results apart from QDialog's own codes: the first row gives 100,
        // whereas Rejected is 0 and Accepted is 1.
        QObject::connect(row, &QPushButton::clicked, dialog,
                         [dialog, i] { dialog->done(100 + i); });
        lines->addWidget(row);
    }
    // Takes up any spare height, so that a short list keeps its rows together at the top.
    lines->addStretch(1);
    auto *scroll = new PickerList(width - 2 * margin, dialog);
    scroll->setObjectName(u"game-picker-list"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list follows the viewport's width, which is what makes the rows wrap instead of keeping
    // their preferred width.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    auto *cancel = makePushButton(strings.cancel(), IconKind::none, SceneButtonStyle::text, dialog);
    cancel->setObjectName(u"game-picker-cancel"_s);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    column->addSpacing(8);
    column->addWidget(cancel, 0, Qt::AlignRight);
    // Without a context the primary screen sets the limit; without any screen the height stays
    // unbounded. An available height of 1040 caps the dialog at 976.
    const QScreen *screen = context ? context->screen() : QGuiApplication::primaryScreen();
    // Room for the window's own frame too.
    if (screen)
        dialog->setMaximumHeight(screen->availableGeometry().height() - 64);
    return dialog;
}

// Takes over the dialog and deletes it once it has finished. Returns the row index, or -1 for any
// result below 100: 102 becomes 2, a cancel's 0 becomes -1.
QCoro::Task<int> pickRow(QDialog *dialog)
{
    // The dialog can be destroyed along with its parent while this coroutine is suspended; the
    // guard then reads null and the deletion is skipped.
    QPointer<QDialog> guard(dialog);
    const int result = co_await runDialog(dialog);
    if (guard)
        guard->deleteLater();
    co_return result >= 100 ? result - 100 : -1;
}

// Both the rows of the variant picker and the lookup of the tapped index read this one list, so a
// variant added here appears in both.
const QList<std::pair<WerewolfGameVariant, IconKind>> &werewolfVariants()
{
    static const QList<std::pair<WerewolfGameVariant, IconKind>> variants = {
        {WerewolfGameVariant::werewolf, IconKind::moon},
        {WerewolfGameVariant::mafia, IconKind::group},
        {WerewolfGameVariant::imposter, IconKind::eyeOff}};
    return variants;
}

} // namespace

QDialog *makeGroupGamePicker(QWidget *context, const QList<GamePackageManifest> &candidates,
                             TransferLanguage language)
{
    const GameHomeStrings strings(language);
    QList<PickerRow> rows;
    // Rows are named after their package, whatever their place in the list.
    for (const GamePackageManifest &package : candidates) {
        // The package format alone decides the row's icon and subtitle.
        const bool vrma = package.packageFormat == GamePackageFormat::vrma;
        rows.append({vrma ? IconKind::extension : IconKind::gamepad, strings.packageTitle(package),
                     vrma ? strings.miniGamePackage() : strings.builtInGame(),
                     u"game-picker-package-"_s + package.id});
    }
    return makePicker(context, strings.startGroupGame(), rows, strings);
}

QDialog *makeWerewolfVariantPicker(QWidget *context, TransferLanguage language)
{
    const GameHomeStrings strings(language);
    QList<PickerRow> rows;
    // The empty names make makePicker number these rows, from game-picker-row-0 on.
    for (const auto &[variant, icon] : werewolfVariants())
        rows.append({icon,
                     strings.werewolfVariantTitle(variant),
                     strings.werewolfVariantHint(variant),
                     {}});
    return makePicker(context, strings.chooseVariant(), rows, strings);
}

// The candidates are taken by value, so the coroutine holds its own copy while it waits and the
// index still fits if the caller's list changes or goes away.
QCoro::Task<std::optional<GamePackageManifest>>
pickGroupGamePackage(QWidget *context, QList<GamePackageManifest> candidates,
                     TransferLanguage language)
{
    const int chosen = co_await pickRow(makeGroupGamePicker(context, candidates, language));
    // Covers the -1 of a dialog closed without a choice and keeps the lookup within the list.
    if (chosen < 0 || chosen >= candidates.size())
        co_return std::nullopt;
    co_return candidates[chosen];
}

QCoro::Task<std::optional<WerewolfGameVariant>> pickWerewolfVariant(QWidget *context,
                                                                    TransferLanguage language)
{
    const int chosen = co_await pickRow(makeWerewolfVariantPicker(context, language));
    if (chosen < 0 || chosen >= werewolfVariants().size())
        co_return std::nullopt;
    co_return werewolfVariants()[chosen].first;
}

// Not a coroutine itself: it picks the fixed texts and returns the task of the overload that takes
// them. Both Hold'em cases share a title, but the seat's body says that the others play on.
QCoro::Task<bool> confirmGameExit(QWidget *context, GameExitConfirmation which)
{
    const bool guandan = which == GameExitConfirmation::guandan;
    GameExitTexts texts;
    texts.title = guandan ? u"退出掼蛋？"_s : u"退出德州扑克？"_s;
    texts.body = u"退出后当前牌桌会关闭，其他玩家也会离开。确定要退出吗？"_s;
    // The body set above stays for a hosted Hold'em table; the other two cases replace it.
    if (guandan)
        texts.body = u"退出后当前房间会关闭，其他玩家也会离开。确定要退出吗？"_s;
    else if (which == GameExitConfirmation::texasHoldemSeat)
        texts.body =
            u"退出后你会离开这张牌桌，你的座位交给电脑托管，其他玩家继续游戏。确定要退出吗？"_s;
    texts.keepPlaying = u"继续游戏"_s;
    texts.leave = u"退出游戏"_s;
    return confirmGameExit(context, std::move(texts));
}

QDialog *makeGameExitDialog(QWidget *context, const GameExitTexts &texts)
{
    auto *dialog = new QDialog(context);
    dialog->setObjectName(u"game-exit-confirmation"_s);
    dialog->setWindowTitle(texts.title);
    dialog->setFixedWidth(400);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(22, 22, 22, 16);
    column->addWidget(dialogLabel(texts.title, TextStyle::title, Theme::text(), dialog));
    column->addSpacing(6);
    QLabel *body = dialogLabel(texts.body, TextStyle::body, Theme::secondaryText(), dialog);
    body->setObjectName(u"game-exit-text"_s);
    column->addWidget(body);
    column->addSpacing(14);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *keep = makePushButton(texts.keepPlaying, IconKind::none, SceneButtonStyle::text, dialog);
    keep->setObjectName(u"game-exit-keep-playing"_s);
    auto *leave = makePushButton(texts.leave, IconKind::none, SceneButtonStyle::filled, dialog);
    leave->setObjectName(u"game-exit-confirm"_s);
    // Keeping on playing ends like dismissing the dialog, with Rejected, so the caller need not
    // tell the two apart.
    QObject::connect(keep, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(leave, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(keep);
    buttons->addWidget(leave);
    column->addLayout(buttons);
    return dialog;
}

// Owns its texts by value, since the caller's may be gone before the user answers.
QCoro::Task<bool> confirmGameExit(QWidget *context, GameExitTexts texts)
{
    // Guarded for the same reason as in pickRow: the parent may take the dialog with it during the
    // wait.
    QPointer<QDialog> guard(makeGameExitDialog(context, texts));
    const int result = co_await runDialog(guard);
    if (guard)
        guard->deleteLater();
    co_return result == QDialog::Accepted;
}

} // namespace vantrel
