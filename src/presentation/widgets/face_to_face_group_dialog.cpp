/*
 * Builds the group dialog and keeps it in step with the controller that holds the session and the
 * participants. State flows one way: the controller's signal, a change in the application
 * controller or the dialog's own actions lead to refresh(), which copies session, participants,
 * error and creating flag into the widgets. createGroup() is a coroutine that waits for the
 * controller, stores the group and accepts the dialog. Finishing the dialog disposes the
 * controller, and showFaceToFaceGroupDialog() hands the stored group to its caller.
 */
#include "presentation/widgets/face_to_face_group_dialog.h"

#include "platform/async.h"
#include "presentation/kit/dialog_pieces.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/elided_label.h"
#include "presentation/kit/qr_code_view.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/kit/theme.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int kMaxWidth = 620;
constexpr int kTileHeight = 72;
// Space the dialog leaves to the window's edges on each side.
constexpr int kWindowInset = 24;

QLabel *iconLabel(IconKind icon, int size, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(makeIcon(icon, color, size).pixmap(size, size));
    // The fixed size keeps a layout from stretching the label beyond its icon.
    label->setFixedSize(size, size);
    return label;
}

// A tinted rounded box with a muted icon and a text.
QWidget *notice(IconKind icon, const QString &text, const QString &name, QWidget *parent)
{
    QWidget *box = tintedPanel(name, parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(Theme::spaceM, Theme::spaceS, Theme::spaceM, Theme::spaceS);
    row->setSpacing(Theme::spaceS);
    row->addWidget(iconLabel(icon, 18, Theme::mutedText(), box), 0, Qt::AlignTop);
    row->addWidget(dialogLabel(text, TextStyle::small, Theme::text(), box), 1);
    return box;
}

QWidget *participantTile(const RemoteDevice &device, QWidget *parent)
{
    auto *tile = new QWidget(parent);
    // The device id in the object name lets a single row be found among its siblings.
    tile->setObjectName(u"participant-"_s + device.id);
    // Rows and their dividers fit the box inside its border.
    tile->setFixedHeight(kTileHeight - 2);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(Theme::spaceL, 0, Theme::spaceL, 0);
    row->setSpacing(Theme::spaceM);
    auto *avatar = new QLabel(device.avatarEmoji, tile);
    // Without this QLabel would guess the format, and an avatar text that looks like markup would
    // be rendered as such.
    avatar->setTextFormat(Qt::PlainText);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(40, 40);
    avatar->setFont(Theme::font(TextStyle::title));
    // HexArgb writes the alpha channel as well, which the default name() leaves out.
    avatar->setStyleSheet(u"background: %1; border-radius: 20px;"_s.arg(
        Theme::brandTint(0.12).name(QColor::HexArgb)));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new ElidedLabel(tile);
    name->setObjectName(u"name"_s);
    name->setFont(Theme::font(TextStyle::label, QFont::Bold));
    name->setFullText(device.name);
    auto *details = new ElidedLabel(tile);
    details->setObjectName(u"details"_s);
    details->setFont(Theme::font(TextStyle::small));
    details->setStyleSheet(u"color: %1;"_s.arg(Theme::secondaryText().name()));
    // Reads as platform, a dot, then host and port joined by a colon; the label shortens it when
    // the row is too narrow.
    details->setFullText(device.platform + u" · "_s + device.host + u':' +
                         QString::number(device.port));
    // The stretches above and below keep the two lines together in the middle of the row's fixed
    // height.
    texts->addStretch();
    texts->addWidget(name);
    texts->addWidget(details);
    texts->addStretch();
    row->addWidget(avatar);
    row->addLayout(texts, 1);
    return tile;
}

} // namespace

// Members are initialised in the order the header declares them, so _options has to stay declared
// before _controller, which takes its clock from there. The controller is a child of the dialog
// and is deleted with it.
FaceToFaceGroupDialog::FaceToFaceGroupDialog(FaceToFaceAppController &app, TransferStrings strings,
                                             QString groupName, Options options, QWidget *parent)
    : QDialog(parent), _strings(strings), _options(std::move(options)),
      _controller(_options.clock ? new FaceToFaceGroupController(app, _options.clock, this)
                                 : new FaceToFaceGroupController(app, this))
{
    setObjectName(u"faceToFaceGroupDialog"_s);
    setWindowTitle(strings.faceToFaceGroupInviteTitle());
    setMaximumWidth(kMaxWidth);
    // copyInvite() uses the clipboard without testing it, so an option left empty is filled in
    // here.
    if (!_options.clipboard)
        _options.clipboard = LocalFileActions::platform()->clipboard;

    // Has no parent at first; the scroll area takes ownership when the page is set on it near the
    // end of the constructor.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 8);
    column->setSpacing(Theme::spaceM);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(Theme::spaceM);
    auto *badge = new QLabel(content);
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(makeIcon(IconKind::group, Theme::brand(), 22).pixmap(22, 22));
    badge->setStyleSheet(u"background: %1; border-radius: 20px;"_s.arg(
        Theme::brandTint(0.12).name(QColor::HexArgb)));
    auto *title = new ElidedLabel(content);
    title->setFont(Theme::font(TextStyle::title));
    title->setFullText(strings.faceToFaceGroupInviteTitle());
    titleRow->addWidget(badge);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    // The invitation: QR code, join code, expiry, refresh and copy, the text itself.
    _invitePanel = new QWidget(content);
    _invitePanel->setObjectName(u"invitePanel"_s);
    auto *invite = new QVBoxLayout(_invitePanel);
    invite->setContentsMargins(0, 0, 0, 0);
    invite->setSpacing(Theme::spaceS);
    _qr = new QrCodeView(_invitePanel);
    invite->addWidget(_qr, 0, Qt::AlignHCenter);
    QWidget *codeBox = tintedPanel(u"joinCodePanel"_s, _invitePanel);
    auto *code = new QVBoxLayout(codeBox);
    code->setContentsMargins(Theme::spaceL, Theme::spaceM, Theme::spaceL, Theme::spaceM);
    code->setSpacing(Theme::spaceXs);
    auto *codeTitle =
        dialogLabel(strings.faceToFaceGroupJoinCode(), TextStyle::label, Theme::text(), codeBox);
    codeTitle->setAlignment(Qt::AlignHCenter);
    _joinCode = new QLabel(codeBox);
    _joinCode->setObjectName(u"joinCode"_s);
    QFont digits = Theme::font(TextStyle::display, QFont::ExtraBold);
    // The pixel size replaces whatever size the theme's font came with.
    digits.setPixelSize(34);
    digits.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    _joinCode->setFont(digits);
    _joinCode->setAlignment(Qt::AlignHCenter);
    // Lets the code be selected and copied by hand, apart from the copy button, which takes the
    // whole invitation.
    _joinCode->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *codeHint = dialogLabel(strings.faceToFaceGroupJoinCodeHint(), TextStyle::small,
                                 Theme::secondaryText(), codeBox);
    codeHint->setAlignment(Qt::AlignHCenter);
    code->addWidget(codeTitle);
    code->addWidget(_joinCode);
    code->addWidget(codeHint);
    invite->addWidget(codeBox);
    auto *expiryRow = new QHBoxLayout;
    expiryRow->addStretch();
    expiryRow->addWidget(iconLabel(IconKind::schedule, 18, Theme::mutedText(), _invitePanel));
    _expiry = new QLabel(_invitePanel);
    _expiry->setObjectName(u"expiry"_s);
    _expiry->setFont(Theme::font(TextStyle::small));
    expiryRow->addWidget(_expiry);
    expiryRow->addStretch();
    invite->addLayout(expiryRow);
    auto *inviteButtons = new QHBoxLayout;
    inviteButtons->addStretch();
    _refresh = makePushButton(strings.refreshGroupInvite(), IconKind::refresh,
                              SceneButtonStyle::outlined, _invitePanel);
    _refresh->setObjectName(u"refreshInvite"_s);
    _copy = makePushButton(strings.copyGroupInvite(), IconKind::link, SceneButtonStyle::filled,
                           _invitePanel);
    _copy->setObjectName(u"copyInvite"_s);
    for (QPushButton *button : {_refresh, _copy}) {
        // A push button in a QDialog is auto-default unless told otherwise, so Enter could press
        // it by accident.
        button->setAutoDefault(false);
        inviteButtons->addWidget(button);
    }
    inviteButtons->addStretch();
    invite->addLayout(inviteButtons);
    // A link has no spaces to wrap at: it wraps anywhere, in at most three lines.
    _inviteText = new QPlainTextEdit(_invitePanel);
    _inviteText->setObjectName(u"inviteText"_s);
    _inviteText->setReadOnly(true);
    _inviteText->setFrameShape(QFrame::NoFrame);
    _inviteText->setWordWrapMode(QTextOption::WrapAnywhere);
    _inviteText->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _inviteText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _inviteText->setFont(Theme::font(TextStyle::caption));
    _inviteText->setStyleSheet(
        u"QPlainTextEdit { background: transparent; color: %1; }"_s.arg(Theme::mutedText().name()));
    // Three lines, the document's margin above and below, and 2 pixels to spare: with a line
    // spacing of 15 and a margin of 4 that is 45 + 8 + 2 = 55. The font has to be set before this,
    // as the line spacing is read from it.
    _inviteText->setFixedHeight(3 * _inviteText->fontMetrics().lineSpacing() +
                                2 * int(_inviteText->document()->documentMargin()) + 2);
    invite->addWidget(_inviteText);
    column->addWidget(_invitePanel);

    column->addWidget(
        notice(IconKind::hotspot, strings.faceToFaceGroupHint(), u"nearbyHint"_s, content));
    column->addWidget(notice(IconKind::cloudOff, strings.faceToFaceGroupLanOnlyHint(),
                             u"lanOnlyHint"_s, content));

    QWidget *hotspot = tintedPanel(u"hotspotPanel"_s, content);
    auto *hotspotColumn = new QVBoxLayout(hotspot);
    hotspotColumn->setContentsMargins(Theme::spaceM, Theme::spaceM, Theme::spaceM, Theme::spaceM);
    hotspotColumn->setSpacing(Theme::spaceXs);
    auto *hotspotTitle = new QHBoxLayout;
    hotspotTitle->setSpacing(Theme::spaceS);
    hotspotTitle->addWidget(iconLabel(IconKind::hotspot, 18, Theme::brand(), hotspot));
    hotspotTitle->addWidget(
        dialogLabel(strings.temporaryHotspotPairing(), TextStyle::label, Theme::text(), hotspot),
        1);
    hotspotColumn->addLayout(hotspotTitle);
    hotspotColumn->addWidget(dialogLabel(strings.temporaryHotspotPairingHint(), TextStyle::small,
                                         Theme::secondaryText(), hotspot));
    // Created empty; refresh() decides whether it is shown and with what text.
    _hotspotError = dialogLabel(QString(), TextStyle::small, Theme::error(), hotspot);
    _hotspotError->setObjectName(u"hotspotError"_s);
    hotspotColumn->addWidget(_hotspotError);
    column->addWidget(hotspot);

    auto *heading =
        dialogLabel(strings.confirmGroupMembers(), TextStyle::label, Theme::text(), content);
    column->addWidget(heading);
    _participants = new QScrollArea(content);
    _participants->setObjectName(u"participants"_s);
    _participants->setWidgetResizable(true);
    _participants->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _participants->setStyleSheet(
        u"QScrollArea#participants { border: 1px solid %1;"
        " border-radius: 12px; background: white; }"_s.arg(Theme::border().name()));
    auto *rows = new QWidget;
    rows->setObjectName(u"participantRows"_s);
    rows->setStyleSheet(u"#participantRows { background: transparent; }"_s);
    // Stops the viewport from painting a fill of its own over the area's rounded background.
    _participants->viewport()->setAutoFillBackground(false);
    _participantRows = new QVBoxLayout(rows);
    _participantRows->setContentsMargins(0, 0, 0, 0);
    _participantRows->setSpacing(0);
    _waiting = dialogLabel(strings.faceToFaceGroupWaiting(), TextStyle::body,
                           Theme::secondaryText(), rows);
    _waiting->setObjectName(u"waiting"_s);
    _waiting->setAlignment(Qt::AlignCenter);
    // The waiting label stays at index 0 of this layout for the dialog's whole life.
    // refreshParticipants() only hides or shows it and rebuilds what comes after it.
    _participantRows->addWidget(_waiting);
    _participants->setWidget(rows);
    column->addWidget(_participants);
    _status = dialogLabel(QString(), TextStyle::small, Theme::mutedText(), content);
    _status->setObjectName(u"status"_s);
    column->addWidget(_status);
    column->addStretch();

    // Everything but the two closing buttons scrolls, so Close and Create group stay in reach in a
    // low window.
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    _close = makePushButton(strings.close(), IconKind::none, SceneButtonStyle::text, this);
    _close->setObjectName(u"close"_s);
    _create = makePushButton(strings.createGroupWithMembers(), IconKind::groupAdd,
                             SceneButtonStyle::filled, this);
    _create->setObjectName(u"face-to-face-group-create"_s);
    for (QPushButton *button : {_close, _create})
        button->setAutoDefault(false);
    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(24, 8, 24, 16);
    actions->addStretch();
    actions->addWidget(_close);
    actions->addWidget(_create);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scroll, 1);
    layout->addLayout(actions);

    connect(_close, &QPushButton::clicked, this, &QDialog::reject);
    // createGroup() returns a task, so the click hands it to spawn() instead of waiting for it.
    connect(_create, &QPushButton::clicked, this,
            [this] { spawn(createGroup(), u"create face-to-face group"_s); });
    connect(_refresh, &QPushButton::clicked, this, &FaceToFaceGroupDialog::refreshInvite);
    connect(_copy, &QPushButton::clicked, this, &FaceToFaceGroupDialog::copyInvite);
    // Connected before the session starts, so a change reported during the start already reaches
    // the widgets.
    connect(_controller, &FaceToFaceGroupController::changed, this,
            &FaceToFaceGroupDialog::refresh);
    // The hotspot error lives on the application controller.
    _appSubscription = app.onChanged(this, [this] { refresh(); });
    // Any way of closing withdraws the invitation at once.
    connect(this, &QDialog::finished, _controller, &FaceToFaceGroupController::dispose);

    // A failed start leaves the dialog open: the text is kept in _error and shown in the status
    // line by refresh(), while the invitation panel appears only if the controller has a session.
    try {
        _controller->startSession(groupName);
    } catch (const std::exception &error) {
        _error = _strings.failureText(error);
    }
    // Has to come before the sizing below, because it decides which parts are visible and so what
    // the size hint is.
    refresh();
    const QSize window = windowSize();
    // At most 620 wide, and never wider than the window it opens from.
    const int width = std::clamp(window.width() - 2 * kWindowInset, 280, kMaxWidth);
    setMaximumWidth(width);
    // A scroll area caps its own size hint, so 200 is added to show more of the page, up to the
    // window's height less both insets: 672 for a window 720 high.
    resize(width, std::min(window.height() - 2 * kWindowInset, sizeHint().height() + 200));
    setMaximumHeight(std::max(200, window.height() - 2 * kWindowInset));
}

// The application controller's callback is cut first, so nothing it reports from here on reaches
// refresh(). After a normal close this is the second dispose() on the controller; it is here for a
// dialog destroyed without having finished.
FaceToFaceGroupDialog::~FaceToFaceGroupDialog()
{
    QObject::disconnect(_appSubscription);
    _controller->dispose();
}

QWidget *FaceToFaceGroupDialog::participantList() const
{
    return _participants;
}

// A window of 1280 by 720 gives 592, cut to 260; 360 by 640 gives 232; 300 by 600 gives 172,
// raised to 190.
int FaceToFaceGroupDialog::qrSideFor(const QSize &window)
{
    return std::clamp(std::min(window.width(), window.height()) - 128, 190, 260);
}

// One participant gives 88 rather than 72, three give 216, and four would need 288 but get 260,
// from where the list scrolls.
int FaceToFaceGroupDialog::participantListHeight(qsizetype participants)
{
    if (participants == 0)
        return kTileHeight;
    return std::clamp(int(participants) * kTileHeight, 88, 260);
}

// Measures the top-level window around the parent, not the parent widget itself, which may be only
// a part of it. Without a parent the screen's free area is used, and a fixed size when there is no
// screen.
QSize FaceToFaceGroupDialog::windowSize() const
{
    if (parentWidget())
        return parentWidget()->window()->size();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableSize() : QSize(1280, 720);
}

// Writes the whole state anew on each call, so it can be run at any time and as often as needed;
// the costly parts, the invitation text and the participant rows, are skipped when unchanged.
void FaceToFaceGroupDialog::refresh()
{
    const auto &session = _controller->session();
    _invitePanel->setVisible(session.has_value());
    if (session) {
        _qr->setSide(qrSideFor(windowSize()));
        _qr->setText(session->invitePayload);
        _joinCode->setText(session->joinCode);
        // The expiry is converted to this device's time zone and shown as hours and minutes, such
        // as 14:05.
        _expiry->setText(_strings.connectionInviteExpiresAt(
            session->expiresAt.toLocalTime().toString(u"HH:mm"_s)));
        // Setting the text again would drop the user's selection and scroll position, so it is
        // replaced only when the invitation differs.
        if (_inviteText->toPlainText() != session->invitePayload) {
            _inviteText->setPlainText(session->invitePayload);
            QTextCursor all(_inviteText->document());
            all.select(QTextCursor::Document);
            QTextBlockFormat centred;
            centred.setAlignment(Qt::AlignHCenter);
            // New plain text comes with the default alignment, so centring is merged into its
            // blocks after each replacement.
            all.mergeBlockFormat(centred);
        }
    }
    // The option may be left unset, which counts as no error.
    const std::optional<QString> hotspotError =
        _options.hotspotError ? _options.hotspotError() : std::nullopt;
    // A text of nothing but spaces counts as no error too.
    const bool showHotspotError = hotspotError && !hotspotError->trimmed().isEmpty();
    _hotspotError->setVisible(showHotspotError);
    // The error is the platform's own sentence (the controller logged it).
    if (showHotspotError)
        _hotspotError->setText(_strings.localOnlyHotspotStopFailed());
    refreshParticipants();
    const bool waiting = _controller->participants().isEmpty();
    // An error takes the place of the hint that explains why Create group is disabled; the two
    // share one line.
    if (_error) {
        _status->setText(*_error);
        _status->setStyleSheet(u"color: %1;"_s.arg(Theme::error().name()));
    } else {
        _status->setText(waiting ? _strings.faceToFaceGroupCreateDisabled() : QString());
        _status->setStyleSheet(u"color: %1;"_s.arg(Theme::mutedText().name()));
    }
    // An empty line is hidden so that it leaves no gap in the column.
    _status->setVisible(!_status->text().isEmpty());
    _close->setEnabled(!_isCreating);
    // While a group is being made the button stays disabled whatever the controller allows, so a
    // second click cannot start another one.
    _create->setEnabled(_controller->canCreateGroup() && !_isCreating);
    setButtonBusy(_create, _isCreating, IconKind::groupAdd, Theme::onBrand());
}

void FaceToFaceGroupDialog::refreshParticipants()
{
    const QList<FaceToFaceGroupParticipant> participants = _controller->participants();
    QList<QString> ids;
    for (const auto &participant : participants)
        ids.append(participant.device.id);
    // Set before the early return below: on the first refresh both id lists are empty and count as
    // equal, yet the waiting label still needs its height of 72.
    _participants->setFixedHeight(participantListHeight(participants.size()));
    // Only a change in the ids or their order rebuilds the rows; the other refreshes, such as
    // those for the creating flag, leave the widgets alone.
    if (ids == _shownParticipants)
        return;
    _shownParticipants = ids;
    // A handful of rows at most: rebuilt whole when someone joins.
    while (_participantRows->count() > 1) {
        QLayoutItem *item = _participantRows->takeAt(1);
        // For the stretch at the end widget() is null, and deleting null does nothing.
        delete item->widget();
        delete item;
    }
    _waiting->setVisible(participants.isEmpty());
    QWidget *rows = _participants->widget();
    for (qsizetype i = 0; i < participants.size(); ++i) {
        // Dividers go between rows only: three participants get two.
        if (i > 0)
            _participantRows->addWidget(makeThinDivider(rows));
        _participantRows->addWidget(participantTile(participants[i].device, rows));
    }
    // The stretch keeps the rows at the top when the list is higher than they are, as with one row
    // of 70 in a height of 88. It is left out while waiting, so the label can fill the height and
    // be centred in it.
    if (!participants.isEmpty())
        _participantRows->addStretch();
}

QCoro::Task<void> FaceToFaceGroupDialog::createGroup()
{
    // The button's state is not enough, since this method is public and can be called directly; a
    // call without a session, without participants or during another creation does nothing.
    if (!_controller->session() || _controller->participants().isEmpty() || _isCreating)
        co_return;
    // The dialog may be closed and deleted while the coroutine waits. These pointers turn null
    // when their object goes, which a plain pointer would not show.
    QPointer<FaceToFaceGroupDialog> self(this);
    QPointer<QWidget> host = parentWidget();
    // Raised before the first wait, so that refresh() disables both buttons and shows the busy
    // state while the work runs. The error of an earlier attempt is cleared at the same time.
    _isCreating = true;
    _error.reset();
    refresh();
    std::optional<GroupConversation> group;
    std::optional<QString> greetingFailure;
    std::optional<QString> failure;
    try {
        auto creating = _controller->createGroup(_strings.faceToFaceGroupCreatedMessage());
        group = co_await creating;
    } catch (const FaceToFaceGreetingFailed &error) {
        // The group exists: close with it rather than invite a second one.
        group = error.group();
        // The text is kept in a local variable because it is shown only after the dialog has
        // closed.
        greetingFailure = _strings.failureText(error);
    } catch (const std::exception &error) {
        failure = _strings.failureText(error);
    }
    // If the dialog was destroyed or hidden during the wait, there is nothing left to accept or to
    // refresh.
    if (!self || !isVisible())
        co_return;
    if (group) {
        // Stored before accept(), because closing is what leads the caller to read createdGroup().
        // The creating flag stays set on this path, so the closing dialog cannot start a second
        // group.
        _created = group;
        accept();
        // accept() has hidden the dialog by now, so the message goes to the parent widget if there
        // still is one.
        if (greetingFailure)
            showSnackBar(host ? host.data() : this, *greetingFailure);
        co_return;
    }
    // Nothing was created: the buttons are released, the dialog stays open with the reason in its
    // status line, and the user can try again.
    _isCreating = false;
    _error = failure;
    refresh();
}

// On success only the message is shown here; the new code and link reach the widgets through the
// controller's changed signal. A failure is stored first and then drawn, as refresh() reads it
// from _error.
void FaceToFaceGroupDialog::refreshInvite()
{
    try {
        _controller->refreshInvite();
        showSnackBar(this, _strings.groupInviteRefreshed());
    } catch (const std::exception &error) {
        _error = _strings.failureText(error);
        refresh();
    }
}

void FaceToFaceGroupDialog::copyInvite()
{
    const auto &session = _controller->session();
    if (!session)
        return;
    // Taken from the session and not from the text box, so the copy does not depend on what is
    // displayed there.
    _options.clipboard->putText(session->invitePayload);
    showSnackBar(this, _strings.copied());
}

// The strings, name and options are taken by value, so the coroutine keeps its own copies across
// the wait. The application controller is only referenced and has to outlive the dialog.
QCoro::Task<std::optional<GroupConversation>>
showFaceToFaceGroupDialog(QWidget *context, QString groupName, TransferStrings strings,
                          FaceToFaceAppController &app, FaceToFaceGroupDialog::Options options)
{
    auto reading = runDialogAndRead(
        new FaceToFaceGroupDialog(app, strings, std::move(groupName), std::move(options), context),
        [](FaceToFaceGroupDialog &closed) { return closed.createdGroup(); });
    co_return co_await reading;
}

} // namespace vantrel
