/*
 * Builds a window whose widgets mirror one OfflinePeerProbe, the source of the peers, the
 * selection, the running state and the log. Clicks start probe operations through run or change
 * the selection; the probe answers with its changed signal, and refresh rewrites button states,
 * peer rows and log text from it. Picking another provider replaces the probe and with it all that
 * the window shows of it. The constructor creates the widgets before it calls makeProbe, because
 * makeProbe ends in a refresh that touches them.
 */
#include "presentation/offline_probe/offline_peer_probe_dialog.h"

#include "infrastructure/nearby/google_nearby_transport.h"
#include "infrastructure/nearby/harmony_soft_bus_transport.h"
#include "infrastructure/nearby/huawei_nearby_transport.h"
#include "infrastructure/nearby/offline_peer_probe.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/kit/theme.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int kContentWidth = 520;
constexpr int kLogHeight = 220;
// The position in this array is shared with the labels in the constructor and with _providers, so
// index 1 is the Huawei transport, its label and its button alike. A new kind needs an entry in
// all three, and the size 3 is written both here and in _providers.
constexpr std::array<OfflinePeerTransportKind, 3> kKinds{OfflinePeerTransportKind::googleNearby,
                                                         OfflinePeerTransportKind::huaweiNearby,
                                                         OfflinePeerTransportKind::harmonySoftBus};

// The default factory, used when the constructor gets an empty one. Every call makes a new
// transport; makeProbe hands the pointer straight to the probe's constructor, and the dialog keeps
// no copy.
PlatformOfflinePeerTransport *platformTransport(OfflinePeerTransportKind kind)
{
    switch (kind) {
    case OfflinePeerTransportKind::googleNearby:
        return new GoogleNearbyTransport;
    case OfflinePeerTransportKind::huaweiNearby:
        return new HuaweiNearbyTransport;
    case OfflinePeerTransportKind::harmonySoftBus:
        return new HarmonySoftBusTransport;
    }
    return new GoogleNearbyTransport;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(Theme::font(TextStyle::label));
    return label;
}

QString segmentStyle()
{
    return u"QPushButton { border: 1px solid #C4C8CF; padding: 6px 12px; background: white;"
           " color: %1; } QPushButton:checked { background: %2; font-weight: 600; }"
           " QPushButton:disabled { color: #A0A7B1; }"
           " QPushButton[focusOutline=true] { border: 2px solid %1; }"_s.arg(
               Theme::brand().name(), Theme::selectedFill().name());
}

} // namespace

// An empty transports function is replaced by platformTransport, so makeProbe can call _transports
// without a check.
OfflinePeerProbeDialog::OfflinePeerProbeDialog(TransferStrings strings, QString localName,
                                               TransportFactory transports, QWidget *parent)
    : QDialog(parent), _strings(strings), _localName(std::move(localName)),
      _transports(transports ? std::move(transports) : TransportFactory(platformTransport))
{
    setObjectName(u"offlinePeerProbeDialog"_s);
    setWindowTitle(strings.offlinePeerProbe());

    auto *content = new QWidget;
    content->setFixedWidth(kContentWidth);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::spaceM);

    auto *providers = new QHBoxLayout;
    providers->setSpacing(0);
    auto *group = new QButtonGroup(this);
    const QString labels[] = {u"Google Nearby"_s, u"Huawei Nearby"_s, strings.harmonyNext()};
    // The group is exclusive by default and keeps one segment checked at a time. A click checks
    // the segment before chooseProvider runs, so a refused change has to be undone there.
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        auto *segment = new QPushButton(labels[i], content);
        segment->setObjectName(u"provider-"_s + transportName(kKinds[i]));
        segment->setCheckable(true);
        // Push buttons in a QDialog are auto-default, so without this Enter could press one of
        // them; the other buttons here switch it off too.
        segment->setAutoDefault(false);
        segment->setStyleSheet(segmentStyle());
        group->addButton(segment);
        connect(segment, &QPushButton::clicked, this,
                [this, kind = kKinds[i]] { chooseProvider(kind); });
        _providers[i] = segment;
        providers->addWidget(segment, 1);
    }
    column->addLayout(providers);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(Theme::spaceS);
    _start =
        makePushButton(strings.startProbe(), IconKind::radar, SceneButtonStyle::filled, content);
    _stop =
        makePushButton(strings.stopProbe(), IconKind::none, SceneButtonStyle::outlined, content);
    _connect =
        makePushButton(strings.connect(), IconKind::none, SceneButtonStyle::outlined, content);
    _accept = makePushButton(strings.accept(), IconKind::none, SceneButtonStyle::outlined, content);
    _ping = makePushButton(strings.sendPing(), IconKind::none, SceneButtonStyle::outlined, content);
    _sample = makePushButton(strings.sendSampleFile(), IconKind::none, SceneButtonStyle::outlined,
                             content);
    const std::pair<QPushButton *, QString> named[] = {
        {_start, u"start"_s},   {_stop, u"stop"_s}, {_connect, u"connect"_s},
        {_accept, u"accept"_s}, {_ping, u"ping"_s}, {_sample, u"sampleFile"_s}};
    for (std::size_t i = 0; i < std::size(named); ++i) {
        named[i].first->setObjectName(named[i].second);
        named[i].first->setAutoDefault(false);
        buttons->addWidget(named[i].first, int(i / 3), int(i % 3));
    }
    column->addLayout(buttons);
    // Makes a click handler from a probe method that takes an endpoint id. The selection is read
    // at click time, not when the button is connected, and nothing happens when no peer is
    // selected. data() is needed because QPointer has no ->* operator.
    const auto withSelected = [this](auto operation) {
        return [this, operation] {
            if (_probe && _probe->selectedEndpoint())
                run((_probe.data()->*operation)(*_probe->selectedEndpoint()),
                    u"offline peer test"_s);
        };
    };
    connect(_start, &QPushButton::clicked, this, [this] {
        if (_probe)
            run(_probe->start(), u"offline peer test start"_s);
    });
    connect(_stop, &QPushButton::clicked, this, [this] {
        if (_probe)
            run(_probe->stop(), u"offline peer test stop"_s);
    });
    connect(_connect, &QPushButton::clicked, this, withSelected(&OfflinePeerProbe::connect));
    connect(_accept, &QPushButton::clicked, this, withSelected(&OfflinePeerProbe::accept));
    connect(_ping, &QPushButton::clicked, this, withSelected(&OfflinePeerProbe::sendPing));
    connect(_sample, &QPushButton::clicked, this, withSelected(&OfflinePeerProbe::sendSampleFile));

    column->addWidget(heading(strings.discoveredPeers(), content));
    _peers = new QWidget(content);
    _peers->setObjectName(u"peers"_s);
    _peerRows = new QVBoxLayout(_peers);
    _peerRows->setContentsMargins(0, 0, 0, 0);
    _peerRows->setSpacing(2);
    _noPeers = new QLabel(strings.noOfflinePeers(), _peers);
    _noPeers->setObjectName(u"noPeers"_s);
    _noPeers->setStyleSheet(u"color: %1;"_s.arg(Theme::secondaryText().name()));
    _peerRows->addWidget(_noPeers);
    column->addWidget(_peers);

    column->addWidget(heading(strings.probeLog(), content));
    _log = new QPlainTextEdit(content);
    _log->setObjectName(u"probeLog"_s);
    _log->setReadOnly(true);
    // This has to follow setReadOnly, which resets the interaction flags; in the other order
    // keyboard selection would be lost.
    _log->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _log->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    _log->setMaximumHeight(kLogHeight);
    _log->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    _log->setStyleSheet(
        u"QPlainTextEdit { border: 1px solid %1; border-radius: 8px; padding: 6px; }"_s.arg(
            Theme::border().name()));
    column->addWidget(_log);
    column->addStretch();

    auto *scroll = new QScrollArea(this);
    scroll->setWidget(content);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);

    auto *title = new QLabel(strings.offlinePeerProbe(), this);
    title->setFont(Theme::font(TextStyle::title));
    auto *close = makePushButton(strings.close(), IconKind::none, SceneButtonStyle::text, this);
    close->setObjectName(u"close"_s);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(Theme::spaceM);
    layout->addWidget(title);
    layout->addWidget(scroll, 1);
    layout->addLayout(actions);
    // The 48 is the left and right layout margin, 24 each. Room for a vertical scroll bar is added
    // so that its appearance does not force a horizontal one: 520 + 48 = 568, plus the bar's
    // width.
    resize(kContentWidth + 48 + scroll->verticalScrollBar()->sizeHint().width(), 640);

    makeProbe();
}

OfflinePeerProbeDialog::~OfflinePeerProbeDialog()
{
    if (_probe) {
        _probe->dispose();
        _probe->deleteLater();
    }
}

// Trimming only decides whether the name is blank; a usable name keeps its spaces. Three spaces
// give "Vantrel", while " Ann " stays " Ann ".
QString OfflinePeerProbeDialog::advertisedName(const QString &localName)
{
    return localName.trimmed().isEmpty() ? u"Vantrel"_s : localName;
}

QPushButton *OfflinePeerProbeDialog::providerButton(OfflinePeerTransportKind kind) const
{
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        if (kKinds[i] == kind)
            return _providers[i];
    }
    return nullptr;
}

void OfflinePeerProbeDialog::makeProbe()
{
    if (_probe) {
        // Its transport is told to stop without waiting; its peers and log go with it.
        _probe->dispose();
        // Deletion is deferred to the event loop. A changed signal the old probe still sends until
        // then only redraws the new one, because refresh reads _probe and not the sender.
        _probe->deleteLater();
    }
    _probe = new OfflinePeerProbe(advertisedName(_localName), _transports(_kind));
    connect(_probe, &OfflinePeerProbe::changed, this, &OfflinePeerProbeDialog::refresh);
    // A placeholder that no real list can equal, as a real entry holds at least two line breaks.
    // It forces refreshPeers to rebuild even when the new probe has no peers; an empty list here
    // would match and leave the old probe's rows standing.
    _shownPeers = QStringList{u"-"_s};
    refresh();
}

// Refuses a change while the probe runs, and keeps the present probe with its peers and log when
// the same kind is picked again. Both early returns call refresh first, to put the checked segment
// back to _kind.
void OfflinePeerProbeDialog::chooseProvider(OfflinePeerTransportKind kind)
{
    if (_probe && _probe->isStarted()) {
        refresh();
        return;
    }
    if (kind == _kind && _probe) {
        refresh();
        return;
    }
    _kind = kind;
    makeProbe();
}

void OfflinePeerProbeDialog::run(QCoro::Task<void> task, const QString &what)
{
    runShowingFailure(this, std::move(task), what, _strings.language());
}

void OfflinePeerProbeDialog::refresh()
{
    const bool running = _probe && _probe->isStarted();
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        _providers[i]->setChecked(kKinds[i] == _kind);
        _providers[i]->setEnabled(!running);
    }
    // selected can hold a value only when _probe is set, which lets the acceptance test below use
    // _probe without its own check.
    const std::optional<QString> selected = _probe ? _probe->selectedEndpoint() : std::nullopt;
    _start->setEnabled(_probe && !running);
    _stop->setEnabled(running);
    _connect->setEnabled(selected.has_value());
    _accept->setEnabled(selected && _probe->needsAcceptance(*selected));
    _ping->setEnabled(selected.has_value());
    _sample->setEnabled(selected.has_value());
    refreshPeers();
    const QStringList lines = _probe ? _probe->logs() : QStringList();
    const QString text = lines.isEmpty() ? _strings.noProbeEvents() : lines.join(u'\n');
    // Setting the text drops the user's selection and scroll position, so it happens only when the
    // log text differs; the view then jumps to the last line.
    if (_log->toPlainText() != text) {
        _log->setPlainText(text);
        _log->verticalScrollBar()->setValue(_log->verticalScrollBar()->maximum());
    }
}

// Sums up each peer as one string and rebuilds the rows only when the list of strings differs from
// the last one drawn. A selected peer E1 named Ann without a connection state gives E1, Ann and *
// on three lines; deselecting it drops the star, which is enough for a rebuild.
void OfflinePeerProbeDialog::refreshPeers()
{
    const QList<OfflinePeer> peers = _probe ? _probe->peers() : QList<OfflinePeer>();
    const std::optional<QString> selected = _probe ? _probe->selectedEndpoint() : std::nullopt;
    QStringList shown;
    for (const OfflinePeer &peer : peers) {
        const auto state = _probe->connectionStateFor(peer.endpointId);
        shown.append(peer.endpointId + u'\n' + peer.name + u'\n' +
                     (state ? toWire(*state) : QString()) +
                     (selected == peer.endpointId ? u"*"_s : QString()));
    }
    if (shown == _shownPeers)
        return;
    _shownPeers = shown;
    // Index 0 is the _noPeers label, which stays and is only shown or hidden. takeAt hands over
    // the layout item but does not delete its widget, so both are deleted here.
    while (_peerRows->count() > 1) {
        QLayoutItem *item = _peerRows->takeAt(1);
        delete item->widget();
        delete item;
    }
    _noPeers->setVisible(peers.isEmpty());
    for (const OfflinePeer &peer : peers) {
        const auto state = _probe->connectionStateFor(peer.endpointId);
        QString details = peer.endpointId;
        if (state)
            details += u" · "_s + toWire(*state);
        auto *row = new QRadioButton(peer.name + u'\n' + details, _peers);
        row->setObjectName(u"peer-"_s + peer.endpointId);
        row->setChecked(selected == peer.endpointId);
        row->setStyleSheet(
            u"QRadioButton { padding: 6px; border-radius: 8px; }"
            " QRadioButton:checked { background: %1; }"_s.arg(Theme::selectedFill().name()));
        // clicked is not emitted by setChecked above, so a rebuild selects nothing by itself. The
        // id is captured by copy because peers ends with this call.
        connect(row, &QRadioButton::clicked, this, [this, id = peer.endpointId] {
            if (_probe)
                _probe->select(id);
        });
        _peerRows->addWidget(row);
    }
}

QCoro::Task<void> showOfflinePeerProbeDialog(QWidget *context, TransferStrings strings,
                                             QString localName)
{
    co_await runDialogAndDispose(
        new OfflinePeerProbeDialog(strings, std::move(localName), {}, context));
}

} // namespace vantrel
