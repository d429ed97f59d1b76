/*
 * Lays out the message row with its buttons, text field, voice control and error rows, and reports
 * what the user does through callbacks supplied by the owner. apply() stores a model and sets the
 * controls from it; clicks and menu choices call back without changing that model, so their effect
 * shows once the owner applies a new one. The typed text lives in the field, not the model, which
 * is why the send button is re-evaluated both on text changes and in apply(). Menus are rebuilt at
 * each opening, and pasting runs as a coroutine that tries images before text.
 */
#include "presentation/widgets/chat_composer.h"

#include "platform/async.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/round_button.h"
#include "presentation/kit/theme.h"
#include "presentation/widgets/kind_menu_button.h"
#include "presentation/widgets/message_field.h"
#include "presentation/widgets/voice_record_control.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Callbacks may be left unset, and calling an empty std::function throws.
void call(const std::function<void()> &callback)
{
    if (callback)
        callback();
}

QWidget *errorRow(const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(u"composerErrorRow"_s);
    row->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and the rounded corners off the labels inside, which an
    // unqualified rule would also reach.
    row->setStyleSheet(u"#composerErrorRow { background: %1; border-radius: 8px; }"_s.arg(
        Theme::errorContainer().name()));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(8);
    auto *icon = new QLabel(row);
    icon->setPixmap(makeIcon(IconKind::errorOutline, Theme::onErrorContainer(), 16).pixmap(16, 16));
    icon->setAlignment(Qt::AlignTop);
    auto *label = new QLabel(text, row);
    label->setObjectName(u"composerError"_s);
    // Error texts can contain angle brackets or ampersands; they are shown literally rather than
    // detected as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Theme::font(TextStyle::small));
    label->setStyleSheet(u"color: %1;"_s.arg(Theme::onErrorContainer().name()));
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    return row;
}

// Text of nothing but whitespace counts as missing; other text comes back as it was, untrimmed.
std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

const QStringList &ChatComposer::stickers()
{
    // Built on first use and kept, so the returned reference stays valid. The heart carries
    // U+FE0F, which asks for its emoji form instead of the plain text glyph.
    static const QStringList list{u"\U0001F44D"_s,   u"\U0001F44F"_s, u"\U0001F389"_s,
                                  u"\u2764\uFE0F"_s, u"\U0001F602"_s, u"\U0001F60E"_s,
                                  u"\U0001F64F"_s,   u"\u2728"_s};
    return list;
}

// The field, voice control and kind button take _inputFrame as parent, and _errorRows takes
// _errors. Members are initialised in the order of their declaration, so the class has to declare
// those parents first.
ChatComposer::ChatComposer(QWidget *parent)
    : QWidget(parent), _errors(new QWidget(this)), _errorRows(new QVBoxLayout(_errors)),
      _attachment(new RoundButton(IconKind::add, RoundButton::Form::normal, this)),
      _fastLan(new RoundButton(IconKind::shield, RoundButton::Form::normal, this)),
      _inputFrame(new QWidget(this)), _field(new MessageField(_inputFrame)),
      _voice(new VoiceRecordControl(_inputFrame)), _kind(new KindMenuButton(_inputFrame)),
      _sticker(new RoundButton(IconKind::smile, RoundButton::Form::normal, this)),
      _game(new RoundButton(IconKind::gamepad, RoundButton::Form::normal, this)),
      _send(new RoundButton(IconKind::arrowUp, RoundButton::Form::highlighted, this))
{
    setObjectName(u"chatComposer"_s);
    _errors->setObjectName(u"composerErrors"_s);
    _errorRows->setContentsMargins(0, 0, 0, Theme::spaceS);
    _errorRows->setSpacing(Theme::spaceXs);
    _errors->hide();
    _attachment->setObjectName(u"attachmentButton"_s);
    _fastLan->setObjectName(u"fastLanButton"_s);
    _sticker->setObjectName(u"stickerButton"_s);
    _game->setObjectName(u"gameButton"_s);
    _send->setObjectName(u"sendButton"_s);

    _inputFrame->setObjectName(u"composerInput"_s);
    _inputFrame->setAttribute(Qt::WA_StyledBackground);
    _inputFrame->setStyleSheet(
        u"#composerInput { background: %1; border: 1px solid %2;"
        " border-radius: 22px; }"_s.arg(Theme::surface().name(), Theme::border().name()));
    _inputFrame->setMinimumHeight(44);
    auto *input = new QHBoxLayout(_inputFrame);
    input->setContentsMargins(14, 6, 7, 6);
    input->setSpacing(Theme::spaceS);
    input->addWidget(_field, 1, Qt::AlignVCenter);
    // Shares the stretching place with the text field; apply() shows one of the two, depending on
    // the message kind.
    input->addWidget(_voice, 1);
    input->addWidget(_kind, 0, Qt::AlignBottom);
    _voice->hide();

    auto *row = new QHBoxLayout;
    row->setObjectName(u"composerRow"_s);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::spaceS);
    // Bottom alignment keeps the buttons at the lower edge when the input frame becomes taller
    // than they are. The casts give the braced list a single element type.
    for (QWidget *control : {static_cast<QWidget *>(_attachment), static_cast<QWidget *>(_fastLan)})
        row->addWidget(control, 0, Qt::AlignBottom);
    row->addWidget(_inputFrame, 1, Qt::AlignBottom);
    for (QWidget *control : {static_cast<QWidget *>(_sticker), static_cast<QWidget *>(_game),
                             static_cast<QWidget *>(_send)})
        row->addWidget(control, 0, Qt::AlignBottom);

    // Kept so that resizeEvent() can change the spacing later.
    _row = row;
    _field->setMinimumWidth(48);
    // The row narrows itself below kCompactWidth; this is where it stops.
    setMinimumWidth(kMinimumWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Theme::spaceM, Theme::spaceS, Theme::spaceM, Theme::spaceM);
    layout->setSpacing(0);
    // Any height beyond what the composer needs stays above it.
    layout->addStretch(1);
    layout->addWidget(_errors);
    layout->addLayout(row);

    // Follows the row from left to right. The calls build a chain, with the second widget placed
    // after the first, so a new control has to be inserted between two existing links.
    setTabOrder(_attachment, _fastLan);
    setTabOrder(_fastLan, _field);
    setTabOrder(_field, _voice);
    setTabOrder(_voice, _kind);
    setTabOrder(_kind, _sticker);
    setTabOrder(_sticker, _game);
    setTabOrder(_game, _send);

    connect(_attachment, &QAbstractButton::clicked, this,
            [this] { openMenu(attachmentMenu(), _attachment); });
    connect(_fastLan, &QAbstractButton::clicked, this,
            [this] { call(_callbacks.onToggleNextFileTransferFastLan); });
    connect(_kind, &QAbstractButton::clicked, this, [this] { openMenu(kindMenu(), _kind); });
    connect(_sticker, &QAbstractButton::clicked, this,
            [this] { openMenu(stickerMenu(), _sticker); });
    connect(_game, &QAbstractButton::clicked, this, [this] { call(_callbacks.onStartGame); });
    connect(_send, &QAbstractButton::clicked, this, [this] { call(_callbacks.onSendMessage); });
    // Submitting from the field goes through submit(), which checks the send button's state; a
    // click needs no such check, as a disabled button emits none.
    connect(_field, &MessageField::submitted, this, &ChatComposer::submit);
    connect(_field, &MessageField::pasteRequested, this,
            [this] { spawn(paste(), u"composer paste"_s); });
    // The button is updated before the signal goes out, so listeners find it matching the new
    // text.
    connect(_field, &QPlainTextEdit::textChanged, this, [this] {
        updateSendButton();
        Q_EMIT textChanged();
    });
    connect(_voice, &VoiceRecordControl::startRequested, this,
            [this] { call(_callbacks.onStartVoiceRecording); });
    connect(_voice, &VoiceRecordControl::stopRequested, this,
            [this] { call(_callbacks.onStopVoiceRecordingAndSend); });
    connect(_voice, &VoiceRecordControl::cancelRequested, this,
            [this] { call(_callbacks.onCancelVoiceRecording); });
    // Ctrl+V and Meta+V anywhere inside the composer; the field reports its own.
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::META | Qt::Key_V)}) {
        auto *shortcut = new QShortcut(keys, this);
        // The default context would react anywhere in the window and take the paste keys from
        // fields outside the composer.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [this] { spawn(paste(), u"composer paste"_s); });
    }
    // Gives the controls their texts and states before the owner supplies a model. It has to come
    // after the widgets and layouts are created, since it touches nearly all of them.
    apply(Model{});
}

ChatComposer::~ChatComposer() = default;

void ChatComposer::setCallbacks(Callbacks callbacks)
{
    _callbacks = std::move(callbacks);
    // A game button without a handler is hidden. apply() repeats this, so the two must stay in
    // agreement.
    _game->setVisible(bool(_callbacks.onStartGame));
}

QString ChatComposer::text() const
{
    return _field->toPlainText();
}

void ChatComposer::setText(const QString &text)
{
    _field->setTextFromOutside(text);
}

void ChatComposer::apply(const Model &model)
{
    // Stored first because updateSendButton() and updateErrors() at the end read _model, as do the
    // menus when they open later.
    _model = model;
    const TransferStrings strings(model.language);
    const bool target = model.hasTarget();
    const bool audio = model.messageKind == MessageKind::audio;

    _attachment->setBusy(model.isSendingFiles);
    _attachment->setEnabled(target && !model.isSendingFiles);
    _attachment->setToolTip(target ? strings.sendFiles() : strings.selectDeviceToSendFiles());

    // Clicking this button just calls back; its icon and highlight change here, when a model with
    // the other setting arrives.
    _fastLan->setIconKind(model.nextFileTransferFastLan ? IconKind::speed : IconKind::shield);
    _fastLan->setForm(model.nextFileTransferFastLan ? RoundButton::Form::highlighted
                                                    : RoundButton::Form::normal);
    _fastLan->setToolTip(model.nextFileTransferFastLan ? strings.sendNextFileTransferFastMode()
                                                       : strings.sendNextFileTransferSecureMode());
    _fastLan->setEnabled(target && !model.isSendingFiles);

    _field->setVisible(!audio);
    _voice->setVisible(audio);
    // A missing target outranks the message kind: with links selected but no device chosen, the
    // hint still asks for a device.
    _field->setEnabled(target);
    if (!target)
        _field->setHint(strings.selectDeviceToChat());
    else if (model.messageKind == MessageKind::link)
        _field->setHint(strings.pasteLinkFor(model.targetName.value_or(QString())));
    else
        _field->setHint(strings.inputMessage());
    // This advises input methods and on-screen keyboards; it does not filter what a hardware
    // keyboard types or what is pasted.
    _field->setInputMethodHints(model.messageKind == MessageKind::link ? Qt::ImhUrlCharactersOnly
                                                                       : Qt::ImhNone);

    _voice->setTexts(strings.holdToTalk(), strings.releaseToSend());
    _voice->setActive(target);
    _voice->setRecording(model.isRecordingVoice);

    // Kinds other than link and audio show the text face, the same fallback that kindMenu() uses
    // for its check mark.
    if (model.messageKind == MessageKind::link)
        _kind->setFace(IconKind::link, strings.link());
    else if (audio)
        _kind->setFace(IconKind::mic, strings.voice());
    else
        _kind->setFace(IconKind::lines, strings.text());
    _kind->setToolTip(strings.messageType());
    _kind->setEnabled(target);

    _sticker->setToolTip(strings.sendSticker());
    _sticker->setEnabled(target && !model.isSendingMessage);
    _game->setToolTip(strings.startGame());
    _game->setEnabled(target && !model.isSendingMessage);
    _game->setVisible(bool(_callbacks.onStartGame));

    // Hiding the button in voice mode also stops submit(), which requires it to be visible.
    _send->setVisible(!audio);
    _send->setBusy(model.isSendingMessage);
    _send->setToolTip(target ? strings.send() : strings.selectDeviceToSendMessages());
    // Icon-only controls are named by their tooltips for assistive tools.
    for (QWidget *control : {static_cast<QWidget *>(_attachment), static_cast<QWidget *>(_fastLan),
                             static_cast<QWidget *>(_kind), static_cast<QWidget *>(_sticker),
                             static_cast<QWidget *>(_game), static_cast<QWidget *>(_send)})
        control->setAccessibleName(control->toolTip());
    updateSendButton();
    updateErrors();
    // Set after updateErrors(), so the first run gets past the comparison there even though both
    // lists are empty.
    _applied = true;
}

void ChatComposer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Narrow: the kind menu shows its icon only and the controls stand closer.
    const bool compact = width() < kCompactWidth;
    _kind->setCompact(compact);
    _row->setSpacing(compact ? Theme::spaceXs : Theme::spaceS);
    const int side = compact ? Theme::spaceS : Theme::spaceM;
    // The sides alone vary with the width; top and bottom repeat the constructor's values.
    layout()->setContentsMargins(side, Theme::spaceS, side, Theme::spaceM);
}

void ChatComposer::updateSendButton()
{
    // Whitespace does not count as a message, so a field holding just spaces or line breaks leaves
    // the button disabled.
    _send->setEnabled(_model.hasTarget() && !_model.isSendingMessage &&
                      !_field->toPlainText().trimmed().isEmpty());
}

void ChatComposer::updateErrors()
{
    QStringList texts;
    // The message error comes before the file error, and blank ones are dropped: a blank message
    // error and the file error "Disk full" give one row.
    for (const auto &error : {nonEmpty(_model.messageError), nonEmpty(_model.fileError)}) {
        if (error)
            texts.append(*error);
    }
    // apply() may run often with the same errors; the rows are then left alone instead of being
    // deleted and built again.
    if (texts == _errorTexts && _applied)
        return;
    _errorTexts = texts;
    // takeAt() hands over the layout item, but deleting that does not delete its widget, which
    // would stay behind as a child of _errors. Both are therefore deleted, widget first, while the
    // item can still name it.
    while (QLayoutItem *item = _errorRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString &text : texts)
        _errorRows->addWidget(errorRow(text, _errors));
    _errors->setVisible(!texts.isEmpty());
}

QStringList ChatComposer::errorTexts() const
{
    return _errorTexts;
}

// isVisible() is also false while a parent is hidden, so a submit is dropped then, as it is in
// voice mode or while sending.
void ChatComposer::submit()
{
    if (_send->isVisible() && _send->isEnabled())
        call(_callbacks.onSendMessage);
}

QCoro::Task<void> ChatComposer::paste()
{
    // The composer may be destroyed while the callback is awaited. The guarded pointer turns null
    // in that case, and it is tested before members are touched again.
    QPointer<ChatComposer> self(this);
    if (_callbacks.onPasteImage) {
        bool pasted = false;
        try {
            pasted = co_await _callbacks.onPasteImage();
        } catch (const std::exception &error) {
            // A failure leaves pasted false, so after logging the clipboard's text is still tried.
            qCWarning(lcVantrel).noquote() << "paste of images failed:" << error.what();
        }
        if (!self || pasted)
            co_return;
    }
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        co_return;
    _field->insertPastedText(text);
}

void ChatComposer::openMenu(QMenu *menu, QWidget *anchor)
{
    const QSize size = menu->sizeHint();
    // The menu opens above its button with a gap of 4 pixels. If that would start above global y =
    // 0, it goes below: a button at y = 100 and a menu 180 high give -84, so a 40 pixel button
    // puts it at 144.
    QPoint at = anchor->mapToGlobal(QPoint(0, -size.height() - 4));
    if (at.y() < 0)
        at = anchor->mapToGlobal(QPoint(0, anchor->height() + 4));
    // popup() returns at once, so the menu has to outlive this call; the builders keep it in a
    // member for that reason.
    menu->popup(at);
}

QMenu *ChatComposer::attachmentMenu()
{
    // The menu from the previous opening is still there after closing and is deleted here,
    // together with its actions.
    delete _attachmentMenu;
    const TransferStrings strings(_model.language);
    _attachmentMenu = new QMenu(this);
    _attachmentMenu->setObjectName(u"attachmentMenu"_s);
    const struct
    {
        IconKind icon;
        QString label;
        // A pointer to the member, not a copy of the callback: it is looked up when the entry is
        // chosen, so callbacks replaced in the meantime take effect.
        std::function<void()> ChatComposer::Callbacks::*callback;
    } entries[] = {
        {IconKind::file, strings.sendFiles(), &Callbacks::onSendFile},
        {IconKind::folder, strings.sendFolder(), &Callbacks::onSendFolder},
        {IconKind::image, strings.sendImage(), &Callbacks::onSendImage},
        {IconKind::videocam, strings.sendVideo(), &Callbacks::onSendVideo},
        {IconKind::screen, strings.sendScreenshot(), &Callbacks::onSendScreenshot},
    };
    for (const auto &entry : entries) {
        QAction *action =
            _attachmentMenu->addAction(makeIcon(entry.icon, Theme::text(), 18), entry.label);
        // Copied for the lambda, because the entries array is gone by the time the action fires.
        const auto member = entry.callback;
        connect(action, &QAction::triggered, this, [this, member] { call(_callbacks.*member); });
    }
    return _attachmentMenu;
}

QMenu *ChatComposer::kindMenu()
{
    delete _kindMenu;
    const TransferStrings strings(_model.language);
    _kindMenu = new QMenu(this);
    _kindMenu->setObjectName(u"kindMenu"_s);
    const struct
    {
        IconKind icon;
        QString label;
        MessageKind kind;
    } entries[] = {{IconKind::lines, strings.text(), MessageKind::text},
                   {IconKind::link, strings.link(), MessageKind::link},
                   {IconKind::mic, strings.voice(), MessageKind::audio}};
    const MessageKind current =
        _model.messageKind == MessageKind::link || _model.messageKind == MessageKind::audio
            ? _model.messageKind
            : MessageKind::text;
    for (const auto &entry : entries) {
        QAction *action =
            _kindMenu->addAction(makeIcon(entry.icon, Theme::text(), 18), entry.label);
        action->setCheckable(true);
        // Choosing an entry toggles its own check mark, but the next opening rebuilds the menu, so
        // the mark follows the model even if the owner refuses the change.
        action->setChecked(entry.kind == current);
        if (entry.kind == MessageKind::audio)
            action->setEnabled(_model.hasTarget() && !_model.isSendingFiles);
        const MessageKind kind = entry.kind;
        // call() takes callbacks without arguments, so the test for an unset one is made here.
        connect(action, &QAction::triggered, this, [this, kind] {
            if (_callbacks.onKindChanged)
                _callbacks.onKindChanged(kind);
        });
    }
    return _kindMenu;
}

QMenu *ChatComposer::stickerMenu()
{
    delete _stickerMenu;
    _stickerMenu = new QMenu(this);
    _stickerMenu->setObjectName(u"stickerMenu"_s);
    QFont font = Theme::font(TextStyle::display);
    font.setPixelSize(28);
    // The emoji family comes first and the theme's own family remains as the fallback.
    font.setFamilies({u"Noto Color Emoji"_s, font.family()});
    _stickerMenu->setFont(font);
    _stickerMenu->setStyleSheet(u"QMenu::item { padding: 6px 28px; }"_s);
    for (const QString &sticker : stickers()) {
        QAction *action = _stickerMenu->addAction(sticker);
        action->setFont(font);
        // The sticker is captured by value, so the handler sends the exact string that its entry
        // shows.
        connect(action, &QAction::triggered, this, [this, sticker] {
            if (_callbacks.onSendSticker)
                _callbacks.onSendSticker(sticker);
        });
    }
    return _stickerMenu;
}

} // namespace vantrel
