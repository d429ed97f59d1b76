/*
 * Turns a Model value into a freshly built page of widgets and reports the host's edits through
 * callbacks, without changing the model itself. apply stores a model that differs and rebuild
 * assembles a wide or a narrow page from the build helpers; resizeEvent asks for the same when the
 * width crosses the breakpoint. The scroll area and the two text fields outlive each page, so
 * rebuild moves the fields out of the old page before that page is deleted. Labels, limits and
 * button states that depend on a setting follow only when the owner hands a new model to apply.
 */
#include "presentation/games/holdem/texas_holdem_host_lobby_screen.h"

#include "presentation/games/holdem/texas_holdem_lobby_parts.h"
#include "presentation/kit/icons.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel {

using namespace holdemlobby;

namespace {

// Counts characters, and QLineEdit applies it to text set by code as well as to typing, so a
// longer name from the model is cut to 24 in the field.
constexpr int maxFieldLength = 24;

// Both persistent fields come from here; the key becomes the object name by which a field can be
// found.
QLineEdit *lobbyField(const QString &key, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(key);
    field->setMaxLength(maxFieldLength);
    field->setMinimumHeight(40);
    field->setStyleSheet(
        u"QLineEdit { color: white; background: rgba(255,255,255,12);"
        " border: 1px solid rgba(226,185,91,90); border-radius: 8px; padding: 4px 10px; }"
        " QLineEdit:focus { border: 1px solid #e2b95b; }"_s);
    return field;
}

// Takes a field that already exists and moves it under a new caption. The box becomes the field's
// parent, so the field would die with the box unless rebuild takes it back first.
QWidget *fieldWithLabel(const QString &text, QLineEdit *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(lobbyLabel(text, 12, true, QColor(0xB8, 0xBE, 0xBA), box));
    field->setParent(box);
    column->addWidget(field);
    // setParent hides a widget, and rebuild has hidden the field explicitly as well, so the layout
    // alone would not bring it back into view.
    field->show();
    return box;
}

// The caller connects to toggled after this returns, so setting the initial state here never
// reaches a callback as if the host had clicked.
QCheckBox *lobbySwitch(const QString &text, const QString &key, bool on, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(key);
    box->setChecked(on);
    box->setStyleSheet(
        u"QCheckBox { color: white; font-size: 14px; font-weight: 600; spacing: 10px; }"
        " QCheckBox::indicator { width: 34px; height: 18px; border-radius: 9px;"
        " background: #3a3f3c; border: 1px solid #5a605c; }"
        " QCheckBox::indicator:checked { background: #e2b95b; border: 1px solid #e2b95b; }"
        " QCheckBox:focus { color: #f6e3b0; }"_s);
    return box;
}

// The icon label is created before the text label, and buildOpenBanner depends on that order to
// find the text.
QWidget *pill(IconKind icon, const QString &text, QWidget *parent)
{
    auto *shown = new QWidget(parent);
    shown->setObjectName(u"holdemPill"_s);
    // Makes Qt paint the style sheet's background on a plain QWidget; the id selector below keeps
    // the dark rounded box off the labels inside it.
    shown->setAttribute(Qt::WA_StyledBackground);
    shown->setStyleSheet(u"#holdemPill { background: rgba(0,0,0,150); border-radius: 12px; }"_s);
    auto *row = new QHBoxLayout(shown);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(6);
    auto *glyph = new QLabel(shown);
    glyph->setPixmap(makeIcon(icon, lobbyGold(), 14).pixmap(14, 14));
    row->addWidget(glyph);
    row->addWidget(lobbyLabel(text, 12, true, lobbyPaleGold(), shown));
    return shown;
}

// The icon, title and value are fixed when the tile is built. A new value needs a new tile, which
// rebuild supplies.
QWidget *metricTile(IconKind icon, const QString &title, const QString &value, QWidget *parent)
{
    QWidget *tile = lobbyGlassPanel(parent);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(14, 12, 14, 12);
    auto *glyph = new QLabel(tile);
    glyph->setPixmap(makeIcon(icon, lobbyGold(), 20).pixmap(20, 20));
    column->addWidget(glyph);
    column->addWidget(lobbyLabel(title, 14, true, Qt::white, tile));
    column->addWidget(lobbyLabel(value, 12, false, QColor(0xB8, 0xBE, 0xBA), tile));
    return tile;
}

} // namespace

// Creates the parts that survive every rebuild. Both fields start as hidden children of the screen
// and get a place on the page in the first rebuild, which waits for the first apply.
TexasHoldemHostLobbyScreen::TexasHoldemHostLobbyScreen(Callbacks callbacks, QWidget *parent)
    : QWidget(parent), _callbacks(std::move(callbacks))
{
    _scroll = holdemlobby::lobbyScrollPage(this, u"texas-holdem-host-lobby"_s);
    _tableName = lobbyField(u"texas-holdem-table-name-field"_s, this);
    _tableName->hide();
    // textEdited fires for the user's typing but not for setText, so when rebuild copies the
    // model's name into the field it does not report that name back and start a loop.
    connect(_tableName, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (_callbacks.onTableNameChanged)
            _callbacks.onTableNameChanged(text);
    });
    _password = lobbyField(u"texas-holdem-room-password-field"_s, this);
    _password->setEchoMode(QLineEdit::Password);
    _password->hide();
    // The same rule holds as for the table name: only typing is reported, and a missing callback
    // is skipped.
    connect(_password, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (_callbacks.onPasswordChanged)
            _callbacks.onPasswordChanged(text);
    });
}

// The entry point for new data. An equal model returns at once, which spares the page a rebuild
// when the owner sends the same state again.
void TexasHoldemHostLobbyScreen::apply(const Model &model)
{
    // _built is tested because the first model may equal the default one in _model, and it must
    // still produce a page.
    if (_built && model == _model)
        return;
    _model = model;
    rebuild();
}

// Rebuilds only when the width changes sides of the breakpoint: going from 899 to 900 does, going
// from 950 to 1200 leaves the layouts to stretch. Before the first apply there is no model to
// show, so nothing is built.
void TexasHoldemHostLobbyScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (_built && (event->size().width() >= desktopBreakpoint) != _desktop)
        rebuild();
}

// Replaces the whole page with one made from _model. The order matters: note the focus, rescue the
// two fields, build the new page, swap it in, delete the old one, then give the focus back.
void TexasHoldemHostLobbyScreen::rebuild()
{
    // Must be read before the fields are hidden and moved, since both steps take the focus away
    // from them.
    QWidget *focused = focusWidget();
    // The other controls are made anew each time, so the two fields are the only ones whose
    // pointer can still be used to restore the focus.
    const bool keepFocus = focused == _tableName || focused == _password;
    // The persistent fields leave the old arrangement before it goes.
    _tableName->setParent(this);
    // Keeps a field out of sight while it belongs to the screen itself; fieldWithLabel shows it
    // again if the new page has a place for it.
    _tableName->hide();
    _password->setParent(this);
    _password->hide();
    // The model wins over what the field holds, but equal text is left alone: setText would move
    // the cursor to the end, which would disturb a host typing in the middle of the name.
    if (_tableName->text() != _model.tableName)
        _tableName->setText(_model.tableName);
    // Runs even while no password is required, so the hidden field already holds the model's text
    // when it is next placed.
    if (_password->text() != _model.password)
        _password->setText(_model.password);

    _built = true;
    // Remembers which arrangement was built, for resizeEvent to compare with. Reading the width
    // here also means that an apply after a resize picks the right arrangement.
    _desktop = width() >= desktopBreakpoint;
    // Has no parent while it is being filled; setWidget on the scroll area takes ownership of it
    // at the end.
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    content->setStyleSheet(u"background: transparent;"_s);
    auto *page = new QVBoxLayout(content);
    page->setContentsMargins(20, 64, 20, 24);
    auto *outer = new QHBoxLayout;
    page->addLayout(outer);
    page->addStretch(1);
    // A stretch of 1 on each side against 100 for the page gives the page nearly all the width
    // until it reaches its maximum. What is left beyond that goes to the two sides and centres it.
    outer->addStretch(1);
    if (_desktop) {
        auto *desktop = new QWidget(content);
        desktop->setObjectName(u"texas-holdem-host-lobby-desktop"_s);
        desktop->setMaximumWidth(1240);
        auto *row = new QHBoxLayout(desktop);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(20);
        auto *left = new QWidget(desktop);
        left->setFixedWidth(330);
        auto *leftColumn = new QVBoxLayout(left);
        leftColumn->setContentsMargins(0, 0, 0, 0);
        leftColumn->setSpacing(14);
        leftColumn->addWidget(buildTitleBlock(false, left));
        QWidget *settings = lobbyGlassPanel(left);
        auto *settingsColumn = new QVBoxLayout(settings);
        settingsColumn->setContentsMargins(16, 16, 16, 16);
        settingsColumn->setSpacing(12);
        settingsColumn->addWidget(buildConnectionTile(settings));
        settingsColumn->addWidget(buildOpenBanner(settings));
        settingsColumn->addWidget(fieldWithLabel(u"牌桌名称"_s, _tableName, settings));
        settingsColumn->addWidget(buildControls(settings));
        settingsColumn->addWidget(buildStartButton(settings));
        leftColumn->addWidget(settings);
        // The section is built before its panel because it may come back null, and then no empty
        // panel is left on the page. When it exists it moves from the column into the panel.
        if (QWidget *rooms = buildNearbyRooms(4, left)) {
            QWidget *roomsPanel = lobbyGlassPanel(left);
            auto *roomsColumn = new QVBoxLayout(roomsPanel);
            roomsColumn->setContentsMargins(16, 8, 16, 12);
            rooms->setParent(roomsPanel);
            roomsColumn->addWidget(rooms);
            leftColumn->addWidget(roomsPanel);
        }
        leftColumn->addStretch(1);
        // Top alignment lets each column keep its own height instead of being stretched to match
        // the taller one.
        row->addWidget(left, 0, Qt::AlignTop);

        auto *right = new QWidget(desktop);
        auto *rightColumn = new QVBoxLayout(right);
        rightColumn->setContentsMargins(0, 0, 0, 0);
        rightColumn->setSpacing(14);
        rightColumn->addWidget(buildPreviewPanel(right));
        auto *tiles = new QHBoxLayout;
        tiles->setSpacing(12);
        tiles->addWidget(metricTile(IconKind::screen, u"公共屏"_s, u"不显示私密手牌"_s, right));
        tiles->addWidget(metricTile(IconKind::group, u"座位"_s,
                                    QString::number(_model.joinedPlayerCount) + u" / "_s +
                                        QString::number(_model.seatCount),
                                    right));
        tiles->addWidget(metricTile(IconKind::sync, u"同步"_s,
                                    _model.hasRemoteDevices ? u"局域网可见"_s : u"等待设备"_s,
                                    right));
        rightColumn->addLayout(tiles);
        // Null means there is no message, and then the column gets no item and no gap for it.
        if (QWidget *status = buildStatusBanner(right))
            rightColumn->addWidget(status);
        rightColumn->addStretch(1);
        row->addWidget(right, 1, Qt::AlignTop);
        outer->addWidget(desktop, 100);
    } else {
        // The narrow page puts everything in one panel of at most 430 pixels. It leaves out the
        // connection tile, the preview and the metric tiles, lists three nearby rooms instead of
        // four and ends with the start button.
        QWidget *panel = lobbyGlassPanel(content);
        panel->setMaximumWidth(430);
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(18, 18, 18, 18);
        column->setSpacing(12);
        column->addWidget(buildTitleBlock(true, panel));
        column->addWidget(buildOpenBanner(panel));
        if (QWidget *status = buildStatusBanner(panel))
            column->addWidget(status);
        column->addWidget(fieldWithLabel(u"牌桌名称"_s, _tableName, panel));
        column->addWidget(buildControls(panel));
        if (QWidget *rooms = buildNearbyRooms(3, panel))
            column->addWidget(rooms);
        column->addWidget(buildStartButton(panel));
        outer->addWidget(panel, 100);
    }
    outer->addStretch(1);
    // setWidget would delete the previous page at once. Taking it out first and using deleteLater
    // matters because a rebuild can start from a signal of a control on that page, such as a
    // switch whose callback leads to apply, and that control must live until its signal returns.
    QWidget *old = _scroll->takeWidget();
    _scroll->setWidget(content);
    if (old)
        old->deleteLater();
    // Comes after the swap, when the field is already part of the new page.
    if (keepFocus)
        focused->setFocus();
}

// compact picks the smaller title size, 22 instead of 28, for the narrow page. With three players
// at a table of ten the line below the title ends in 3/10.
QWidget *TexasHoldemHostLobbyScreen::buildTitleBlock(bool compact, QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *gameRow = new QHBoxLayout;
    auto *badge = new QLabel(block);
    badge->setFixedSize(32, 32);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(u"background: #e2b95b; border-radius: 16px;"_s);
    badge->setPixmap(makeIcon(IconKind::gamepad, QColor(0x1A, 0x14, 0x05), 18).pixmap(18, 18));
    gameRow->addWidget(badge);
    gameRow->addWidget(lobbyLabel(u"德州扑克"_s, 14, true, lobbyGold(), block));
    gameRow->addStretch(1);
    column->addLayout(gameRow);
    QLabel *title = lobbyLabel(_model.title, compact ? 22 : 28, true, Qt::white, block);
    title->setObjectName(u"texas-holdem-lobby-title"_s);
    title->setWordWrap(true);
    column->addWidget(title);
    QLabel *count =
        lobbyLabel(_model.hostName + u" · 已入座 "_s + QString::number(_model.joinedPlayerCount) +
                       u'/' + QString::number(_model.seatCount),
                   13, false, QColor(0xB8, 0xBE, 0xBA), block);
    count->setObjectName(u"texas-holdem-lobby-player-count"_s);
    column->addWidget(count);
    return block;
}

// Its line and its counter answer different questions. With one player and bots filling the seats
// the line says that dealing can begin, while the counter still reads 1/2 because it counts joined
// players only.
QWidget *TexasHoldemHostLobbyScreen::buildOpenBanner(QWidget *parent)
{
    auto *banner = new QWidget(parent);
    banner->setObjectName(u"texas-holdem-lobby-open-banner"_s);
    banner->setAttribute(Qt::WA_StyledBackground);
    banner->setStyleSheet(u"#texas-holdem-lobby-open-banner { background: rgba(34,197,94,28);"
                          " border: 1px solid rgba(34,197,94,90); border-radius: 10px; }"_s);
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(12, 10, 12, 10);
    auto *glyph = new QLabel(banner);
    glyph->setPixmap(makeIcon(IconKind::hotspot, QColor(0x86, 0xEF, 0xAC), 20).pixmap(20, 20));
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(lobbyLabel(u"牌桌已开放"_s, 14, true, Qt::white, banner));
    // canStart is the same test that enables the start button, so the sentence and the button
    // agree on every page.
    QLabel *line =
        lobbyLabel(_model.canStart() ? u"牌桌已开放，可以现在发牌，也可以继续等玩家加入。"_s
                                     : u"牌桌已开放，等待第 2 位玩家加入后再发牌。"_s,
                   12, false, QColor(0xC9, 0xD1, 0xCC), banner);
    line->setObjectName(u"texas-holdem-lobby-open-line"_s);
    line->setWordWrap(true);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    // Players toward the two a deal needs: a fuller table is as ready as two.
    QWidget *count = pill(IconKind::group,
                          QString::number(std::min(_model.joinedPlayerCount, 2)) + u"/2"_s, banner);
    // findChildren returns the labels in the order they were added, so the last one is the pill's
    // text and not its icon. A label added to pill after the text would receive this name instead.
    count->findChildren<QLabel *>().last()->setObjectName(u"texas-holdem-lobby-open-count"_s);
    row->addWidget(count, 0, Qt::AlignTop);
    return banner;
}

// Returns null when the model carries no message, so each caller has to test the result before
// adding it to a layout.
QWidget *TexasHoldemHostLobbyScreen::buildStatusBanner(QWidget *parent)
{
    if (!_model.statusMessage)
        return nullptr;
    QLabel *status = lobbyLabel(*_model.statusMessage, 13, true, lobbyPaleGold(), parent);
    status->setObjectName(u"texas-holdem-lobby-status"_s);
    status->setWordWrap(true);
    status->setStyleSheet(u"color: #f6e3b0; background: rgba(226,185,91,28); border-radius: 8px;"
                          " padding: 8px 10px;"_s);
    return status;
}

// Each control shows the model's value and reports what the host picks; limits that depend on
// another setting are worked out afresh at every rebuild.
QWidget *TexasHoldemHostLobbyScreen::buildControls(QWidget *parent)
{
    auto *controls = new QWidget(parent);
    auto *column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // label and key name the stepper, the four numbers set its value and range, and report
    // receives the new value.
    struct Row
    {
        QString label, key;
        qint64 value, min, max, step;
        std::function<void(qint64)> report;
    };
    // Seats need a small wrapper because their callback takes an int while a stepper reports a
    // qint64; the range of 2 to 10 makes the cast lossless. The other callbacks are passed on as
    // they are, even when empty. The big blind may not go below twice the small one: a small blind
    // of 25 gives a lower limit of 50, and the largest, 500, gives 1000, which is also the upper
    // limit.
    const std::vector<Row> rows = {
        {u"座位"_s, u"texas-holdem-seat-count-stepper"_s, _model.seatCount, 2, 10, 1,
         [this](qint64 v) {
             if (_callbacks.onSeatCountChanged)
                 _callbacks.onSeatCountChanged(int(v));
         }},
        {u"起始筹码"_s, u"texas-holdem-starting-stack-stepper"_s, _model.startingStack, 200, 10000,
         100, _callbacks.onStartingStackChanged},
        {u"小盲"_s, u"texas-holdem-small-blind-stepper"_s, _model.smallBlind, 1, 500, 5,
         _callbacks.onSmallBlindChanged},
        {u"大盲"_s, u"texas-holdem-big-blind-stepper"_s, _model.bigBlind,
         std::max<qint64>(2 * _model.smallBlind, 2), 1000, 10, _callbacks.onBigBlindChanged},
    };
    for (const Row &row : rows) {
        auto *stepper = new HoldemLobbyStepper(row.label, row.key, controls);
        stepper->apply(row.value, row.min, row.max, row.step);
        // Attached after apply, so putting in the starting value cannot reach the owner's
        // callback.
        stepper->onChanged = row.report;
        column->addWidget(stepper);
    }
    QCheckBox *bots = lobbySwitch(u"空位由电脑托管"_s, u"texas-holdem-bot-fill-switch"_s,
                                  _model.fillEmptySeatsWithBots, controls);
    // Reports the switch and leaves the model alone; whether the start button becomes enabled is
    // decided when the next model arrives.
    connect(bots, &QCheckBox::toggled, this, [this](bool on) {
        if (_callbacks.onFillEmptySeatsWithBotsChanged)
            _callbacks.onFillEmptySeatsWithBotsChanged(on);
    });
    column->addWidget(bots);
    QCheckBox *password = lobbySwitch(u"进入需要密码"_s, u"texas-holdem-room-password-switch"_s,
                                      _model.requirePassword, controls);
    connect(password, &QCheckBox::toggled, this, [this](bool on) {
        if (_callbacks.onRequirePasswordChanged)
            _callbacks.onRequirePasswordChanged(on);
    });
    column->addWidget(password);
    // Without a required password the field stays a hidden child of the screen, where rebuild put
    // it, and is not lost.
    if (_model.requirePassword)
        column->addWidget(fieldWithLabel(u"房间密码"_s, _password, controls));
    return controls;
}

// Caption, icon and enabled state all come from one canStart result. A disabled button sends no
// clicked signal, so onStart is reached only from a page built while a start was possible.
QWidget *TexasHoldemHostLobbyScreen::buildStartButton(QWidget *parent)
{
    const bool canStart = _model.canStart();
    auto *button = new QPushButton(canStart ? u"开始发牌"_s : u"⌛ 等待玩家加入"_s, parent);
    button->setObjectName(u"texas-holdem-start-table-button"_s);
    button->setMinimumHeight(46);
    button->setEnabled(canStart);
    if (canStart)
        button->setIcon(makeIcon(IconKind::play, QColor(0x1A, 0x14, 0x05), 18));
    button->setStyleSheet(u"QPushButton { background: #e2b95b; color: #1a1405; border-radius: 10px;"
                          " font-size: 15px; font-weight: 800; }"
                          " QPushButton:disabled { background: #3b3426; color: #a59a82; }"
                          " QPushButton:focus { border: 2px solid white; }"_s);
    connect(button, &QPushButton::clicked, this, [this] {
        if (_callbacks.onStart)
            _callbacks.onStart();
    });
    return button;
}

// Returns null only if there are neither remote devices nor rooms. With devices but no rooms the
// heading and the refresh button remain, so the host can still search. maximumRows cuts the list:
// six rooms with a limit of four show the first four.
QWidget *TexasHoldemHostLobbyScreen::buildNearbyRooms(int maximumRows, QWidget *parent)
{
    if (!_model.hasRemoteDevices && _model.nearbyRooms.isEmpty())
        return nullptr;
    auto *section = new QWidget(parent);
    section->setObjectName(u"texas-holdem-nearby-rooms-section"_s);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *divider = new QFrame(section);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(u"color: rgba(255,255,255,30);"_s);
    column->addWidget(divider);
    auto *header = new QHBoxLayout;
    auto *glyph = new QLabel(section);
    glyph->setPixmap(makeIcon(IconKind::hotspot, lobbyGold(), 16).pixmap(16, 16));
    header->addWidget(glyph);
    header->addWidget(lobbyLabel(u"附近牌桌"_s, 14, true, Qt::white, section), 1);
    auto *refresh = new QPushButton(_model.isRefreshingRooms ? u"⌛ 刷新中"_s : u"刷新"_s, section);
    refresh->setObjectName(u"texas-holdem-lobby-refresh-rooms-button"_s);
    // Disabled while a refresh is running, so a second click cannot ask for another one.
    refresh->setEnabled(!_model.isRefreshingRooms);
    refresh->setStyleSheet(
        u"QPushButton { color: #e2b95b; background: transparent; border: 1px solid"
        " rgba(226,185,91,90); border-radius: 8px; padding: 4px 10px; }"
        " QPushButton:disabled { color: #777; }"
        " QPushButton:focus { border: 2px solid #e2b95b; }"_s);
    connect(refresh, &QPushButton::clicked, this, [this] {
        if (_callbacks.onRefreshRooms)
            _callbacks.onRefreshRooms();
    });
    header->addWidget(refresh);
    column->addLayout(header);
    const int shown = std::min<int>(maximumRows, int(_model.nearbyRooms.size()));
    for (int i = 0; i < shown; ++i) {
        // A copy, because the click handler below keeps the room and may run after _model has been
        // replaced. An empty joiningHostDeviceId equals no room's id, so then no row is marked as
        // joining.
        const TexasHoldemLanRoomAnnouncement room = _model.nearbyRooms.at(i);
        column->addWidget(holdemRoomJoinRow(
            room, _model.joiningHostDeviceId == room.hostDeviceId, u"texas-holdem-join-room-"_s,
            [this, room] {
                if (_callbacks.onJoinRoom)
                    _callbacks.onJoinRoom(room);
            },
            section));
    }
    return section;
}

// Used by the wide page only. Both lines depend on the same flag, so the heading and the
// explanation cannot contradict each other.
QWidget *TexasHoldemHostLobbyScreen::buildConnectionTile(QWidget *parent)
{
    auto *tile = new QWidget(parent);
    tile->setObjectName(u"texas-holdem-lobby-connection"_s);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 0, 0, 0);
    auto *glyph = new QLabel(tile);
    glyph->setPixmap(makeIcon(IconKind::wifiFind, lobbyGold(), 22).pixmap(22, 22));
    row->addWidget(glyph);
    auto *texts = new QVBoxLayout;
    texts->addWidget(lobbyLabel(_model.hasRemoteDevices ? u"局域网已连接"_s : u"等待局域网设备"_s,
                                14, true, Qt::white, tile));
    texts->addWidget(
        lobbyLabel(_model.hasRemoteDevices ? u"附近设备可加入牌桌"_s : u"同一局域网内会自动发现"_s,
                   12, false, QColor(0xB8, 0xBE, 0xBA), tile));
    row->addLayout(texts, 1);
    return tile;
}

// The pills and the preview read the same model as the controls, so a changed seat count or blind
// shows here after the next rebuild.
QWidget *TexasHoldemHostLobbyScreen::buildPreviewPanel(QWidget *parent)
{
    QWidget *panel = lobbyGlassPanel(parent);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->addWidget(lobbyLabel(u"公共桌面"_s, 16, true, Qt::white, panel), 1);
    header->addWidget(
        pill(IconKind::group,
             QString::number(_model.joinedPlayerCount) + u'/' + QString::number(_model.seatCount),
             panel));
    header->addWidget(
        pill(IconKind::parcel,
             QString::number(_model.smallBlind) + u'/' + QString::number(_model.bigBlind), panel));
    column->addLayout(header);
    auto *preview = new HoldemLobbyTablePreview(panel);
    // Nothing is dealt in the lobby, so nothing is in the pot yet.
    preview->apply(_model.joinedPlayerCount, _model.seatCount, 0);
    column->addWidget(preview);
    return panel;
}

} // namespace vantrel
