/*
 * Implements the dashboard's link work as coroutines started from entry points and panel
 * callbacks. A typical operation checks the dashboard, awaits a dialog, picker or LinkOperations
 * call, then checks a QPointer to itself before touching members again, because either object can
 * be destroyed while it waits. Results go back through the dashboard's state: isConnectingManually
 * and isSendingFiles act as busy flags, while manualConnectionError and fileError carry failures.
 * The text of a manual connection lives here in _manualText, and refreshPanels copies it with that
 * state into the card and the dialog's panel.
 */
#include "presentation/dashboard/links/link_actions.h"

#include "domain/connection/connection_payload.h"
#include "domain/connection/expired_connection_offer_error.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "presentation/dashboard/composer/composer_pickers.h"
#include "presentation/dashboard/dashboard_rules.h"
#include "presentation/dashboard/links/connection_qr_dialog.h"
#include "presentation/dashboard/links/link_rules.h"
#include "presentation/dashboard/links/manual_connection_panel.h"
#include "presentation/dashboard/pending_launch_files.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/kit/theme.h"
#include "presentation/widgets/local_file_actions.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// A failure whose sentence the composer shows as it stands.
class PlainFailure : public std::runtime_error
{
public:
    // toStdString encodes as UTF-8, so what() returns the translated sentence as UTF-8 bytes.
    explicit PlainFailure(const QString &text) : std::runtime_error(text.toStdString()) {}
};

} // namespace

LinkActions::Platform LinkActions::Platform::system()
{
    Platform platform;
    // Despite its name, this is the whole LocalFileActions platform: the text copying and the
    // folder chooser below both go through it.
    auto clipboard = LocalFileActions::platform();
    platform.putClipboardText = [clipboard](const QString &text) {
        clipboard->clipboard->putText(text);
    };
    platform.clipboardText = [] { return QGuiApplication::clipboard()->text(); };
    platform.chooseFiles = [picker = FilePicker::platform()](QWidget *context, bool imagesOnly) {
        return imagesOnly ? picker->pickImages(context) : picker->pickFiles(context);
    };
    platform.chooseFolder = [clipboard](QWidget *context) {
        return clipboard->chooseFolder(context);
    };
    // Kept in UTC because createConnectionInvitePayload adds the invite's lifetime to this time; a
    // test can put a fixed time here and get a predictable expiry.
    platform.now = [] { return QDateTime::currentDateTimeUtc(); };
    platform.newPassword = newShareLinkPassword;
    return platform;
}

LinkActions::LinkActions(TransferDashboard *dashboard, std::shared_ptr<LinkOperations> operations,
                         Platform platform)
    : QObject(dashboard), _dashboard(dashboard), _operations(std::move(operations)),
      _platform(std::move(platform))
{
    // The panel is wired before the dashboard receives it, and _panel is set before the first
    // refreshPanels, which fills it without waiting for a change signal.
    _panel = new ManualConnectionPanel;
    wirePanel(_panel);
    dashboard->setManualConnectionPanel(_panel);
    // The language follows the settings, which the dashboard reads on every change.
    connect(dashboard->source(), &DashboardSource::changed, this, &LinkActions::refreshPanels);
    refreshPanels();
}

// Each entry point holds a QPointer instead of a bare this, so calling one after the actions are
// gone does nothing. The coroutines are handed to spawn with a short label, since the caller of an
// entry point does not wait for them.
void LinkActions::bind(TransferDashboard::EntryPoints &points)
{
    const QPointer<LinkActions> self(this);
    // Returns nothing when the actions or the dashboard are gone, as well as when no local
    // endpoint is known. The two callers below can therefore use self without a check of their
    // own: a value proves it was alive.
    const auto endpoint = [self]() -> std::optional<QString> {
        if (!self || !self->_dashboard)
            return std::nullopt;
        return self->_dashboard->snapshot().localEndpoint;
    };
    points.copyLocalConnectionLink = [self, endpoint] {
        if (const auto known = endpoint())
            spawn(self->copyLocalConnectionLink(*known), u"copy connection link"_s);
    };
    points.showLocalQr = [self, endpoint] {
        if (const auto known = endpoint())
            spawn(self->showLocalQr(*known), u"connection QR"_s);
    };
    points.showWebQr = [self] {
        if (self)
            spawn(self->showWebQr(), u"browser upload QR"_s);
    };
    points.showWebDownloadQr = [self] {
        if (self)
            spawn(self->showWebDownloadQr(), u"browser download QR"_s);
    };
    points.showManualConnectionDialog = [self] {
        if (self)
            spawn(self->showManualConnectionDialog(), u"manual connection dialog"_s);
    };
    points.createPendingLaunchShareLink = [self] {
        if (self)
            spawn(self->createPendingLaunchShareLink(), u"share link"_s);
    };
}

bool LinkActions::dashboardShown() const
{
    // Hidden counts the same as destroyed here. Coroutines ask this after an await, before they
    // open a dialog or show a notice; they must check self first, since this is a member call.
    return _dashboard && _dashboard->isVisible();
}

TransferStrings LinkActions::strings() const
{
    // Falls back to English when the dashboard is gone, so callers get usable strings in either
    // case.
    return TransferStrings(_dashboard ? _dashboard->state().language : TransferLanguage::english);
}

// Serves both the permanent card and the dialog's panel. Their callbacks work on the same
// _manualText, so what is typed, pasted or cleared in one also reaches the other through
// refreshPanels. Only the dialog passes onClose; for the card it stays empty.
void LinkActions::wirePanel(ManualConnectionPanel *panel, std::function<void()> onClose)
{
    ManualConnectionPanel::Callbacks callbacks;
    callbacks.onClose = std::move(onClose);
    const QPointer<LinkActions> self(this);
    callbacks.onConnect = [self] {
        if (self)
            spawn(self->connectManually(), u"manual connection"_s);
    };
    callbacks.onPaste = [self] {
        if (self)
            self->pasteManualEndpoint();
    };
    callbacks.onClear = [self] {
        if (self)
            self->clearManualEndpoint();
    };
    callbacks.onTextEdited = [self](const QString &text) {
        if (!self)
            return;
        // Stored before the refresh, because refreshPanels writes _manualText into the panels and
        // would otherwise put the previous text back into the field being edited.
        self->_manualText = text;
        self->refreshPanels();
    };
    panel->setCallbacks(std::move(callbacks));
}

// Pushes one model to both panels. Call it after changing _manualText or the manual connection
// fields of the state, as the panels hold no link to either.
void LinkActions::refreshPanels()
{
    if (!_dashboard)
        return;
    const TransferDashboard::State &state = _dashboard->state();
    ManualConnectionPanel::Model model;
    model.text = _manualText;
    model.isConnecting = state.isConnectingManually;
    model.error = state.manualConnectionError;
    model.language = state.language;
    // _dialogPanel becomes null by itself when its dialog is destroyed, so with no dialog open
    // this loop reaches just the card.
    for (ManualConnectionPanel *panel : {_panel, _dialogPanel.data()}) {
        if (!panel)
            continue;
        // The one field that differs between the panels, so it is set anew in each round before
        // apply.
        model.asCard = panel == _panel;
        panel->apply(model);
    }
}

// --- Connection invites ------------------------------------------------------

QCoro::Task<QString> LinkActions::createConnectionInvitePayload(QString endpoint)
{
    // Both are copied before the first await. Nothing after it reads a member, so the invite can
    // still be finished when this object is destroyed meanwhile.
    const std::shared_ptr<LinkOperations> operations = _operations;
    const auto clock = _platform.now;
    if (operations->canCreateRemoteRoom()) {
        // Covers the call as well as the await: a failure thrown at once and one that arrives
        // later both lead on to the local offer.
        try {
            auto room = operations->createRemoteConnectionPayload();
            co_return co_await std::move(room);
        } catch (const std::exception &) {
            // The local offer stands in; the room server's trouble is not the user's.
            qCInfo(lcVantrel) << "room invite unavailable; the local offer stands in";
        }
    }
    // Second choice, used when no room can be created or creating one failed. Without a local
    // payload either, the bare endpoint is encoded with an expiry counted from now.
    if (const std::optional<QString> local = operations->localConnectionPayload())
        co_return *local;
    co_return ConnectionPayload::encodeEndpoint(endpoint, clock().addSecs(kInviteLifetimeSeconds));
}

QCoro::Task<void> LinkActions::showLocalQr(QString endpoint)
{
    QPointer<LinkActions> self(this);
    auto creating = createConnectionInvitePayload(endpoint);
    const QString invite = co_await std::move(creating);
    // The invite may have taken a while to create. self is tested first because dashboardShown and
    // strings read members.
    if (!self || !dashboardShown())
        co_return;
    const TransferStrings texts = strings();
    ConnectionQrDialog::Options options;
    options.title = texts.connectionQrTitle();
    options.endpointText = endpoint;
    options.initialData = invite;
    options.linkLabel = texts.connectionLink();
    options.copyLinkLabel = texts.copyConnectionLink();
    options.copyAddressLabel = texts.copyAddress();
    options.closeLabel = texts.close();
    options.hint = texts.connectionQrHint();
    options.refreshLabel = texts.refreshGroupInvite();
    options.refreshedMessage = texts.connectionInviteRefreshed();
    // An ordinary lambda that returns the task, not a coroutine: a missing self throws at the
    // call, while a failure in creating the invite surfaces when the task is awaited. Each refresh
    // runs the full choice between room, local offer and endpoint again.
    options.onRefresh = [self, endpoint]() -> QCoro::Task<QString> {
        if (!self)
            throw StateError(u"The dashboard is closed."_s);
        return self->createConnectionInvitePayload(endpoint);
    };
    // Captures the strings by value and so needs neither self nor the dashboard; the label keeps
    // the language the dialog was opened with.
    options.expiryLabelBuilder = [texts](const QDateTime &expiry) {
        return texts.connectionInviteExpiresAt(formatInviteExpiry(expiry));
    };
    // The link comes from the dialog instead of being captured, since a refresh can replace the
    // first invite. The address below never changes, so that one is captured.
    options.onCopyLink = [self](QWidget *dialog, const QString &link) {
        if (self)
            self->copyConnectionLinkFromDialog(dialog, link);
    };
    options.onCopyAddress = [self, endpoint](QWidget *dialog) {
        if (self)
            self->copyEndpointFromDialog(dialog, endpoint);
    };
    co_await showLinkDialog(new ConnectionQrDialog(std::move(options), _dashboard));
}

QCoro::Task<void> LinkActions::showLinkDialog(ConnectionQrDialog *dialog)
{
    auto closing = runDialogAndDispose(dialog);
    co_await std::move(closing);
}

QCoro::Task<void> LinkActions::copyLocalConnectionLink(QString endpoint)
{
    QPointer<LinkActions> self(this);
    auto creating = createConnectionInvitePayload(endpoint);
    const QString invite = co_await std::move(creating);
    if (!self)
        co_return;
    // The copy needs only this object, so it happens even if the dashboard was hidden meanwhile;
    // just the notice needs a visible dashboard.
    _platform.putClipboardText(invite);
    if (dashboardShown())
        showSnackBar(_dashboard, connectionLinkCopiedMessage(invite, strings()));
}

void LinkActions::copyConnectionLinkFromDialog(QWidget *dialog, const QString &link)
{
    copyWithNotice(dialog, link, connectionLinkCopiedMessage(link, strings()));
}

void LinkActions::copyEndpointFromDialog(QWidget *dialog, const QString &endpoint)
{
    copyWithNotice(dialog, endpoint, strings().addressCopied());
}

// --- Manual connection ---------------------------------------------------------

QCoro::Task<void> LinkActions::connectManually()
{
    // _manualText is passed by value, so edits made while connecting do not alter the text being
    // tried.
    return connectToEndpoint(_manualText);
}

// Shared by the panels and launch links. The outcome of the attempt is first collected in device
// or failure, and the state is changed after the try block, in one place for both results.
QCoro::Task<void> LinkActions::connectToEndpoint(QString text)
{
    if (!_dashboard || _dashboard->state().isConnectingManually)
        co_return;
    QPointer<LinkActions> self(this);
    // No await lies between the check above and this update, so a second start finds the flag
    // already set. The old error goes at the same time, so it does not stand beside a running
    // attempt.
    _dashboard->updateState([](TransferDashboard::State &state) {
        state.isConnectingManually = true;
        state.manualConnectionError.reset();
    });
    refreshPanels();
    std::optional<RemoteDevice> device;
    std::optional<ManualConnectFailure> failure;
    try {
        auto connecting = _operations->connectManually(text);
        device = co_await std::move(connecting);
    } catch (const std::exception &error) {
        // The exception is reduced to its kind here, which is all the code after the try block
        // needs; the log likewise gets the kind's number and not the text that was tried.
        failure = manualConnectFailureKind(error);
        qCInfo(lcVantrel).noquote() << "manual connection failed:" << int(*failure);
    }
    if (!self || !dashboardShown())
        co_return;
    if (device) {
        // Emptied on success only. After a failure the text stays in the field, ready to be
        // corrected and tried again.
        _manualText.clear();
        // The device's conversation opens in either layout, the device
        // selected in its list; the dialog has done its work and gives way to it.
        _dashboard->selectDevice(*device);
        // The dialog closes whichever way the connection was started, including a launch link that
        // succeeds while it is open.
        if (_dialogPanel) {
            if (auto *dialog = qobject_cast<QDialog *>(_dialogPanel->window()))
                dialog->accept();
        }
    } else if (failure) {
        const QString text = manualConnectErrorText(*failure, strings());
        _dashboard->updateState(
            [&](TransferDashboard::State &state) { state.manualConnectionError = text; });
        // An expired link gets a notice on top of the panel's error text. connectToLaunchPayload
        // relies on this and does not announce that case again.
        if (*failure == ManualConnectFailure::expired)
            showSnackBar(_dashboard, text);
    }
    _dashboard->updateState(
        [](TransferDashboard::State &state) { state.isConnectingManually = false; });
    refreshPanels();
}

void LinkActions::setManualEndpointText(QString text)
{
    if (!_dashboard)
        return;
    _manualText = std::move(text);
    _dashboard->updateState(
        [](TransferDashboard::State &state) { state.manualConnectionError.reset(); });
    refreshPanels();
}

QCoro::Task<void> LinkActions::connectToLaunchPayload(QString payload)
{
    if (!_dashboard)
        co_return;
    // Read before the await. If another attempt is running, connectToEndpoint returns at once, and
    // any error found afterwards would belong to that attempt and not to this payload.
    const bool starts = !_dashboard->state().isConnectingManually;
    QPointer<LinkActions> self(this);
    co_await connectToEndpoint(payload);
    // The wide layout shows the panel only in its dialog: a failed launch
    // link would otherwise go unnoticed there.
    if (!starts || !self || !dashboardShown() || !_dashboard->isWideLayout() || _dialogPanel)
        co_return;
    const std::optional<QString> error = _dashboard->state().manualConnectionError;
    // The expired case is left out because connectToEndpoint has already shown its notice; without
    // this test the user would see it twice.
    if (error && *error != strings().connectionLinkExpired())
        showSnackBar(_dashboard, *error);
}

void LinkActions::pasteManualEndpoint()
{
    // Surrounding whitespace is dropped, so a copied " abc" with a line break after it becomes
    // "abc". A clipboard with nothing else in it leaves the field and its error untouched.
    const QString text = _platform.clipboardText().trimmed();
    if (text.isEmpty() || !_dashboard)
        return;
    _manualText = text;
    _dashboard->updateState(
        [](TransferDashboard::State &state) { state.manualConnectionError.reset(); });
    refreshPanels();
}

void LinkActions::clearManualEndpoint()
{
    if (!_dashboard)
        return;
    _manualText.clear();
    _dashboard->updateState(
        [](TransferDashboard::State &state) { state.manualConnectionError.reset(); });
    refreshPanels();
}

QCoro::Task<void> LinkActions::showManualConnectionDialog()
{
    // _dialogPanel doubles as the sign that a dialog is open, so a second request is ignored. It
    // is a QPointer and resets when the panel is destroyed with its dialog, which allows the next
    // one.
    if (!_dashboard || _dialogPanel)
        co_return;
    auto *dialog = new QDialog(_dashboard);
    dialog->setObjectName(u"manualConnectionDialog"_s);
    dialog->setWindowTitle(strings().manualConnection());
    dialog->setMaximumWidth(440);
    dialog->resize(440, dialog->sizeHint().height());
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(Theme::spaceXl, 20, Theme::spaceXl, 20);
    // Must be set before refreshPanels below, which fills the new panel through this member with
    // the current text, error and language.
    _dialogPanel = new ManualConnectionPanel(dialog);
    // Closing rejects the dialog, while a successful connection accepts it. The panel is the
    // dialog's child, so the captured pointer is valid for as long as the panel exists.
    wirePanel(_dialogPanel, [dialog] { dialog->reject(); });
    layout->addWidget(_dialogPanel);
    refreshPanels();
    // Typing starts at once, in the field rather than on the close button.
    _dialogPanel->field()->setFocus();
    // The dialog does not own the attempt: closing it leaves a running connectToEndpoint going,
    // which then finds _dialogPanel null and skips the accept.
    co_await runDialogAndDispose(dialog);
}

// --- Browser links -------------------------------------------------------------

bool LinkActions::refuseWithoutReachableAddress()
{
    if (_operations->localWebEndpointReachableFromPeers())
        return false;
    const QString warning = strings().webEndpointLoopbackWarning();
    _dashboard->updateState([&](TransferDashboard::State &state) { state.fileError = warning; });
    return true;
}

void LinkActions::finishFileAction(const std::optional<QString> &failure)
{
    if (!dashboardShown())
        return;
    // Error and flag change in one update. Without a failure, fileError is left as it is rather
    // than cleared, because the operations reset it when they start.
    _dashboard->updateState([&](TransferDashboard::State &state) {
        if (failure)
            state.fileError = failure;
        state.isSendingFiles = false;
    });
}

void LinkActions::copyWithNotice(QWidget *dialog, const QString &text, const QString &notice)
{
    _platform.putClipboardText(text);
    // The text is on the clipboard by now; a dialog that has closed merely misses the notice.
    if (isStillShown(dialog))
        showSnackBar(dialog, notice);
}

ConnectionQrDialog::Options
LinkActions::browserLinkOptions(const QString &title, const QString &link, const QString &hint)
{
    const TransferStrings texts = strings();
    ConnectionQrDialog::Options options;
    options.title = title;
    options.endpointText = link;
    options.initialData = link;
    options.copyAddressLabel = texts.copyWebLink();
    options.closeLabel = texts.close();
    options.hint = hint;
    const QPointer<LinkActions> self(this);
    options.onCopyAddress = [self, link](QWidget *dialog) {
        // The strings are read at the click, so the notice follows the language in use then.
        if (self)
            self->copyWithNotice(dialog, link, self->strings().webLinkCopied());
    };
    return options;
}

// Unlike the download, this picks no files and leaves isSendingFiles alone, so it can also open
// while files are being sent.
QCoro::Task<void> LinkActions::showWebQr()
{
    if (!_dashboard)
        co_return;
    QPointer<LinkActions> self(this);
    if (refuseWithoutReachableAddress())
        co_return;
    QString link;
    try {
        auto creating = _operations->createWebUploadLink();
        link = co_await std::move(creating);
    } catch (const std::exception &error) {
        const QString text = errorText(error);
        // The failure may arrive after the dashboard is gone or hidden; it is then dropped, as
        // there is nowhere to show it.
        if (self && dashboardShown())
            _dashboard->updateState(
                [&](TransferDashboard::State &state) { state.fileError = text; });
        co_return;
    }
    if (!self || !dashboardShown())
        co_return;
    // Uses the language at this moment, after the await, so a change made while the link was being
    // created is taken into account.
    link = webLinkForLanguage(link, _dashboard->state().language);
    const TransferStrings texts = strings();
    co_await showLinkDialog(new ConnectionQrDialog(
        browserLinkOptions(texts.webQrTitle(), link, texts.webQrLimitHint()), _dashboard));
}

QCoro::Task<void> LinkActions::showWebDownloadQr()
{
    if (!_dashboard || _dashboard->state().isSendingFiles)
        co_return;
    QPointer<LinkActions> self(this);
    // Comes before the busy flag is set, so a refusal has no flag to undo.
    if (refuseWithoutReachableAddress())
        co_return;
    // Shared with createPendingLaunchShareLink, which refuses to start while it is set. It stays
    // set through the choosers and for as long as the link dialog is open.
    _dashboard->updateState([](TransferDashboard::State &state) {
        state.isSendingFiles = true;
        state.fileError.reset();
    });
    std::optional<QString> failure;
    try {
        auto creating = createWebDownloadLink();
        const std::optional<QString> link = co_await std::move(creating);
        if (!self || !dashboardShown())
            co_return;
        // No link means the user cancelled. No failure is recorded then, so finishFileAction just
        // clears the flag.
        if (link) {
            const TransferStrings texts = strings();
            co_await showLinkDialog(new ConnectionQrDialog(
                browserLinkOptions(texts.webDownloadQrTitle(), *link, texts.webDownloadLimitHint()),
                _dashboard));
        }
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (self)
        finishFileAction(failure);
}

// Asks for the kind of source, then for the files or folder, then creates the link. Cancelling at
// either step gives no value, whereas real failures are thrown for showWebDownloadQr to report.
QCoro::Task<std::optional<QString>> LinkActions::createWebDownloadLink()
{
    QPointer<LinkActions> self(this);
    auto *chooser = new WebDownloadSourceDialog(_dashboard->state().language, _dashboard);
    auto choosing =
        runDialogAndRead(chooser, [](WebDownloadSourceDialog &dialog) { return dialog.choice(); });
    const std::optional<WebDownloadSource> source = co_await std::move(choosing);
    if (!source || !self || !_dashboard)
        co_return std::nullopt;
    // Held locally so the operations stay alive while the link is being created, even if this
    // object is destroyed in that time.
    const std::shared_ptr<LinkOperations> operations = _operations;
    if (*source == WebDownloadSource::folder) {
        auto picking = _platform.chooseFolder(_dashboard);
        const std::optional<QString> folder = co_await std::move(picking);
        if (!folder || folder->isEmpty() || !self)
            co_return std::nullopt;
        // The folder can vanish between being picked and being used. The thrown sentence ends up
        // in fileError through the caller's catch.
        if (!QFileInfo(*folder).isDir())
            throw PlainFailure(strings().folderNoLongerAvailable());
        // A folder goes out as an archive even when it holds a single file. One displayed as
        // "photos" gets the archive name "photos.zip".
        auto creating = operations->createWebDownloadArchiveLink(
            {*folder}, displayPathName(*folder) + u".zip"_s, QString());
        co_return co_await std::move(creating);
    }
    auto picking = _platform.chooseFiles(_dashboard, *source == WebDownloadSource::images);
    const QStringList files = co_await std::move(picking);
    if (files.isEmpty() || !self)
        co_return std::nullopt;
    // One file is linked directly; two or more are packed into a single archive, so there is one
    // link in both cases.
    if (files.size() == 1) {
        auto creating = operations->createWebDownloadLink(files.first(), QString());
        co_return co_await std::move(creating);
    }
    auto creating =
        operations->createWebDownloadArchiveLink(files, u"Vantrel files.zip"_s, QString());
    co_return co_await std::move(creating);
}

// --- The launch files' share link -------------------------------------------------

QCoro::Task<void> LinkActions::createPendingLaunchShareLink()
{
    if (!_dashboard)
        co_return;
    QPointer<LinkActions> self(this);
    const QStringList files = sendablePendingLaunchFilesOrHandBack(_dashboard);
    if (files.isEmpty())
        co_return;
    if (_dashboard->state().isSendingFiles)
        co_return;
    if (refuseWithoutReachableAddress())
        co_return;
    // A reference into the dashboard's state, used only up to the opening of the options dialog;
    // the code after the await goes through _dashboard again.
    const TransferDashboard::State &state = _dashboard->state();
    const bool trusted = isShareTargetTrusted(state.selection.device, state.selection.group,
                                              _operations->trustedDevices());
    auto *optionsDialog =
        new ShareLinkOptionsDialog(state.language, !trusted, _platform.newPassword, _dashboard);
    // Keeps two answers apart: no value means the dialog was not accepted and ends the operation,
    // while an empty string means the user accepted without a password.
    auto choosing = runDialogAndRead(optionsDialog, [](ShareLinkOptionsDialog &dialog) {
        return dialog.result() == QDialog::Accepted
                   ? std::optional<QString>(dialog.chosenPassword())
                   : std::nullopt;
    });
    const std::optional<QString> password = co_await std::move(choosing);
    if (!password || !self || !dashboardShown())
        co_return;
    // The dashboard is marked busy only now, so cancelling the options dialog leaves the state
    // untouched. The list is stored along with it so that the state names exactly the files being
    // shared.
    _dashboard->updateState([&](TransferDashboard::State &s) {
        s.isSendingFiles = true;
        s.fileError.reset();
        s.pendingLaunchFiles = files;
    });
    const std::shared_ptr<LinkOperations> operations = _operations;
    std::optional<QString> failure;
    try {
        QString link;
        if (files.size() == 1) {
            auto creating = operations->createWebDownloadLink(files.first(), *password);
            link = co_await std::move(creating);
        } else {
            auto creating =
                operations->createWebDownloadArchiveLink(files, u"Vantrel files.zip"_s, *password);
            link = co_await std::move(creating);
        }
        if (!self || !dashboardShown())
            co_return;
        const TransferStrings texts = strings();
        const bool withPassword = !password->isEmpty();
        ConnectionQrDialog::Options options;
        options.title = texts.fileShareLink();
        options.endpointText = link;
        options.initialData = link;
        options.closeLabel = texts.close();
        // With a password the first button copies link and password together and the second the
        // link alone, for sending the password separately. Without one, both copy just the link.
        options.copyLinkLabel = withPassword ? texts.copyLinkAndPassword() : texts.copyShareLink();
        options.copyAddressLabel = texts.copyShareLink();
        // The password stands on its own line above the limit hint, so it can be read from the
        // dialog as well as copied.
        options.hint = withPassword ? texts.labelled(texts.passwordLabel(), *password) + u'\n' +
                                          texts.webDownloadLimitHint()
                                    : texts.webDownloadLimitHint();
        const QString chosen = *password;
        options.onCopyLink = [self, chosen](QWidget *dialog, const QString &data) {
            if (!self)
                return;
            if (chosen.isEmpty())
                self->copyShareLinkFromDialog(dialog, data);
            else
                self->copyShareLinkAndPasswordFromDialog(dialog, data, chosen);
        };
        options.onCopyAddress = [self, link](QWidget *dialog) {
            if (self)
                self->copyShareLinkFromDialog(dialog, link);
        };
        co_await showLinkDialog(new ConnectionQrDialog(std::move(options), _dashboard));
        if (!self || !dashboardShown())
            co_return;
        // Reached only after the link dialog has closed. If creating the link throws, this is
        // skipped and the files stay in pendingLaunchFiles for another try.
        handBackLaunchFiles(_dashboard, files);
        _dashboard->updateState([](TransferDashboard::State &s) {
            s.pendingLaunchFiles.clear();
            s.lastLaunchFilesSignature.clear();
        });
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (self)
        finishFileAction(failure);
}

void LinkActions::copyShareLinkFromDialog(QWidget *dialog, const QString &link)
{
    copyWithNotice(dialog, link, strings().shareLinkCopied());
}

void LinkActions::copyShareLinkAndPasswordFromDialog(QWidget *dialog, const QString &link,
                                                     const QString &password)
{
    const TransferStrings texts = strings();
    // Two lines: the link first, then the password with its label. The link thus stays whole on a
    // line of its own.
    copyWithNotice(dialog, link + u'\n' + texts.labelled(texts.passwordLabel(), password),
                   texts.shareLinkAndPasswordCopied());
}

LinkActions *bindLinkActions(TransferDashboard::EntryPoints &points, TransferDashboard *dashboard,
                             TransferAppController *controller)
{
    // The new object is parented to the dashboard by its constructor, so the returned pointer is
    // borrowed and the caller must not delete it.
    auto *actions = new LinkActions(dashboard, controllerLinkOperations(controller));
    actions->bind(points);
    return actions;
}

} // namespace vantrel
