/*
 * Paints the small parts of the Guandan table, from buttons and chips to the scoreboard, avatars
 * and headgear. The widgets store their state in setters, which ask for a repaint, and the paint
 * handlers draw from that state. Setters that change a chip's or counter's wanted size also tell
 * the layout. Pictures come from guandan_art::asset, and where one is null a plain shape is drawn
 * or the picture is left out. The turn timer, avatar and headgear are free functions on a given
 * painter, which they save and restore, so they can be drawn inside a larger painting.
 */
#include "presentation/games/guandan/guandan_table_chrome.h"

#include "presentation/games/guandan/guandan_card_art.h"
#include "presentation/games/guandan/guandan_table_rules.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel::guandan_chrome {

namespace table = guandan_table;

// Works on a copy and replaces the opacity the colour had; the two are not multiplied.
QColor alpha(QColor color, qreal opacity)
{
    color.setAlphaF(opacity);
    return color;
}

QFont tableFont(qreal pixelSize, QFont::Weight weight)
{
    QFont f;
    // Qt accepts only pixel sizes above zero, hence the floor of 1. Fractions are rounded, so a
    // request for 8.5 gives 9.
    f.setPixelSize(std::max(1, qRound(pixelSize)));
    f.setWeight(weight);
    return f;
}

namespace {

// Text shrunk to fit `box`, centred.
void drawShrunk(QPainter &painter, const QRectF &box, const QString &text, qreal size,
                const QColor &color)
{
    QFont f = tableFont(size, QFont::Black);
    const qreal natural = QFontMetricsF(f).horizontalAdvance(text);
    // Text width grows about in step with the font size, so one scaling is enough: text 40 wide at
    // size 16 in a box 20 wide is drawn at 8. The height of the box is not considered.
    if (natural > box.width() && natural > 0)
        f.setPixelSize(std::max(1, int(size * box.width() / natural)));
    painter.setFont(f);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, text);
}

} // namespace

AssetActionButton::AssetActionButton(const QString &key, QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(key);
    setCursor(Qt::PointingHandCursor);
    // A button without an action cannot be pressed; setAction enables it.
    setEnabled(false);
    // Connected once and reading _action at the click, so setAction can swap the action without
    // touching the connection.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_action)
            _action();
    });
}

void AssetActionButton::setLook(const QString &label, bool compact, bool primary, QSize size,
                                qreal fontSize)
{
    setText(label);
    setToolTip(label);
    setAccessibleName(label);
    _primary = primary;
    // A default-constructed QSize is invalid and selects the compact or regular size. A font size
    // of zero or less falls back in the same way.
    _size = size.isValid() ? size : (compact ? QSize(72, 34) : QSize(102, 42));
    _fontSize = fontSize > 0 ? fontSize : (compact ? 14 : 17);
    setFixedSize(_size);
    update();
}

void AssetActionButton::setAction(std::function<void()> action)
{
    _action = std::move(action);
    // Passing an empty function clears the action and disables the button again.
    setEnabled(bool(_action));
    update();
}

void AssetActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before any drawing, so picture, wash and label all fade together while the button is
    // disabled.
    painter.setOpacity(isEnabled() ? 1.0 : 0.52);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = r.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);
    // Cuts the rectangular picture to the pill shape. The clip stays on for the focus ring too, so
    // of its 2-pixel line the inner half is what shows.
    painter.setClipPath(shape);
    const QPixmap jade =
        guandan_art::asset(u"assets/images/guandan/ui/button_main_jade_premium_v1.webp"_s);
    if (!jade.isNull())
        painter.drawPixmap(r.toRect(), jade);
    else
        painter.fillPath(shape, QColor::fromRgba(0xFF1E7A5C));
    // A thin red wash over the picture marks the primary button, so both kinds share one picture.
    if (_primary)
        painter.fillPath(shape, alpha(red(), 0.16));
    if (isDown())
        painter.fillPath(shape, QColor(255, 255, 255, 40));
    if (hasFocus()) {
        painter.setPen(QPen(gold(), 2));
        painter.drawPath(shape);
    }
    painter.setFont(tableFont(_fontSize, QFont::Black));
    // Leaves 12 pixels for the round ends; a longer label ends in an ellipsis, and the tooltip
    // still has it whole.
    const QString label =
        QFontMetrics(painter.font()).elidedText(text(), Qt::ElideRight, width() - 12);
    // A dark copy one pixel lower goes first and serves as the shadow of the label drawn over it.
    painter.setPen(QColor::fromRgba(0xAA123629));
    painter.drawText(r.translated(0, 1), Qt::AlignCenter, label);
    painter.setPen(_primary ? QColor::fromRgba(0xFFFFF1BF) : QColor(Qt::white));
    painter.drawText(r, Qt::AlignCenter, label);
}

Chip::Chip(Style style, QWidget *parent) : QWidget(parent), _style(style)
{
    // Maximum lets a layout squeeze the chip down to its minimum hint but not stretch it beyond
    // its size hint.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    if (style == Style::host)
        setObjectName(u"guandan-host-chip"_s);
}

void Chip::setText(const QString &text)
{
    // Repeated calls with the same text cost no new layout or repaint.
    if (text == _text)
        return;
    _text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void Chip::setIcon(IconKind icon)
{
    _icon = icon;
    updateGeometry();
    update();
}

void Chip::setMaximumTextWidth(int width)
{
    // Kept as well as set on the widget, because sizeHint() caps its width with it.
    _maxWidth = width;
    setMaximumWidth(width);
    updateGeometry();
}

QFont Chip::textFont() const
{
    switch (_style) {
    case Style::mini:
    case Style::action:
        return tableFont(11, QFont::ExtraBold);
    case Style::placementCompact:
        return tableFont(10, QFont::Black);
    case Style::placement:
    case Style::host:
        return tableFont(12, QFont::Black);
    default:
        return tableFont(13, QFont::ExtraBold);
    }
}

QMargins Chip::padding() const
{
    switch (_style) {
    case Style::mini:
        return {7, 3, 7, 3};
    case Style::action:
        return {8, 5, 8, 5};
    case Style::placement:
        return {8, 3, 8, 3};
    case Style::placementCompact:
        return {6, 2, 6, 2};
    case Style::host:
    case Style::metric:
        return {10, 7, 10, 7};
    case Style::selected:
        return {10, 8, 10, 8};
    default:
        return {10, 6, 10, 6};
    }
}

// Uses the same font and padding as paintEvent, so a chip given its hint shows its text whole
// unless the maximum width cuts it. A host chip with text 40 wide asks for 40 + 20 + 2 = 62, and
// with an icon for 83.
QSize Chip::sizeHint() const
{
    const QFontMetrics fm(textFont());
    const QMargins m = padding();
    int w = fm.horizontalAdvance(_text) + m.left() + m.right() + 2;
    // 15 for the icon and 6 for the gap, the same 21 by which paintEvent moves the text.
    if (_icon != IconKind::none)
        w += 15 + 6;
    if (_style == Style::selected)
        w = std::max(w, 72);
    // The cap comes last, so a small maximum width wins even over the 72 of the selected style.
    return QSize(std::min(w, _maxWidth), fm.height() + m.top() + m.bottom());
}

QSize Chip::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    // Place chips keep their few characters whole; longer texts may shrink.
    if (_style == Style::placement || _style == Style::placementCompact ||
        _style == Style::selected)
        return hint;
    // The other styles may shrink to 40 pixels, or less if their hint is smaller; paintEvent then
    // elides the text.
    return QSize(std::min(hint.width(), 40), hint.height());
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the centre of the 1-pixel border on pixel centres, which keeps the
    // line sharp and inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill, border, textColor;
    qreal radius = 8;
    // There is no default branch, so a new style needs a case that sets all three colours;
    // otherwise it is painted with invalid ones.
    switch (_style) {
    case Style::metric:
        fill = alpha(Qt::white, 0.16), border = alpha(Qt::white, 0.2), textColor = Qt::white;
        break;
    case Style::host:
        fill = alpha(gold(), 0.22), border = alpha(gold(), 0.58), textColor = Qt::white;
        break;
    case Style::status:
        fill = alpha(green(), 0.14), border = alpha(green(), 0.34), textColor = darkGreen();
        break;
    case Style::mini:
        fill = alpha(green(), 0.1), border = alpha(green(), 0.26), textColor = darkGreen();
        radius = r.height() / 2;
        break;
    case Style::action:
        fill = alpha(Qt::white, 0.16), border = Qt::transparent, textColor = Qt::white;
        break;
    case Style::placement:
    case Style::placementCompact:
        fill = alpha(gold(), 0.92), border = alpha(Qt::white, 0.72), textColor = ink();
        radius = r.height() / 2;
        break;
    case Style::phase:
        fill = alpha(gold(), 0.24), border = alpha(gold(), 0.6), textColor = Qt::white;
        radius = r.height() / 2;
        break;
    case Style::selected:
        fill = Qt::white, border = QColor::fromRgba(0x3320312B), textColor = ink();
        break;
    }
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(r, radius, radius);
    QRectF inner = QRectF(rect()).marginsRemoved(padding().toMarginsF());
    if (_icon != IconKind::none) {
        paintIcon(painter, _icon, QRectF(inner.left(), inner.center().y() - 7.5, 15, 15),
                  _style == Style::host ? QColor(Qt::white) : textColor);
        inner.setLeft(inner.left() + 21);
    }
    painter.setFont(textFont());
    painter.setPen(textColor);
    const Qt::Alignment align =
        _style == Style::selected ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
    // A chip narrower than its padding has a negative inner width, which is raised to 0 before
    // eliding.
    painter.drawText(inner, align,
                     QFontMetrics(painter.font())
                         .elidedText(_text, Qt::ElideRight, int(std::max(0.0, inner.width()))));
}

// Breaks the text as Qt's text layout would and returns at most two lines. Measuring and painting
// both call it, so they agree on the line count for a given width.
QStringList twoLines(const QString &text, const QFont &font, qreal width)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        // An invalid line means the text is used up.
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(1.0, width));
        lines.append(text.mid(line.textStart(), line.textLength()));
        // When text remains after the second line, that line is rebuilt from its start to the end
        // of the text and elided. Eliding just the laid-out part would add no ellipsis, since that
        // part already fits.
        if (lines.size() == 2 && line.textStart() + line.textLength() < text.size())
            lines.last() =
                QFontMetricsF(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
    }
    layout.endLayout();
    return lines;
}

namespace {

// Up to two lines of the notice, the second cut with an ellipsis.
class TwoLineText : public QWidget
{
public:
    explicit TwoLineText(QWidget *parent) : QWidget(parent)
    {
        // Set on the widget, so that heightForWidth() and paintEvent read the same font().
        setFont(tableFont(14, QFont::Bold));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    void setText(const QString &text)
    {
        _text = text;
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    // Without this the layout would not ask for the height at the width it grants, and a notice
    // that wraps would not get its second line.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return int(twoLines(_text, font(), width).size()) * QFontMetrics(font()).lineSpacing();
    }
    QSize sizeHint() const override { return QSize(120, heightForWidth(120)); }
    QSize minimumSizeHint() const override { return QSize(40, QFontMetrics(font()).lineSpacing()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(ink());
        const QStringList lines = twoLines(_text, font(), width());
        const int step = QFontMetrics(font()).lineSpacing();
        // Centres the block of lines, so a single line sits in the middle of a taller strip.
        const int top = (height() - int(lines.size()) * step) / 2;
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(QRect(0, top + i * step, width(), step),
                             Qt::AlignLeft | Qt::AlignVCenter, lines.at(i));
    }

private:
    QString _text;
};

} // namespace

NoticeStrip::NoticeStrip(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"guandan-notice-strip"_s);
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#guandan-notice-strip { background: rgba(241,196,83,61);"
                  " border: 1px solid rgba(241,196,83,133); border-radius: 8px; }"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);
    auto *bell = new QLabel(this);
    bell->setPixmap(makeIcon(IconKind::info, darkGreen(), 18).pixmap(18, 18));
    row->addWidget(bell);
    _text = new TwoLineText(this);
    // The stretch gives all spare width to the notice, while the icon and the seconds keep their
    // own size.
    row->addWidget(_text, 1);
    _seconds = new Chip(Chip::Style::status, this);
    row->addWidget(_seconds);
}

void NoticeStrip::setNotice(const QString &notice, int seconds)
{
    // The constructor puts a TwoLineText here, which is what makes the cast valid.
    static_cast<TwoLineText *>(_text)->setText(notice);
    _seconds->setText(QString::number(seconds) + u" 秒"_s);
}

QString NoticeStrip::secondsText() const
{
    return _seconds->text();
}

PlayedCardCounter::PlayedCardCounter(bool dark, QWidget *parent) : QWidget(parent), _dark(dark)
{
    setObjectName(u"guandan-played-card-counter"_s);
}

void PlayedCardCounter::setRows(const QList<GuandanPlayedRankCount> &rows, int maxWidth)
{
    // The scroll position survives a mere change of counts, so the row does not jump while someone
    // reads it. A different number of rows starts again at the right end.
    if (rows.size() != _rows.size())
        _scrolled = 0;
    _rows = rows;
    _maxWidth = maxWidth;
    setMaximumWidth(maxWidth);
    QStringList parts;
    for (const auto &row : rows)
        parts.append(toWire(row.rank) + u" "_s + QString::number(row.count));
    setAccessibleName(parts.isEmpty() ? u"已出 0"_s : parts.join(u"，"_s));
    updateGeometry();
    update();
}

// Mirrors the spacing of chipBoxes(). Dark chips are 22 wide with no gap. Light ones take 28 plus
// a gap of 4, less the last gap, inside 6 at each side: three rows ask for 12 + 96 − 4 = 104.
QSize PlayedCardCounter::sizeHint() const
{
    int w = 0;
    if (_dark)
        w = _rows.isEmpty() ? 24 : int(_rows.size()) * 22;
    else
        w = 12 + (_rows.isEmpty()
                      ? QFontMetrics(tableFont(10, QFont::ExtraBold)).horizontalAdvance(u"已出 0"_s)
                      : int(_rows.size()) * 32 - 4);
    return QSize(std::min(w, _maxWidth), _dark ? 22 : 40);
}

void PlayedCardCounter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The light style has a panel behind its chips; the dark one draws them straight onto the
    // table.
    if (!_dark) {
        painter.setPen(QPen(QColor::fromRgba(0x3320312B), 1));
        painter.setBrush(alpha(Qt::white, 0.78));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    if (_rows.isEmpty()) {
        if (_dark) {
            painter.setPen(QPen(alpha(Qt::white, 0.16), 1));
            painter.setBrush(alpha(Qt::black, 0.24));
            painter.drawRoundedRect(QRectF(0.5, 0.5, 23, 21), 4, 4);
            painter.setPen(alpha(Qt::white, 0.72));
            painter.setFont(tableFont(7, QFont::ExtraBold));
            painter.drawText(QRectF(0, 0, 24, 22), Qt::AlignCenter, u"0"_s);
        } else {
            painter.setPen(alpha(ink(), 0.72));
            painter.setFont(tableFont(10, QFont::ExtraBold));
            painter.drawText(QRectF(rect()).adjusted(6, 5, -6, -5),
                             Qt::AlignLeft | Qt::AlignVCenter, u"已出 0"_s);
        }
        return;
    }
    const QList<std::pair<int, QRectF>> chips = chipBoxes();
    for (const auto &[i, box] : chips) {
        const GuandanPlayedRankCount &row = _rows.at(i);
        const bool joker = row.rank == GuandanRank::smallJoker || row.rank == GuandanRank::bigJoker;
        const QColor text = joker ? gold() : (_dark ? QColor(Qt::white) : ink());
        // The label decides the font in the dark style: one character gets 8.5, which tableFont
        // rounds to 9, and longer ones get 7 to fit the 22-pixel chip.
        const QString label = toWire(row.rank);
        if (_dark) {
            painter.setPen(QPen(alpha(Qt::white, 0.16), 1));
            painter.setBrush(alpha(Qt::white, 0.1));
            painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
            painter.setPen(text);
            painter.setFont(tableFont(label.size() == 1 ? 8.5 : 7, QFont::Black));
            // The 22-pixel chip is split in two: the rank takes 1 to 11 from the top and the count
            // 11 to 21.
            painter.drawText(box.adjusted(1, 1, -1, -11), Qt::AlignHCenter | Qt::AlignTop, label);
            painter.setPen(alpha(text, 0.82));
            painter.setFont(tableFont(7, QFont::ExtraBold));
            painter.drawText(box.adjusted(1, 11, -1, -1), Qt::AlignHCenter | Qt::AlignBottom,
                             QString::number(row.count));
        } else {
            painter.setPen(QPen(alpha(darkGreen(), 0.1), 1));
            painter.setBrush(alpha(darkGreen(), 0.08));
            painter.drawRoundedRect(box, 6, 6);
            painter.setPen(text);
            painter.setFont(tableFont(10, QFont::Black));
            // The 28-pixel chip is split likewise: the rank takes 2 to 14 and the count 14 to 26.
            painter.drawText(box.adjusted(0, 2, 0, -14), Qt::AlignCenter, label);
            painter.setPen(alpha(text, 0.82));
            painter.setFont(tableFont(10, QFont::ExtraBold));
            painter.drawText(box.adjusted(0, 14, 0, -2), Qt::AlignCenter,
                             QString::number(row.count));
        }
    }
}

// Pairs each drawn box with its index in _rows, the last row first. A light counter 104 wide puts
// boxes at x = 70, 38 and 6. A dark one 100 wide puts them at 78, 56, 34 and 12 and stops, as the
// next would start at −10.
QList<std::pair<int, QRectF>> PlayedCardCounter::chipBoxes() const
{
    // Laid out from the right end, so the jokers show first when the row is
    // too long; the wheel scrolls it. Only whole chips are drawn: a count
    // half cut off reads as another count.
    const qreal chip = _dark ? 22 : 28;
    const qreal gap = _dark ? 0 : 4;
    const qreal left = _dark ? 0 : 6;
    QList<std::pair<int, QRectF>> boxes;
    qreal x = width() - left - chip;
    // _scrolled skips that many rows at the right end. The half pixel of tolerance keeps a chip
    // that just fits from being lost to rounding.
    for (int i = int(_rows.size()) - 1 - _scrolled; i >= 0 && x >= left - 0.5; --i, x -= chip + gap)
        boxes.append({i, QRectF(x, _dark ? 0 : 6, chip, chip)});
    return boxes;
}

void PlayedCardCounter::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // The stronger axis counts, so a sideways swipe scrolls as well as a wheel. Only its sign is
    // used below, which makes each event move by one row whatever its size.
    const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    // With nothing to scroll, the base class gets the event and can leave it to a parent.
    if (step == 0 || _rows.isEmpty())
        return QWidget::wheelEvent(event);
    const int hidden = int(_rows.size()) - int(chipBoxes().size()) + _scrolled;
    _scrolled = std::clamp(_scrolled + (step > 0 ? 1 : -1), 0, std::max(hidden, 0));
    update();
    event->accept();
}

TeamLevelScoreboard::TeamLevelScoreboard(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"guandan-team-level-scoreboard"_s);
    setFixedSize(sizeHint());
}

void TeamLevelScoreboard::setLevels(const QList<GuandanTeamLevelHud> &levels)
{
    // Skips the work when the first two levels are unchanged. The test of the accessible name lets
    // the first call through even for an empty list, which already equals the initial _levels, so
    // that the visibility is still set.
    if (levels.mid(0, 2) == _levels && !accessibleName().isEmpty())
        return;
    // The board has two text slots; mid() also copes with a shorter list.
    _levels = levels.mid(0, 2);
    setAccessibleName(table::scoreboardAccessibleName(_levels));
    setVisible(!_levels.isEmpty());
    update();
}

QSize TeamLevelScoreboard::sizeHint() const
{
    // Rounded up, so a fractional board size loses no edge.
    return QSize(qCeil(table::scoreboardWidth), qCeil(table::scoreboardHeight));
}

void TeamLevelScoreboard::paintEvent(QPaintEvent *)
{
    if (_levels.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Picture and text slots are both placed from the exact size and not from the rounded widget
    // size, so the texts stay on their fields.
    const QSizeF size(table::scoreboardWidth, table::scoreboardHeight);
    const QPixmap board =
        guandan_art::asset(u"assets/images/guandan/ui/level_scoreboard_premium_v1.webp"_s);
    if (!board.isNull()) {
        painter.drawPixmap(QRectF(QPointF(0, 0), size), board, board.rect());
    } else {
        painter.setBrush(darkGreen());
        painter.setPen(QPen(gold(), 1.5));
        painter.drawRoundedRect(QRectF(QPointF(1, 1), size - QSizeF(2, 2)), 8, 8);
    }
    for (int slot = 0; slot < _levels.size(); ++slot) {
        const GuandanTeamLevelHud &level = _levels.at(slot);
        const table::ScoreboardSlot boxes = table::teamLevelTextSlots(size, slot);
        drawShrunk(painter, boxes.label, level.teamLabel, 7.5,
                   level.isLocalTeam ? QColor(Qt::white) : QColor::fromRgba(0xFFE9FFF8));
        // A level of one character starts larger than a longer one such as "10"; drawShrunk
        // reduces either further if it is too wide.
        drawShrunk(painter, boxes.rank.translated(0, -0.5), level.levelLabel,
                   level.levelLabel.size() == 1 ? 20.5 : 16.5,
                   level.isLocalTeam ? QColor::fromRgba(0xFF1173BB) : ink());
    }
}

void paintTurnTimer(QPainter &painter, const QRectF &box, int seconds)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPixmap pig =
        guandan_art::asset(u"assets/images/guandan/ui/turn_timer_pig_premium_v1.webp"_s);
    const qreal size = box.width();
    if (!pig.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(box, pig, pig.rect());
    }
    // The ring sits below the centre, over the lower part of the picture. In a box of 100 its
    // centre is at y = 65 and its diameter is 47.
    const QPointF centre(box.center().x(), box.center().y() + 0.3 * size / 2);
    const qreal d = 0.47 * size;
    const QRectF ring(centre.x() - d / 2, centre.y() - d / 2, d, d);
    // In proportion to the box but at least 2 pixels: a box of 40 would give 1.8 and gets 2.
    const qreal stroke = std::max(0.045 * size, 2.0);
    painter.setPen(QPen(alpha(Qt::white, 0.3), stroke));
    painter.setBrush(alpha(Qt::black, 0.35));
    painter.drawEllipse(ring);
    // Twenty seconds fill the ring. More than that stays full, and below zero it stays empty.
    const qreal value = table::clampTo(seconds / 20.0, 0, 1);
    // Gold down to 9 seconds, red from 8 on.
    painter.setPen(QPen(seconds > 8 ? gold() : red(), stroke, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. This starts at
    // twelve and runs clockwise: 10 seconds give −2880, half the circle.
    painter.drawArc(ring, 90 * 16, -int(value * 360 * 16));
    // Three digits need the smaller font to stay inside the ring.
    painter.setFont(tableFont((seconds < 100 ? 0.3 : 0.22) * size, QFont::Bold));
    painter.setPen(alpha(Qt::black, 0.6));
    painter.drawText(ring.translated(0, 1), Qt::AlignCenter, QString::number(seconds));
    painter.setPen(Qt::white);
    painter.drawText(ring, Qt::AlignCenter, QString::number(seconds));
    painter.restore();
}

TurnTimerBadge::TurnTimerBadge(int size, QWidget *parent) : QWidget(parent)
{
    setFixedSize(size, size);
}

void TurnTimerBadge::setSeconds(int seconds)
{
    _seconds = seconds;
    setAccessibleName(u"回合倒计时 "_s + QString::number(seconds) + u" 秒"_s);
    update();
}

void TurnTimerBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintTurnTimer(painter, QRectF(rect()), _seconds);
}

void paintPremiumAvatar(QPainter &painter, const QRectF &box, const QString &label,
                        bool highlighted, bool robot, const std::optional<QString> &path)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The measures are given for a box of 56 and scaled to the real one: a box of 112 doubles
    // them, for a picture circle of 84. The margin round the circle is left for the frame.
    const qreal scale = box.width() / 56.0;
    const QRectF circle(box.center().x() - 21 * scale, box.center().y() - 21 * scale, 42 * scale,
                        42 * scale);
    QPixmap picture;
    // A missing path and a blank one are treated alike. Robots ignore the path, and a file that
    // does not load leaves the picture null, so the label is shown instead.
    const QString trimmed = path ? path->trimmed() : QString();
    if (!robot && !trimmed.isEmpty() && QFile::exists(trimmed))
        picture = QPixmap(trimmed);
    QPainterPath clip;
    clip.addEllipse(circle);
    if (robot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(highlighted ? QColor::fromRgba(0xFF1E5C48) : darkGreen());
        painter.drawEllipse(circle);
        paintIcon(painter, IconKind::gamepad,
                  QRectF(circle.center() - QPointF(11.5, 11.5) * scale, QSizeF(23, 23) * scale),
                  gold());
    } else if (!picture.isNull()) {
        painter.setClipPath(clip);
        // Scales the picture until it covers the circle and lets the clip cut the rest: 200 × 100
        // in a circle of 42 becomes 84 × 42 and loses 21 at each side.
        const QSizeF s =
            QSizeF(picture.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawPixmap(QRectF(circle.center() - QPointF(s.width() / 2, s.height() / 2), s),
                           picture, picture.rect());
        // The frame drawn next reaches beyond the circle and would be cut off if the clip stayed
        // on.
        painter.setClipping(false);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(darkGreen());
        painter.drawEllipse(circle);
        // This one label is cut to its first character, which leaves room for larger text; others
        // are drawn as given and shrunk if needed.
        const QString shown = label == u"对手"_s ? u"对"_s : label;
        drawShrunk(painter, circle.adjusted(4, 4, -4, -4), shown, 15 * scale,
                   highlighted ? gold() : QColor(Qt::white));
    }
    const QPixmap frame =
        guandan_art::asset(u"assets/images/guandan/ui/avatar_frame_jade_premium_v1.webp"_s);
    if (!frame.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(box, frame, frame.rect());
    } else {
        // The drawn ring takes over when the frame picture is missing. Its colour follows the
        // highlight, while the picture frame looks the same either way.
        painter.setPen(QPen(highlighted ? gold() : green(), 3 * scale));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(-2, -2, 2, 2));
    }
    if (robot) {
        // Drawn after the frame so that it lies on top, at the lower right corner of the box.
        const QRectF tag(box.right() - 20 * scale, box.bottom() - 14 * scale, 20 * scale,
                         12 * scale);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gold());
        painter.drawRoundedRect(tag, 4, 4);
        painter.setPen(ink());
        painter.setFont(tableFont(8 * scale, QFont::Black));
        painter.drawText(tag, Qt::AlignCenter, u"AI"_s);
    }
    painter.restore();
}

// Place 4 and anything outside 1 to 3 gets the straw hat. paintHeadgear turns away missing, zero
// and negative places before asking.
QString headgearAsset(int place)
{
    switch (place) {
    case 1:
        return u"assets/images/guandan/ui/placement_head_tour_crown_gold_premium_v1.png"_s;
    case 2:
        return u"assets/images/guandan/ui/placement_second_crown_silver_premium_v1.png"_s;
    case 3:
        return u"assets/images/guandan/ui/placement_third_hat_felt_premium_v1.png"_s;
    default:
        return u"assets/images/guandan/ui/placement_last_straw_hat_premium_v1.png"_s;
    }
}

// `entry` runs the arrival: at 0 the hat is invisible, at 72% of its size and 28 pixels higher; at
// 1 it is fully in place.
void paintHeadgear(QPainter &painter, const QRectF &avatarBox, std::optional<int> place,
                   qreal headgearSize, qreal entry)
{
    if (!place || *place <= 0)
        return;
    const QPixmap hat = guandan_art::asset(headgearAsset(*place));
    if (hat.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Multiplied with the painter's present opacity, so a caller that fades the whole avatar fades
    // the hat too. The clamp covers the opacity alone; an entry above 1 still enlarges the hat and
    // moves it lower.
    painter.setOpacity(painter.opacity() * std::clamp(entry, 0.0, 1.0));
    const qreal size = headgearSize * (0.72 + 0.28 * entry);
    // At rest, 34% of the hat stands above the top of the avatar box: a hat of 50 has its centre 8
    // below that edge and reaches from 17 above it to 33 below.
    const QPointF centre(avatarBox.center().x(), avatarBox.top() - 0.34 * headgearSize +
                                                     headgearSize / 2 - (1 - entry) * 28);
    const QRectF target(centre - QPointF(size / 2, size / 2), QSizeF(size, size));
    // The picture keeps its proportions inside the square target and is centred there, so a wide
    // hat is not stretched.
    const QSizeF fitted = QSizeF(hat.size()).scaled(target.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(
        QRectF(target.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), hat,
        hat.rect());
    painter.restore();
}

GuandanMark::GuandanMark(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"guandan-mark"_s);
    setFixedSize(52, 52);
    setAccessibleName(u"掼"_s);
}

void GuandanMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 30));
    // The shadow goes first, shifted right and down. The green tile is 50 wide in a widget of 52,
    // which leaves it room to show.
    painter.drawRoundedRect(QRectF(1, 3, 50, 49), 8, 8);
    painter.setBrush(darkGreen());
    painter.drawRoundedRect(QRectF(0, 0, 50, 50), 8, 8);
    painter.setPen(gold());
    painter.setFont(tableFont(28, QFont::Black));
    painter.drawText(QRectF(0, 0, 50, 50), Qt::AlignCenter, u"掼"_s);
}

QAbstractButton *iconButton(IconKind icon, const QString &tooltip, const QString &key, bool onDark,
                            QWidget *parent)
{
    // The parent owns the button; without one that is up to the caller. The tooltip doubles as the
    // accessible name, because the button shows an icon and no text.
    auto *button = new QToolButton(parent);
    button->setObjectName(key);
    button->setIcon(makeIcon(icon, onDark ? QColor(Qt::white) : ink(), 22));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(36, 36);
    return button;
}

} // namespace vantrel::guandan_chrome
