/*
 * Draws and wires the betting controls and the hand results from a model the owner passes in.
 * HoldemActionPanel::rebuild is the hub: it works out the legal choices, then shows either a
 * result panel or the betting block and pushes fresh values down into the child widgets through
 * their apply methods. Input runs the other way: a tap, slider move or quick target goes through a
 * child's single handler into the matching callback, and nothing on screen takes the new value as
 * final until the owner applies a model again. Model and callbacks are stored, so a new locale or
 * new callbacks can rebuild the panel without the owner's help.
 */
#include "presentation/games/holdem/holdem_action_panel.h"

#include "presentation/games/holdem/holdem_table_art.h"
#include "presentation/kit/elided_label.h"
#include "presentation/kit/focus_outline.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/wheel_guard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int buttonFadeMs = 160;
// Must equal the starting value of _opacity in the header: a button that begins disabled gets no
// fade on its first apply, and paintEvent compares with this constant exactly to know that the
// button rests.
constexpr qreal disabledOpacity = 0.58;

QColor accentOf(HoldemActionButton::Style style)
{
    switch (style) {
    case HoldemActionButton::Style::danger:
        return QColor::fromRgba(0xFFD4584F);
    case HoldemActionButton::Style::highlight:
        return QColor::fromRgba(0xFFFFC044);
    case HoldemActionButton::Style::allIn:
        return QColor::fromRgba(0xFF4E8BF0);
    // Plain leaves the switch and takes the green below, which also serves as the fallback that
    // gives the function a value on every path.
    case HoldemActionButton::Style::plain:
        break;
    }
    return QColor::fromRgba(0xFF39B765);
}

QColor gold()
{
    return QColor::fromRgba(0xFFF1C15B);
}

// The corners are fractions of the box, so the bolt scales with the icon: in a box 15 wide the tip
// starts 8.7 from the left edge. Pen and brush stay changed afterwards, so the caller has to set
// its own before it draws on.
void paintLightning(QPainter &painter, const QRectF &box, const QColor &color)
{
    QPainterPath bolt;
    const qreal w = box.width();
    const qreal h = box.height();
    bolt.moveTo(box.left() + 0.58 * w, box.top());
    bolt.lineTo(box.left() + 0.18 * w, box.top() + 0.56 * h);
    bolt.lineTo(box.left() + 0.48 * w, box.top() + 0.56 * h);
    bolt.lineTo(box.left() + 0.38 * w, box.bottom());
    bolt.lineTo(box.left() + 0.82 * w, box.top() + 0.40 * h);
    bolt.lineTo(box.left() + 0.52 * w, box.top() + 0.40 * h);
    bolt.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(bolt);
}

void paintActionIcon(QPainter &painter, HoldemActionButton::Icon icon, const QRectF &box,
                     const QColor &color)
{
    switch (icon) {
    case HoldemActionButton::Icon::close:
        paintIcon(painter, IconKind::close, box, color);
        return;
    case HoldemActionButton::Icon::check:
        paintIcon(painter, IconKind::check, box, color);
        return;
    case HoldemActionButton::Icon::lightning:
        paintLightning(painter, box, color);
        return;
    case HoldemActionButton::Icon::arrowDown:
    case HoldemActionButton::Icon::arrowUpRight: {
        // Rotation turns about the painter's origin, so the origin moves to the middle of the box
        // first and the box is then shifted to lie around it. Without that the arrow would swing
        // out of its place.
        painter.save();
        painter.translate(box.center());
        // Both arrows are the upward one turned clockwise: 180 degrees points it down, 45 degrees
        // points it up and to the right.
        painter.rotate(icon == HoldemActionButton::Icon::arrowDown ? 180 : 45);
        paintIcon(painter, IconKind::arrowUp, box.translated(-box.center()), color);
        painter.restore();
        return;
    }
    }
}

// Gives plain digits with no grouping or shortening: 12000 becomes "12000".
QString compactNumber(qint64 value)
{
    return QString::number(value);
}

} // namespace

// ---------------------------------------------------------------------------

HoldemActionButton::HoldemActionButton(QWidget *parent)
    : QWidget(parent), _fade(new QVariantAnimation(this))
{
    // Lets the button take focus by Tab as well as by click, which keyPressEvent depends on.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _fade->setDuration(buttonFadeMs);
    connect(_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setShownOpacity(value.toReal()); });
}

// Splits the label at its first line break: "Call\n40" gives the main word "Call" and the amount
// "40", while a label without a break leaves the amount empty. Then it stores the look, starts a
// fade if the enabled state turned, and repaints only when something visible differs.
void HoldemActionButton::apply(const QString &label, const QString &token, Icon icon, Style style,
                               bool enabled, bool compact)
{
    const qsizetype br = label.indexOf(u'\n');
    const QString main = br < 0 ? label : label.left(br);
    const QString amount = br < 0 ? QString() : label.mid(br + 1);
    // The enabled state is left out of this comparison because the branch that handles it repaints
    // through setShownOpacity.
    const bool changed = main != _main || amount != _amount || token != _token || icon != _icon ||
                         style != _style || compact != _compact;
    _main = main;
    _amount = amount;
    _token = token;
    _icon = icon;
    _style = style;
    _compact = compact;
    // Assistive tools read the English action name whatever the label says.
    setAccessibleName(token);
    // Only a real turn of the state touches the fade, so repeated calls with the same state let a
    // running fade finish undisturbed.
    if (enabled != _enabled) {
        _enabled = enabled;
        _fade->stop();
        // Starting from the opacity now shown keeps a reversal smooth: a button turned back at 0.8
        // goes on from 0.8 and does not jump to an end value first.
        _fade->setStartValue(_opacity);
        _fade->setEndValue(enabled ? 1.0 : disabledOpacity);
        // A hidden button takes its end opacity at once, so it does not appear halfway through a
        // fade when it is shown later.
        if (isVisible())
            _fade->start();
        else
            setShownOpacity(enabled ? 1.0 : disabledOpacity);
    }
    // The same two heights stand in sizeHint and minimumSizeHint; change them together, or the
    // layout and the button will disagree.
    setFixedHeight(compact ? 62 : 70);
    if (changed)
        update();
}

// Runs for every step of the fade as well as for direct calls, and each call asks for a repaint.
// The value is taken as given, without clamping.
void HoldemActionButton::setShownOpacity(qreal opacity)
{
    _opacity = opacity;
    update();
}

QSize HoldemActionButton::sizeHint() const
{
    return {120, _compact ? 62 : 70};
}

// The smallest width decides how narrow the button row can get: four buttons of 60 with three gaps
// of 8 need 264 pixels.
QSize HoldemActionButton::minimumSizeHint() const
{
    return {60, _compact ? 62 : 70};
}

// Paints from back to front: the box, icon and amount in the upper line, the main word, the
// closing bar and last the focus outline, so that nothing covers the outline. The shown opacity
// applies to all of it.
void HoldemActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(_opacity);
    // The inset of one pixel keeps the 1.4 wide border, which is centred on this edge, inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor accent = accentOf(_style);
    const bool strong = _style != Style::plain;
    const QColor ink = _enabled ? QColor(Qt::white) : QColor::fromRgba(0xFF8D9391);
    const auto paintBox = [&](QPainter &p) {
        QColor fill = QColor::fromRgba(0xFF1E2322);
        QColor border = QColor(255, 255, 255, 28);
        // An enabled box gets an opaque dark base first, because the accent laid over it is
        // translucent and would otherwise take its tone from whatever lies behind the button. A
        // disabled box needs a single opaque fill.
        if (_enabled) {
            QColor blend = accent;
            blend.setAlphaF(strong ? 0.42 : 0.26);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(0xFF151918));
            p.drawRoundedRect(box, 14, 14);
            fill = blend;
            border = accent;
        }
        p.setPen(QPen(border, 1.4));
        p.setBrush(fill);
        p.drawRoundedRect(box, 14, 14);
    };
    // The box is kept as a picture while the button rests (not fading): its
    // antialiased outline would be split across the thread pool at every paint.
    const qreal dpr = devicePixelRatioF();
    // Comparing floating point values exactly works here because the fade ends on these same two
    // constants.
    const bool resting = _opacity == 1.0 || _opacity == disabledOpacity;
    if (resting) {
        // The key has to name everything paintBox depends on. If the box starts to use another
        // state, add it here, or a picture kept for a different look may be drawn.
        const QString key = u"action-box|%1|%2|%3|%4|%5|%6"_s.arg(int(_style))
                                .arg(int(_enabled))
                                .arg(_opacity)
                                .arg(width())
                                .arg(height())
                                .arg(dpr);
        painter.save();
        // The kept picture already contains the opacity. Leaving the painter's own in force would
        // apply it twice and show a disabled box at about 0.34 instead of 0.58; the restore below
        // brings it back for icon and text.
        painter.setOpacity(1);
        holdem_art::drawKeptPiece(painter, key, rect(), dpr, [&](QPainter &p) {
            p.setOpacity(_opacity);
            paintBox(p);
        });
        painter.restore();
    } else {
        // While fading, each step has its own opacity and would need its own picture, so the box
        // is painted directly.
        paintBox(painter);
    }

    const qreal iconEdge = _compact ? 15 : 17;
    const QRectF iconBox(box.left() + 10, box.top() + 8, iconEdge, iconEdge);
    paintActionIcon(painter, _icon, iconBox, _enabled ? accent.lighter(130) : ink);
    if (!_amount.isEmpty()) {
        QFont small = font();
        small.setPixelSize(_compact ? 11 : 12);
        small.setBold(true);
        painter.setFont(small);
        painter.setPen(ink);
        // Starts 4 to the right of the icon and ends 8 before the box edge. At a button width of
        // 120 in the larger size the box spans 1 to 119 and the icon ends at 28, so the amount
        // runs from 32 to 111.
        const QRectF amountBox(iconBox.right() + 4, iconBox.top() - 2,
                               box.right() - iconBox.right() - 12, iconEdge + 4);
        painter.drawText(
            amountBox, Qt::AlignRight | Qt::AlignVCenter,
            QFontMetrics(small).elidedText(_amount, Qt::ElideRight, int(amountBox.width())));
    }
    QFont big = font();
    big.setPixelSize(_compact ? 16 : 19);
    big.setWeight(QFont::Bold);
    painter.setFont(big);
    painter.setPen(ink);
    // Ends 10 above the bottom of the box whatever the icon size, which leaves 3 free above the
    // closing bar that begins at 7. Changing one of these offsets means checking the others.
    const QRectF textBox(box.left() + 6, box.top() + iconEdge + 6, box.width() - 12,
                         box.height() - iconEdge - 16);
    painter.drawText(textBox, Qt::AlignCenter,
                     QFontMetrics(big).elidedText(_main, Qt::ElideRight, int(textBox.width())));
    // The short bar that closes the button.
    painter.setPen(Qt::NoPen);
    painter.setBrush(_enabled ? accent : QColor(255, 255, 255, 30));
    painter.drawRoundedRect(QRectF(box.center().x() - 14, box.bottom() - 7, 28, 3), 1.5, 1.5);
    if (showsFocusOutline(this)) {
        painter.setPen(QPen(QColor::fromRgba(0xFF8AB4F8), 2));
        painter.setBrush(Qt::NoBrush);
        // Inset by 2 with the radius reduced from 14 to 12, so the outline runs parallel to the
        // rounded box.
        painter.drawRoundedRect(box.adjusted(2, 2, -2, -2), 12, 12);
    }
}

// The tap counts on release and only inside the button, so dragging off before letting go cancels
// it. The test uses the button's own _enabled flag; apply does not disable the widget for Qt, so a
// greyed button still receives events and has to drop them here.
void HoldemActionButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        _enabled && _onTap)
        _onTap();
}

void HoldemActionButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
         event->key() == Qt::Key_Space) &&
        _enabled && _onTap) {
        _onTap();
        return;
    }
    // Other keys, and the action keys while the button is disabled or has no handler, go to the
    // base class, which passes them on to the parent.
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------

class HoldemRaiseControl::Impl
{
public:
    QToolButton *minus = nullptr;
    QToolButton *plus = nullptr;
    // Runs parallel to quickValues: the same index means the same target, in the order min, half
    // pot, pot, max.
    QList<QPushButton *> quick;
    QList<qint64> quickValues;
};

// Builds the three rows and connects the inputs once. Texts, limits and enabled states come with
// apply, so the quick buttons have no wording before the first call. The widgets held in Impl
// belong to their Qt parent and are not deleted by it.
HoldemRaiseControl::HoldemRaiseControl(QWidget *parent)
    : QWidget(parent), _caption(new QLabel(this)), _value(new QLabel(this)),
      _highest(new QLabel(this)), _token(new QLabel(this)), _slider(new QSlider(Qt::Horizontal)),
      _impl(std::make_unique<Impl>())
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto *top = new QHBoxLayout;
    _caption->setStyleSheet(u"color: rgba(255,255,255,0.72); font-weight: 600;"_s);
    top->addWidget(_caption);
    top->addStretch(1);
    top->addWidget(_value);
    // The English wording stays findable but is never seen.
    _token->setFixedSize(1, 1);
    _token->setStyleSheet(u"color: transparent;"_s);
    // The label still occupies a pixel in the row, so clicks have to pass through it.
    _token->setAttribute(Qt::WA_TransparentForMouseEvents);
    top->addWidget(_token);
    column->addLayout(top);

    auto *middle = new QHBoxLayout;
    _impl->minus = new QToolButton(this);
    _impl->minus->setObjectName(u"texas-holdem-raise-minus"_s);
    _impl->minus->setText(u"−"_s);
    _impl->plus = new QToolButton(this);
    _impl->plus->setObjectName(u"texas-holdem-raise-plus"_s);
    _impl->plus->setText(u"+"_s);
    for (QToolButton *button : {_impl->minus, _impl->plus}) {
        button->setFixedSize(34, 30);
        button->setStyleSheet(
            u"QToolButton { color: white; background: rgba(255,255,255,0.08); border: 1px solid "
            "rgba(255,255,255,0.16); border-radius: 9px; font-size: 18px; font-weight: 700; }"
            "QToolButton:disabled { color: rgba(255,255,255,0.3); }"_s);
    }
    _slider->setParent(this);
    _slider->setObjectName(u"texas-holdem-raise-slider"_s);
    guardWheel(_slider);
    _highest->setObjectName(u"texas-holdem-raise-highest"_s);
    _highest->setStyleSheet(u"color: rgba(255,255,255,0.72); font-weight: 600;"_s);
    middle->addWidget(_impl->minus);
    middle->addWidget(_slider, 1);
    middle->addWidget(_highest);
    middle->addWidget(_impl->plus);
    column->addLayout(middle);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    for (int i = 0; i < 4; ++i) {
        auto *quick = new QPushButton(this);
        quick->setStyleSheet(
            u"QPushButton { color: %1; background: rgba(241,193,91,0.12); border: 1px solid "
            "rgba(241,193,91,0.45); border-radius: 9px; padding: 4px; font-weight: 700; }"
            "QPushButton:disabled { color: rgba(255,255,255,0.3); background: "
            "rgba(255,255,255,0.04); border-color: rgba(255,255,255,0.1); }"_s.arg(gold().name()));
        bottom->addWidget(quick, 1);
        _impl->quick.append(quick);
        // A placeholder that makes the list as long as the buttons, because apply assigns by index
        // and does not append.
        _impl->quickValues.append(0);
        // Captures the index and not the amount: the target is looked up at the click, so a later
        // apply changes what the button reports without a new connection.
        connect(quick, &QPushButton::clicked, this,
                [this, i] { report(_impl->quickValues.value(i)); });
    }
    column->addLayout(bottom);

    // The next value is worked out from the model held at the moment of the click, so it starts
    // from what the owner last applied.
    connect(_impl->minus, &QToolButton::clicked, this, [this] { report(_model.minusValue()); });
    connect(_impl->plus, &QToolButton::clicked, this, [this] { report(_model.plusValue()); });
    // The signal also fires when apply moves the slider or changes its range. The _applying flag
    // keeps those changes from being reported as the user's choice, which could send the owner
    // round in a loop of apply and report.
    connect(_slider, &QSlider::valueChanged, this, [this](int value) {
        if (!_applying && _model.bounds)
            report(value);
    });
}

// Defined here because the unique_ptr can only delete Impl where the class is complete.
HoldemRaiseControl::~HoldemRaiseControl() = default;

// Brings every part of the control in line with the model. It has no early return, and must not
// get one without resetting _applying, or the slider would stop reporting.
void HoldemRaiseControl::apply(const HoldemRaiseControlModel &model,
                               const TexasHoldemStrings &strings, bool compact)
{
    _applying = true;
    // Stored before the texts are set, since shownValueText and hiddenToken read the member and
    // not the parameter.
    _model = model;
    const bool bounded = model.bounds.has_value();
    _caption->setText(strings.raiseTo());
    QFont valueFont = font();
    valueFont.setPixelSize(compact ? 22 : 26);
    valueFont.setWeight(QFont::Black);
    if (_value->font() != valueFont)
        _value->setFont(valueFont);
    _value->setText(shownValueText());
    // Restyling re-polishes the label; only when the look really changes.
    const QString valueStyle =
        bounded ? u"color: %1;"_s.arg(gold().name()) : u"color: rgba(255,255,255,0.35);"_s;
    if (_value->styleSheet() != valueStyle)
        _value->setStyleSheet(valueStyle);
    _token->setText(hiddenToken());
    // Without bounds nothing can be chosen: no top figure, as no value shows.
    _highest->setText(bounded ? compactNumber(model.highest) : u"--"_s);
    _impl->minus->setEnabled(model.minusEnabled);
    _impl->plus->setEnabled(model.plusEnabled);
    // Chip figures of a table fit an int many times over.
    _slider->setRange(int(model.lowest), int(std::max(model.lowest, model.highest)));
    _slider->setSingleStep(int(model.step));
    _slider->setPageStep(int(model.step));
    _slider->setValue(int(model.shownValue));
    _slider->setEnabled(bounded);
    _slider->setToolTip(compactNumber(model.shownValue));
    // Labels, values and buttons are matched by position, so a change of order has to be made in
    // both lists and in what quickButtons promises.
    const QStringList labels{strings.min(), strings.halfPot(), strings.pot(), strings.max()};
    const QList<qint64> values{model.lowest, model.halfPotTarget, model.potTarget, model.highest};
    for (int i = 0; i < 4; ++i) {
        QPushButton *quick = _impl->quick[i];
        quick->setText(labels[i]);
        // The name is built from the label just set, so whoever looks a button up by name must use
        // the wording now shown.
        quick->setObjectName(u"texas-holdem-raise-quick-"_s + labels[i]);
        quick->setEnabled(model.quickEnabled);
        quick->setMinimumHeight(compact ? 28 : 32);
        _impl->quickValues[i] = values[i];
    }
    _applying = false;
}

QString HoldemRaiseControl::hiddenToken() const
{
    return _model.bounds ? u"Raise to "_s + QString::number(_model.shownValue)
                         : u"Raise unavailable"_s;
}

QString HoldemRaiseControl::shownValueText() const
{
    return _model.bounds ? QString::number(_model.shownValue) : u"--"_s;
}

QWidget *HoldemRaiseControl::minusButton() const
{
    return _impl->minus;
}

QWidget *HoldemRaiseControl::plusButton() const
{
    return _impl->plus;
}

QList<QWidget *> HoldemRaiseControl::quickButtons() const
{
    // A list of QPushButton pointers does not convert to a list of QWidget pointers, so it is
    // copied one by one.
    QList<QWidget *> buttons;
    for (QPushButton *button : _impl->quick)
        buttons.append(button);
    return buttons;
}

// The single way out for slider, plus, minus and quick targets. It stores nothing: the figure
// shown changes only when the owner answers with a new model.
void HoldemRaiseControl::report(qint64 value)
{
    if (_onChanged)
        _onChanged(value);
}

// ---------------------------------------------------------------------------

HoldemResultPanel::HoldemResultPanel(QSize buttonMinimum, QWidget *parent)
    : QWidget(parent), _label(new ElidedLabel(this)), _winner(new ElidedLabel(this)),
      _hand(new ElidedLabel(this)), _button(new QPushButton(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    _label->setObjectName(u"texas-holdem-result-label"_s);
    _winner->setObjectName(u"texas-holdem-result-winner"_s);
    _hand->setObjectName(u"texas-holdem-result-hand-type"_s);
    _label->setStyleSheet(u"color: %1; font-weight: 800; font-size: 17px;"_s.arg(gold().name()));
    _winner->setStyleSheet(u"color: white; font-size: 13px; font-weight: 600;"_s);
    _hand->setStyleSheet(u"color: rgba(255,255,255,0.7); font-size: 12px;"_s);
    lines->addWidget(_label);
    lines->addWidget(_winner);
    lines->addWidget(_hand);
    // The text column takes the width the button leaves over.
    row->addLayout(lines, 1);
    _button->setObjectName(u"texas-holdem-next-hand"_s);
    _button->setMinimumSize(buttonMinimum);
    _button->setIcon(makeIcon(IconKind::refresh, QColor::fromRgba(0xFF1B1405), 18));
    _button->setStyleSheet(
        u"QPushButton { color: #1b1405; background: %1; border: none; "
        "border-radius: 12px; padding: 6px 14px; font-weight: 800; }"_s.arg(gold().name()));
    row->addWidget(_button);
    // Connected once and calls whatever handler is stored at the time of the press, so apply can
    // exchange the handler freely.
    connect(_button, &QPushButton::clicked, this, [this] {
        if (_onPressed)
            _onPressed();
    });
    // A QWidget subclass does not paint a style sheet background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground);
    // Style sheets write the namespace separator as two dashes. Naming the class keeps the frame
    // off the labels and the button inside; renaming the class or namespace means changing this
    // text too.
    setStyleSheet(u"vantrel--HoldemResultPanel { background: rgba(12,16,15,0.92); border: 1px "
                  "solid rgba(241,193,91,0.35); border-radius: 16px; }"_s);
}

void HoldemResultPanel::apply(const HoldemResultSummary &summary, const QString &buttonLabel,
                              std::function<void()> onPressed)
{
    _summary = summary;
    _onPressed = std::move(onPressed);
    _label->setFullText(summary.label);
    _winner->setFullText(summary.winnerLine);
    _hand->setFullText(summary.handLine);
    _button->setText(buttonLabel);
    // Tests the member, since the parameter has been moved from by now. An empty handler hides the
    // button.
    _button->setVisible(bool(_onPressed));
}

// Asks whether the button would show if this panel did, so the answer holds even while the panel
// itself is hidden. Returns null when no press is on offer.
QWidget *HoldemResultPanel::nextHandButton() const
{
    return _button->isVisibleTo(this) ? _button : nullptr;
}

// ---------------------------------------------------------------------------

HoldemActionPanel::HoldemActionPanel(QWidget *parent)
    : QWidget(parent), _betting(new QWidget(this)), _raiseControl(new HoldemRaiseControl),
      _fold(new HoldemActionButton), _checkCall(new HoldemActionButton),
      _raise(new HoldemActionButton), _allIn(new HoldemActionButton),
      _result(new HoldemResultPanel(QSize(116, 42), this)),
      _snapshotResult(new HoldemResultPanel(QSize(104, 40), this))
{
    setObjectName(u"texas-holdem-action-panel"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 10);
    // Raise control and action buttons live in one container, so rebuild can hide or show them
    // together. They were created without a parent and get one when their layout takes them in.
    auto *betting = new QVBoxLayout(_betting);
    betting->setContentsMargins(0, 0, 0, 0);
    betting->setSpacing(10);
    betting->addWidget(_raiseControl);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    _fold->setObjectName(u"texas-holdem-fold-button"_s);
    _checkCall->setObjectName(u"texas-holdem-check-call-button"_s);
    _raise->setObjectName(u"texas-holdem-raise-button"_s);
    _allIn->setObjectName(u"texas-holdem-all-in-button"_s);
    // Equal stretch gives the four buttons equal shares of the row.
    for (HoldemActionButton *button : {_fold, _checkCall, _raise, _allIn})
        buttons->addWidget(button, 1);
    betting->addLayout(buttons);
    column->addWidget(_betting);
    column->addWidget(_result);
    column->addWidget(_snapshotResult);
    // Until the first apply the betting block is what stands here, with its action buttons
    // disabled by default.
    _result->hide();
    _snapshotResult->hide();

    // This and the handlers below look into _callbacks at each tap, so setCallbacks works without
    // wiring them again, and a callback left empty simply does nothing.
    _fold->setOnTap([this] {
        if (_callbacks.onFold)
            _callbacks.onFold();
    });
    _checkCall->setOnTap([this] {
        if (_callbacks.onCheckOrCall)
            _callbacks.onCheckOrCall();
    });
    _raise->setOnTap([this] {
        if (_callbacks.onRaise)
            _callbacks.onRaise();
    });
    _allIn->setOnTap([this] {
        if (_callbacks.onAllIn)
            _callbacks.onAllIn();
    });
    _raiseControl->setOnChanged([this](qint64 value) {
        if (_callbacks.onRaiseTargetChanged)
            _callbacks.onRaiseTargetChanged(value);
    });
}

void HoldemActionPanel::setCallbacks(HoldemActionPanelCallbacks callbacks)
{
    _callbacks = std::move(callbacks);
    // Whether onNextHand is set decides if a result offers its button, so the panel is built
    // again. Before the first apply there is no model, and rebuild must not run without one.
    if (_model)
        rebuild();
}

void HoldemActionPanel::apply(const HoldemActionPanelModel &model)
{
    _model = model;
    rebuild();
}

// Reads the answer from the visibility that rebuild set, relative to this panel, so it is right
// even while the panel is off screen. Empty while betting is shown.
std::optional<HoldemResultSummary> HoldemActionPanel::shownSummary() const
{
    if (_result->isVisibleTo(this))
        return _result->summary();
    if (_snapshotResult->isVisibleTo(this))
        return _snapshotResult->summary();
    return std::nullopt;
}

void HoldemActionPanel::changeEvent(QEvent *event)
{
    // The words follow the locale of the place the panel sits in.
    if (event->type() == QEvent::LocaleChange && _model)
        rebuild();
    QWidget::changeEvent(event);
}

// Shows exactly one of three views: the local result, the snapshot's result or the betting block,
// tried in that order. Needs _model to be set; each caller ensures it.
void HoldemActionPanel::rebuild()
{
    const HoldemActionPanelModel &m = *_model;
    const TexasHoldemStrings strings = TexasHoldemStrings::of(this);
    const QWidget *screen = window();
    // Compactness follows the size of the whole window, not of this panel, and is read only when a
    // rebuild happens.
    const bool compact = holdemIsCompactPhoneSize(screen ? QSizeF(screen->size()) : QSizeF());
    // The size is cast to int so that the comparison stays signed. An index out of range at either
    // end is treated as no seat and becomes -1.
    const bool hasSeat = m.viewerSeatIndex >= 0 && m.viewerSeatIndex < int(m.state.seats.size());
    const int seatIndex = hasSeat ? m.viewerSeatIndex : -1;
    // Worked out before the early returns below, so choices() matches the current model even while
    // a result is shown.
    _choices = holdemActionChoices(m.state, seatIndex, m.mayAct);

    // Without a seat the viewer holds nothing and wins nothing.
    const TexasHoldemSeatState seat =
        hasSeat ? m.state.seats[std::size_t(seatIndex)] : TexasHoldemSeatState();
    std::optional<HoldemResultSummary> local;
    // The order matters: an eliminated viewer gets the out-of-chips text only as long as no
    // settlement exists. With one, the showdown goes before the bare settlement, and both are told
    // that the viewer is eliminated.
    if (m.viewerEliminated && !m.settlement)
        local = holdemOutOfChipsSummary();
    else if (m.showdown && !m.state.seats.empty())
        local = holdemSummaryFromShowdown(m.viewerEliminated, seat, *m.showdown, m.state,
                                          m.tableComplete);
    else if (m.settlement && !m.state.seats.empty())
        local = holdemSummaryFromSettlement(m.viewerEliminated, seat, *m.settlement, m.state,
                                            m.tableComplete);

    if (local) {
        // A next hand is offered only while the table goes on, the viewer is still in it and the
        // owner has given a callback. Otherwise an empty handler is passed, which hides the
        // button.
        const bool offer = !m.tableComplete && !m.viewerEliminated && bool(_callbacks.onNextHand);
        _result->apply(*local, strings.nextHand(),
                       offer ? std::function<void()>(_callbacks.onNextHand) : nullptr);
        _betting->hide();
        _snapshotResult->hide();
        _result->show();
        return;
    }
    if (m.snapshotSummary) {
        // Here the button depends on onNextHand alone and carries the wording for a request.
        _snapshotResult->apply(*m.snapshotSummary, strings.request(), _callbacks.onNextHand);
        _betting->hide();
        _result->hide();
        _snapshotResult->show();
        return;
    }
    _result->hide();
    _snapshotResult->hide();
    _betting->show();

    // The raise bounds come from the choices computed above, so the control and the raise button
    // rest on the same legal actions.
    _raiseControl->apply(holdemRaiseControl(m.raiseTarget, _choices.raiseBounds, m.state.bigBlind,
                                            m.state.potTotal()),
                         strings, compact);
    const qint64 toCall = _choices.toCall;
    _fold->apply(strings.fold(), u"Fold"_s, HoldemActionButton::Icon::close,
                 HoldemActionButton::Style::danger, _choices.canFold, compact);
    // One button serves both actions and both end in onCheckOrCall; only its look changes. With 40
    // to call it shows the down arrow and the token "Call 40", with 0 the check mark and "Check".
    if (toCall > 0)
        _checkCall->apply(strings.callAmount(toCall), u"Call "_s + QString::number(toCall),
                          HoldemActionButton::Icon::arrowDown, HoldemActionButton::Style::plain,
                          _choices.canCheckOrCall, compact);
    else
        _checkCall->apply(strings.check(), u"Check"_s, HoldemActionButton::Icon::check,
                          HoldemActionButton::Style::plain, _choices.canCheckOrCall, compact);
    _raise->apply(strings.raise(), u"Raise"_s, HoldemActionButton::Icon::arrowUpRight,
                  HoldemActionButton::Style::highlight, _choices.canRaise, compact);
    _allIn->apply(strings.allInAmount(_choices.allInTotal), u"All-in"_s,
                  HoldemActionButton::Icon::lightning, HoldemActionButton::Style::allIn,
                  _choices.canAllIn, compact);
}

} // namespace vantrel
