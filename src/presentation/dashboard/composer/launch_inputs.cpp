/*
 * Carries files, a text or a connection payload given at launch into the dashboard. For files, a
 * queued prompt opens the action dialog, and the choice made there leads to the share link, to a
 * picker followed by a send, or to the dialog for several devices. These steps share the
 * dashboard's state: pendingLaunchFiles holds the paths, lastLaunchFilesSignature stops a repeated
 * prompt and isLaunchFilesDialogOpen stops a second dialog. Dialogs and sends suspend, and the
 * dashboard or this object may be gone on resuming, so code that goes on using them after a
 * co_await checks a QPointer or looks the dashboard up again.
 */
#include "presentation/dashboard/composer/launch_inputs.h"

#include "domain/connection/connection_payload.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "presentation/dashboard/dashboard_action_card.h"
#include "presentation/dashboard/pending_launch_files.h"
#include "presentation/kit/dialog_pieces.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/kit/theme.h"
#include "presentation/widgets/chat_composer.h"
#include "presentation/widgets/local_file_actions.h"
#include "presentation/widgets/message_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// The dialog owns the layout and the heading, and callers add their own widgets below it in
// reading order.
QVBoxLayout *dialogColumn(QDialog *dialog, const QString &title)
{
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(Theme::spaceS);
    auto *heading = new QLabel(title, dialog);
    heading->setFont(Theme::font(TextStyle::title));
    heading->setWordWrap(true);
    layout->addWidget(heading);
    return layout;
}

// Close rejects without storing anything, so the dialogs' optional results stay empty and the
// callers read that as nothing chosen.
void addCloseButton(QDialog *dialog, QVBoxLayout *layout, const TransferStrings &strings)
{
    auto *close = makePushButton(strings.close(), IconKind::none, SceneButtonStyle::text, dialog);
    close->setObjectName(u"close"_s);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

} // namespace

// Each row stores its choice before accept(), so the choice is in place when the closed dialog is
// read. The last value of a row is its condition, and the text before it tells the user what is
// lacking: with one device, toDevice gets true and toSeveralDevices, which needs two, gets false.
LaunchFilesActionDialog::LaunchFilesActionDialog(const QStringList &files, qsizetype deviceCount,
                                                 qsizetype groupCount,
                                                 const TransferStrings &strings, QWidget *parent)
    : QDialog(parent), _choices(new DashboardActionCard(this))
{
    setObjectName(u"launchFilesActionDialog"_s);
    QVBoxLayout *layout = dialogColumn(this, strings.handleOpenedFiles());
    auto *count = new QLabel(strings.filesToSendCount(files.size()), this);
    count->setFont(Theme::font(TextStyle::body));
    layout->addWidget(count);
    QLabel *names =
        dialogLabel(selectedFileSummary(files), TextStyle::small, Theme::mutedText(), this);
    // Leaves room for two lines of text and 2 pixels more: at a line spacing of 16 the label stops
    // at 34 pixels, however many names there are.
    names->setMaximumHeight(2 * names->fontMetrics().lineSpacing() + 2);
    layout->addWidget(names);
    auto choose = [this](Choice choice) {
        return [this, choice] {
            _choice = choice;
            accept();
        };
    };
    _choices->setObjectName(u"opened-files-choices"_s);
    _choices->apply({
        {IconKind::link, strings.createLinkForOpenedFiles(), choose(Choice::shareLink)},
        {IconKind::devices, strings.sendOpenedFilesToDevice(), choose(Choice::toDevice),
         deviceCount == 0 ? strings.noOnlineDevicesForOpenedFiles() : QString(), deviceCount > 0},
        {IconKind::group, strings.sendOpenedFilesToGroup(), choose(Choice::toGroup),
         groupCount == 0 ? strings.noGroupsForOpenedFiles() : QString(), groupCount > 0},
        {IconKind::upload, strings.sendOpenedFilesToSelectedDevices(),
         choose(Choice::toSeveralDevices),
         deviceCount >= 2 ? strings.selectAllDevices() : strings.selectAtLeastTwoDevices(),
         deviceCount >= 2},
    });
    layout->addSpacing(Theme::spaceS);
    layout->addWidget(_choices);
    addCloseButton(this, layout, strings);
    // The 48 covers the column's left and right margins of 24 each, which leaves 440 for the
    // content.
    setFixedWidth(440 + 48);
}

// The result is an index into `rows`, so a caller must keep its own list in the same order to turn
// the index back into a device or group.
LaunchTargetPicker::LaunchTargetPicker(const QString &title,
                                       QList<std::pair<QString, QString>> rows,
                                       IconKind fallbackIcon, QList<IconKind> icons,
                                       const TransferStrings &strings, QWidget *parent)
    : QDialog(parent), _rows(new DashboardActionCard(this))
{
    setObjectName(u"launchTargetPicker"_s);
    QVBoxLayout *layout = dialogColumn(this, title);
    QList<DashboardActionCard::Row> cardRows;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // `icons` may be shorter than `rows`, or empty; rows past its end take the fallback icon.
        cardRows.append({i < icons.size() ? icons[i] : fallbackIcon, rows[i].first,
                         [this, i] {
                             _picked = i;
                             accept();
                         },
                         rows[i].second});
    }
    _rows->apply(cardRows);
    layout->addWidget(_rows);
    addCloseButton(this, layout, strings);
    setFixedWidth(420 + 48);
}

LaunchInputs::LaunchInputs(ComposerActions *actions, Services services)
    : QObject(actions), _actions(actions), _services(std::move(services))
{
}

// The entry points are plain callbacks that cannot await, so coroutines are started through spawn.
// The lambdas hold a bare `this`, so the entry points must not be called once this object is gone.
void LaunchInputs::bind(TransferDashboard::EntryPoints &points)
{
    points.applyLaunchText = [this](QString text) { applyLaunchText(std::move(text)); };
    points.queueLaunchConnectionPayload = [this](QString payload) {
        queueLaunchConnectionPayload(std::move(payload));
    };
    points.queueLaunchFilesActionPrompt = [this](bool force) {
        queueLaunchFilesActionPrompt(force);
    };
    points.sendPendingLaunchFiles = [this] {
        spawn(sendPendingLaunchFiles(), u"send launch files"_s);
    };
    points.sendPendingLaunchFilesToMultipleDevices = [this] {
        // The device list is read when the entry point is called, not when it is bound, so it
        // matches what the dashboard knows at that moment.
        if (TransferDashboard *view = dashboard())
            spawn(sendPendingLaunchFilesToMultipleDevices(view->snapshot().devices),
                  u"send launch files to devices"_s);
    };
    points.clearPendingLaunchFiles = [this] { clearPendingLaunchFiles(); };
}

// Null when the actions are gone or have no dashboard. It is looked up at each use instead of
// being stored, so a result from before a co_await should not be relied on after it.
TransferDashboard *LaunchInputs::dashboard() const
{
    return _actions ? _actions->dashboard() : nullptr;
}

bool LaunchInputs::isShown() const
{
    return isStillShown(QPointer<QWidget>(dashboard()));
}

// Takes the language from the state at the time of the call, and English when there is no
// dashboard.
TransferStrings LaunchInputs::strings() const
{
    TransferDashboard *view = dashboard();
    return TransferStrings(view ? view->state().language : TransferLanguage::english);
}

// The order counts: the list a, b and the list b, a give different signatures.
QString LaunchInputs::fileListSignature(const QStringList &files)
{
    return files.join(u'\n');
}

void LaunchInputs::handBack(const QStringList &paths) const
{
    handBackLaunchFiles(dashboard(), paths);
}

// --- The action dialog ---------------------------------------------------------

void LaunchInputs::queueLaunchFilesActionPrompt(bool force)
{
    // The zero timer runs the prompt from the event loop, after the caller has returned. With
    // `this` as its context, Qt drops the call if the object is destroyed first, and the screen is
    // tested when the timer fires because it may have gone by then.
    QTimer::singleShot(0, this, [this, force] {
        if (isShown())
            spawn(showLaunchFilesActionDialogIfNeeded(force), u"launch files dialog"_s);
    });
}

// Prompts once per signature unless `force` is set. `force` overrides only the signature: it opens
// nothing while a dialog is marked as open or when no file can be sent.
QCoro::Task<void> LaunchInputs::showLaunchFilesActionDialogIfNeeded(bool force)
{
    TransferDashboard *view = dashboard();
    if (!view)
        co_return;
    const QStringList files = sendableUniqueFiles(view->state().pendingLaunchFiles);
    if (files.isEmpty() || view->state().isLaunchFilesDialogOpen)
        co_return;
    const QString signature = fileListSignature(files);
    if (!force && signature == view->state().lastLaunchFilesSignature)
        co_return;
    // The signature and the open mark are set before the first suspension, so a second call made
    // while the dialog is up returns early. The pending list is rewritten only if filtering
    // changed it.
    view->updateState([&](TransferDashboard::State &s) {
        s.lastLaunchFilesSignature = signature;
        s.isLaunchFilesDialogOpen = true;
        if (!sameFilePaths(s.pendingLaunchFiles, files))
            s.pendingLaunchFiles = files;
    });
    QPointer<TransferDashboard> guard(view);
    // A std::exception from the dialog stops here so that the open mark below is still cleared;
    // left set, it would block later prompts.
    try {
        auto showing = showLaunchFilesActionDialog(files);
        co_await std::move(showing);
    } catch (const std::exception &) {
    }
    if (guard)
        guard->updateState([](TransferDashboard::State &s) { s.isLaunchFilesDialogOpen = false; });
}

QCoro::Task<void> LaunchInputs::showLaunchFilesActionDialog(QStringList files)
{
    TransferDashboard *view = dashboard();
    if (!view)
        co_return;
    QPointer<LaunchInputs> self(this);
    const TransferStrings texts = strings();
    // This copy decides which rows are enabled and is also the list handed on for
    // toSeveralDevices, so the two agree even if the snapshot changes while the dialog is open.
    // The device and group pickers read a new snapshot instead.
    const QList<RemoteDevice> devices = view->snapshot().devices;
    const qsizetype groups = view->snapshot().groups.size();
    auto *dialog = new LaunchFilesActionDialog(files, devices.size(), groups, texts, view);
    auto showing =
        runDialogAndRead(dialog, [](LaunchFilesActionDialog &closed) { return closed.choice(); });
    const std::optional<LaunchFilesActionDialog::Choice> choice = co_await std::move(showing);
    // `self` comes first because this object may be gone after the wait, and the cases below use
    // its members.
    if (!self || !choice)
        co_return;
    switch (*choice) {
    case LaunchFilesActionDialog::Choice::shareLink: {
        // The links area's own entry point unless one was given here.
        const auto share = _services.createPendingLaunchShareLink
                               ? _services.createPendingLaunchShareLink
                               : dashboard()->entryPoints().createPendingLaunchShareLink;
        if (share) {
            // The callback keeps its own copy of `share`, so replacing the services before the
            // timer fires does not affect this call.
            QTimer::singleShot(0, this, [this, share] {
                if (isShown())
                    share();
            });
        }
        break;
    }
    case LaunchFilesActionDialog::Choice::toDevice:
        runAfterDialog([this]() -> QCoro::Task<void> {
            // The inner lambda captures nothing and takes the pointer as a parameter. Parameters
            // are copied into the coroutine's frame, while captures live in the lambda object,
            // which can be destroyed while the picker is open. The QPointer then shows after the
            // wait whether this object still exists.
            return [](QPointer<LaunchInputs> self) -> QCoro::Task<void> {
                auto picking = self->showPendingLaunchDevicePicker();
                const std::optional<RemoteDevice> device = co_await std::move(picking);
                if (self && device) {
                    auto send = self->sendPendingLaunchFilesToDevice(*device);
                    co_await std::move(send);
                }
            }(this);
        });
        break;
    case LaunchFilesActionDialog::Choice::toGroup:
        runAfterDialog([this]() -> QCoro::Task<void> {
            // Built like the device case: the pointer has to be a parameter, not a capture, to
            // last through the picker.
            return [](QPointer<LaunchInputs> self) -> QCoro::Task<void> {
                auto picking = self->showPendingLaunchGroupPicker();
                const std::optional<GroupConversation> group = co_await std::move(picking);
                if (self && group) {
                    auto send = self->sendPendingLaunchFilesToGroup(*group);
                    co_await std::move(send);
                }
            }(this);
        });
        break;
    case LaunchFilesActionDialog::Choice::toSeveralDevices:
        // No picker is needed here, and the devices are passed by value, so the task does not
        // depend on this lambda's copy.
        runAfterDialog(
            [this, devices] { return sendPendingLaunchFilesToMultipleDevices(devices); });
        break;
    }
}

// Starts the action from the event loop, once the calls around the closing dialog have returned,
// and drops it if the dashboard is no longer shown. The action lives in the timer's callback, so
// the task it returns must not use the action's captures after its first suspension.
void LaunchInputs::runAfterDialog(std::function<QCoro::Task<void>()> action)
{
    QTimer::singleShot(0, this, [this, action = std::move(action)] {
        if (isShown())
            spawn(action(), u"launch files action"_s);
    });
}

QCoro::Task<std::optional<RemoteDevice>> LaunchInputs::showPendingLaunchDevicePicker()
{
    TransferDashboard *view = dashboard();
    if (!view)
        co_return std::nullopt;
    // Rows, icons and the final lookup use this one copy, so the picked index still names the
    // right device if the snapshot changes while the picker is open.
    const QList<RemoteDevice> devices = view->snapshot().devices;
    QList<std::pair<QString, QString>> rows;
    QList<IconKind> icons;
    for (const RemoteDevice &device : devices) {
        // An avatar of " 🦊 " and the name "Laptop" give "🦊  Laptop"; a blank avatar leaves the
        // name alone.
        const QString emoji = device.avatarEmoji.trimmed();
        rows.append({emoji.isEmpty() ? device.name : emoji + u"  "_s + device.name,
                     dashboardRouteLabel(device)});
        icons.append(platformIcon(device.platform));
    }
    auto picking = pickRow(strings().selectDevice(), rows, IconKind::devices, icons);
    const std::optional<qsizetype> picked = co_await std::move(picking);
    if (!picked || *picked >= devices.size())
        co_return std::nullopt;
    co_return devices[*picked];
}

QCoro::Task<std::optional<GroupConversation>> LaunchInputs::showPendingLaunchGroupPicker()
{
    TransferDashboard *view = dashboard();
    if (!view)
        co_return std::nullopt;
    const QList<GroupConversation> groups = view->snapshot().groups;
    const TransferStrings texts = strings();
    QList<std::pair<QString, QString>> rows;
    for (const GroupConversation &group : groups)
        rows.append({group.name, texts.selectedGroupMembers(group.members.size())});
    // The empty icon list makes each group row take the fallback icon. As with devices, the index
    // is resolved against the local copy.
    auto picking = pickRow(texts.selectGroup(), rows, IconKind::group, {});
    const std::optional<qsizetype> picked = co_await std::move(picking);
    if (!picked || *picked >= groups.size())
        co_return std::nullopt;
    co_return groups[*picked];
}

// Also gives nothing when there is no dashboard to open the picker over.
QCoro::Task<std::optional<qsizetype>> LaunchInputs::pickRow(QString title,
                                                            QList<std::pair<QString, QString>> rows,
                                                            IconKind icon, QList<IconKind> icons)
{
    TransferDashboard *view = dashboard();
    if (!view)
        co_return std::nullopt;
    auto *picker = new LaunchTargetPicker(title, rows, icon, icons, strings(), view);
    auto picking =
        runDialogAndRead(picker, [](LaunchTargetPicker &closed) { return closed.picked(); });
    const std::optional<qsizetype> picked = co_await std::move(picking);
    co_return picked;
}

// --- Sending ----------------------------------------------------------------------

QStringList LaunchInputs::sendableOrHandBack()
{
    return sendablePendingLaunchFilesOrHandBack(dashboard());
}

// An empty target stands for the conversation selected in the dashboard.
QCoro::Task<void> LaunchInputs::sendPendingLaunchFiles()
{
    auto send = sendPendingTo(std::nullopt);
    co_await std::move(send);
}

// A selection made here holds either a device or a group, and sendPendingTo tells them apart by
// whether the device is set.
QCoro::Task<void> LaunchInputs::sendPendingLaunchFilesToDevice(RemoteDevice device)
{
    auto send = sendPendingTo(ConversationSelection{device, std::nullopt});
    co_await std::move(send);
}

QCoro::Task<void> LaunchInputs::sendPendingLaunchFilesToGroup(GroupConversation group)
{
    auto send = sendPendingTo(ConversationSelection{std::nullopt, group});
    co_await std::move(send);
}

// Sends the pending files to `opened`, or to the current selection when it is empty. The files
// leave the pending state only after a successful send; after a failure they stay there, and the
// error goes to the target conversation.
QCoro::Task<void> LaunchInputs::sendPendingTo(std::optional<ConversationSelection> opened)
{
    TransferDashboard *view = dashboard();
    if (!view || !_actions)
        co_return;
    const QStringList files = sendableOrHandBack();
    if (files.isEmpty())
        co_return;
    // Without a recipient the files stay pending and a snack bar asks for one. A target from a
    // picker skips this test.
    if (!opened && view->state().selection.isEmpty()) {
        showSnackBar(view, strings().selectRecipientForPendingFiles());
        co_return;
    }
    // Tested before the selection moves, so a call refused during another send does not switch the
    // conversation.
    if (view->state().isSendingFiles)
        co_return;
    if (opened) {
        if (opened->device)
            view->selectDevice(*opened->device);
        else
            view->selectGroup(*opened->group);
    }
    // Fixed before the wait: if the user selects another conversation during the send, an error
    // still reaches the one the files were meant for.
    const ConversationSelection target = opened ? *opened : view->state().selection;
    QPointer<LaunchInputs> self(this);
    QPointer<ComposerActions> actions = _actions;
    // Pairs with endFileWork at the end. A std::exception from the send is caught in between, so a
    // failed send gets there too.
    actions->beginFileWork();
    // Stores the filtered list, so what stays pending after a failure is exactly what was tried.
    view->updateState([&](TransferDashboard::State &s) { s.pendingLaunchFiles = files; });
    std::optional<QString> error;
    try {
        auto send = actions->sendFilesAskingForPin(files, target);
        co_await std::move(send);
    } catch (const std::exception &failure) {
        // Only recorded here, because the code must first find out what still exists before it can
        // show the error.
        error = errorText(failure);
    }
    if (!self || !actions)
        co_return;
    if (dashboard() && error) {
        dashboard()->updateSendsOf(
            target, [&](TransferDashboard::ConversationSends &s) { s.fileError = error; });
    } else if (dashboard()) {
        // After success the list and its signature are both cleared, so the same files opened
        // again count as new and prompt again.
        handBack(files);
        dashboard()->updateState([&](TransferDashboard::State &s) {
            // Only a send to a picked target moves to the files tab; a send to the current
            // selection leaves the tab alone.
            if (opened)
                s.mobileTab = MobileTab::files;
            s.pendingLaunchFiles.clear();
            s.lastLaunchFilesSignature.clear();
        });
    }
    actions->endFileWork();
}

QCoro::Task<void> LaunchInputs::sendPendingLaunchFilesToMultipleDevices(QList<RemoteDevice> devices)
{
    TransferDashboard *view = dashboard();
    if (!view || !_actions)
        co_return;
    const QStringList files = sendableOrHandBack();
    // Fewer than two devices or a running send ends the call before the pending list is rewritten.
    if (files.isEmpty() || devices.size() < 2 || view->state().isSendingFiles)
        co_return;
    view->updateState([&](TransferDashboard::State &s) { s.pendingLaunchFiles = files; });
    QPointer<LaunchInputs> self(this);
    auto showing = _actions->showSendToDevicesDialog(std::move(devices), files);
    const bool sent = co_await std::move(showing);
    // An answer of false leaves the files pending with their signature, so they can still be sent
    // or dismissed.
    if (!self || !sent || !dashboard())
        co_return;
    handBack(files);
    dashboard()->updateState([](TransferDashboard::State &s) {
        s.pendingLaunchFiles.clear();
        s.lastLaunchFilesSignature.clear();
    });
}

void LaunchInputs::clearPendingLaunchFiles()
{
    TransferDashboard *view = dashboard();
    if (!view)
        return;
    // Handed back first, because the next step empties the list the paths come from.
    handBack(view->state().pendingLaunchFiles);
    view->updateState([](TransferDashboard::State &s) {
        s.pendingLaunchFiles.clear();
        s.lastLaunchFilesSignature.clear();
    });
}

// --- Text and connection payload -----------------------------------------------

void LaunchInputs::applyLaunchText(QString text)
{
    TransferDashboard *view = dashboard();
    const QString trimmed = text.trimmed();
    // A launch text does not replace what is already in the composer; it is dropped, not kept for
    // later.
    if (!view || trimmed.isEmpty() || !view->composer()->text().isEmpty())
        return;
    view->composer()->setText(trimmed);
    // Puts the cursor behind the text so that typing continues it.
    view->composer()->messageField()->moveCursor(QTextCursor::End);
    view->updateState([](TransferDashboard::State &s) { s.messageKind = MessageKind::text; });
}

void LaunchInputs::queueLaunchConnectionPayload(QString payload)
{
    TransferDashboard *view = dashboard();
    const QString trimmed = payload.trimmed();
    // Compared and stored trimmed, so a trailing line feed does not make a payload new. Only the
    // latest one is remembered: A, A, B, A runs for the first A, for B and for the last A.
    if (!view || trimmed.isEmpty() || trimmed == view->state().lastLaunchConnectionPayload)
        return;
    // Recorded at once instead of after connecting, so a repeat that arrives before the timer
    // fires is dropped as well.
    view->updateState(
        [&](TransferDashboard::State &s) { s.lastLaunchConnectionPayload = trimmed; });
    QTimer::singleShot(0, this, [this, trimmed] {
        if (isShown())
            spawn(applyLaunchConnectionPayload(trimmed), u"launch connection"_s);
    });
}

QCoro::Task<void> LaunchInputs::applyLaunchConnectionPayload(QString payload)
{
    // The field shows the decoded endpoint, or the payload itself when it does not decode; the
    // connection below gets the whole payload either way.
    const QString shown = ConnectionPayload::decodeEndpoint(payload).value_or(payload);
    if (TransferDashboard *view = dashboard())
        view->updateState([](TransferDashboard::State &s) { s.manualConnectionError.reset(); });
    if (_services.showManualConnectionText)
        _services.showManualConnectionText(shown);
    // Each service may be unset. Without this one, the text is still shown but nothing connects.
    if (!_services.connectToEndpoint)
        co_return;
    auto connecting = _services.connectToEndpoint(std::move(payload));
    co_await std::move(connecting);
}

} // namespace vantrel
