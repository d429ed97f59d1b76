/*
 * Builds the lobby's widgets in code and styles them with Qt style sheets. Values flow in through
 * the apply() methods and presses flow out through std::function callbacks, so a press changes
 * nothing on screen until the owner applies the new value. The table preview takes its seat
 * positions from a free function of index, seat count and box size, and its painting scales with
 * the widget apart from a few fixed pixel sizes. Colours, labels and panels come from the small
 * helpers at the top, which the widgets below rely on.
 */
#include "presentation/games/holdem/texas_holdem_lobby_parts.h"

#include "presentation/games/holdem/holdem_table_layout.h"
#include "presentation/kit/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace holdemlobby {

QColor lobbyGold()
{
    return QColor(0xE2, 0xB9, 0x5B);
}

QColor lobbyPaleGold()
{
    return QColor(0xF6, 0xE3, 0xB0);
}

QColor lobbyPanelFill()
{
    // The same colour as the rgba(20, 23, 22, 235) written into lobbyGlassPanel()'s style sheet;
    // change both together.
    return QColor(0x14, 0x17, 0x16, 235);
}

QColor lobbyBackground()
{
    // Equals the #070908 that lobbyScrollPage() writes into its style sheet.
    return QColor(0x07, 0x09, 0x08);
}

QScrollArea *lobbyScrollPage(QWidget *page, const QString &name)
{
    page->setObjectName(name);
    // A QWidget subclass does not paint a style sheet background without this attribute, and
    // `page` may be one.
    page->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the background to the page itself; a bare rule would cascade into the
    // children. It matches through the object name set above, so `name` has to be usable as a
    // style sheet id.
    page->setStyleSheet(u"#"_s + name + u" { background: #070908; }"_s);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    // The viewport would otherwise fill itself from the palette and hide the page's dark
    // background.
    scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll);
    return scroll;
}

QWidget *lobbyGlassPanel(QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(u"holdemGlassPanel"_s);
    panel->setAttribute(Qt::WA_StyledBackground);
    // Selecting by name keeps the border and rounded corners off the labels and buttons placed
    // inside the panel.
    panel->setStyleSheet(u"#holdemGlassPanel { background: rgba(20, 23, 22, 235);"
                         " border: 1px solid rgba(226, 185, 91, 60); border-radius: 14px; }"_s);
    return panel;
}

QLabel *lobbyLabel(const QString &text, int pixelSize, bool bold, const QColor &color,
                   QWidget *parent)
{
    auto *shown = new QLabel(text, parent);
    // QLabel guesses the format by default, so a room title or host name containing tags would be
    // rendered as rich text. Plain text shows it exactly as typed.
    shown->setTextFormat(Qt::PlainText);
    QFont font = shown->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    shown->setFont(font);
    // HexArgb keeps the alpha channel in the form style sheets read, #AARRGGBB; opaque white
    // becomes #ffffffff.
    shown->setStyleSheet(u"color: %1; background: transparent;"_s.arg(color.name(QColor::HexArgb)));
    return shown;
}

} // namespace holdemlobby

using namespace holdemlobby;

namespace {

QToolButton *stepButton(const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    // The fixed 34 pixel square and the 17 pixel radius in the style below together make a circle;
    // change one with the other.
    button->setFixedSize(34, 34);
    button->setStyleSheet(
        u"QToolButton { color: #f6e3b0; background: rgba(255,255,255,20); border-radius: 17px;"
        " font-size: 18px; font-weight: 700; } QToolButton:disabled { color: #555; }"
        " QToolButton:focus { border: 2px solid #e2b95b; }"_s);
    return button;
}

} // namespace

HoldemLobbyStepper::HoldemLobbyStepper(const QString &labelText, const QString &key,
                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(key);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(lobbyLabel(labelText, 14, true, Qt::white, this), 1);
    _minus = stepButton(u"−"_s, this);
    _minus->setObjectName(key + u"-minus"_s);
    _minus->setToolTip(u"减少"_s + labelText);
    _value = lobbyLabel(QString(), 15, true, lobbyGold(), this);
    _value->setAlignment(Qt::AlignCenter);
    _value->setFixedWidth(62);
    _value->setObjectName(key + u"-value"_s);
    // Replaces the whole style sheet that lobbyLabel() set, which is why the text colour is given
    // again here.
    _value->setStyleSheet(u"color: #e2b95b; background: rgba(226,185,91,30); border: 1px solid"
                          " rgba(226,185,91,90); border-radius: 8px; padding: 4px;"_s);
    _plus = stepButton(u"+"_s, this);
    _plus->setObjectName(key + u"-plus"_s);
    _plus->setToolTip(u"增加"_s + labelText);
    row->addWidget(_minus);
    row->addWidget(_value);
    row->addWidget(_plus);
    connect(_minus, &QToolButton::clicked, this, [this] {
        // The callback is looked up at press time, so the owner may set it after construction or
        // leave it empty. The press reports a clamped target and leaves `_shown` alone: at 25 with
        // step 10 and minimum 20 it reports 20, and the label still reads 25 until the owner calls
        // apply().
        if (onChanged)
            onChanged(std::max(_min, _shown - _step));
    });
    connect(_plus, &QToolButton::clicked, this, [this] {
        // Mirrors the minus button at the upper end: at 95 with step 10 and maximum 100 it reports
        // 100.
        if (onChanged)
            onChanged(std::min(_max, _shown + _step));
    });
}

void HoldemLobbyStepper::apply(qint64 value, qint64 min, qint64 max, qint64 step)
{
    // The value is stored and shown as given, not clamped. The range only decides which buttons
    // work and what they report, so at either limit the button leading outwards is disabled.
    _shown = value;
    _min = min;
    _max = max;
    _step = step;
    _value->setText(QString::number(value));
    _minus->setEnabled(value > min);
    _plus->setEnabled(value < max);
}

QWidget *holdemRoomJoinRow(const TexasHoldemLanRoomAnnouncement &room, bool joining,
                           const QString &keyPrefix, std::function<void()> onJoin, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(u"texas-holdem-room-row-"_s + room.room.id);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = lobbyLabel(room.room.title, 14, true, Qt::white, row);
    title->setObjectName(u"texas-holdem-room-title"_s);
    texts->addWidget(title);
    const QString details = (room.room.requiresPassword ? u"🔒 "_s : QString()) +
                            room.room.hostName + u" · "_s + QString::number(room.room.playerCount) +
                            u'/' + QString::number(room.room.capacity);
    QLabel *detail = lobbyLabel(details, 12, false, QColor(0xB8, 0xBE, 0xBA), row);
    detail->setObjectName(u"texas-holdem-room-details"_s);
    texts->addWidget(detail);
    layout->addLayout(texts, 1);
    // `joining` is read once, while the row is built, so the owner builds the row again when that
    // state changes. The button is disabled during a join, which blocks a second press.
    auto *join = new QPushButton(joining ? u"⌛ 加入中"_s : u"加入"_s, row);
    join->setObjectName(keyPrefix + room.room.id);
    join->setEnabled(!joining);
    join->setIcon(joining ? QIcon() : makeIcon(IconKind::launch, QColor(0x1A, 0x14, 0x05), 16));
    join->setStyleSheet(u"QPushButton { background: #e2b95b; color: #1a1405; border-radius: 8px;"
                        " padding: 6px 14px; font-weight: 700; }"
                        " QPushButton:disabled { background: #5a4c2a; color: #bbb; }"
                        " QPushButton:focus { border: 2px solid white; }"_s);
    // The callback moves into the connection and lives as long as the button and row do. An empty
    // one makes the press do nothing.
    QObject::connect(join, &QPushButton::clicked, row, [onJoin = std::move(onJoin)] {
        if (onJoin)
            onJoin();
    });
    layout->addWidget(join);
    return row;
}

QRectF holdemLobbyPreviewSeatRect(int index, int seatCount, QSizeF size)
{
    // The same limits as HoldemLobbyTablePreview::apply(), repeated because this function can be
    // called without a preview.
    const int n = std::clamp(seatCount, 2, 10);
    const double w = size.width();
    const double h = size.height();
    const double shorter = std::min(w, h);
    const QPointF center(w / 2, 0.54 * h);
    QPointF at;
    double edge;
    if (index == 0) {
        // Seat 0 stands at the bottom centre, pulled in to 92% of the ellipse's vertical radius,
        // and is the largest. In a 1000 by 500 box its centre is (500, 426.4) and its edge 60.
        at = QPointF(w / 2, 0.54 * h + 0.92 * 0.34 * h);
        edge = 0.12 * shorter;
    } else {
        const double angle = qDegreesToRadians(HoldemTableLayout::seatAngle(index, n));
        // The other seats stand on an ellipse with radii of 0.41 of the width and 0.34 of the
        // height. Screen y grows downwards, so a positive sine puts a seat in the lower half.
        at = center + QPointF(std::cos(angle) * 0.41 * w, std::sin(angle) * 0.34 * h);
        // Depth runs from 0 at the far (top) side to 1 at the near side, and nearer seats are
        // drawn larger. With a shorter side of 500 the edge grows from 37.5 to 55.
        const double depth = std::clamp((std::sin(angle) + 1) / 2, 0.0, 1.0);
        edge = shorter * (0.075 + 0.035 * depth);
    }
    // The point found above is the avatar's centre. The 18 extra pixels below the square hold the
    // label: paintEvent() leaves a gap of 2 and draws text 16 high.
    return QRectF(at.x() - edge / 2, at.y() - edge / 2, edge, edge + 18);
}

HoldemLobbyTablePreview::HoldemLobbyTablePreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"texas-holdem-lobby-table-preview"_s);
    // The floor wins over the aspect ratio on narrow screens: a width of 356 asks for a height of
    // about 200 but still gets 220.
    setMinimumHeight(220);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int HoldemLobbyTablePreview::heightForWidth(int width) const
{
    return int(width / 1.78);
}

void HoldemLobbyTablePreview::apply(int joinedPlayerCount, int seatCount, qint64 potPreview)
{
    _joined = joinedPlayerCount;
    // Only the seat count is clamped. A joined count above it simply shows all the seats as taken,
    // since painting stops at `_seatCount`.
    _seatCount = std::clamp(seatCount, 2, 10);
    _pot = potPreview;
    update();
}

QString HoldemLobbyTablePreview::seatLabel(int index) const
{
    // Players are taken to fill the seats in order from 0, so with three joined, indexes 0 to 2
    // read P1 to P3 and the rest read as empty.
    return index < _joined ? u"P"_s + QString::number(index + 1) : u"空位"_s;
}

void HoldemLobbyTablePreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    QPainterPath clip;
    clip.addRoundedRect(box, 8, 8);
    // The clip rounds the corners of everything painted after it, the table picture and the
    // shading included.
    painter.setClipPath(clip);
    // Loaded on the first paint and then shared by all previews. A pixmap needs the running GUI
    // application, so it cannot be a namespace-level constant. If the resource fails to load, a
    // plain green fill stands in.
    static const QPixmap table(
        u":/assets/images/texas_holdem/table/table_reference_stage_wide_v1.png"_s);
    if (!table.isNull())
        painter.drawPixmap(box, table, QRectF(table.rect()));
    else
        painter.fillRect(box, QColor(0x0B, 0x3D, 0x2A));
    // The shading stays clear up to half the radius and darkens towards the rim. In a 1000 by 562
    // box the radius is 600, so it begins 300 pixels from the centre.
    QRadialGradient darken(box.center(), std::max(box.width(), box.height()) * 0.6);
    darken.setColorAt(0.5, QColor(0, 0, 0, 0));
    darken.setColorAt(1, QColor(0, 0, 0, 170));
    painter.fillRect(box, darken);

    const double w = box.width();
    const double h = box.height();
    // The pot block.
    const QRectF potBand(0.42 * w, 0.3 * h, w - 0.84 * w, 0.16 * h);
    static const QPixmap chips(u":/assets/images/texas_holdem/chips/pot_chip_cluster_v1.webp"_s);
    QFont font = painter.font();
    // The floor of 9 keeps the text readable in small boxes: at height 220 the band is 35.2 high,
    // and 22% of that would give only 7.
    font.setPixelSize(std::max(9, int(potBand.height() * 0.22)));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(lobbyPaleGold());
    painter.drawText(QRectF(potBand.left(), potBand.top(), potBand.width(), potBand.height() * 0.3),
                     Qt::AlignCenter, u"底池 "_s + QString::number(_pot));
    if (!chips.isNull()) {
        // The picture is fitted into 65% of the band with its 92:48 shape kept. A 160 by 80 band
        // leaves 104 by 52, so it is drawn about 99.7 by 52. Starting at 32% of the band, it stays
        // below the text and ends inside the band.
        const QSizeF chipSize = QSizeF(92, 48).scaled(potBand.size() * 0.65, Qt::KeepAspectRatio);
        painter.drawPixmap(QRectF(QPointF(potBand.center().x() - chipSize.width() / 2,
                                          potBand.top() + potBand.height() * 0.32),
                                  chipSize),
                           chips, QRectF(chips.rect()));
    }
    // Five empty board slots.
    const double slotWidth = 0.042 * w;
    const double slotHeight = slotWidth / 0.72;
    const double gap = 0.008 * w;
    // Five slots and four gaps take 0.242 of the width, so the centred row starts at 0.379 of it.
    const double rowWidth = 5 * slotWidth + 4 * gap;
    double x = w / 2 - rowWidth / 2;
    painter.setPen(QPen(QColor(255, 255, 255, 70), 1));
    for (int i = 0; i < 5; ++i) {
        painter.setBrush(QColor(255, 255, 255, 14));
        painter.drawRoundedRect(QRectF(x, 0.48 * h, slotWidth, slotHeight), 4, 4);
        x += slotWidth + gap;
    }
    // Seats.
    for (int i = 0; i < _seatCount; ++i) {
        const QRectF seat = holdemLobbyPreviewSeatRect(i, _seatCount, box.size());
        // The avatar is the square at the top of the seat's rectangle; the strip left below it
        // belongs to the label.
        const QRectF avatar(seat.left(), seat.top(), seat.width(), seat.width());
        const bool occupied = i < _joined;
        painter.setPen(QPen(occupied ? lobbyGold() : QColor(0x8A, 0x8F, 0x8C), 2));
        painter.setBrush(occupied ? QColor(0x3A, 0x2C, 0x0C) : QColor(0x22, 0x25, 0x24));
        painter.drawEllipse(avatar);
        const double icon = avatar.width() * 0.45;
        paintIcon(
            painter, IconKind::person,
            QRectF(avatar.center().x() - icon / 2, avatar.center().y() - icon / 2, icon, icon),
            occupied ? lobbyGold() : QColor(0x8A, 0x8F, 0x8C));
        QFont small = painter.font();
        small.setPixelSize(11);
        small.setBold(occupied);
        painter.setFont(small);
        painter.setPen(occupied ? lobbyPaleGold() : QColor(0xB0, 0xB5, 0xB2));
        // Twenty pixels wider than the avatar on each side, because drawText() clips to its
        // rectangle and the label can be wider than a small avatar.
        painter.drawText(QRectF(seat.left() - 20, avatar.bottom() + 2, seat.width() + 40, 16),
                         Qt::AlignHCenter | Qt::AlignTop, seatLabel(i));
    }
}

TexasHoldemWaitingForStartScreen::TexasHoldemWaitingForStartScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"texas-holdem-waiting-start-screen"_s);
    // Needed for the background below, as this class is a QWidget subclass without a paintEvent()
    // of its own.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#texas-holdem-waiting-start-screen { background: #06120c; }"_s);
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    auto *icon = new QLabel(this);
    icon->setPixmap(makeIcon(IconKind::person, lobbyGold(), 56).pixmap(56, 56));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    // Empty until the owner calls apply(); the line below it is fixed.
    _message = lobbyLabel(QString(), 22, true, Qt::white, this);
    _message->setObjectName(u"texas-holdem-waiting-message"_s);
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);
    column->addWidget(_message);
    QLabel *line = lobbyLabel(u"房主手动开始后发牌"_s, 14, false, QColor(0x9C, 0xA3, 0x9F), this);
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
    column->addStretch(1);
}

void TexasHoldemWaitingForStartScreen::apply(const QString &message)
{
    _message->setText(message);
}

} // namespace vantrel
