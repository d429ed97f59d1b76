/*
 * Implements widgets that are built once and then filled through apply(), which can be called
 * again whenever the shown values change. The constructors connect the buttons to handlers that
 * read the stored callback at the moment of the press, so a later apply() swaps the callback
 * without adding a second connection. A press travels from the Qt button through callCopy() to the
 * owner, and the shown value stays as it was until the owner hands in a new one.
 * SettingsToggleTile drives its SettingsSwitch this way and AvatarChoiceGrid its
 * AvatarChoiceButtons. WrappingRow supplies the grid's line breaking by computing the children's
 * geometry itself, without a QLayout.
 */
#include "presentation/dashboard/settings/settings_dialog_pieces.h"

#include "presentation/kit/dialogs.h"
#include "presentation/kit/focus_outline.h"
#include "presentation/kit/theme.h"
#include "presentation/texts/transfer_strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Calls a copy: the owner often hands the piece a new callback while the
// old one runs (it rebuilds the piece with the new value).
template<typename Callback, typename... Args>
void callCopy(const Callback &callback, Args &&...args)
{
    // An empty std::function throws when called, so a piece whose owner gave no callback ignores
    // the press here.
    if (!callback)
        return;
    // Assigning to the stored callback while it runs would destroy its captures under it; the
    // local copy keeps them alive until the call returns.
    const Callback copy = callback;
    copy(std::forward<Args>(args)...);
}

// Also the minimum width that every WrappingRow reports, not only the size of an avatar square.
constexpr int kAvatarChoiceSide = 48;
constexpr int kAvatarChoiceGap = 8;

// What a child of a wrapping row takes: its hint, but never below its minimum.
QSize wantedSize(const QWidget *child)
{
    // The larger value is taken per dimension. A widget without a hint reports -1 by -1, which the
    // minimum size lifts to at least 0.
    return child->sizeHint().expandedTo(child->minimumSize());
}

QLabel *iconLabel(IconKind icon, int side, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(makeIcon(icon, Theme::brand(), side).pixmap(side, side));
    label->setFixedSize(side, side);
    return label;
}

} // namespace

QLabel *makeSettingsHint(QWidget *parent, const QColor &color)
{
    auto *label = new QLabel(parent);
    // QLabel guesses the format by default and would render text that looks like markup; plain
    // text shows it literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Theme::font(TextStyle::small));
    QPalette palette = label->palette();
    // The default argument QColor() is invalid, which is how a caller asks for the muted colour.
    palette.setColor(QPalette::WindowText, color.isValid() ? color : Theme::mutedText());
    label->setPalette(palette);
    return label;
}

QStringList avatarChoiceEmoji()
{
    // AvatarChoiceGrid makes one button per entry and compares entries as exact text, so changing
    // a string here also changes which stored avatars are shown as selected.
    return {u"👤"_s, u"😀"_s, u"😎"_s, u"🤝"_s, u"🚀"_s, u"💻"_s, u"🌟"_s, u"🍀"_s};
}

// --- Header and footer -------------------------------------------------------

SettingsDialogHeader::SettingsDialogHeader(QWidget *parent)
    : QWidget(parent), _title(new QLabel(this)), _close(new QToolButton(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::spaceM);
    auto *tile = new QLabel(this);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(makeIcon(IconKind::settings, Theme::brand(), 22).pixmap(22, 22));
    tile->setStyleSheet(u"background: rgba(0, 38, 74, 26); border-radius: 10px;"_s);
    row->addWidget(tile);
    _title->setTextFormat(Qt::PlainText);
    _title->setFont(Theme::font(TextStyle::title, QFont::Bold));
    // The stretch factor of 1 gives the title all the spare width, which keeps the close button at
    // the far end.
    row->addWidget(_title, 1);
    _close->setObjectName(u"settingsHeaderClose"_s);
    // The toolkit's own tooltip, the same in every language.
    _close->setToolTip(u"Close"_s);
    _close->setIcon(makeIcon(IconKind::close, Theme::text(), 20));
    _close->setIconSize(QSize(20, 20));
    _close->setAutoRaise(true);
    _close->setFixedSize(40, 40);
    _close->setCursor(Qt::PointingHandCursor);
    row->addWidget(_close);
    // Connected once, to a lambda that reads _onClose at each click, so apply() only has to
    // replace the member.
    connect(_close, &QToolButton::clicked, this, [this] { callCopy(_onClose); });
}

void SettingsDialogHeader::apply(const QString &title, std::function<void()> onClose)
{
    _title->setText(title);
    _onClose = std::move(onClose);
}

SettingsDialogFooter::SettingsDialogFooter(QWidget *parent)
    : QWidget(parent),
      _close(makePushButton(QString(), IconKind::none, SceneButtonStyle::text, this)),
      _save(makePushButton(QString(), IconKind::none, SceneButtonStyle::filled, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::spaceS);
    // The stretch comes before the buttons and takes the spare width, which pushes both to the end
    // of the row.
    row->addStretch();
    _close->setObjectName(u"settingsClose"_s);
    _save->setObjectName(u"settingsSave"_s);
    // Inside a QDialog push buttons are auto-default, so Enter in an input field could press one
    // of them. Turning this off for both leaves Enter without that side effect.
    _close->setAutoDefault(false);
    _save->setAutoDefault(false);
    _save->setMinimumWidth(96);
    row->addWidget(_close);
    row->addWidget(_save);
    connect(_close, &QPushButton::clicked, this, [this] { callCopy(_onClose); });
    connect(_save, &QPushButton::clicked, this, [this] { callCopy(_onSave); });
}

// Replaces labels and callbacks together. An empty callback leaves its button enabled, but
// pressing it does nothing.
void SettingsDialogFooter::apply(const QString &closeLabel, const QString &saveLabel,
                                 std::function<void()> onClose, std::function<void()> onSave)
{
    _close->setText(closeLabel);
    _save->setText(saveLabel);
    _onClose = std::move(onClose);
    _onSave = std::move(onSave);
}

// --- Sections ----------------------------------------------------------------

SettingsInlineHeader::SettingsInlineHeader(IconKind icon, QWidget *parent)
    : QWidget(parent), _title(new QLabel(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::spaceS);
    // The icon has a fixed size, so a title that wraps to several lines grows beside it without
    // stretching it.
    row->addWidget(iconLabel(icon, 20, this));
    _title->setTextFormat(Qt::PlainText);
    _title->setWordWrap(true);
    _title->setFont(Theme::font(TextStyle::label, QFont::Bold));
    row->addWidget(_title, 1);
}

void SettingsInlineHeader::setTitle(const QString &title)
{
    _title->setText(title);
}

QString SettingsInlineHeader::title() const
{
    return _title->text();
}

SettingsSection::SettingsSection(IconKind icon, QWidget *parent)
    : QFrame(parent), _header(new SettingsInlineHeader(icon, this)), _column(new QVBoxLayout(this))
{
    setObjectName(u"settingsSection"_s);
    // The selector names the object, so the border stays on this frame. A plain QFrame rule would
    // also reach the labels inside, since QLabel derives from QFrame. The name must match the one
    // set above.
    setStyleSheet(u"QFrame#settingsSection { background: white; border: 1px solid %1;"
                  " border-radius: 12px; }"_s.arg(Theme::border().name()));
    _column->setContentsMargins(Theme::spaceL, Theme::spaceL, Theme::spaceL, Theme::spaceL);
    _column->setSpacing(Theme::spaceS);
    _column->addWidget(_header);
    _column->addSpacing(Theme::spaceXs);
}

// The layout makes the section the child's parent, so the child is deleted along with the section.
void SettingsSection::addChild(QWidget *child)
{
    _column->addWidget(child);
}

void SettingsSection::addSpacing(int pixels)
{
    _column->addSpacing(pixels);
}

// --- Toggle tiles ------------------------------------------------------------

SettingsSwitch::SettingsSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SettingsSwitch::setValue(bool value)
{
    // An unchanged value returns early, so repeated apply() calls cause no needless repaint.
    if (value == _value)
        return;
    _value = value;
    update();
}

QSize SettingsSwitch::sizeHint() const
{
    return {52, 32};
}

void SettingsSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At the hinted 52 by 32 the track is 48 by 24, starting at (2, 4), with a radius of 12. The
    // margin around it leaves room for the focus outline.
    const QRectF track = QRectF(rect()).adjusted(2, 4, -2, -4);
    const qreal radius = track.height() / 2;
    QColor fill = _value ? Theme::brand() : Theme::mutedSurface();
    QColor ring = _value ? Theme::brand() : Theme::secondaryText();
    // A disabled switch keeps its on or off shape and changes only its colours, so the value can
    // still be read.
    if (!isEnabled()) {
        fill = _value ? Theme::brandTint(0.3) : Theme::mutedSurface();
        ring = _value ? Theme::brandTint(0.3) : Theme::disabledText();
    }
    painter.setPen(QPen(ring, 2));
    painter.setBrush(fill);
    // The outline is 2 wide and centred on its path, so the path is moved in by 1 and the radius
    // reduced by 1 to keep the stroke within the track.
    painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    // The knob is larger when on. With a track 24 high its diameter is 16 when on and 12 when off.
    // Its centre lies one radius from the track's end: x is 50 - 12 = 38 when on and 2 + 12 = 14
    // when off.
    const qreal knob = _value ? track.height() - 8 : track.height() - 12;
    const QPointF center(_value ? track.right() - radius : track.left() + radius,
                         track.center().y());
    painter.setPen(Qt::NoPen);
    painter.setBrush(_value ? Theme::onBrand() : ring);
    painter.drawEllipse(center, knob / 2, knob / 2);
    // Drawn last, around the track and inset by 1, so that its 2 wide stroke is not cut at the
    // widget's edge.
    if (showsFocusOutline(this)) {
        painter.setPen(QPen(Theme::brand(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius + 2, radius + 2);
    }
}

SettingsToggleTile::SettingsToggleTile(QWidget *parent)
    : QWidget(parent), _title(new QLabel(this)), _subtitle(makeSettingsHint(this)),
      _switch(new SettingsSwitch(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, Theme::spaceXs, 0, Theme::spaceXs);
    row->setSpacing(Theme::spaceM);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    _title->setTextFormat(Qt::PlainText);
    _title->setWordWrap(true);
    _title->setFont(Theme::font(TextStyle::body, QFont::Medium));
    texts->addWidget(_title);
    texts->addWidget(_subtitle);
    row->addLayout(texts, 1);
    row->addWidget(_switch, 0, Qt::AlignVCenter);
    // A press on the switch and a press on the rest of the row both end in press(), so they report
    // the same way.
    connect(_switch, &QAbstractButton::clicked, this, &SettingsToggleTile::press);
}

// Shows the given value and takes over the callback. An empty callback makes the tile read-only:
// the switch is disabled and presses on the row are ignored.
void SettingsToggleTile::apply(const QString &title, const QString &subtitle, bool value,
                               std::function<void(bool)> onChanged)
{
    _title->setText(title);
    _subtitle->setText(subtitle);
    // A hidden label takes no place in the layout, so a tile without a subtitle has no empty line
    // under its title.
    _subtitle->setVisible(!subtitle.isEmpty());
    _switch->setValue(value);
    // The switch draws no text of its own, so assistive tools learn from the title what it
    // controls.
    _switch->setAccessibleName(title);
    _onChanged = std::move(onChanged);
    // The member is tested, not the parameter, whose content is unspecified after the move above.
    _switch->setEnabled(bool(_onChanged));
    setCursor(_onChanged ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QString SettingsToggleTile::title() const
{
    return _title->text();
}

// Without a callback, or with another button, the press is left unaccepted and Qt passes it on to
// the parent widget.
void SettingsToggleTile::mousePressEvent(QMouseEvent *event)
{
    // Taken here so that the release of a press on the texts comes back.
    event->setAccepted(event->button() == Qt::LeftButton && bool(_onChanged));
}

void SettingsToggleTile::mouseReleaseEvent(QMouseEvent *event)
{
    // As with a button, moving off the tile before releasing cancels the press.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        press();
    QWidget::mouseReleaseEvent(event);
}

void SettingsToggleTile::press()
{
    // The tile shows what it is handed: the owner rebuilds it with the new value.
    callCopy(_onChanged, !_switch->value());
}

// --- Wrapping rows and avatar choices -----------------------------------------

WrappingRow::WrappingRow(int gap, QWidget *parent) : QWidget(parent), _gap(gap)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells a surrounding layout that the height depends on the width; the value comes from
    // heightForWidth().
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Children are placed in the order they are added. The row becomes the parent, and
// updateGeometry() makes a surrounding layout ask for the sizes again.
void WrappingRow::addWidget(QWidget *child)
{
    child->setParent(this);
    _children.append(child);
    updateGeometry();
}

// Fills lines from left to right, holding each line's boxes back until its height is known. With a
// gap of 8, eight squares of 48 and a width of 300, the sixth would start at 280 and end at 328,
// so it wraps: five and three squares, 48 + 8 + 48 = 104 high. Measuring and placing share this
// code so that both agree on the breaks.
int WrappingRow::arrange(int width, bool place) const
{
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    QList<std::pair<QWidget *, QRect>> line;
    // Each line's children stand centred on it.
    const auto placeLine = [&] {
        if (place) {
            for (auto &[child, box] : line)
                child->setGeometry(box.translated(0, (lineHeight - box.height()) / 2));
        }
        line.clear();
    };
    for (QWidget *child : _children) {
        // Unlike isVisible(), this does not count a child as hidden merely because the row itself
        // is not on screen yet, so the row can be measured before it is shown.
        if (child->isHidden())
            continue;
        // A child wider than the row is cut to the row's width. The lower bound of 1 keeps the
        // limit positive while the row still has no width.
        QSize size = wantedSize(child).boundedTo(QSize(std::max(width, 1), QWIDGETSIZE_MAX));
        // Narrowed to the row, a child that wraps its text grows taller.
        if (child->hasHeightForWidth())
            size.setHeight(std::max(child->heightForWidth(size.width()), child->minimumHeight()));
        // The first child of a line never wraps, since that would only leave an empty line behind.
        // An exact fit stays: four squares with gaps of 8 end at 216 and fit a width of 216.
        if (x > 0 && x + size.width() > width) {
            placeLine();
            x = 0;
            y += lineHeight + _gap;
            lineHeight = 0;
        }
        line.append({child, QRect(QPoint(x, y), size)});
        x += size.width() + _gap;
        lineHeight = std::max(lineHeight, size.height());
    }
    // The last line has no following child to trigger its placement, so it is placed here.
    placeLine();
    // No gap follows the last line, and a row with no children or only hidden ones gives 0.
    return y + lineHeight;
}

int WrappingRow::heightForWidth(int width) const
{
    return arrange(width, false);
}

// Describes the row unwrapped on a single line: eight squares of 48 with gaps of 8 ask for 440 by
// 48. At a smaller width heightForWidth() gives the real height.
QSize WrappingRow::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (QWidget *child : _children) {
        if (child->isHidden())
            continue;
        const QSize size = wantedSize(child);
        width += (width > 0 ? _gap : 0) + size.width();
        height = std::max(height, size.height());
    }
    return {width, height};
}

QSize WrappingRow::minimumSizeHint() const
{
    // Children narrower than the row are never needed: they shrink to it.
    return {kAvatarChoiceSide, 0};
}

void WrappingRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(width(), true);
    const int needed = heightForWidth(width());
    // Setting the minimum height can resize the row and lead back here. The width is then
    // unchanged and gives the same height, so the comparison ends the cycle.
    if (needed != minimumHeight()) {
        setMinimumHeight(needed);
        updateGeometry();
    }
}

bool WrappingRow::event(QEvent *event)
{
    // A child shown, hidden or relabelled moves the others.
    if (event->type() == QEvent::LayoutRequest) {
        // The row has no QLayout, so Qt sends it this event when a child's geometry needs change,
        // and it has to place the children itself.
        arrange(width(), true);
        const int needed = heightForWidth(width());
        if (needed != minimumHeight())
            setMinimumHeight(needed);
        // Called even when the height stays the same, because a relabelled child may have changed
        // the width that sizeHint() reports.
        updateGeometry();
    }
    return QWidget::event(event);
}

AvatarChoiceButton::AvatarChoiceButton(const QString &emoji, QWidget *parent)
    : QAbstractButton(parent), _emoji(emoji)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The emoji is painted rather than set as button text, so assistive tools need it as the
    // accessible name.
    setAccessibleName(emoji);
    setFixedSize(sizeHint());
}

void AvatarChoiceButton::setSelected(bool selected)
{
    if (selected == _selected)
        return;
    _selected = selected;
    update();
}

QSize AvatarChoiceButton::sizeHint() const
{
    return {kAvatarChoiceSide, kAvatarChoiceSide};
}

void AvatarChoiceButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const bool focused = showsFocusOutline(this);
    // Focus and selection share the thicker accent border; only selection adds the tint and the
    // check mark, so the two can still be told apart.
    painter.setPen(QPen(_selected || focused ? Theme::brand() : Theme::border(),
                        _selected || focused ? 2 : 1));
    painter.setBrush(_selected ? Theme::brandTint(0.12) : Theme::surface());
    painter.drawRoundedRect(box, Theme::tileRadius, Theme::tileRadius);
    QFont font = Theme::font(TextStyle::body);
    // A fixed pixel size keeps the emoji in proportion to the fixed square, whatever size the body
    // font has.
    font.setPixelSize(22);
    painter.setFont(font);
    painter.setPen(Theme::text());
    painter.drawText(box, Qt::AlignCenter, _emoji);
    if (_selected) {
        // A circle of 16 in the top left corner; the check inside is inset by 2 on each side,
        // which leaves it 12 by 12.
        const QRectF mark(3, 3, 16, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::brand());
        painter.drawEllipse(mark);
        paintIcon(painter, IconKind::check, mark.adjusted(2, 2, -2, -2), Theme::onBrand());
    }
}

AvatarChoiceGrid::AvatarChoiceGrid(QWidget *parent) : WrappingRow(kAvatarChoiceGap, parent)
{
    for (const QString &emoji : avatarChoiceEmoji()) {
        auto *button = new AvatarChoiceButton(emoji, this);
        // The lambda holds its own copy of the emoji, since the loop variable is gone by the time
        // of a click.
        connect(button, &QAbstractButton::clicked, this,
                [this, emoji] { callCopy(_onSelected, emoji); });
        addWidget(button);
        _buttons.append(button);
    }
}

// Moves the mark by updating every button, so the previous choice is cleared in the same pass. A
// click alone marks nothing: it reports the emoji, and the owner is expected to apply it.
void AvatarChoiceGrid::apply(const QString &selectedEmoji,
                             std::function<void(const QString &)> onSelected)
{
    for (AvatarChoiceButton *button : std::as_const(_buttons))
        button->setSelected(button->emoji() == selectedEmoji);
    _onSelected = std::move(onSelected);
}

// --- About -------------------------------------------------------------------

SettingsAboutSection::SettingsAboutSection(QWidget *parent)
    : QWidget(parent), _title(new QLabel(this)), _rows(new QVBoxLayout(this))
{
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(Theme::spaceXs);
    _title->setTextFormat(Qt::PlainText);
    _title->setWordWrap(true);
    _title->setFont(Theme::font(TextStyle::body, QFont::DemiBold));
    _rows->addWidget(_title);
}

// Reuses the existing rows and only adds or deletes the difference. Going from five items to three
// deletes the last two rows and then sets the text of the remaining three.
void SettingsAboutSection::apply(const QString &title, const QStringList &items)
{
    _title->setText(title);
    // Each text label's parent is its row widget, so deleting the parent removes the label, the
    // dot and their layouts together. Qt takes the deleted row out of _rows by itself.
    while (_items.size() > items.size())
        delete _items.takeLast()->parentWidget();
    while (_items.size() < items.size()) {
        auto *row = new QWidget(this);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(Theme::spaceXs, 0, 0, 0);
        line->setSpacing(Theme::spaceS);
        auto *text = makeSettingsHint(row);
        // Set before the dot's margin is computed below, because that margin depends on this
        // font's height.
        text->setFont(Theme::font(TextStyle::body));
        // The dot stands at the middle of the item's first line.
        auto *dotColumn = new QVBoxLayout;
        // Half of what the line height leaves beside a dot of 6: with a line height of 18 the
        // margin is (18 - 6) / 2 = 6. The stretch below the dot keeps it at the first line when
        // the text wraps.
        dotColumn->setContentsMargins(0, (text->fontMetrics().height() - 6) / 2, 0, 0);
        auto *dot = new QLabel(row);
        dot->setFixedSize(6, 6);
        dot->setStyleSheet(u"background: %1; border-radius: 3px;"_s.arg(Theme::brand().name()));
        dotColumn->addWidget(dot);
        dotColumn->addStretch();
        line->addLayout(dotColumn);
        line->addWidget(text, 1);
        _rows->addWidget(row);
        _items.append(text);
    }
    // Both lists have the same length here, so each index is valid in both. Reused rows get their
    // new text in this loop too.
    for (qsizetype i = 0; i < items.size(); ++i)
        _items[i]->setText(items[i]);
}

QStringList SettingsAboutSection::items() const
{
    QStringList texts;
    for (const QLabel *item : _items)
        texts.append(item->text());
    return texts;
}

SettingsAboutCard::SettingsAboutCard(QWidget *parent)
    : QWidget(parent), _heading(new QLabel(this)), _description(makeSettingsHint(this)),
      _features(new SettingsAboutSection(this)), _notes(new SettingsAboutSection(this)),
      _limits(new SettingsAboutSection(this)), _versionTitle(new QLabel(this)),
      _version(new QLabel(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::spaceM);
    _heading->setTextFormat(Qt::PlainText);
    _heading->setFont(Theme::font(TextStyle::label, QFont::Bold));
    // Keeps the hint's muted colour and word wrap but replaces its small font with the body size.
    _description->setFont(Theme::font(TextStyle::body));
    column->addWidget(_heading);
    column->addWidget(_description);
    column->addWidget(_features);
    column->addWidget(_notes);
    column->addWidget(_limits);
    auto *versionRow = new QHBoxLayout;
    _versionTitle->setTextFormat(Qt::PlainText);
    _versionTitle->setFont(Theme::font(TextStyle::body, QFont::DemiBold));
    _version->setObjectName(u"settingsVersion"_s);
    _version->setTextFormat(Qt::PlainText);
    _version->setFont(Theme::font(TextStyle::body));
    _version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Selectable so that the user can copy it.
    _version->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _version->setCursor(Qt::IBeamCursor);
    versionRow->addWidget(_versionTitle);
    versionRow->addWidget(_version, 1);
    column->addLayout(versionRow);
}

// Sets every text on the card again, so calling it with other strings replaces the whole content,
// including the number of items in each section.
void SettingsAboutCard::apply(const TransferStrings &strings, const std::optional<QString> &version)
{
    _heading->setText(strings.softwareIntroduction());
    _description->setText(strings.aboutDescription());
    _features->apply(strings.keyFeatures(), strings.keyFeatureItems());
    _notes->apply(strings.usageNotes(), strings.usageNoteItems());
    _limits->apply(strings.platformRouteLimits(), strings.platformRouteLimitItems());
    _versionTitle->setText(strings.version());
    // The optional is tested before it is read. A missing version and an empty one both show the
    // text for an unknown version.
    _version->setText(version && !version->isEmpty() ? *version : strings.unknownVersion());
}

} // namespace vantrel
