/*
 * Lays out the annotation controls and passes presses on through _callbacks. Control runs in a
 * circle: a press calls a callback, the owner decides, and apply() brings back a Model from which
 * the widgets are set. The last Model is kept to tell what changed, to put check marks back after
 * a click, and to mark the current width in the menu. The callbacks are looked up at the moment of
 * the press, so they may be set or replaced after construction, and an unset one makes the press
 * do nothing. Labels and tooltips stay empty until the first apply().
 */
#include "presentation/widgets/annotation_bottom_bar.h"

#include "presentation/kit/dialogs.h"
#include "presentation/kit/round_button.h"
#include "presentation/kit/theme.h"
#include "presentation/kit/wrapping_layout.h"
#include "presentation/widgets/color_swatch.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// The order here is the order on the bar, and an index into this table is also the index into
// _tools, which has the same fixed size of five. Adding a tool means growing both.
constexpr std::array<std::pair<AnnotationTool, IconKind>, 5> kToolIcons{{
    {AnnotationTool::pen, IconKind::edit},
    {AnnotationTool::arrow, IconKind::arrowTool},
    {AnnotationTool::rectangle, IconKind::rectangleTool},
    {AnnotationTool::oval, IconKind::ovalTool},
    {AnnotationTool::text, IconKind::textTool},
}};

// There is no default case, so a compiler can warn when a new tool lacks its text; the return
// after the switch covers values outside the enum.
QString toolTipOf(AnnotationTool tool, const TransferStrings &strings)
{
    switch (tool) {
    case AnnotationTool::pen:
        return strings.penAnnotation();
    case AnnotationTool::arrow:
        return strings.arrowAnnotation();
    case AnnotationTool::rectangle:
        return strings.rectangleAnnotation();
    case AnnotationTool::oval:
        return strings.ovalAnnotation();
    case AnnotationTool::text:
        return strings.textAnnotation();
    }
    return {};
}

// The icon buttons carry no text, so the tooltip doubles as the name a screen reader announces.
void setTip(QWidget *widget, const QString &text)
{
    widget->setToolTip(text);
    widget->setAccessibleName(text);
}

} // namespace

// The buttons are created without a parent. The layouts they are added to give them one once those
// layouts belong to a widget, and from then on Qt's parent chain owns them.
AnnotationBottomBar::AnnotationBottomBar(QWidget *parent)
    : QWidget(parent), _mode(iconButton(IconKind::move, &Callbacks::onToggleMode)),
      _zoomOut(iconButton(IconKind::zoomOut, &Callbacks::onZoomOut)),
      _zoomIn(iconButton(IconKind::zoomIn, &Callbacks::onZoomIn)),
      _resetZoom(iconButton(IconKind::zoomReset, &Callbacks::onResetZoom)),
      _undo(iconButton(IconKind::undo, &Callbacks::onUndo)),
      _clear(iconButton(IconKind::clearAll, &Callbacks::onClear)),
      _widthMenuButton(new RoundButton(IconKind::lineWeight)), _widthFieldLabel(new QLabel),
      _widthField(new QLineEdit), _widthLabel(new QLabel),
      _close(makePushButton(QString(), IconKind::none, SceneButtonStyle::text)),
      _send(makePushButton(QString(), IconKind::send, SceneButtonStyle::filled))
{
    setObjectName(u"annotationBottomBar"_s);
    // The groups of tools wrap onto more rows in a narrow window; each group
    // stays whole.
    _toolArea = new QWidget(this);
    _toolArea->setObjectName(u"annotationTools"_s);
    auto *flow = new WrappingLayout(_toolArea, Theme::spaceM);
    flow->setContentsMargins(Theme::spaceS, Theme::spaceXs, Theme::spaceS, Theme::spaceXs);
    // Adds one box to the wrapping layout and returns the row inside it. The wrapping layout sees
    // the box as a single item, which is what keeps a group together.
    const auto group = [&](const char16_t *name) {
        auto *box = new QWidget(_toolArea);
        box->setObjectName(QString::fromUtf16(name));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(Theme::spaceXs);
        flow->addWidget(box);
        return row;
    };
    QHBoxLayout *view = group(u"viewTools");
    for (RoundButton *button : {_mode, _zoomOut, _zoomIn, _resetZoom})
        view->addWidget(button);
    QHBoxLayout *edits = group(u"editTools");
    edits->addWidget(_undo);
    edits->addWidget(_clear);
    QHBoxLayout *colors = group(u"colorTools");
    for (std::size_t i = 0; i < kAnnotationColors.size(); ++i) {
        // QColor::fromRgb ignores alpha bits, so the swatch colours are opaque; a model colour
        // with another alpha would match none of them.
        auto *swatch = new ColorSwatch(QColor::fromRgb(kAnnotationColors[i]));
        swatch->setObjectName(u"swatch%1"_s.arg(i));
        connect(swatch, &QAbstractButton::clicked, this, [this, swatch] {
            // The mark follows the model's colour rather than the click, and moves when apply()
            // brings the new colour.
            swatch->setChecked(swatch->color() == _model.color);
            if (_callbacks.onColor)
                _callbacks.onColor(swatch->color());
        });
        _swatches[i] = swatch;
        colors->addWidget(swatch);
    }
    QHBoxLayout *shapes = group(u"shapeTools");
    for (std::size_t i = 0; i < kToolIcons.size(); ++i) {
        const AnnotationTool tool = kToolIcons[i].first;
        auto *button = new RoundButton(kToolIcons[i].second, RoundButton::Form::normal);
        button->setObjectName(u"tool-"_s + toWire(tool));
        button->setCheckable(true);
        connect(button, &QAbstractButton::clicked, this, [this, button, tool] {
            // Qt toggles a checkable button before it emits clicked, so the mark is first put back
            // to what the model says. With pen current, a click on arrow unchecks arrow again
            // until apply() confirms it, and a click on pen itself leaves pen checked.
            button->setChecked(tool == _model.tool);
            if (_callbacks.onTool)
                _callbacks.onTool(tool);
        });
        _tools[i] = button;
        shapes->addWidget(button);
    }
    QHBoxLayout *widths = group(u"widthTools");
    _widthMenuButton->setObjectName(u"widthMenu"_s);
    connect(_widthMenuButton, &QAbstractButton::clicked, this, [this] {
        // The menu is built anew for each click so that its check mark fits the current width. It
        // has the bar as parent, so without delete-on-close the used menus would pile up until the
        // bar is destroyed.
        QMenu *menu = makeWidthMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(_widthMenuButton->mapToGlobal(QPoint(0, 0)));
    });
    widths->addWidget(_widthMenuButton);
    // The caption sits right on its field, the pair centred on the row.
    auto *fieldColumn = new QVBoxLayout;
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(1);
    _widthFieldLabel->setObjectName(u"widthCaption"_s);
    _widthFieldLabel->setFont(Theme::font(TextStyle::caption));
    _widthFieldLabel->setStyleSheet(u"color: %1;"_s.arg(Theme::secondaryText().name()));
    _widthFieldLabel->setAlignment(Qt::AlignCenter);
    _widthFieldLabel->setBuddy(_widthField);
    _widthField->setObjectName(u"widthField"_s);
    _widthField->setFixedWidth(72);
    _widthField->setAlignment(Qt::AlignCenter);
    _widthField->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _widthField->setStyleSheet(textFieldStyle(u"QLineEdit", 3));
    // QLineEdit reports Return by a signal, but leaving the field is caught as a FocusOut event in
    // eventFilter().
    _widthField->installEventFilter(this);
    connect(_widthField, &QLineEdit::returnPressed, this, [this] {
        if (_callbacks.onWidthTyped)
            _callbacks.onWidthTyped();
    });
    fieldColumn->addWidget(_widthFieldLabel, 0, Qt::AlignHCenter);
    fieldColumn->addWidget(_widthField);
    widths->addLayout(fieldColumn);
    widths->setAlignment(fieldColumn, Qt::AlignVCenter);
    _widthLabel->setObjectName(u"widthLabel"_s);
    _widthLabel->setFont(Theme::font(TextStyle::small, QFont::Medium));
    widths->addWidget(_widthLabel);

    _close->setObjectName(u"close"_s);
    _send->setObjectName(u"sendImage"_s);
    // Inside a QDialog an auto-default button is pressed by Return, so submitting a width could
    // otherwise also close the editor or send the image.
    _close->setAutoDefault(false);
    _send->setAutoDefault(false);
    connect(_close, &QPushButton::clicked, this, [this] {
        if (_callbacks.onClose)
            _callbacks.onClose();
    });
    connect(_send, &QPushButton::clicked, this, [this] {
        if (_callbacks.onSend)
            _callbacks.onSend();
    });
    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(Theme::spaceS, 0, Theme::spaceS, 0);
    actions->addStretch();
    actions->addWidget(_close);
    actions->addWidget(_send);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, Theme::spaceXs, 0, Theme::spaceS);
    column->setSpacing(Theme::spaceXs);
    column->addWidget(_toolArea);
    column->addLayout(actions);
}

// Takes a pointer to a member of Callbacks instead of a function, because the constructor calls
// this before any callback is set. The handler reads that member from _callbacks when the click
// comes.
RoundButton *AnnotationBottomBar::iconButton(IconKind icon,
                                             std::function<void()> Callbacks::*callback)
{
    auto *button = new RoundButton(icon);
    connect(button, &QAbstractButton::clicked, this, [this, callback] {
        if (_callbacks.*callback)
            (_callbacks.*callback)();
    });
    return button;
}

// Gives nullptr for a tool that has no entry in kToolIcons.
RoundButton *AnnotationBottomBar::toolButton(AnnotationTool tool) const
{
    for (std::size_t i = 0; i < kToolIcons.size(); ++i) {
        if (kToolIcons[i].first == tool)
            return _tools[i];
    }
    return nullptr;
}

QMenu *AnnotationBottomBar::makeWidthMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(u"widthMenu"_s);
    for (const qreal width : kAnnotationWidths) {
        QAction *action = menu->addAction(formatStrokeWidth(width) + u" px"_s);
        action->setCheckable(true);
        // This is an exact comparison, so a current width that is not among kAnnotationWidths
        // leaves every entry unchecked.
        action->setChecked(width == _model.width);
        connect(action, &QAction::triggered, this, [this, width] {
            if (_callbacks.onWidth)
                _callbacks.onWidth(width);
        });
    }
    return menu;
}

// Sets the texts that depend on the language alone. The mode button is missing here because its
// text also depends on drawingMode, so apply() sets it.
void AnnotationBottomBar::retranslate(const TransferStrings &strings)
{
    setTip(_zoomOut, strings.zoomOut());
    setTip(_zoomIn, strings.zoomIn());
    setTip(_resetZoom, strings.resetZoom());
    setTip(_undo, strings.undo());
    setTip(_clear, strings.clearAnnotations());
    for (std::size_t i = 0; i < kToolIcons.size(); ++i)
        setTip(_tools[i], toolTipOf(kToolIcons[i].first, strings));
    setTip(_widthMenuButton, strings.lineWidth());
    _widthFieldLabel->setText(strings.lineWidthValue());
    _widthField->setAccessibleName(strings.lineWidthValue());
    _close->setText(strings.close());
    _send->setText(strings.sendImage());
}

void AnnotationBottomBar::apply(const Model &model)
{
    // The default _model is already English, so a first apply() in English would show no change of
    // language and leave the texts empty; _applied forces that first pass.
    if (!_applied || model.language != _model.language)
        retranslate(TransferStrings(model.language));
    const TransferStrings strings(model.language);
    // The button shows what a press will switch to, not the current mode: the move icon while
    // drawing, the draw icon while moving.
    _mode->setIconKind(model.drawingMode ? IconKind::move : IconKind::draw);
    setTip(_mode, model.drawingMode ? strings.moveImage() : strings.drawOnImage());
    _undo->setEnabled(model.hasStrokes);
    _clear->setEnabled(model.hasStrokes);
    for (ColorSwatch *swatch : _swatches)
        swatch->setChecked(swatch->color() == model.color);
    for (std::size_t i = 0; i < kToolIcons.size(); ++i)
        _tools[i]->setChecked(kToolIcons[i].first == model.tool);
    // The label follows the model, but the text of _widthField is not touched here, so applying a
    // model does not overwrite what is being typed.
    _widthLabel->setText(formatStrokeWidth(model.width) + u" px"_s);
    _close->setEnabled(!model.exporting);
    _send->setEnabled(!model.exporting);
    if (model.exporting != _model.exporting || !_applied)
        setButtonBusy(_send, model.exporting, IconKind::send, Theme::onBrand());
    // Stored last, because the comparisons above need the previous model.
    _model = model;
    _applied = true;
}

bool AnnotationBottomBar::eventFilter(QObject *watched, QEvent *event)
{
    // The callback carries no value, so its receiver has to read the text from widthField().
    // Return followed by leaving the field calls it twice. The event is passed on, since the field
    // needs it to lose focus properly.
    if (watched == _widthField && event->type() == QEvent::FocusOut && _callbacks.onWidthTyped)
        _callbacks.onWidthTyped();
    return QWidget::eventFilter(watched, event);
}

} // namespace vantrel
