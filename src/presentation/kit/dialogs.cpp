#include "presentation/kit/dialogs.h"

#include "platform/async.h"
#include "presentation/kit/theme.h"

using namespace Qt::StringLiterals;

namespace vantrel {

QCoro::Task<int> runDialog(QDialog *dialog)
{
    Completer<int> result;
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [result](int code) mutable { result.complete(code); });
    QObject::connect(dialog, &QObject::destroyed,
                     [result]() mutable { result.complete(int(QDialog::Rejected)); });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    co_return co_await result;
}

QPushButton *makePushButton(const QString &label, IconKind icon, SceneButtonStyle style,
                            QWidget *parent)
{
    auto *button = new QPushButton(label, parent);
    button->setFont(Theme::font(TextStyle::body, QFont::Medium));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(36);
    QColor ink = Theme::brand();
    QString background = u"transparent"_s;
    QString border = u"none"_s;
    switch (style) {
    case SceneButtonStyle::filled:
        ink = Theme::onBrand();
        background = Theme::brand().name();
        break;
    case SceneButtonStyle::outlined:
        border = u"1px solid #C4C8CF"_s;
        break;
    case SceneButtonStyle::tonal:
    case SceneButtonStyle::tonalIcon:
        background = u"rgba(0, 38, 74, 26)"_s;
        break;
    case SceneButtonStyle::icon:
    case SceneButtonStyle::text:
        break;
    }
    if (icon != IconKind::none) {
        button->setIcon(makeIcon(icon, ink, 18));
        button->setIconSize(QSize(18, 18));
    }
    button->setStyleSheet(
        u"QPushButton { color: %1; background: %2; border: %3; border-radius: 18px;"
        " padding: 0 16px; }"
        "QPushButton:hover { background: %4; }"
        "QPushButton:focus { outline: none; border: 2px solid %5; }"
        "QPushButton:disabled { color: #A0A7B1; background: %6; border: %7; }"_s.arg(
            ink.name(), background, border,
            style == SceneButtonStyle::filled ? u"#1A3D5F"_s : u"rgba(0, 38, 74, 20)"_s,
            style == SceneButtonStyle::filled ? u"#111827"_s : Theme::brand().name(),
            style == SceneButtonStyle::filled || style == SceneButtonStyle::tonal
                ? u"#EEF1F5"_s
                : u"transparent"_s,
            border == u"none"_s ? u"none"_s : u"1px solid #E5E7EB"_s));
    return button;
}

} // namespace vantrel
