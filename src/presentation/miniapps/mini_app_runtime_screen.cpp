/*
 * Shows a mini app's page in the window, with a diagnostics card for the time before it opens and
 * for when it cannot be shown. The constructor inspects the package, draws the card and queues
 * startRuntime(); the served state comes back to showState(), which builds the page view once a
 * launch address exists. If the page's process ends, showPageGone() returns to the card.
 * _runtimeState holds the latest state, and renderPanel() and smokeFragment() read it, so it has
 * to be updated before either is called. The controller is shared with coroutines that may outlast
 * the screen.
 */
#include "presentation/miniapps/mini_app_runtime_screen.h"

#include "application/miniapps/mini_app_runtime_smoke_fragment.h"
#include "platform/async.h"
#include "platform/json.h"
#include "platform/plugins/platform_plugin_registry.h"
#include "platform/plugins/platform_url_launcher.h"
#include "presentation/kit/elided_label.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/round_button.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/kit/theme.h"
#include "presentation/miniapps/mini_app_embedded_runtime_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Written as alpha, red, green, blue. name() leaves the alpha out, so this one enters style sheets
// as "#07c160".
const QColor accentGreen = QColor::fromRgba(0xFF07C160);
const QColor warningAmber = QColor::fromRgba(0xFFB45F06);

QLabel *textLabel(const QString &text, TextStyle style, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Package names, paths and error messages come from outside this code; as plain text, any tags
    // in them are shown rather than interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(style));
    label->setStyleSheet(u"color: %1;"_s.arg(color.name()));
    return label;
}

// A small grey label above its value. Long values without blanks (paths,
// addresses) may break after each "/" so that they never widen the card.
void addDetail(QVBoxLayout *layout, const QString &label, const QString &value, QWidget *parent)
{
    auto *row = new QVBoxLayout;
    row->setSpacing(2);
    row->addWidget(textLabel(label, TextStyle::small, Theme::secondaryText(), parent));
    // Works on a copy: each "/" gets an invisible zero-width space after it where the line may
    // break, while the tool tip below takes the unaltered value. Tool tips detect rich text by
    // themselves, hence the escaping there.
    QString breakable = value;
    breakable.replace(u'/', u"/\u200B"_s);
    QLabel *shown = textLabel(breakable, TextStyle::body, Theme::text(), parent);
    shown->setToolTip(value.toHtmlEscaped());
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(shown);
    layout->addLayout(row);
}

QPushButton *actionButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFont(Theme::font(TextStyle::label));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        u"QPushButton{background:transparent;color:%1;border:1px solid %2;"
        "border-radius:8px;padding:6px 12px;}"_s.arg(accentGreen.name(), Theme::border().name()));
    return button;
}

// The order sets the precedence: a launch address hides an error, and an error hides the result of
// the inspection. "Entry file missing" therefore appears only when there is neither address nor
// error.
QString statusText(const MiniAppRuntimeState &state)
{
    if (state.launchUri)
        return u"Runtime server ready"_s;
    if (state.launchError)
        return u"Runtime server failed"_s;
    return state.entryExists ? u"Entry file ready"_s : u"Entry file missing"_s;
}

// The coroutine holds its own share of the controller, so the start can finish after the screen
// has closed; the QPointer then tells it to draw nothing.
QCoro::Task<void> startServing(QPointer<MiniAppRuntimeScreen> screen,
                               std::shared_ptr<MiniAppRuntimeController> controller,
                               std::function<void(MiniAppRuntimeState)> show)
{
    const MiniAppRuntimeState state = co_await controller->startServing();
    // Closed meanwhile: nothing is drawn any more.
    if (screen)
        show(state);
}

// Taking the pointer by value keeps the controller alive until close() has finished, although the
// screen that started this is being destroyed.
QCoro::Task<void> closeController(std::shared_ptr<MiniAppRuntimeController> controller)
{
    co_await controller->close();
}

// The address is passed by value, since the button that held it may be gone before the launcher is
// done. With no launcher registered, nothing happens.
QCoro::Task<void> openInBrowser(QUrl url)
{
    if (auto launcher = PlatformPluginRegistry::instance().urlLauncher())
        co_await launcher->launch(url);
}

// A waiting page does not keep the controller alive by itself, but the lock holds it for the
// length of one call. Once it is gone the answer is an empty object, which the view settles under
// the request's own id.
QCoro::Task<Json> answerFromController(std::weak_ptr<MiniAppRuntimeController> controller,
                                       QString text)
{
    const auto alive = controller.lock();
    if (!alive)
        co_return Json::object();
    const MiniAppBridgeResponse response = co_await alive->handleJsonMessageAsync(text);
    co_return response.toJson();
}

} // namespace

MiniAppRuntimeScreen::MiniAppRuntimeScreen(InstalledMiniAppPackage package,
                                           std::function<void()> close, QString roomServerUrl,
                                           std::optional<MiniAppRoomLaunchIntent> initialIntent,
                                           ControllerBuilder controllerBuilder,
                                           ViewBuilder viewBuilder, QWidget *parent)
    : QWidget(parent), _package(std::move(package)), _close(std::move(close)),
      _roomServerUrl(roomServerUrl.trimmed()),
      _viewBuilder(viewBuilder ? std::move(viewBuilder) : defaultViewBuilder())
{
    if (!controllerBuilder)
        controllerBuilder = defaultMiniAppRuntimeController;
    // The address was trimmed on the way in, so a setting of blanks counts as none and reaches the
    // builder as nullopt.
    const std::optional<QString> setting =
        _roomServerUrl.isEmpty() ? std::nullopt : std::optional<QString>(_roomServerUrl);
    // Uses the member, as the `package` argument has been moved from by now.
    _controller = controllerBuilder(_package, setting, initialIntent);
    _runtimeState = _controller->inspect();

    setObjectName(u"mini-app-runtime"_s);
    // A child widget does not fill its background by default; with this set it is painted in the
    // palette's Window colour, chosen just below.
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Theme::background());
    setPalette(colors);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildHeader(layout);
    auto *bodyHost = new QWidget(this);
    // Shows one of its widgets at a time. The panel is added first and so is the current one until
    // showState() adds a page.
    _body = new QStackedLayout(bodyHost);
    _panelScroll = new QScrollArea(bodyHost);
    _panelScroll->setWidgetResizable(true);
    _panelScroll->setFrameShape(QFrame::NoFrame);
    // Sideways scrolling is off because the details wrap, with break points after each "/" in long
    // paths.
    _panelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _body->addWidget(_panelScroll);
    layout->addWidget(bodyHost, 1);
    // Needs both the first inspection and _panelScroll, so it comes after them.
    renderPanel();
    // The first inspection is shown before the server starts.
    QTimer::singleShot(0, this, [this] { startRuntime(); });
}

MiniAppRuntimeScreen::~MiniAppRuntimeScreen()
{
    // The page goes before the server it talks to.
    delete _pageView;
    // The coroutine receives its own copy of the pointer, so closing may go on after this object
    // and its members are gone.
    spawn(closeController(_controller), u"mini-app runtime close"_s);
}

MiniAppRuntimeScreen::ViewBuilder MiniAppRuntimeScreen::defaultViewBuilder()
{
#ifdef VANTREL_HAS_WEB_VIEW
    return [](const QUrl &launchUri, std::shared_ptr<MiniAppRuntimeController> controller,
              std::function<void()> onPageGone, QWidget *parent) -> QWidget * {
        // The page's handler keeps a weak pointer, so an open page does not prolong the
        // controller's life. create() may return null, which showState() takes as "no page in the
        // window".
        std::weak_ptr<MiniAppRuntimeController> weak = controller;
        return MiniAppEmbeddedRuntimeView::create(
            launchUri, [weak](QString text) { return answerFromController(weak, std::move(text)); },
            std::move(onPageGone), parent);
    };
#else
    // Built without the web view, a null page leaves the card in place, and renderPanel() offers
    // the browser instead.
    return [](const QUrl &, std::shared_ptr<MiniAppRuntimeController>, std::function<void()>,
              QWidget *) -> QWidget * { return nullptr; };
#endif
}

bool MiniAppRuntimeScreen::isShowingDiagnostics() const
{
    return _body->currentWidget() == _panelScroll;
}

void MiniAppRuntimeScreen::buildHeader(QVBoxLayout *layout)
{
    auto *header = new QWidget(this);
    header->setObjectName(u"mini-app-runtime-header"_s);
    header->setFixedHeight(64);
    // Makes Qt draw the style sheet's background and border on a plain QWidget. The sheet selects
    // by object name, so the border does not spread to the labels inside.
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(u"#mini-app-runtime-header{background:#ffffff;"
                          "border-bottom:1px solid %1;}"_s.arg(Theme::border().name()));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(Theme::spaceL, 0, Theme::spaceS, 0);
    row->setSpacing(Theme::spaceM);

    auto *icon = new QLabel(header);
    icon->setPixmap(makeIcon(IconKind::extension, accentGreen, 28).pixmap(28, 28));
    row->addWidget(icon);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *name = new ElidedLabel(header);
    name->setFont(Theme::font(TextStyle::label, QFont::Bold));
    name->setFullText(_package.manifest.name);
    auto *byline = new ElidedLabel(header);
    byline->setFont(Theme::font(TextStyle::small));
    byline->setStyleSheet(u"color: %1;"_s.arg(Theme::secondaryText().name()));
    byline->setFullText(_package.manifest.version + u" · "_s + _package.manifest.developerName);
    titles->addWidget(name);
    titles->addWidget(byline);
    row->addLayout(titles, 1);

    // Captures by reference, which holds because it is called only inside this method. The action
    // is moved into the connection, with the screen as context, so it is dropped when the screen
    // goes.
    const auto addButton = [&](IconKind kind, const QString &tip, const QString &id,
                               std::function<void()> action) {
        auto *button = new RoundButton(kind, RoundButton::Form::normal, header);
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        button->setObjectName(id);
        connect(button, &QAbstractButton::clicked, this, std::move(action));
        row->addWidget(button);
    };
    addButton(IconKind::checkCircle, u"Run bridge check"_s, u"bridge-check"_s,
              [this] { runBridgeCheck(); });
    addButton(IconKind::copy, u"Copy smoke fragment"_s, u"copy-smoke-fragment"_s,
              [this] { copySmokeFragment(); });
    addButton(IconKind::close, u"Close mini app"_s, u"close-mini-app"_s, [this] {
        // The callback may be empty, and calling an empty std::function throws.
        if (_close)
            _close();
    });
    layout->addWidget(header);
}

// Called from the event loop after construction. The result is delivered through a guarded
// pointer, because the screen can be closed while the server is still starting.
void MiniAppRuntimeScreen::startRuntime()
{
    const QPointer<MiniAppRuntimeScreen> self(this);
    spawn(startServing(self, _controller,
                       [self](MiniAppRuntimeState state) {
                           if (self)
                               self->showState(state);
                       }),
          u"mini-app runtime start"_s);
}

// Takes over a new state and opens the page if it can. A view is built only with a launch address,
// with none open yet and after no page has ended; _pageGone thus keeps a crashed page from being
// started again by a later state.
void MiniAppRuntimeScreen::showState(const MiniAppRuntimeState &state)
{
    _runtimeState = state;
    if (state.launchUri && !_pageView && !_pageGone && _viewBuilder) {
        const QPointer<MiniAppRuntimeScreen> self(this);
        _pageView = _viewBuilder(
            *state.launchUri, _controller,
            [self] {
                // Queued rather than called directly: the report may come from inside the page's
                // own code, and showPageGone() takes that page out of the stack. With the screen
                // as context, a queued call is dropped if the screen is deleted first.
                if (self)
                    QMetaObject::invokeMethod(
                        self, [self] { self->showPageGone(); }, Qt::QueuedConnection);
            },
            this);
        // With no view the card simply stays the current widget.
        if (_pageView) {
            _pageView->setObjectName(u"mini-app-page"_s);
            _body->addWidget(_pageView);
            _body->setCurrentWidget(_pageView);
        }
    }
    // Comes after the attempt to build the page, since the "Open in browser" button depends on
    // whether _pageView is set.
    renderPanel();
}

// The flag is set and the view cleared before the card is redrawn, so that it shows the "Page" row
// and, if there is a launch address, the browser button. removeWidget() takes the view out of the
// layout without deleting it; deleteLater() does that once control is back in the event loop.
void MiniAppRuntimeScreen::showPageGone()
{
    _pageGone = true;
    if (_pageView) {
        _body->removeWidget(_pageView);
        _pageView->deleteLater();
        _pageView = nullptr;
    }
    _body->setCurrentWidget(_panelScroll);
    renderPanel();
}

// Builds the whole card anew from _runtimeState, _pageGone and _pageView instead of updating
// single labels. Whoever changes one of these must call it afterwards, or the card keeps showing
// the old state.
void MiniAppRuntimeScreen::renderPanel()
{
    auto *outer = new QWidget;
    auto *centre = new QHBoxLayout(outer);
    centre->setContentsMargins(Theme::spaceL, Theme::spaceL, Theme::spaceL, Theme::spaceL);
    auto *card = new QWidget(outer);
    card->setObjectName(u"mini-app-diagnostics"_s);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setMaximumWidth(520);
    card->setStyleSheet(u"#mini-app-diagnostics{background:#ffffff;border:1px solid %1;"
                        "border-radius:8px;}"_s.arg(Theme::border().name()));
    centre->addStretch(1);
    // With factors 1, 100 and 1 the card takes nearly all the width until it reaches its maximum
    // of 520. Beyond that the two stretches share the rest: margins and spacing aside, 1020 leaves
    // 250 on either side.
    centre->addWidget(card, 100);
    centre->addStretch(1);

    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(Theme::spaceL, Theme::spaceL, Theme::spaceL, Theme::spaceL);
    column->setSpacing(Theme::spaceM);
    column->addWidget(textLabel(u"Mini app runtime"_s, TextStyle::title, Theme::text(), card));
    column->addWidget(
        textLabel(u"Diagnostic runtime"_s, TextStyle::small, Theme::secondaryText(), card));

    const MiniAppRuntimeState &state = _runtimeState;
    auto *status = new QHBoxLayout;
    // Chosen apart from the status text: a present entry file without a launch error already gives
    // the green check, before any server runs.
    const bool good = state.entryExists && !state.launchError;
    auto *statusIcon = new QLabel(card);
    statusIcon->setPixmap(makeIcon(good ? IconKind::checkCircle : IconKind::warning,
                                   good ? accentGreen : warningAmber, 20)
                              .pixmap(20, 20));
    status->addWidget(statusIcon);
    QLabel *statusLine = textLabel(statusText(state), TextStyle::label, Theme::text(), card);
    statusLine->setObjectName(u"runtime-status"_s);
    status->addWidget(statusLine, 1);
    column->addLayout(status);

    addDetail(column, u"Entry"_s, _package.manifest.entry, card);
    addDetail(column, u"Package"_s, _package.manifest.id, card);
    addDetail(column, u"Install path"_s, _package.installPath, card);
    // The optional rows follow the state, so the card grows with what is known: a package not
    // served yet shows entry, id and install path alone.
    if (state.launchUri)
        addDetail(column, u"Launch URL"_s, state.launchUri->toString(), card);
    if (state.launchError)
        addDetail(column, u"Launch error"_s, *state.launchError, card);
    if (_pageGone)
        addDetail(column, u"Page"_s, u"The mini app's page stopped unexpectedly."_s, card);

    // Without a page in the window the app runs in the browser.
    if (state.launchUri && !_pageView) {
        auto *browserRow = new QHBoxLayout;
        browserRow->addStretch(1);
        QPushButton *browser = actionButton(u"Open in browser"_s, card);
        // Copied for the click handler, because `state` refers to _runtimeState, which later
        // states overwrite.
        const QUrl url = *state.launchUri;
        connect(browser, &QPushButton::clicked, this,
                [url] { spawn(openInBrowser(url), u"mini-app open in browser"_s); });
        browserRow->addWidget(browser);
        column->addLayout(browserRow);
    }
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton *check = actionButton(u"Run bridge check"_s, card);
    connect(check, &QPushButton::clicked, this, [this] { runBridgeCheck(); });
    QPushButton *copy = actionButton(u"Copy smoke fragment"_s, card);
    connect(copy, &QPushButton::clicked, this, [this] { copySmokeFragment(); });
    actions->addWidget(check);
    actions->addWidget(copy);
    column->addLayout(actions);

    if (!state.events.isEmpty()) {
        column->addWidget(textLabel(u"Bridge events"_s, TextStyle::label, Theme::text(), card));
        // At most the first three events, in the order the controller lists them: of five, those
        // at 0, 1 and 2 are shown, and of two, both.
        for (qsizetype i = 0; i < std::min<qsizetype>(3, state.events.size()); ++i)
            addDetail(column, state.events.at(i).method, state.events.at(i).message, card);
    }
    column->addStretch(1);

    // The wrapper's stretch takes the spare height below, so a short card stays at the top of the
    // scroll area at its own height.
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(outer);
    pageLayout->addStretch(1);
    delete _panelScroll->takeWidget();
    _panelScroll->setWidget(page);
    _panel = card;
}

// Sends a toast request straight to the controller, without going through the page, so it also
// works when no page is open. The state is read again after the call so that the card reflects it.
// The card is redrawn whatever the outcome, while the snack bar appears only for a good response.
void MiniAppRuntimeScreen::runBridgeCheck()
{
    const MiniAppBridgeResponse response =
        _controller->handleMessage(Json{{"id", "runtime-smoke-toast"},
                                        {"method", "ui.showToast"},
                                        {"params", Json{{"message", "Mini app bridge ready"}}}});
    _runtimeState = _controller->inspect();
    renderPanel();
    if (response.isOk())
        showSnackBar(this, u"Mini app bridge ready"_s);
}

// Describes the run from the last recorded _runtimeState and does not inspect again. The device
// entries are fixed texts; the system's version is not read here.
Json MiniAppRuntimeScreen::smokeFragment() const
{
    const Json device{{"id", "desktop-runtime-diagnostic"},
                      {"name", "desktop runtime diagnostic"},
                      {"osVersion", "captured-by-operator"}};
    return miniAppRuntimeSmokePlatformFragment(
        _package.manifest.minVantrelVersion, device, u"diagnosticFallback"_s, _package,
        u"desktop"_s, _roomServerUrl, u"desktop-mini-app-center-runtime-smoke"_s, _runtimeState);
}

void MiniAppRuntimeScreen::copySmokeFragment()
{
    // The JSON comes as UTF-8 bytes and is decoded as such, so names outside ASCII reach the
    // clipboard intact.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(indentedJson(smokeFragment())));
    showSnackBar(this, u"Runtime smoke fragment copied"_s);
}

} // namespace vantrel
