#include "presentation/gamehub/game_invite_dialogs.h"

#include "presentation/gamehub/game_home_strings.h"
#include "presentation/kit/dialog_pieces.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// A titled list of rows, 420 wide, with one "取消" action; gives the index
// of the tapped row or -1. Row i is named by names[i], else
// "game-picker-row-" and i.
QCoro::Task<int> pickRow(QWidget *context, QString title,
                         QList<std::tuple<IconKind, QString, QString>> rows, QStringList names = {})
{
    auto *dialog = new QDialog(context);
    dialog->setObjectName(u"game-picker"_s);
    dialog->setWindowTitle(title);
    dialog->setFixedWidth(420);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 20, 20, 12);
    column->addWidget(dialogLabel(title, TextStyle::title, Theme::text(), dialog));
    column->addSpacing(8);
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0)
            column->addWidget(makeThinDivider(dialog));
        const auto &[icon, rowTitle, subtitle] = rows[i];
        auto *row = new QPushButton(dialog);
        row->setObjectName(i < names.size() ? names.at(i)
                                            : u"game-picker-row-"_s + QString::number(i));
        row->setCursor(Qt::PointingHandCursor);
        row->setMinimumHeight(60);
        row->setStyleSheet(u"QPushButton{text-align:left;border:none;border-radius:8px;"
                           u"padding:6px;}QPushButton:hover{background:%1;}"
                           u"QPushButton[focusOutline=true]{border:2px solid %2;}"_s.arg(
                               Theme::mutedSurface().name(), Theme::brand().name()));
        auto *line = new QHBoxLayout(row);
        auto *glyph = new QLabel(row);
        glyph->setPixmap(makeIcon(icon, Theme::brand(), 26).pixmap(26, 26));
        line->addWidget(glyph);
        auto *texts = new QVBoxLayout;
        texts->addWidget(dialogLabel(rowTitle, TextStyle::label, Theme::text(), row));
        texts->addWidget(dialogLabel(subtitle, TextStyle::small, Theme::secondaryText(), row));
        line->addLayout(texts, 1);
        for (QLabel *label : row->findChildren<QLabel *>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        QObject::connect(row, &QPushButton::clicked, dialog,
                         [dialog, i] { dialog->done(100 + i); });
        column->addWidget(row);
    }
    auto *cancel = makePushButton(u"取消"_s, IconKind::none, SceneButtonStyle::text, dialog);
    cancel->setObjectName(u"game-picker-cancel"_s);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    column->addSpacing(8);
    column->addWidget(cancel, 0, Qt::AlignRight);
    QPointer<QDialog> guard(dialog);
    const int result = co_await runDialog(dialog);
    if (guard)
        guard->deleteLater();
    co_return result >= 100 ? result - 100 : -1;
}

} // namespace

QCoro::Task<std::optional<GamePackageManifest>>
pickGroupGamePackage(QWidget *context, QList<GamePackageManifest> candidates,
                     TransferLanguage language)
{
    const GameHomeStrings strings(language);
    QList<std::tuple<IconKind, QString, QString>> rows;
    // Rows are named after their package, whatever their place in the list.
    QStringList names;
    for (const GamePackageManifest &package : std::as_const(candidates)) {
        const bool vrma = package.packageFormat == GamePackageFormat::vrma;
        rows.append({vrma ? IconKind::extension : IconKind::gamepad, strings.packageTitle(package),
                     vrma ? u"VRMA 小游戏包"_s : u"内置游戏"_s});
        names.append(u"game-picker-package-"_s + package.id);
    }
    const int chosen = co_await pickRow(context, u"发起游戏"_s, rows, names);
    if (chosen < 0 || chosen >= candidates.size())
        co_return std::nullopt;
    co_return candidates[chosen];
}

QCoro::Task<std::optional<WerewolfGameVariant>> pickWerewolfVariant(QWidget *context,
                                                                    TransferLanguage language)
{
    const GameHomeStrings strings(language);
    const QList<std::pair<WerewolfGameVariant, IconKind>> variants = {
        {WerewolfGameVariant::werewolf, IconKind::timerOff},
        {WerewolfGameVariant::mafia, IconKind::group},
        {WerewolfGameVariant::imposter, IconKind::searchOff}};
    QList<std::tuple<IconKind, QString, QString>> rows;
    for (const auto &[variant, icon] : variants)
        rows.append(
            {icon, strings.werewolfVariantTitle(variant), strings.werewolfVariantHint(variant)});
    const int chosen = co_await pickRow(context, u"选择玩法"_s, rows);
    if (chosen < 0 || chosen >= variants.size())
        co_return std::nullopt;
    co_return variants[chosen].first;
}

QCoro::Task<bool> confirmGameExit(QWidget *context, GameExitConfirmation which)
{
    const bool guandan = which == GameExitConfirmation::guandan;
    GameExitTexts texts;
    texts.title = guandan ? u"退出掼蛋？"_s : u"退出德州扑克？"_s;
    texts.body = u"退出后当前牌桌会关闭，其他玩家也会离开。确定要退出吗？"_s;
    if (guandan)
        texts.body = u"退出后当前房间会关闭，其他玩家也会离开。确定要退出吗？"_s;
    else if (which == GameExitConfirmation::texasHoldemSeat)
        texts.body =
            u"退出后你会离开这张牌桌，你的座位交给电脑托管，其他玩家继续游戏。确定要退出吗？"_s;
    texts.keepPlaying = u"继续游戏"_s;
    texts.leave = u"退出游戏"_s;
    return confirmGameExit(context, std::move(texts));
}

QCoro::Task<bool> confirmGameExit(QWidget *context, GameExitTexts texts)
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
    QObject::connect(keep, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(leave, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(keep);
    buttons->addWidget(leave);
    column->addLayout(buttons);
    QPointer<QDialog> guard(dialog);
    const int result = co_await runDialog(dialog);
    if (guard)
        guard->deleteLater();
    co_return result == QDialog::Accepted;
}

} // namespace vantrel
