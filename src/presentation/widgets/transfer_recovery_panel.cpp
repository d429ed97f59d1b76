/*
 * Decides which failed sends can be retried and by which route, condenses the nearby providers'
 * diagnostics into one status line, and paints the recovery panels. The painting functions draw
 * into the scene a host passes and give back the height they used; the two widgets at the end are
 * thin hosts that call them at (0, 0) with action base 0. A button's id is the action base plus a
 * recovery constant, and the widget constructors map that id back to a callback. The offline
 * widget starts without diagnostics, shows the checking text, and refreshes once follow() has
 * received them.
 */
#include "presentation/widgets/transfer_recovery_panel.h"

#include "domain/core/remote_device.h"
#include "platform/text_format.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr qreal kPanelPadding = 12;
constexpr qreal kLineGap = 6;

bool isNearby(const FileTransferTask &task)
{
    // This one test splits sends between the two panels, so a task can't qualify for both.
    return task.remoteScheme == QString::fromUtf16(offlineNearbyScheme);
}

bool failedOrRejected(const FileTransferTask &task)
{
    return task.status == FileTransferStatus::failed || task.status == FileTransferStatus::rejected;
}

bool isProblem(OfflinePeerProviderDiagnosticState state)
{
    // The three failure states; the status line prefers such a provider over one that is merely
    // inactive and shows its message.
    return state == OfflinePeerProviderDiagnosticState::advertisingFailed ||
           state == OfflinePeerProviderDiagnosticState::discoveryFailed ||
           state == OfflinePeerProviderDiagnosticState::checkFailed;
}

bool textHasLocationHint(const QString &text)
{
    // Built once, on first use. The hints must stay lower case, because they are searched for in a
    // lower-cased copy of the text: "Location Services are off" matches through "location
    // services".
    static const QString hints[] = {u"access_coarse_location"_s, u"access_fine_location"_s,
                                    u"location disabled"_s,      u"location services"_s,
                                    u"location provider"_s,      u"enable location"_s,
                                    u"location is off"_s};
    const QString lower = text.toLower();
    for (const QString &hint : hints) {
        if (lower.contains(hint))
            return true;
    }
    return false;
}

// Flattens a scalar to text for the hint search; bytes are read as UTF-8, and types without a case
// here give an empty string, which contains no hint.
QString textOf(const ChannelValue &value)
{
    switch (value.type()) {
    case ChannelValue::Type::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case ChannelValue::Type::Int:
        return QString::number(value.toInt());
    case ChannelValue::Type::Double:
        return QString::number(value.toDouble());
    case ChannelValue::Type::Text:
        return value.toText();
    case ChannelValue::Type::Bytes:
        return QString::fromUtf8(value.toBytes());
    default:
        return {};
    }
}

// Walks nested lists and maps depth first and stops at the first hit. For {"error": ["Enable
// location first"]} the key "error" fails, the entry is a list, and its element matches "enable
// location", so the result is true.
bool containsLocationHint(const ChannelValue &value)
{
    if (value.isNull())
        return false;
    if (value.isList()) {
        for (const ChannelValue &element : value.toList()) {
            if (containsLocationHint(element))
                return true;
        }
        return false;
    }
    // Keys are searched as well as entries, since a hint may be the name of a detail rather than
    // its value.
    if (value.isMap()) {
        for (const auto &[key, entry] : value.toMap()) {
            if (containsLocationHint(key) || containsLocationHint(entry))
                return true;
        }
        return false;
    }
    return textHasLocationHint(textOf(value));
}

// Gives back the height of the wrapped block, which callers add to their running y so that the
// next element starts below however many lines the text took.
qreal addWrappedText(Scene &scene, qreal x, qreal y, qreal width, const QString &text,
                     const QFont &font, const QColor &color)
{
    const TextBlock block = TextBlock::wrapped(text, font, width);
    scene.text(QPointF(x, y), block, color);
    return block.size.height();
}

SceneButton panelButton(int action, const QString &label, IconKind icon)
{
    SceneButton button;
    button.action = action;
    button.label = label;
    button.icon = icon;
    button.style = SceneButtonStyle::outlined;
    button.compact = true;
    return button;
}

} // namespace

bool isRecoverableLanTransfer(const FileTransferTask &task)
{
    // canRetrySend() is required on top of the status, so a failed send that can't be retried gets
    // no panel.
    return task.direction == FileTransferDirection::send && !isNearby(task) &&
           task.canRetrySend() && failedOrRejected(task);
}

bool isFailedOfflineTransfer(const FileTransferTask &task)
{
    return task.direction == FileTransferDirection::send && isNearby(task) && task.canRetrySend() &&
           failedOrRejected(task);
}

bool hasFailedOfflineTransfer(const QList<FileTransferTask> &tasks)
{
    // Uses the same test as failedOfflineTransferIds(), so this is true exactly when that list is
    // not empty.
    return std::any_of(tasks.begin(), tasks.end(), isFailedOfflineTransfer);
}

QStringList failedOfflineTransferIds(const QList<FileTransferTask> &tasks)
{
    QStringList ids;
    for (const FileTransferTask &task : tasks) {
        if (isFailedOfflineTransfer(task))
            ids.append(task.id);
    }
    return ids;
}

QString offlinePeerProviderNameLabel(const TransferStrings &strings, OfflinePeerTransportKind kind)
{
    switch (kind) {
    case OfflinePeerTransportKind::googleNearby:
        return u"Google Nearby"_s;
    case OfflinePeerTransportKind::huaweiNearby:
        return u"Huawei Nearby"_s;
    case OfflinePeerTransportKind::harmonySoftBus:
        return strings.harmonyNext();
    }
    // Reached for a kind outside the cases above; the label is then empty.
    return {};
}

// Picks one provider to speak for the whole list: an active one, else an available one, else the
// first with a problem, else simply the first.
QString offlinePeerProviderStatusLabel(const TransferStrings &strings,
                                       const OfflinePeerDiagnostics &diagnostics)
{
    // Also protects the call to first() below, which needs a non-empty list.
    if (diagnostics.isEmpty())
        return strings.offlinePeerProviderNoProvider();
    // Active and available are looked for in separate passes, so rank beats position: for
    // [available, active] the second provider is named.
    for (const auto &diagnostic : diagnostics) {
        if (diagnostic.state == OfflinePeerProviderDiagnosticState::active)
            return strings.offlinePeerProviderActive(
                offlinePeerProviderNameLabel(strings, diagnostic.kind));
    }
    for (const auto &diagnostic : diagnostics) {
        if (diagnostic.state == OfflinePeerProviderDiagnosticState::available)
            return strings.offlinePeerProviderAvailable(
                offlinePeerProviderNameLabel(strings, diagnostic.kind));
    }
    // Points into the caller's list, which outlives this call. The first entry is the fallback;
    // the loop replaces it with the first problem, if there is one.
    const OfflinePeerProviderDiagnostic *chosen = &diagnostics.first();
    for (const auto &diagnostic : diagnostics) {
        if (isProblem(diagnostic.state)) {
            chosen = &diagnostic;
            break;
        }
    }
    const QString name = offlinePeerProviderNameLabel(strings, chosen->kind);
    // A problem without a message shows the fixed word "unavailable" in its place.
    if (isProblem(chosen->state))
        return strings.offlinePeerProviderProblem(name, chosen->message.value_or(u"unavailable"_s));
    return strings.offlinePeerProviderUnavailable(name);
}

bool offlinePeerProviderNeedsLocationSettings(const OfflinePeerDiagnostics &diagnostics)
{
    // The provider's state plays no part here: a hint from an available provider counts as much as
    // one from a failed provider.
    for (const auto &diagnostic : diagnostics) {
        if (diagnostic.reasonCode && textHasLocationHint(*diagnostic.reasonCode))
            return true;
        if (diagnostic.message && textHasLocationHint(*diagnostic.message))
            return true;
        if (containsLocationHint(diagnostic.details))
            return true;
    }
    return false;
}

bool offlinePeerDiscoveryNeedsLocation(const OfflinePeerDiagnostics &diagnostics)
{
    // Narrower in state but wider in words than the test above: the bare word "permission" is
    // enough, yet only in the message of a failed discovery. Reason code and details are not
    // consulted, and a missing message can't match.
    return std::any_of(diagnostics.begin(), diagnostics.end(), [](const auto &diagnostic) {
        if (diagnostic.state != OfflinePeerProviderDiagnosticState::discoveryFailed)
            return false;
        const QString message = diagnostic.message.value_or(QString()).toLower();
        return message.contains(u"location"_s) || message.contains(u"permission"_s);
    });
}

qreal addLanRecoveryPanel(Scene &scene, const QPointF &origin, qreal width,
                          const FileTransferTask &task, const TransferStrings &strings,
                          int actionBase)
{
    // Remembers the position before anything is drawn. The background box needs the final height,
    // so it is inserted last, at this mark, to lie beneath the text and button.
    const std::size_t behind = scene.mark();
    // Padding is taken off both sides: a width of 300 leaves 276 for text, starting 12 in from the
    // origin.
    const qreal inner = width - 2 * kPanelPadding;
    const qreal x = origin.x() + kPanelPadding;
    qreal y = origin.y() + kPanelPadding;
    y += addWrappedText(scene, x, y, inner, strings.lanRecoverableTransfer(),
                        Theme::font(TextStyle::small, QFont::Bold), Theme::text());
    y += kLineGap;
    // Takes the larger count, so progress already carried over isn't understated: 3000 bytes
    // transferred and 5000 resumed gives a resume point of 5000.
    const qint64 resumeAt = std::max(task.transferredBytes, task.resumedBytes);
    y += addWrappedText(scene, x, y, inner, strings.lanResumePoint(formatByteSize(resumeAt)),
                        Theme::font(TextStyle::small), Theme::text());
    y += kLineGap;
    y += addWrappedText(scene, x, y, inner, strings.lanRecoveryHint(),
                        Theme::font(TextStyle::small), Theme::secondaryText());
    y += kLineGap + 2;
    // The base shifts the id so a host can tell several panels in one scene apart; it must
    // subtract the same base when the action comes back.
    y += scene
             .button(QPointF(x, y), panelButton(actionBase + recoveryRetryNetwork,
                                                strings.retryNetwork(), IconKind::wifiFind))
             .height();
    // The bottom padding has to be added before the box is inserted, as the box height is y minus
    // the origin.
    y += kPanelPadding;
    scene.insertBox(behind, QRectF(origin, QSizeF(width, y - origin.y())), Theme::mutedSurface(),
                    Theme::border(), Theme::tileRadius + 2);
    return y - origin.y();
}

qreal addOfflineRecoveryPanel(Scene &scene, const QPointF &origin, qreal width,
                              const std::optional<OfflinePeerDiagnostics> &diagnostics,
                              const TransferStrings &strings, int actionBase)
{
    // Same scheme as the LAN panel: mark, draw downwards, then slip the box in behind.
    const std::size_t behind = scene.mark();
    const qreal inner = width - 2 * kPanelPadding;
    const qreal x = origin.x() + kPanelPadding;
    qreal y = origin.y() + kPanelPadding;
    // No value means the answer is still pending and reads as checking; an empty list is an
    // answer, and reads as no provider.
    const QString status = diagnostics ? offlinePeerProviderStatusLabel(strings, *diagnostics)
                                       : strings.offlinePeerProviderChecking();
    y += addWrappedText(scene, x, y, inner, status, Theme::font(TextStyle::small, QFont::DemiBold),
                        Theme::mutedText());
    // This button sits under the status line and follows the wide hint test. The one among the
    // actions below follows the narrow test, so both can show at once, for instance when discovery
    // failed with "enable location"; their separate ids keep them distinct.
    if (diagnostics && offlinePeerProviderNeedsLocationSettings(*diagnostics)) {
        y += kLineGap;
        y += scene
                 .button(QPointF(x, y),
                         panelButton(actionBase + recoveryStatusLocationSettings,
                                     strings.openLocationSettings(), IconKind::location))
                 .height();
    }
    y += kLineGap + 2;
    // Places the buttons in rows within the inner width; its height is read after the last button
    // has been placed, so that it covers them all.
    FlowLayout row(QPointF(x, y), inner);
    std::vector<SceneButton> buttons{
        panelButton(actionBase + recoveryRetryNetwork, strings.retryNetwork(), IconKind::wifiFind),
        panelButton(actionBase + recoveryProbe, strings.offlinePeerProbe(), IconKind::radar)};
    if (diagnostics && offlinePeerDiscoveryNeedsLocation(*diagnostics)) {
        buttons.push_back(panelButton(actionBase + recoveryLocationSettings,
                                      strings.openLocationSettings(), IconKind::location));
    }
    for (const SceneButton &button : buttons)
        scene.button(row.place(button.size()), button);
    y += row.height() + kPanelPadding;
    scene.insertBox(behind, QRectF(origin, QSizeF(width, y - origin.y())), Theme::mutedSurface(),
                    Theme::border(), Theme::tileRadius + 2);
    return y - origin.y();
}

void startPanelAction(const PanelAction &action, const char *what)
{
    // An empty callback makes the button do nothing; calling an empty std::function would throw.
    if (action)
        spawn(action(), QString::fromLatin1(what));
}

// The task and strings are kept as members because buildScene() reads them whenever it runs, after
// the constructor's arguments may be gone.
LanTransferRecoveryPanel::LanTransferRecoveryPanel(const FileTransferTask &task,
                                                   const TransferStrings &strings,
                                                   PanelAction onRefreshDevices, QWidget *parent)
    : SceneWidget(parent), _task(task), _strings(strings),
      _onRefreshDevices(std::move(onRefreshDevices))
{
    connect(this, &SceneWidget::actionTriggered, this, [this](int action) {
        // Ids can be compared directly with the constants because buildScene() paints with base 0.
        if (action == recoveryRetryNetwork)
            startPanelAction(_onRefreshDevices, "retry network");
    });
    refresh();
}

Scene LanTransferRecoveryPanel::buildScene(int width) const
{
    Scene scene;
    scene.size =
        QSizeF(width, addLanRecoveryPanel(scene, QPointF(0, 0), width, _task, _strings, 0));
    return scene;
}

OfflineTransferRecoveryPanel::OfflineTransferRecoveryPanel(
    const TransferStrings &strings, PanelAction onRefreshDevices, PanelAction onProbeOfflinePeer,
    PanelAction onOpenLocationSettings,
    std::optional<OfflinePeerDiagnosticsFuture> offlinePeerDiagnostics, QWidget *parent)
    : SceneWidget(parent), _strings(strings), _onRefreshDevices(std::move(onRefreshDevices)),
      _onProbeOfflinePeer(std::move(onProbeOfflinePeer)),
      _onOpenLocationSettings(std::move(onOpenLocationSettings))
{
    connect(this, &SceneWidget::actionTriggered, this, [this](int action) {
        switch (action) {
        case recoveryRetryNetwork:
            startPanelAction(_onRefreshDevices, "retry network");
            break;
        case recoveryProbe:
            startPanelAction(_onProbeOfflinePeer, "offline peer test");
            break;
        // Both location buttons lead to the same callback; they differ in where they are shown.
        case recoveryStatusLocationSettings:
        case recoveryLocationSettings:
            startPanelAction(_onOpenLocationSettings, "location settings");
            break;
        }
    });
    // Comes before the wait starts, while _diagnostics is still empty, so the panel begins with
    // the checking text.
    refresh();
    if (offlinePeerDiagnostics)
        spawn(follow(*offlinePeerDiagnostics), u"offline peer diagnostics"_s);
}

// A free coroutine that owns its copy of the future and touches no widget, so it can outlast the
// panel. Exceptions derived from std::exception become an empty result; others pass through to the
// awaiting coroutine.
QCoro::Task<std::optional<OfflinePeerDiagnostics>>
awaitOfflinePeerDiagnostics(OfflinePeerDiagnosticsFuture future)
{
    try {
        co_return co_await future;
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> OfflineTransferRecoveryPanel::follow(OfflinePeerDiagnosticsFuture future)
{
    // The panel may be destroyed during the wait. The guard lives in the coroutine frame, so it
    // can be checked afterwards without touching this.
    QPointer<OfflineTransferRecoveryPanel> self(this);
    auto wait = awaitOfflinePeerDiagnostics(std::move(future));
    std::optional<OfflinePeerDiagnostics> diagnostics = co_await std::move(wait);
    // Must precede any member access. A failed request also ends here and leaves the panel on its
    // checking text.
    if (!self || !diagnostics)
        co_return;
    // Stored before the refresh, since buildScene() reads this member.
    _diagnostics = std::move(diagnostics);
    refresh();
}

Scene OfflineTransferRecoveryPanel::buildScene(int width) const
{
    Scene scene;
    scene.size = QSizeF(
        width, addOfflineRecoveryPanel(scene, QPointF(0, 0), width, _diagnostics, _strings, 0));
    return scene;
}

} // namespace vantrel
