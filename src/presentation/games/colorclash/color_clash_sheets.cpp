/*
 * Builds the widgets around the Color Clash table: the launch picker, the header, the status
 * banner, the recovery panel and the modal sheets for help, settings and confirmations. None of
 * them changes the game; they show the texts and values handed to them and report clicks through
 * callbacks or through the dialog's accepted and rejected results. Picker, header and recovery
 * panel are built without their texts and need apply() to fill them, which may be repeated when
 * the language or state changes. The sheets take their strings at construction, share the
 * placement in ColorClashSheet::showEvent(), and delete themselves once closed.
 */
#include "presentation/games/colorclash/color_clash_sheets.h"

#include "presentation/games/colorclash/color_clash_card_art.h"
#include "presentation/games/colorclash/color_clash_table_model.h"
#include "presentation/games/colorclash/color_clash_table_parts.h"
#include "presentation/kit/elided_label.h"
#include "presentation/kit/icons.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// The plain text format makes Qt show markup characters literally, so a room title such as
// "<b>x</b>" appears as typed instead of turning bold.
QLabel *sheetLabel(QWidget *parent, int pixelSize, QFont::Weight weight, const QColor &color,
                   const QString &objectName = {})
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    styleColorClashLabel(label, color, pixelSize, weight);
    return label;
}

// The 18 pixel corner radius is half of the fixed 36 pixel side, which is what makes the button a
// circle; change both together. There is no text, so the caller has to supply a tooltip or an
// accessible name.
QToolButton *roundIconButton(QWidget *parent, IconKind icon, const QString &objectName)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(makeIcon(icon, Qt::white, 20));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(36, 36);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(u"QToolButton { background: rgba(255,255,255,22); border: 1px solid"
                          u" rgba(255,255,255,50); border-radius: 18px; }"
                          u"QToolButton:focus { border: 2px solid #FFD166; }"_s);
    return button;
}

// Shared by the mode picker and the sheets, so both stand on the same background.
const QString darkSurface = u"#121A2B"_s;

// A push button has one text of one style, so the icon, title, subtitle and trailing mark are
// separate labels laid out inside it. The object names given to the labels are the link to
// setModeTexts(), which looks them up by name.
QPushButton *modeButton(QWidget *parent, const QString &objectName, bool primary)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    // A push button takes its size hint from its own text and icon, both empty here, and not from
    // the layout inside it. The minimum height is what makes room for the labels.
    button->setMinimumHeight(92);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(primary ? u"QPushButton { background: #1D4ED8; border: 2px solid #FFD166;"
                                    u" border-radius: 16px; text-align: left; }"
                                    u"QPushButton:focus { border: 3px solid white; }"_s
                                  : u"QPushButton { background: rgba(12,18,32,220); border: 1px"
                                    u" solid rgba(255,255,255,90); border-radius: 16px;"
                                    u" text-align: left; }"
                                    u"QPushButton:focus { border: 2px solid #FFD166; }"_s);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    QLabel *icon = sheetLabel(button, 24, QFont::Normal, Qt::white);
    icon->setObjectName(u"icon"_s);
    icon->setFixedWidth(34);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = sheetLabel(button, 16, QFont::Bold, Qt::white);
    title->setObjectName(u"title"_s);
    QLabel *subtitle = sheetLabel(button, 12, QFont::Normal, QColor(255, 255, 255, 200));
    subtitle->setObjectName(u"subtitle"_s);
    subtitle->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    QLabel *trailing = sheetLabel(button, 20, QFont::Bold, Qt::white);
    trailing->setObjectName(u"trailing"_s);
    trailing->setPixmap(
        makeIcon(primary ? IconKind::add : IconKind::play, Qt::white, 22).pixmap(22, 22));
    // Without this the labels would be the target of mouse events over them; now the whole area of
    // the button receives the press, the hover and the cursor.
    for (QLabel *label : {icon, title, subtitle, trailing})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    row->addLayout(texts, 1);
    row->addWidget(trailing);
    return button;
}

// Works only on buttons made by modeButton(), since the lookups are used unchecked. The names
// repeat from button to button, but each search starts at the given button and so finds its own
// labels.
void setModeTexts(QPushButton *button, const QString &icon, const QString &title,
                  const QString &subtitle)
{
    button->findChild<QLabel *>(u"icon"_s)->setText(icon);
    button->findChild<QLabel *>(u"title"_s)->setText(title);
    button->findChild<QLabel *>(u"subtitle"_s)->setText(subtitle);
    // The button's own text is empty, so a screen reader depends on this name. A title "A" with a
    // subtitle "B" is read as "A. B".
    button->setAccessibleName(title + u". "_s + subtitle);
}

} // namespace

// ---- Mode picker ----------------------------------------------------------

ColorClashModePicker::ColorClashModePicker(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"color-clash-mode-picker"_s);
    QLabel *badge = sheetLabel(this, 22, QFont::Normal, Qt::white);
    badge->setText(u"🂠"_s);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(44, 44);
    badge->setStyleSheet(u"QLabel { background: #D94141; border-radius: 10px; }"_s);
    _title = sheetLabel(this, 20, QFont::Bold, Qt::white);
    _subtitle = sheetLabel(this, 13, QFont::Normal, QColor(255, 255, 255, 200));
    _subtitle->setWordWrap(true);
    _close = roundIconButton(this, IconKind::close, u"color-clash-close-button"_s);
    _close->setToolTip(u"Close"_s);
    // The callback is looked up at the moment of the click, so it can be set or replaced after
    // construction, and a click without one does nothing. The two mode buttons below work the same
    // way.
    connect(_close, &QToolButton::clicked, this, [this] {
        if (_callbacks.close)
            _callbacks.close();
    });
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(_title);
    texts->addWidget(_subtitle);
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(badge, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    top->addWidget(_close, 0, Qt::AlignTop);

    _panel = new ColorClashFeltPanel(this);
    auto *scroll = new QScrollArea(_panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The selector reaches the viewport and the widget inside it. Both must be transparent for the
    // felt panel behind the scroll area to show through.
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background:"
                          u" transparent; }"_s);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it. The holder fills the viewport, which leaves its grid free to place the button
    // column at the top or in the middle.
    auto *holder = new QWidget;
    _column = new QWidget(holder);
    auto *buttons = new QVBoxLayout(_column);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(14);
    _lanRoom = modeButton(_column, u"color-clash-create-lan-room"_s, true);
    _practice = modeButton(_column, u"color-clash-start-local-practice"_s, false);
    buttons->addWidget(_lanRoom);
    buttons->addWidget(_practice);
    connect(_lanRoom, &QPushButton::clicked, this, [this] {
        if (_callbacks.createLanRoom)
            _callbacks.createLanRoom();
    });
    connect(_practice, &QPushButton::clicked, this, [this] {
        if (_callbacks.practiceWithBots)
            _callbacks.practiceWithBots();
    });
    auto *holderLayout = new QGridLayout(holder);
    holderLayout->setContentsMargins(24, 24, 24, 24);
    holderLayout->addWidget(_column, 0, 0);
    scroll->setWidget(holder);
    auto *panelLayout = new QVBoxLayout(_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(scroll);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(14);
    column->addLayout(top);
    column->addWidget(_panel, 1);
    // The background comes from the palette instead of a style sheet, so no style rule passes down
    // to the child widgets.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(darkSurface));
    setPalette(palette);
}

// Replaces every language-dependent text of the picker, so a second call with other strings
// switches the language in place.
void ColorClashModePicker::apply(const ColorClashStrings &strings)
{
    _title->setText(strings.title());
    _subtitle->setText(strings.homeSubtitle());
    setModeTexts(_lanRoom, u"📡"_s, strings.createLanRoom(), strings.createLanRoomSubtitle());
    setModeTexts(_practice, u"🤖"_s, strings.practiceWithBots(),
                 strings.practiceWithBotsSubtitle());
}

// Places the button column anew for each width: across the full width at the top when compact,
// otherwise limited in width, at the left and vertically centred.
void ColorClashModePicker::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool compact = colorclash_table::isCompact(width());
    // Limits the wrapped subtitle to four lines when compact and two otherwise, with two spare
    // pixels. At a line spacing of 16 that is 66 or 34 pixels; longer text is cut off instead of
    // pushing the panel down.
    _subtitle->setMaximumHeight(_subtitle->fontMetrics().lineSpacing() * (compact ? 4 : 2) + 2);
    // The cast relies on the constructor having given the holder a grid layout; another layout
    // type there would make it invalid.
    auto *grid = static_cast<QGridLayout *>(_column->parentWidget()->layout());
    // Taken out before it is added again, so that the single grid cell holds the column once, with
    // the alignment for the new width.
    grid->removeWidget(_column);
    if (compact) {
        _column->setMaximumWidth(QWIDGETSIZE_MAX);
        grid->addWidget(_column, 0, 0, Qt::AlignTop);
    } else {
        _column->setMaximumWidth(520);
        // The 80 pixels are the margins on both sides: twice 16 around the picker and twice 24
        // inside the holder. From a width of 600 the column gets its full 520; a wide layout of
        // 560 would give 480, which still fits without scrolling sideways.
        _column->setMinimumWidth(std::min(520, width() - 80));
        grid->addWidget(_column, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    }
}

// ---- Header ---------------------------------------------------------------

ColorClashHeader::ColorClashHeader(QWidget *parent) : QWidget(parent)
{
    _badge = sheetLabel(this, 20, QFont::Normal, Qt::white);
    _badge->setObjectName(u"color-clash-header-badge"_s);
    _badge->setText(u"🂠"_s);
    _badge->setAlignment(Qt::AlignCenter);
    _badge->setFixedSize(40, 40);
    _title = sheetLabel(this, 18, QFont::Bold, Qt::white);
    _subtitle = sheetLabel(this, 12, QFont::Normal, QColor(255, 255, 255, 190));
    _subtitle->setWordWrap(true);
    // Kept on one line and shortened with an ellipsis, so a long settings text cannot squeeze the
    // title. apply() casts the pointer back to ElidedLabel, so the object made here must stay of
    // that type.
    _summary = new ElidedLabel(this);
    _summary->setMaximumWidth(210);
    _summary->setStyleSheet(u"color: rgba(255,255,255,170); background: transparent;"_s);
    _settings = roundIconButton(this, IconKind::tune, u"color-clash-settings-button"_s);
    _help = roundIconButton(this, IconKind::info, u"color-clash-help-button"_s);
    _exit = roundIconButton(this, IconKind::close, u"color-clash-exit-button"_s);
    connect(_settings, &QToolButton::clicked, this, [this] {
        if (_callbacks.openSettings)
            _callbacks.openSettings();
    });
    connect(_help, &QToolButton::clicked, this, [this] {
        if (_callbacks.openHelp)
            _callbacks.openHelp();
    });
    connect(_exit, &QToolButton::clicked, this, [this] {
        if (_callbacks.exit)
            _callbacks.exit();
    });
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(_title);
    texts->addWidget(_subtitle);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(_badge);
    // The stretch gives the title column all spare width, which keeps the summary and the buttons
    // at the right edge.
    row->addLayout(texts, 1);
    row->addWidget(_summary);
    row->addWidget(_settings);
    row->addWidget(_help);
    row->addWidget(_exit);
}

// Derives the whole header from the model on each call and keeps nothing from the previous one, so
// the caller has to pass a complete model even when a single value changed.
void ColorClashHeader::apply(const ColorClashStrings &strings, const Model &model)
{
    // The badge takes the colour now in play, so its style sheet is rebuilt with every apply().
    _badge->setStyleSheet(u"QLabel { background: %1; border-radius: 10px; }"_s.arg(
        colorclash_table::cardColor(model.state.activeColor).name()));
    _title->setText(strings.title());
    QString subtitle = strings.subtitle();
    // A joined room comes before a hosted one; the general subtitle is left for a table that is
    // neither.
    if (model.joinTarget)
        subtitle = strings.joinedRoom(*model.joinTarget);
    else if (model.hosting)
        subtitle = strings.hostingRoom(model.hostRoomTitle);
    _subtitle->setText(subtitle);
    // The same limit as in the picker: four lines in a compact header, two otherwise.
    _subtitle->setMaximumHeight(_subtitle->fontMetrics().lineSpacing() * (model.compact ? 4 : 2) +
                                2);
    _summary->setVisible(!model.compact);
    // The text is set even while the label is hidden, so it is current as soon as a wider layout
    // shows it.
    static_cast<ElidedLabel *>(_summary)->setFullText(
        strings.settingsSummary(model.state.settings));
    _settings->setVisible(model.offersSettings);
    // Qt tooltips switch to rich text when the string looks like markup, hence the escaping.
    // Accessible names are read as they are, and escaping them would make entities audible.
    _settings->setToolTip(strings.settings().toHtmlEscaped());
    _settings->setAccessibleName(strings.settings());
    _help->setToolTip(strings.howToPlay().toHtmlEscaped());
    _help->setAccessibleName(strings.howToPlay());
    // Both appearances of the button raise the same exit callback. Only the icon and wording
    // change: a guest leaves a room, while otherwise the screen closes.
    const bool leaving = model.joinTarget.has_value();
    _exit->setIcon(makeIcon(leaving ? IconKind::arrowBack : IconKind::close, Qt::white, 20));
    _exit->setToolTip(leaving ? strings.leaveRoom().toHtmlEscaped() : u"Close"_s);
    _exit->setAccessibleName(leaving ? strings.leaveRoom() : u"Close"_s);
}

// ---- Banner and recovery panel --------------------------------------------

ColorClashStatusBanner::ColorClashStatusBanner(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"color-clash-lan-banner"_s);
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the amber fill and border would not appear. The rule selects by object name, so it must
    // match the name set above and does not spread to the labels inside.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(u"#color-clash-lan-banner { background: rgba(245,158,11,46); border: 1px solid"
                  u" rgba(245,158,11,200); border-radius: 12px; }"_s);
    QLabel *icon = sheetLabel(this, 16, QFont::Normal, Qt::white);
    icon->setPixmap(makeIcon(IconKind::info, Qt::white, 18).pixmap(18, 18));
    _text = sheetLabel(this, 13, QFont::Bold, Qt::white);
    _text->setWordWrap(true);
    // Limits the banner to two lines of text, so a long message cannot take height from the table.
    _text->setMaximumHeight(_text->fontMetrics().lineSpacing() * 2 + 2);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(_text, 1);
}

void ColorClashStatusBanner::setMessage(const QString &message)
{
    // The label and the accessible name are set together, so that what is read aloud always
    // matches what is shown.
    _text->setText(message);
    setAccessibleName(message);
}

QString ColorClashStatusBanner::message() const
{
    return _text->text();
}

ColorClashRecoveryPanel::ColorClashRecoveryPanel(QWidget *parent) : QWidget(parent)
{
    // The visible card is a child of the panel and not the panel itself, so the panel can fill the
    // screen while the card stays at most 460 pixels wide.
    auto *card = new QWidget(this);
    card->setObjectName(u"color-clash-lan-recovery"_s);
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(u"#color-clash-lan-recovery { background: #141C2E; border: 1px solid"
                        u" rgba(255,255,255,40); border-radius: 18px; }"_s);
    card->setMaximumWidth(460);
    QLabel *tile = sheetLabel(card, 16, QFont::Normal, Qt::white);
    tile->setPixmap(makeIcon(IconKind::hotspot, Qt::white, 30).pixmap(30, 30));
    tile->setAlignment(Qt::AlignCenter);
    tile->setFixedSize(60, 60);
    tile->setStyleSheet(u"QLabel { background: rgba(46,196,182,60); border-radius: 14px; }"_s);
    _message = sheetLabel(card, 15, QFont::DemiBold, Qt::white, u"color-clash-lan-status"_s);
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);
    // Three lines are allowed here, after which the message is cut off and the buttons keep their
    // place.
    _message->setMaximumHeight(_message->fontMetrics().lineSpacing() * 3 + 2);
    _retryButton = new QPushButton(card);
    _retryButton->setObjectName(u"color-clash-lan-retry-button"_s);
    _retryButton->setIcon(makeIcon(IconKind::refresh, QColor::fromRgba(0xFF0B2A24), 18));
    _retryButton->setStyleSheet(u"QPushButton { background: #FFD166; color: #0B2A24; border: none;"
                                u" border-radius: 12px; padding: 8px 16px; font-weight: 700; }"
                                u"QPushButton:focus { border: 2px solid white; }"_s);
    _leaveButton = new QPushButton(card);
    _leaveButton->setObjectName(u"color-clash-lan-leave-button"_s);
    _leaveButton->setIcon(makeIcon(IconKind::arrowBack, Qt::white, 18));
    _leaveButton->setStyleSheet(u"QPushButton { color: white; border: 1px solid"
                                u" rgba(255,255,255,140); border-radius: 12px; padding: 8px 16px;"
                                u" background: transparent; }"
                                u"QPushButton:focus { border: 2px solid #FFD166; }"_s);
    // The stored function is read at click time, so setCallbacks() may come after construction.
    // Until then both buttons do nothing.
    connect(_retryButton, &QPushButton::clicked, this, [this] {
        if (_retry)
            _retry();
    });
    connect(_leaveButton, &QPushButton::clicked, this, [this] {
        if (_leave)
            _leave();
    });
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(_retryButton);
    buttons->addWidget(_leaveButton);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    column->addWidget(tile, 0, Qt::AlignHCenter);
    column->addWidget(_message);
    column->addLayout(buttons);
    auto *outer = new QVBoxLayout(this);
    // The spare height is split one to two, which puts the card above the middle: of 300 free
    // pixels, 100 go above it and 200 below.
    outer->addStretch(1);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(2);
}

// Replaces both callbacks at once; passing an empty function turns the matching button's action
// off.
void ColorClashRecoveryPanel::setCallbacks(std::function<void()> retry, std::function<void()> leave)
{
    _retry = std::move(retry);
    _leave = std::move(leave);
}

void ColorClashRecoveryPanel::apply(const QString &message, const QString &retryLabel,
                                    const QString &leaveLabel)
{
    _message->setText(message);
    _retryButton->setText(retryLabel);
    _leaveButton->setText(leaveLabel);
}

QString ColorClashRecoveryPanel::message() const
{
    return _message->text();
}

// ---- Sheets ---------------------------------------------------------------

ColorClashSheet::ColorClashSheet(QWidget *parent, int maxWidth)
    : QDialog(parent), _maxWidth(maxWidth)
{
    setModal(true);
    // The dialog deletes itself when closed, so it must be created with new and never on the
    // stack. A pointer kept beyond that needs a QPointer, and values such as the chosen settings
    // have to be read while the closing signals are handled.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(darkSurface));
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
    setMaximumWidth(maxWidth);
}

// The placement waits for the show event because the height comes from the size hint, which is
// meaningful only after the derived constructor has added its contents.
void ColorClashSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Sized to its content, at the bottom of the window, 18 above its edge.
    QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    // Without a parent there is nothing to align with, so the size and position stay as they were.
    if (!window)
        return;
    // Leaves 16 pixels on each side of the window but does not go below 320. For a limit of 560, a
    // window of 1000 gives 560, one of 400 gives 368 and one of 300 gives 320.
    const int width = std::min(_maxWidth, std::max(320, window->width() - 32));
    // The sheet covers at most 82 percent of the window's height: in a window of 700 that is 574
    // pixels, and content needing more has to scroll or shrink.
    const int height = std::min(int(window->height() * 0.82), sizeHint().height());
    resize(width, height);
    // A dialog is a window of its own and is moved in screen coordinates, so the anchor point has
    // to be mapped from the parent's window first.
    const QPoint bottom = window->mapToGlobal(QPoint(window->width() / 2, window->height() - 18));
    move(bottom.x() - width / 2, bottom.y() - height);
}

ColorClashHelpSheet::ColorClashHelpSheet(const ColorClashStrings &strings, QWidget *parent)
    : ColorClashSheet(parent, 560)
{
    setWindowTitle(strings.howToPlay());
    QLabel *title = sheetLabel(this, 17, QFont::Bold, Qt::white, u"color-clash-help-title"_s);
    title->setText(u"ⓘ  "_s + strings.howToPlay());
    auto *scroll = new QScrollArea(this);
    // The sheet's name sits on the scroll area and not on the dialog, so a lookup by this name
    // returns the scrolling part.
    scroll->setObjectName(u"color-clash-help-sheet"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list follows the width of the viewport, and with the horizontal bar off the section
    // texts wrap to that width instead of running out of view.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background:"
                          u" transparent; }"
                          u"QScrollBar:vertical { width: 6px; background: transparent; }"
                          u"QScrollBar::handle:vertical { background: rgba(255,255,255,70);"
                          u" border-radius: 3px; min-height: 24px; }"
                          u"QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"_s);
    auto *list = new QWidget;
    auto *sections = new QVBoxLayout(list);
    sections->setSpacing(10);
    // Each entry becomes one section, in this order, so adding a rule takes only another line
    // here. The icons are zero-terminated UTF-16 literals; several need two code units, which is
    // why they are held as strings and not as single characters.
    const struct
    {
        const char16_t *icon;
        QString title;
        QString body;
    } rows[] = {
        {u"🚩", strings.rulesGoalTitle(), strings.rulesGoalBody()},
        {u"🎨", strings.rulesMatchTitle(), strings.rulesMatchBody()},
        {u"⚡", strings.rulesActionsTitle(), strings.rulesActionsBody()},
        {u"⇄", strings.rulesTurnTitle(), strings.rulesTurnBody()},
        {u"🧮", strings.rulesScoringTitle(), strings.rulesScoringBody()},
        {u"🌐", strings.rulesLanTitle(), strings.rulesLanBody()},
    };
    for (const auto &row : rows) {
        auto *section = new QWidget(list);
        section->setAttribute(Qt::WA_StyledBackground, true);
        // This rule has no selector and therefore also applies to the children. Each label inside
        // states its own transparent background, or the light tint would be laid over the text a
        // second time.
        section->setStyleSheet(u"background: rgba(255,255,255,14); border-radius: 12px;"_s);
        QLabel *icon = sheetLabel(section, 18, QFont::Normal, colorclash_table::amber());
        icon->setText(QString::fromUtf16(row.icon));
        icon->setFixedWidth(28);
        icon->setStyleSheet(u"background: transparent; color: #FFD166;"_s);
        // The heading stays on one line and is shortened when too long, while the body below it
        // wraps.
        auto *heading = new ElidedLabel(section);
        heading->setFullText(row.title);
        QFont font = heading->font();
        font.setPixelSize(14);
        font.setBold(true);
        heading->setFont(font);
        heading->setStyleSheet(u"background: transparent; color: white;"_s);
        QLabel *body = sheetLabel(section, 13, QFont::Normal, QColor(255, 255, 255, 210));
        body->setText(row.body);
        body->setWordWrap(true);
        body->setStyleSheet(u"background: transparent; color: rgba(255,255,255,210);"_s);
        auto *texts = new QVBoxLayout;
        texts->addWidget(heading);
        texts->addWidget(body);
        auto *line = new QHBoxLayout(section);
        line->setContentsMargins(12, 10, 12, 10);
        line->addWidget(icon, 0, Qt::AlignTop);
        line->addLayout(texts, 1);
        sections->addWidget(section);
    }
    scroll->setWidget(list);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(12);
    // The title stands outside the scroll area, so it stays visible while the rules move.
    column->addWidget(title);
    column->addWidget(scroll, 1);
    // This size lasts only for a sheet without a parent; with one, showEvent() computes another
    // before the sheet appears.
    resize(560, 620);
}

namespace {

// The sign serves as the label and also decides the object name: "bots" with "-" becomes
// "color-clash-stepper-bots-minus", and any sign other than "-" ends in "-plus".
QToolButton *stepperButton(QWidget *parent, const QString &word, const QString &sign)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(u"color-clash-stepper-"_s + word +
                          (sign == u"-"_s ? u"-minus"_s : u"-plus"_s));
    button->setText(sign);
    button->setToolTip(sign);
    button->setFixedSize(34, 34);
    button->setStyleSheet(u"QToolButton { color: white; background: rgba(255,255,255,24);"
                          u" border-radius: 17px; font-size: 18px; font-weight: 700; }"
                          u"QToolButton:disabled { color: rgba(255,255,255,70); }"
                          u"QToolButton:focus { border: 2px solid #FFD166; }"_s);
    return button;
}

// The last three parameters are outputs: the row creates the widgets and writes them into the
// caller's pointers. It connects nothing and shows no number, so the caller attaches the clicks
// and fills in the value.
QWidget *stepperRow(QWidget *parent, const QString &label, const QString &word, QLabel *&value,
                    QToolButton *&minus, QToolButton *&plus)
{
    auto *row = new QWidget(parent);
    row->setObjectName(u"color-clash-settings-"_s + word);
    QLabel *name = sheetLabel(row, 14, QFont::DemiBold, Qt::white);
    name->setText(label);
    minus = stepperButton(row, word, u"-"_s);
    plus = stepperButton(row, word, u"+"_s);
    value = sheetLabel(row, 16, QFont::Bold, Qt::white);
    value->setAlignment(Qt::AlignCenter);
    // The fixed width keeps the plus button in place when the number goes from one digit to two.
    value->setFixedWidth(42);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(name, 1);
    line->addWidget(minus);
    line->addWidget(value);
    line->addWidget(plus);
    return row;
}

} // namespace

// Works on copies of the settings, so cancelling leaves the caller's values untouched. The lower
// bound for bots is forced into the range the stepper can show: 0 becomes 1 and 7 becomes 5.
ColorClashSettingsSheet::ColorClashSettingsSheet(const ColorClashStrings &strings,
                                                 const ColorClashRoomSettings &settings,
                                                 QWidget *parent, int minimumBots)
    : ColorClashSheet(parent, 520), _strings(strings), _minimumBots(std::clamp(minimumBots, 1, 5)),
      _botCount(settings.botCount), _cardsPerPlayer(settings.cardsPerPlayer),
      _matchTargetScore(settings.matchTargetScore),
      _enableDrawPenalties(settings.enableDrawPenalties)
{
    setWindowTitle(strings.settings());
    QLabel *title = sheetLabel(this, 17, QFont::Bold, Qt::white);
    title->setText(u"⚙  "_s + strings.settings());
    QWidget *bots = stepperRow(this, strings.bots(), u"bots"_s, _botsValue, _botsMinus, _botsPlus);
    QWidget *cards =
        stepperRow(this, strings.cardsEach(), u"cards"_s, _cardsValue, _cardsMinus, _cardsPlus);
    // The step handlers check no limits themselves. They rely on refresh() disabling a button as
    // soon as its limit is reached, so each of them must call it after changing a count.
    connect(_botsMinus, &QToolButton::clicked, this, [this] {
        --_botCount;
        refresh();
    });
    connect(_botsPlus, &QToolButton::clicked, this, [this] {
        ++_botCount;
        refresh();
    });
    connect(_cardsMinus, &QToolButton::clicked, this, [this] {
        --_cardsPerPlayer;
        refresh();
    });
    connect(_cardsPlus, &QToolButton::clicked, this, [this] {
        ++_cardsPerPlayer;
        refresh();
    });
    QLabel *targetLabel = sheetLabel(this, 14, QFont::DemiBold, Qt::white);
    targetLabel->setText(strings.matchTarget());
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    for (int value : {150, 250, 500}) {
        auto *chip = new QPushButton(strings.targetScore(value), this);
        chip->setObjectName(u"color-clash-settings-target-"_s + QString::number(value));
        chip->setCheckable(true);
        // Stored on the chip so that refresh() can tell which chip stands for the current target
        // without reading its translated label.
        chip->setProperty("target", value);
        chip->setStyleSheet(u"QPushButton { color: white; border: 1px solid rgba(255,255,255,90);"
                            u" border-radius: 14px; padding: 5px 12px; background: transparent; }"
                            u"QPushButton:checked { background: #FFD166; color: #0B2A24;"
                            u" border-color: #FFD166; font-weight: 700; }"
                            u"QPushButton:focus { border: 2px solid white; }"_s);
        // A checkable button flips its own state on a click, and the chips belong to no exclusive
        // group. The refresh() call clears the others and checks the chosen chip again when it was
        // clicked a second time.
        connect(chip, &QPushButton::clicked, this, [this, value] {
            _matchTargetScore = value;
            refresh();
        });
        chips->addWidget(chip);
        _targets.append(chip);
    }
    chips->addStretch(1);
    _penalties = new QCheckBox(strings.drawPenalties(), this);
    _penalties->setObjectName(u"color-clash-settings-penalties"_s);
    _penalties->setStyleSheet(u"QCheckBox { color: white; font-weight: 600; }"_s);
    // This also fires when refresh() changes the box, but it then stores the value the box was
    // just given, so nothing loops or changes.
    connect(_penalties, &QCheckBox::toggled, this, [this](bool on) { _enableDrawPenalties = on; });
    QLabel *hint = sheetLabel(this, 12, QFont::Normal, QColor(255, 255, 255, 170));
    hint->setText(strings.drawPenaltiesHint());
    hint->setWordWrap(true);
    auto *cancel = new QPushButton(strings.cancel(), this);
    cancel->setObjectName(u"color-clash-settings-cancel"_s);
    cancel->setStyleSheet(u"QPushButton { color: white; border: 1px solid rgba(255,255,255,120);"
                          u" border-radius: 12px; padding: 8px 16px; background: transparent; }"
                          u"QPushButton:focus { border: 2px solid #FFD166; }"_s);
    auto *apply = new QPushButton(makeIcon(IconKind::refresh, QColor::fromRgba(0xFF0B2A24), 18),
                                  strings.applyNewRound(), this);
    apply->setObjectName(u"color-clash-settings-apply"_s);
    // Makes Enter apply the settings.
    apply->setDefault(true);
    apply->setStyleSheet(u"QPushButton { color: #0B2A24; background: #FFD166; border: none;"
                         u" border-radius: 12px; padding: 8px 16px; font-weight: 700; }"
                         u"QPushButton:focus { border: 2px solid white; }"_s);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Accepting only closes the sheet with a positive result; the chosen values are then available
    // from settings().
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cancel, 1);
    buttons->addWidget(apply, 1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(bots);
    column->addWidget(cards);
    column->addWidget(targetLabel);
    column->addLayout(chips);
    column->addWidget(_penalties);
    column->addWidget(hint);
    column->addSpacing(6);
    column->addLayout(buttons);
    // Has to come last, because it uses the steppers, the chips and the check box, which must all
    // exist by then.
    refresh();
}

// Brings every control in line with the stored values, which are the single source of truth; the
// widgets are never read back to find a count or a target.
void ColorClashSettingsSheet::refresh()
{
    _botsValue->setText(QString::number(_botCount));
    _cardsValue->setText(QString::number(_cardsPerPlayer));
    // With a minimum of 2 and 2 bots chosen, minus is off and plus stays on; at 5 bots plus goes
    // off. The card count below moves between 5 and 12 in the same way.
    _botsMinus->setEnabled(_botCount > _minimumBots);
    _botsPlus->setEnabled(_botCount < 5);
    _cardsMinus->setEnabled(_cardsPerPlayer > 5);
    _cardsPlus->setEnabled(_cardsPerPlayer < 12);
    // A target that matches no chip, such as 300, leaves them all unchecked and is kept until one
    // is clicked.
    for (QPushButton *chip : std::as_const(_targets))
        chip->setChecked(chip->property("target").toInt() == _matchTargetScore);
    _penalties->setChecked(_enableDrawPenalties);
}

ColorClashRoomSettings ColorClashSettingsSheet::settings() const
{
    // The values are matched to the fields by position, so this order must follow the declaration
    // of ColorClashRoomSettings. Swapping two of the numbers would still compile.
    return ColorClashRoomSettings{_cardsPerPlayer, _botCount, _matchTargetScore,
                                  _enableDrawPenalties};
}

// One dialog serves two questions: isDraw selects the prompt, the label, the hint and the name of
// the confirming button, while the layout and the cancel side are shared. It performs neither
// action; accepted means go ahead, rejected means keep playing.
ColorClashOptionalActionDialog::ColorClashOptionalActionDialog(const ColorClashStrings &strings,
                                                               bool isDraw, QWidget *parent)
    : ColorClashSheet(parent, 440)
{
    setObjectName(u"color-clash-optional-action-dialog"_s);
    setWindowTitle(strings.optionalActionTitle());
    setAccessibleName(strings.optionalActionTitle());
    QLabel *title = sheetLabel(this, 17, QFont::Bold, Qt::white);
    title->setText(strings.optionalActionTitle());
    QLabel *body = sheetLabel(this, 14, QFont::Normal, QColor(255, 255, 255, 220));
    body->setText(isDraw ? strings.drawAnywayPrompt() : strings.passAnywayPrompt());
    body->setWordWrap(true);
    auto *keep = new QPushButton(strings.keepPlaying(), this);
    keep->setObjectName(u"color-clash-optional-action-cancel"_s);
    keep->setAccessibleName(strings.keepPlaying());
    keep->setAccessibleDescription(strings.keepPlayingHint());
    keep->setStyleSheet(u"QPushButton { color: white; border: 1px solid rgba(255,255,255,120);"
                        u" border-radius: 12px; padding: 8px 16px; background: transparent; }"
                        u"QPushButton:focus { border: 2px solid #FFD166; }"_s);
    auto *anyway = new QPushButton(isDraw ? strings.drawAnyway() : strings.passAnyway(), this);
    // The name differs for drawing and passing, so a lookup by name also tells which question is
    // open.
    anyway->setObjectName(isDraw ? u"color-clash-confirm-draw-button"_s
                                 : u"color-clash-confirm-pass-button"_s);
    anyway->setAccessibleDescription(isDraw ? strings.drawAnywayHint() : strings.passAnywayHint());
    anyway->setStyleSheet(u"QPushButton { color: #0B2A24; background: #FFD166; border: none;"
                          u" border-radius: 12px; padding: 8px 16px; font-weight: 700; }"
                          u"QPushButton:focus { border: 2px solid white; }"_s);
    // Escape rejects a QDialog as well, so dismissing the question has the same effect as choosing
    // to keep playing.
    connect(keep, &QPushButton::clicked, this, &QDialog::reject);
    connect(anyway, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(keep, 1);
    buttons->addWidget(anyway, 1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(body);
    column->addLayout(buttons);
}

// Asks before a room is closed and closes nothing itself: the answer is the dialog's result, and
// Escape counts as staying.
ColorClashCloseRoomDialog::ColorClashCloseRoomDialog(const ColorClashStrings &strings,
                                                     QWidget *parent)
    : ColorClashSheet(parent, 440)
{
    setObjectName(u"color-clash-close-room-dialog"_s);
    setWindowTitle(strings.closeRoomTitle());
    setAccessibleName(strings.closeRoomTitle());
    QLabel *title = sheetLabel(this, 17, QFont::Bold, Qt::white);
    title->setText(strings.closeRoomTitle());
    QLabel *body = sheetLabel(this, 14, QFont::Normal, QColor(255, 255, 255, 220));
    body->setText(strings.closeRoomBody());
    body->setWordWrap(true);
    auto *keep = new QPushButton(strings.keepPlaying(), this);
    keep->setObjectName(u"color-clash-close-room-cancel"_s);
    keep->setStyleSheet(u"QPushButton { color: white; border: 1px solid rgba(255,255,255,120);"
                        u" border-radius: 12px; padding: 8px 16px; background: transparent; }"
                        u"QPushButton:focus { border: 2px solid #FFD166; }"_s);
    auto *close = new QPushButton(strings.closeRoom(), this);
    close->setObjectName(u"color-clash-close-room-confirm"_s);
    close->setStyleSheet(u"QPushButton { color: white; background: #E53935; border: none;"
                         u" border-radius: 12px; padding: 8px 16px; font-weight: 700; }"
                         u"QPushButton:focus { border: 2px solid white; }"_s);
    connect(keep, &QPushButton::clicked, this, &QDialog::reject);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Enter chooses the harmless answer, so closing the room takes a deliberate press on the red
    // button.
    keep->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(keep, 1);
    buttons->addWidget(close, 1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(body);
    column->addLayout(buttons);
}

} // namespace vantrel
