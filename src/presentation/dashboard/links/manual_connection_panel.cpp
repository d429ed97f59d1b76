/*
 * Builds the panel once and then brings its widgets in line with a Model on each apply. User
 * actions leave through the Callbacks: the handlers read them when they fire, so setCallbacks can
 * come after construction and replace earlier ones. Typed text is written to the model first and
 * then reported, so that when the owner passes the same text back, apply finds nothing to change.
 * The hint's place, in the field or on the line under it, is decided again when the language or
 * the panel's size changes.
 */
#include "presentation/dashboard/links/manual_connection_panel.h"

#include "presentation/kit/dialogs.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/theme.h"
#include "presentation/texts/transfer_strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

QToolButton *fieldButton(const QString &name, IconKind icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(makeIcon(icon, Theme::mutedText(), 20));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A small wrapping line of plain text under the field, in `ink`.
QLabel *smallLine(const QString &name, const QColor &ink, QWidget *parent)
{
    auto *line = new QLabel(parent);
    line->setObjectName(name);
    // Plain text, so that an error holding "<" or "&" is shown as it is and not taken for rich
    // text.
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setFont(Theme::font(TextStyle::small));
    line->setStyleSheet(u"color: %1;"_s.arg(ink.name()));
    return line;
}

} // namespace

ManualConnectionPanel::ManualConnectionPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"manualConnectionPanel"_s);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(Theme::spaceM);

    auto *header = new QHBoxLayout;
    header->setSpacing(Theme::spaceS);
    auto *icon = new QLabel(this);
    icon->setPixmap(makeIcon(IconKind::link, Theme::brand(), 20).pixmap(20, 20));
    header->addWidget(icon);
    _title = new QLabel(this);
    _title->setTextFormat(Qt::PlainText);
    _title->setFont(Theme::font(TextStyle::title));
    header->addWidget(_title, 1);
    _close = fieldButton(u"closePanel"_s, IconKind::close, this);
    _close->hide();
    header->addWidget(_close);
    column->addLayout(header);

    _fieldLabel = new QLabel(this);
    _fieldLabel->setTextFormat(Qt::PlainText);
    _fieldLabel->setFont(Theme::font(TextStyle::small));
    _fieldLabel->setStyleSheet(u"color: %1;"_s.arg(Theme::secondaryText().name()));
    column->addWidget(_fieldLabel);
    auto *fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(Theme::spaceXs);
    _field = new QLineEdit(this);
    _field->setObjectName(u"manualEndpointField"_s);
    // placeHint takes this style's border and padding off the field's width, so the two have to
    // change together.
    _field->setStyleSheet(textFieldStyle(u"QLineEdit", 8));
    _field->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    _paste = fieldButton(u"pasteAddress"_s, IconKind::copy, this);
    _clear = fieldButton(u"clearAddress"_s, IconKind::close, this);
    fieldRow->addWidget(_field, 1);
    fieldRow->addWidget(_paste);
    fieldRow->addWidget(_clear);
    column->addLayout(fieldRow);
    _hint = smallLine(u"manualEndpointHint"_s, Theme::secondaryText(), this);
    _hint->hide();
    column->addWidget(_hint);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Theme::spaceM);
    buttons->addStretch();
    _scan = makePushButton(QString(), IconKind::qr, SceneButtonStyle::outlined, this);
    _scan->setObjectName(u"scanQr"_s);
    // In a dialog, Return in the field would otherwise press an auto-default button as well, on
    // top of the returnPressed handler that already calls onConnect.
    _scan->setAutoDefault(false);
    _connect = makePushButton(QString(), IconKind::link, SceneButtonStyle::filled, this);
    _connect->setObjectName(u"connect"_s);
    _connect->setAutoDefault(false);
    buttons->addWidget(_scan);
    buttons->addWidget(_connect);
    column->addLayout(buttons);

    _error = smallLine(u"manualConnectionError"_s, Theme::error(), this);
    column->addWidget(_error);

    connect(_field, &QLineEdit::returnPressed, this, [this] {
        if (_callbacks.onConnect)
            _callbacks.onConnect();
    });
    // textEdited comes only from the user's editing, not from setText, so the text that apply
    // writes is not reported back to its owner.
    connect(_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        _model.text = text;
        if (_callbacks.onTextEdited)
            _callbacks.onTextEdited(text);
    });
    connect(_connect, &QPushButton::clicked, this, [this] {
        if (_callbacks.onConnect)
            _callbacks.onConnect();
    });
    connect(_paste, &QToolButton::clicked, this, [this] {
        if (_callbacks.onPaste)
            _callbacks.onPaste();
    });
    connect(_clear, &QToolButton::clicked, this, [this] {
        if (_callbacks.onClear)
            _callbacks.onClear();
    });
    connect(_scan, &QPushButton::clicked, this, [this] {
        if (_callbacks.onScanQr)
            _callbacks.onScanQr();
    });
    connect(_close, &QToolButton::clicked, this, [this] {
        if (_callbacks.onClose)
            _callbacks.onClose();
    });
}

void ManualConnectionPanel::setCallbacks(Callbacks callbacks)
{
    _callbacks = std::move(callbacks);
    _scan->setVisible(bool(_callbacks.onScanQr));
    _close->setVisible(bool(_callbacks.onClose));
}

void ManualConnectionPanel::apply(const Model &model)
{
    // The field is compared too, since the widget's text can differ from the model's. The first
    // call gets past this even with a default model, as the labels have no text until then.
    if (_applied && model == _model && _field->text() == model.text)
        return;
    // Both are worked out before _model is overwritten, as they compare the old model with the new
    // one.
    const bool languageChanged = !_applied || model.language != _model.language;
    const bool busyChanged = !_applied || model.isConnecting != _model.isConnecting;
    _model = model;
    _applied = true;
    const TransferStrings strings(model.language);
    if (languageChanged) {
        _title->setText(strings.manualConnection());
        _fieldLabel->setText(strings.connectionCodeOrAddress());
        _hintText = strings.connectionCodeHint();
        placeHint();
        _paste->setToolTip(strings.pasteAddress());
        _clear->setToolTip(strings.clearAddress());
        _close->setToolTip(strings.close());
        _close->setAccessibleName(strings.close());
        _scan->setText(strings.scanQr());
    }
    _connect->setText(model.isConnecting ? strings.connecting() : strings.connect());
    // Left alone while the state lasts, so a new text or error during an attempt does not set the
    // button busy again.
    if (busyChanged) {
        _connect->setEnabled(!model.isConnecting);
        _scan->setEnabled(!model.isConnecting);
        setButtonBusy(_connect, model.isConnecting, IconKind::link, Theme::onBrand());
    }
    // setText drops the selection and the undo history and moves the cursor to the end, so it must
    // not run for text the user has just typed.
    if (_field->text() != model.text) {
        _field->setText(model.text);
        _field->setCursorPosition(int(model.text.size()));
    }
    // Trimming is only for the test: an error of blanks counts as none, while a real one is shown
    // untrimmed.
    const bool hasError = model.error && !model.error->trimmed().isEmpty();
    _error->setText(hasError ? *model.error : QString());
    _error->setVisible(hasError);
    const int margin = model.asCard ? Theme::spaceL : 0;
    layout()->setContentsMargins(margin, margin, margin, margin);
    update();
}

void ManualConnectionPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeHint();
}

void ManualConnectionPanel::placeHint()
{
    // The text area is the field less its border and padding (textFieldStyle)
    // and the line edit's own side margins.
    const int room = _field->width() - 2 * (8 + 2) - 4;
    // With a field 200 wide the room is 200 - 20 - 4 = 176: a hint 176 wide still goes inside, one
    // of 177 goes to the line below.
    const bool fits = _field->fontMetrics().horizontalAdvance(_hintText) <= room;
    _field->setPlaceholderText(fits ? _hintText : QString());
    _hint->setText(_hintText);
    // A resize can come before the first apply, when the hint is still empty; an empty line must
    // not take up space then.
    _hint->setVisible(!fits && !_hintText.isEmpty());
}

void ManualConnectionPanel::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!_model.asCard)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Half a pixel in on each side keeps the 1 px outline whole: for a width of 300 the path runs
    // from 0.5 to 299.5 and the stroke covers 0 to 300.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Theme::cardRadius,
                        Theme::cardRadius);
    painter.fillPath(card, Theme::surface());
    painter.setPen(QPen(Theme::border(), 1));
    painter.drawPath(card);
}

} // namespace vantrel
