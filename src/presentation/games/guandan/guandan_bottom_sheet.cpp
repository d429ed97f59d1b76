/*
 * Dims the area a sheet covers and keeps a panel at its bottom edge, with shared builders for
 * labels, buttons, columns and styles to fill it. The panel is a child outside any layout, so
 * placePanel sets its geometry by hand on each resize and whenever the height share is set. A
 * press outside the panel and the Escape key both end in close, which hides the sheet, schedules
 * its deletion and emits closed. The switch row draws itself from three shared pixel constants
 * that its size hints also use.
 */
#include "presentation/games/guandan/guandan_bottom_sheet.h"

#include "presentation/kit/theme.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantrel {

GuandanBottomSheet::GuandanBottomSheet(QWidget *parent) : QWidget(parent), _panel(new QWidget(this))
{
    // The sheet must be able to hold the keyboard focus, or Escape would not reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    _panel->setAutoFillBackground(true);
    QPalette palette = _panel->palette();
    palette.setColor(QPalette::Window, Theme::surface());
    _panel->setPalette(palette);
}

void GuandanBottomSheet::close()
{
    // Runs once: a second press or Escape, or a closed handler that calls close again, returns
    // here, so closed is emitted a single time. Deletion waits for the event loop, so the sheet
    // still exists while the handlers run.
    if (_closing)
        return;
    _closing = true;
    hide();
    deleteLater();
    Q_EMIT closed();
}

QFont GuandanBottomSheet::headerFont()
{
    // A temporary label supplies the font the application gives to labels. pointSizeF is negative
    // when that font was sized in pixels, so the enlargement then works on the pixel size: 15 px
    // becomes 18.
    QFont font = QLabel().font();
    font.setWeight(QFont::Black);
    // The theme may size fonts in pixels.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.2);
    else
        font.setPixelSize(font.pixelSize() * 6 / 5);
    return font;
}

QLabel *GuandanBottomSheet::headerLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(headerFont());
    return label;
}

QLabel *GuandanBottomSheet::sectionTitle(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QWidget *GuandanBottomSheet::withSubtitle(QAbstractButton *control, const QString &subtitle)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(control);
    auto *label = new QLabel(subtitle);
    // The subtitle's name is built from the control's name at this moment, so the caller must name
    // the control first.
    label->setObjectName(control->objectName() + QStringLiteral("-subtitle"));
    label->setWordWrap(true);
    // Under the option's text, clear of its switch.
    label->setContentsMargins(0, 0, 56, 4);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::secondaryText());
    label->setPalette(palette);
    column->addWidget(label);
    return box;
}

void GuandanBottomSheet::clearLayout(QLayout *layout)
{
    // takeAt hands the item over to the caller, so the item is deleted here, apart from its
    // widget, which outlives it until the event loop runs.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
}

QString GuandanBottomSheet::formStyle()
{
    // The eight arguments fill %1 to %8 in order: darker border, surface, text, brand, muted
    // surface, disabled text, selected fill, and the colour on brand. A focused line edit gains 1
    // px of border and loses 1 px of padding (1 + 8 = 2 + 7), so its text does not shift.
    const QString brand = Theme::brand().name();
    return u"#guandan-sheet-panel { background: %2; border-top-left-radius: 16px;"
           " border-top-right-radius: 16px; }"
           "QScrollArea, #qt_scrollarea_viewport, #guandan-sheet-content { background: "
           "transparent; }"
           "QScrollBar:vertical { width: 6px; background: transparent; margin: 4px 2px; }"
           "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; }"
           "QScrollBar::add-line, QScrollBar::sub-line { height: 0px; }"
           "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"
           "QLineEdit { border: 1px solid %1; border-radius: 8px; padding: 8px 10px;"
           " background: %2; color: %3; selection-background-color: %4; }"
           "QLineEdit:focus { border: 2px solid %4; padding: 7px 9px; }"
           "QLineEdit:disabled { background: %5; color: %6; }"
           "QPushButton { border: 1px solid %4; border-radius: 8px; padding: 8px 14px;"
           " background: %2; color: %4; font-weight: bold; }"
           "QPushButton:hover { background: %7; }"
           "QPushButton:focus { border-width: 2px; }"
           "QPushButton:checked { background: %4; color: %8; }"
           "QPushButton:disabled { border-color: %1; background: %5; color: %6; }"
           "#guandan-room-robot-count-selector QPushButton { padding: 6px 0px; }"_s.arg(
               Theme::border().darker(115).name(), Theme::surface().name(), Theme::text().name(),
               brand, Theme::mutedSurface().name(), Theme::disabledText().name(),
               Theme::selectedFill().name(), Theme::onBrand().name());
}

QPushButton *GuandanBottomSheet::primaryButton(const QString &text, const QString &key)
{
    auto *button = new QPushButton(text);
    button->setObjectName(key);
    button->setDefault(true);
    button->setMinimumHeight(40);
    // A widget's own style sheet wins over those of its ancestors, so this button stays filled
    // inside a panel that uses formStyle.
    button->setStyleSheet(
        u"QPushButton { background: %1; color: %2; border: none; border-radius: 8px; }"
        "QPushButton:focus { border: 2px solid %3; }"
        "QPushButton:disabled { background: %4; color: %2; }"_s.arg(
            Theme::brand().name(), Theme::onBrand().name(), Theme::selectedBorder().name(),
            Theme::disabledText().name()));
    return button;
}

void GuandanBottomSheet::useFormStyle()
{
    // The style sheet paints the panel, rounded.
    _panel->setObjectName(QStringLiteral("guandan-sheet-panel"));
    // Filling from the palette would paint square corners behind the rounded ones, so the fill set
    // in the constructor is turned off. The object name set above has to match the selector in
    // formStyle.
    _panel->setAutoFillBackground(false);
    _panel->setAttribute(Qt::WA_StyledBackground);
    _panel->setStyleSheet(formStyle());
}

QVBoxLayout *GuandanBottomSheet::plainColumn()
{
    // Installs the panel's layout. A widget holds one layout, so a sheet calls either this or
    // scrollingColumn, and calls it once.
    auto *column = new QVBoxLayout(_panel);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(8);
    return column;
}

QVBoxLayout *GuandanBottomSheet::scrollingColumn()
{
    auto *outer = new QVBoxLayout(_panel);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    // The content follows the width of the scroll area, so rows are laid out to the panel's width.
    // The content's name is the one formStyle makes transparent, letting the panel's surface show
    // through.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("guandan-sheet-content"));
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 20);
    return column;
}

void GuandanBottomSheet::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 110));
}

void GuandanBottomSheet::mousePressEvent(QMouseEvent *event)
{
    // Presses that the panel's children ignore travel up to the sheet, so the position is checked
    // before closing. The panel's geometry and the event position are both in sheet coordinates.
    if (!_panel->geometry().contains(event->position().toPoint()))
        close();
}

void GuandanBottomSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void GuandanBottomSheet::resizeEvent(QResizeEvent *)
{
    placePanel();
}

void GuandanBottomSheet::setPanelHeightShare(qreal share)
{
    // A share of 0 or less returns the panel to the height its content asks for.
    _heightShare = share;
    placePanel();
}

GuandanSheetSwitch::GuandanSheetSwitch(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

namespace {

// The track, the gap and the 2 px kept free at the right edge add up to 42 + 12 + 2 = 56, the
// right margin withSubtitle gives its label. Change them together.
constexpr int switchWidth = 42;
constexpr int switchHeight = 24;
constexpr int switchGap = 12;

} // namespace

QSize GuandanSheetSwitch::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + switchGap + switchWidth + 4,
            std::max(switchHeight + 12, metrics.height() + 12)};
}

QSize GuandanSheetSwitch::minimumSizeHint() const
{
    // Leaves 94 px at least, of which 38 remain for the text; paintEvent shortens a longer text
    // with an ellipsis.
    return {switchWidth + switchGap + 40, sizeHint().height()};
}

bool GuandanSheetSwitch::hitButton(const QPoint &pos) const
{
    // A check box normally reacts on its indicator and label, whose places do not match what is
    // drawn here, so the full row counts as a hit.
    return rect().contains(pos);
}

void GuandanSheetSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const QRectF track(width() - switchWidth - 2, (height() - switchHeight) / 2.0, switchWidth,
                       switchHeight);
    QColor fill = isChecked() ? Theme::brand() : Theme::border().darker(125);
    if (!enabled)
        fill = isChecked() ? Theme::brandTint(0.3) : Theme::border();
    if (hasFocus()) {
        painter.setPen(QPen(Theme::selectedBorder(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-2, -2, 2, 2), switchHeight / 2.0 + 2,
                                switchHeight / 2.0 + 2);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, switchHeight / 2.0, switchHeight / 2.0);
    // The knob is 18 px across with 3 px around it, so it starts 3 px from the track's left when
    // off and 21 px when on.
    const qreal knob = switchHeight - 6;
    const qreal x = isChecked() ? track.right() - 3 - knob : track.left() + 3;
    painter.setBrush(Theme::surface());
    painter.drawEllipse(QRectF(x, track.top() + 3, knob, knob));

    painter.setPen(enabled ? Theme::text() : Theme::disabledText());
    const QRect textRect(0, 0, int(track.left()) - switchGap, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}

void GuandanBottomSheet::placePanel()
{
    // In an 800 by 600 sheet with a share of 0.6 the panel is 520 by 360 at (140, 240). Without a
    // share it takes its size hint's height, capped at the sheet's so its top stays on screen.
    const int w = std::min(width(), 520);
    const int h = _heightShare > 0 ? int(height() * _heightShare)
                                   : std::min(height(), _panel->sizeHint().height());
    _panel->setGeometry((width() - w) / 2, height() - h, w, h);
}

} // namespace vantrel
