/*
 * Builds a dialog around a QR code and keeps the code, the repeated text and the expiry line in
 * step with one string, _qrData. The constructor creates the widgets the options ask for, then
 * showData fills in the string and fitToWindow sizes everything from the parent's window. A resize
 * of that window runs fitToWindow again, which also rearranges the buttons. refreshInvite awaits
 * new text from the caller's callback, stores it and calls showData, while _isRefreshing blocks a
 * second run.
 */
#include "presentation/dashboard/links/connection_qr_dialog.h"

#include "platform/async.h"
#include "presentation/dashboard/links/link_rules.h"
#include "presentation/kit/dialog_pieces.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/elided_label.h"
#include "presentation/kit/qr_code_view.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/kit/theme.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int kMargin = 24;
constexpr int kValueLines = 4;

// Keeps a button's label within its width, cut with an ellipsis; the whole
// label stays in the tooltip.
class ElidedButtonLabel : public QObject
{
public:
    // The button is the parent of this object, so both are destroyed together and _button stays
    // valid for as long as the filter runs.
    ElidedButtonLabel(QPushButton *button, QString label)
        : QObject(button), _button(button), _label(std::move(label))
    {
        button->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The text is cut from _label each time, not from the button's current text, so a button
        // that grows again gets its full label back.
        if (watched == _button && event->type() == QEvent::Resize) {
            const int iconRoom = _button->icon().isNull() ? 0 : _button->iconSize().width() + 8;
            const int room = std::max(0, _button->width() - iconRoom - 2 * Theme::spaceL);
            _button->setText(_button->fontMetrics().elidedText(_label, Qt::ElideRight, room));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPushButton *_button;
    QString _label;
};

// The width a button needs to show its whole label (kept in its tooltip).
int fullLabelWidth(const QPushButton *button)
{
    // This must use the same icon room and padding as ElidedButtonLabel, or a row could count as
    // fitting while its labels are cut. The label is read from the tooltip because the button's
    // own text may already be shortened.
    const int iconRoom = button->icon().isNull() ? 0 : button->iconSize().width() + 8;
    return button->fontMetrics().horizontalAdvance(button->toolTip()) + iconRoom +
           2 * Theme::spaceL;
}

QPushButton *actionButton(const QString &name, const QString &label, IconKind icon,
                          SceneButtonStyle style, QWidget *parent)
{
    QPushButton *button = makePushButton(label, icon, style, parent);
    button->setObjectName(name);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one of them.
    button->setAutoDefault(false);
    button->setToolTip(label);
    // Ignored makes the layout disregard the label's width, so a long label cannot widen its
    // column; the button takes the width it is given and the resize cuts the text.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    new ElidedButtonLabel(button, label);
    return button;
}

} // namespace

int ConnectionQrDialog::qrSide(const QSize &window, bool hasMainCopy)
{
    // For a 1280 by 720 window without a main copy button the bound is 360 and so is the side, as
    // 720 - 96 = 624 is larger. With the button, 720 - 560 = 160 is raised to 180. The lower limit
    // of 180 also keeps the bound from falling below the minimum in the next clamp, which
    // std::clamp requires.
    const int bound = std::clamp(window.height() - (hasMainCopy ? 560 : 360), 180, 420);
    return std::clamp(std::min(window.width(), window.height()) - 96, 180, bound);
}

// _options is declared before _qrData and so is filled first. The initial text has to come from
// the member, because the parameter has been moved from by then.
ConnectionQrDialog::ConnectionQrDialog(Options options, QWidget *parent)
    : QDialog(parent), _options(std::move(options)), _qrData(_options.initialData)
{
    setObjectName(u"connectionQrDialog"_s);
    setWindowTitle(_options.title);

    // Created without a parent; the scroll area takes ownership in setWidget below.
    _content = new QWidget;
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(kMargin, 20, kMargin, 8);
    column->setSpacing(0);

    auto *title = new ElidedLabel(_content);
    title->setObjectName(u"title"_s);
    title->setFont(Theme::font(TextStyle::title));
    title->setFullText(_options.title);
    column->addWidget(title);
    column->addSpacing(Theme::spaceL);

    _qr = new QrCodeView(_content);
    _qr->setObjectName(u"qrCode"_s);
    column->addWidget(_qr, 0, Qt::AlignHCenter);
    column->addSpacing(Theme::spaceM);

    // Without a caption _linkValue stays null, which showData checks before writing to it.
    if (_options.linkLabel) {
        QWidget *panel = tintedPanel(u"qrValuePanel"_s, _content);
        auto *rows = new QVBoxLayout(panel);
        rows->setContentsMargins(Theme::spaceM, Theme::spaceS, Theme::spaceM, Theme::spaceS);
        rows->setSpacing(Theme::spaceXs);
        auto *caption =
            dialogLabel(*_options.linkLabel, TextStyle::small, Theme::mutedText(), panel);
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        rows->addWidget(caption);
        // A link has no spaces to wrap at: it wraps anywhere, in at most four lines.
        _linkValue = new QPlainTextEdit(panel);
        _linkValue->setObjectName(u"qrValue"_s);
        _linkValue->setReadOnly(true);
        _linkValue->setFrameShape(QFrame::NoFrame);
        _linkValue->setWordWrapMode(QTextOption::WrapAnywhere);
        _linkValue->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _linkValue->setFont(Theme::font(TextStyle::small));
        _linkValue->setStyleSheet(
            u"QPlainTextEdit { background: transparent; color: %1; }"_s.arg(Theme::text().name()));
        // Four lines plus the document's margin above and below and 2 spare: a line spacing of 16
        // and a margin of 4 give 64 + 8 + 2 = 74. Longer text scrolls inside the field.
        _linkValue->setFixedHeight(kValueLines * _linkValue->fontMetrics().lineSpacing() +
                                   2 * int(_linkValue->document()->documentMargin()) + 2);
        rows->addWidget(_linkValue);
        column->addWidget(panel);
        column->addSpacing(10);
    }

    // The row is built in every case, and showData decides whether it is visible, since refreshed
    // text may gain or lose an expiry.
    _expiryRow = new QWidget(_content);
    _expiryRow->setObjectName(u"expiryRow"_s);
    auto *expiry = new QHBoxLayout(_expiryRow);
    expiry->setContentsMargins(0, 0, 0, 0);
    expiry->setSpacing(Theme::spaceXs);
    expiry->addStretch();
    auto *clock = new QLabel(_expiryRow);
    clock->setPixmap(makeIcon(IconKind::schedule, Theme::mutedText(), 16).pixmap(16, 16));
    expiry->addWidget(clock);
    _expiry = new QLabel(_expiryRow);
    _expiry->setObjectName(u"expiry"_s);
    // Keeps Qt from guessing that the caller's text is rich text and interpreting markup in it.
    _expiry->setTextFormat(Qt::PlainText);
    QFont expiryFont = Theme::font(TextStyle::small);
    expiryFont.setBold(true);
    _expiry->setFont(expiryFont);
    _expiry->setStyleSheet(u"color: %1;"_s.arg(Theme::mutedText().name()));
    expiry->addWidget(_expiry);
    expiry->addStretch();
    column->addWidget(_expiryRow);
    column->addSpacing(10);

    QWidget *endpointBox = tintedPanel(u"endpointPanel"_s, _content);
    auto *endpointRow = new QVBoxLayout(endpointBox);
    endpointRow->setContentsMargins(Theme::spaceM, Theme::spaceS, Theme::spaceM, Theme::spaceS);
    auto *endpoint =
        dialogLabel(_options.endpointText, TextStyle::title, Theme::text(), endpointBox);
    endpoint->setObjectName(u"endpointText"_s);
    endpoint->setAlignment(Qt::AlignCenter);
    endpoint->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Long links break anywhere rather than widening the dialog.
    endpoint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    endpointRow->addWidget(endpoint);
    column->addWidget(endpointBox);
    if (!_options.hint.trimmed().isEmpty()) {
        column->addSpacing(10);
        auto *hint = dialogLabel(_options.hint, TextStyle::small, Theme::mutedText(), _content);
        hint->setObjectName(u"hint"_s);
        hint->setAlignment(Qt::AlignCenter);
        column->addWidget(hint);
    }
    column->addStretch();

    auto *scroll = new QScrollArea(this);
    scroll->setWidget(_content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    _content->setAutoFillBackground(false);

    _actions = new QGridLayout;
    _actions->setContentsMargins(kMargin, 8, kMargin, 16);
    _actions->setHorizontalSpacing(Theme::spaceS);
    _actions->setVerticalSpacing(Theme::spaceS);
    // With a main copy button there are two rows: copy link with the optional refresh, then copy
    // address with close. Without it there is one row and no refresh button, even if onRefresh is
    // set, and close becomes the filled button.
    if (_options.onCopyLink) {
        auto *copyLink =
            actionButton(u"copyLink"_s, _options.copyLinkLabel.value_or(_options.copyAddressLabel),
                         IconKind::link, SceneButtonStyle::filled, this);
        // _qrData is read at the click, so after a refresh the new text is what gets copied.
        connect(copyLink, &QPushButton::clicked, this, [this] {
            if (_options.onCopyLink)
                _options.onCopyLink(this, _qrData);
        });
        // Without a refresh button the main copy takes the whole row.
        _actionRows.append(QList<QPushButton *>{copyLink});
        if (_options.onRefresh) {
            _refresh =
                actionButton(u"refresh"_s, _options.refreshLabel.value_or(u"Refresh invite"_s),
                             IconKind::refresh, SceneButtonStyle::outlined, this);
            connect(_refresh, &QPushButton::clicked, this,
                    [this] { spawn(refreshInvite(), u"refresh invite"_s); });
            _actionRows.last().append(_refresh);
        }
        auto *copyAddress = actionButton(u"copyAddress"_s, _options.copyAddressLabel,
                                         IconKind::copy, SceneButtonStyle::outlined, this);
        connect(copyAddress, &QPushButton::clicked, this, [this] {
            if (_options.onCopyAddress)
                _options.onCopyAddress(this);
        });
        auto *close = actionButton(u"close"_s, _options.closeLabel, IconKind::none,
                                   SceneButtonStyle::text, this);
        connect(close, &QPushButton::clicked, this, &QDialog::accept);
        _actionRows.append(QList<QPushButton *>{copyAddress, close});
    } else {
        auto *copyAddress = actionButton(u"copyAddress"_s, _options.copyAddressLabel,
                                         IconKind::copy, SceneButtonStyle::text, this);
        connect(copyAddress, &QPushButton::clicked, this, [this] {
            if (_options.onCopyAddress)
                _options.onCopyAddress(this);
        });
        auto *close = actionButton(u"close"_s, _options.closeLabel, IconKind::none,
                                   SceneButtonStyle::filled, this);
        connect(close, &QPushButton::clicked, this, &QDialog::accept);
        _actionRows.append(QList<QPushButton *>{copyAddress, close});
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scroll, 1);
    layout->addLayout(_actions);

    // The top-level window is watched, not the direct parent, because windowSize measures that
    // same window.
    if (parentWidget())
        parentWidget()->window()->installEventFilter(this);
    // The texts and the expiry row's visibility affect the content's height, so they are set
    // before it is measured.
    showData();
    fitToWindow();
}

void ConnectionQrDialog::arrangeActions(int width)
{
    // The width one button gets in a shared row. A dialog 368 wide with a spacing of 8 gives (368
    // - 48 - 8) / 2 = 156.
    const int half = (width - 2 * kMargin - _actions->horizontalSpacing()) / 2;
    bool stacked = false;
    for (const QList<QPushButton *> &row : std::as_const(_actionRows)) {
        for (const QPushButton *button : row) {
            // One label that is too wide stacks the buttons of every row, so the rows stay alike.
            // A button alone in its row is not tested, as it spans the full width anyway.
            if (row.size() > 1 && fullLabelWidth(button) > half)
                stacked = true;
        }
    }
    // Empties the grid before refilling it. Deleting a layout item does not delete its button,
    // which belongs to the dialog.
    while (QLayoutItem *item = _actions->takeAt(0))
        delete item;
    int at = 0;
    for (const QList<QPushButton *> &row : std::as_const(_actionRows)) {
        if (row.size() == 2 && !stacked) {
            _actions->addWidget(row[0], at, 0);
            // The row number advances after the second button, so both share one row. Buttons
            // placed singly below span both columns and take a row each.
            _actions->addWidget(row[1], at++, 1);
            continue;
        }
        for (QPushButton *button : row)
            _actions->addWidget(button, at++, 0, 1, 2);
    }
}

QSize ConnectionQrDialog::windowSize() const
{
    // Without a parent the screen's available area stands in for the window, and a fixed size is
    // used if there is no screen either.
    if (parentWidget())
        return parentWidget()->window()->size();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableSize() : QSize(1280, 720);
}

void ConnectionQrDialog::fitToWindow()
{
    const QSize window = windowSize();
    const int side = qrSide(window, bool(_options.onCopyLink));
    _qr->setSide(side);
    _qr->setFixedSize(side, side);
    // Everything in the column is as wide as the code; the buttons need room
    // of their own on small codes.
    const int width = std::max(side, 320) + 2 * kMargin;
    // The width must be set before the height is measured, because wrapped labels grow taller as
    // they get narrower. A code of 180 gives 320 + 48 = 368, and one of 420 gives 468.
    _content->setFixedWidth(width);
    setFixedWidth(width);
    arrangeActions(width);
    // Wrapped texts are measured at the column's width.
    QLayout *column = _content->layout();
    const int content = column->hasHeightForWidth() ? column->totalHeightForWidth(width)
                                                    : _content->sizeHint().height();
    // The 120 leaves room for the buttons below the scroll area. With content of 700 in a window
    // 720 high, 820 is cut to 672 and the rest scrolls; the cap itself does not drop below 240.
    const int height = std::min(content + 120, std::max(240, window.height() - 48));
    // As tall as the content and the buttons need, within the window.
    setMinimumHeight(height);
    resize(width, height);
}

bool ConnectionQrDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Reacts to the parent's window and not to the dialog, so the resize done in fitToWindow does
    // not start another round.
    if (event->type() == QEvent::Resize && parentWidget() && watched == parentWidget()->window())
        fitToWindow();
    return QDialog::eventFilter(watched, event);
}

void ConnectionQrDialog::showData()
{
    _qr->setText(_qrData);
    if (_linkValue)
        _linkValue->setPlainText(_qrData);
    std::optional<QDateTime> expiry;
    // The row needs both a builder and an expiry found in the link. An expiry is looked up only
    // when the builder exists, so the call to the builder below cannot meet an empty function.
    if (_options.expiryLabelBuilder)
        expiry = connectionLinkExpiry(_qrData);
    _expiryRow->setVisible(expiry.has_value());
    _expiry->setText(expiry ? _options.expiryLabelBuilder(*expiry) : QString());
}

void ConnectionQrDialog::applyRefreshing()
{
    // refreshInvite is public and can run with onRefresh set but no refresh button.
    if (!_refresh)
        return;
    _refresh->setEnabled(!_isRefreshing);
    setButtonBusy(_refresh, _isRefreshing, IconKind::refresh, Theme::brand());
}

QCoro::Task<void> ConnectionQrDialog::refreshInvite()
{
    // A call during a running refresh ends at once, without an error and without waiting for the
    // first. The flag is set before the first co_await, so no second call can slip in between.
    if (!_options.onRefresh || _isRefreshing)
        co_return;
    // The dialog may be destroyed while the coroutine is suspended. The QPointer then turns null,
    // and no member may be touched after the co_await without checking it.
    QPointer<ConnectionQrDialog> self(this);
    _isRefreshing = true;
    applyRefreshing();
    // The callback may outlive the dialog's options: hold a copy.
    const auto refresh = _options.onRefresh;
    std::exception_ptr failure;
    try {
        auto next = refresh();
        const QString data = co_await std::move(next);
        if (self) {
            _qrData = data;
            showData();
            if (_options.refreshedMessage)
                showSnackBar(this, *_options.refreshedMessage);
        }
    } catch (...) {
        // The exception is kept so that the busy state is cleared after success and failure alike.
        // _qrData is assigned only once the new text has arrived, so a failed callback leaves the
        // old code in place.
        failure = std::current_exception();
    }
    if (self) {
        _isRefreshing = false;
        applyRefreshing();
    }
    // Passed on even when the dialog is gone, so whoever awaits the task still learns of the
    // failure.
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace vantrel
