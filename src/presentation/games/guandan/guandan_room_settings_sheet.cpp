/*
 * Builds the settings form once, then redraws it from a view struct fetched through a callback, so
 * the table and not the widgets holds the truth. A user's change goes out through one of the
 * action callbacks and is followed by refresh, which reads the view again and sets the controls to
 * match. Most options travel through save as a small edit on a copy of the last settings, while
 * the lock, spectator and hand switches have callbacks of their own. Absent callbacks are skipped.
 * The spectator rows are the one part that is deleted and built anew on each redraw.
 */
#include "presentation/games/guandan/guandan_room_settings_sheet.h"

#include "presentation/games/guandan/guandan_robot_count_selector.h"
#include "presentation/kit/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

QCheckBox *optionSwitch(const QString &text, const QString &key)
{
    auto *box = new GuandanSheetSwitch(text);
    box->setObjectName(key);
    return box;
}

QPushButton *saveButton(const QString &text, const QString &key)
{
    auto *button = new QPushButton(u"💾 "_s + text);
    button->setObjectName(key);
    return button;
}

// Sets a box without its toggled signal. Otherwise a redraw that changes a switch would run that
// switch's handler, which would save and refresh again as if the user had flipped it.
void setChecked(QCheckBox *box, bool checked)
{
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
}

} // namespace

GuandanRoomSettingsSheet::GuandanRoomSettingsSheet(const QString &password,
                                                   GuandanRoomSettingsActions actions,
                                                   QWidget *parent)
    : GuandanBottomSheet(parent), _actions(std::move(actions))
{
    setObjectName(u"guandan-room-settings-sheet"_s);
    // Read before the widgets are built because the title field takes its starting text from the
    // view. This is the one time the field is filled from the table.
    if (_actions.view)
        _view = _actions.view();

    useFormStyle();
    auto *column = scrollingColumn();
    // Longer than most screens: it scrolls in most of the height.
    setPanelHeightShare(0.8);
    column->setSpacing(8);

    column->addWidget(headerLabel(u"⚙ 房间设置"_s));
    _subtitle = new QLabel;
    _subtitle->setObjectName(u"guandan-room-settings-subtitle"_s);
    column->addWidget(_subtitle);

    column->addSpacing(8);
    column->addWidget(sectionTitle(u"基础"_s));
    column->addWidget(new QLabel(u"房间名"_s));
    _title = new QLineEdit(_view.title);
    _title->setObjectName(u"guandan-room-settings-title-field"_s);
    _title->setMaxLength(24);
    column->addWidget(_title);
    _saveTitle = saveButton(u"保存房间名"_s, u"guandan-room-settings-save-title"_s);
    column->addWidget(_saveTitle);

    column->addSpacing(8);
    column->addWidget(sectionTitle(u"准入"_s));
    _strangers = optionSwitch(u"允许陌生人进入"_s, u"guandan-room-allow-strangers-switch"_s);
    column->addWidget(withSubtitle(_strangers, u"关闭后只接受已在这桌分配过的设备"_s));
    _requiresPassword = optionSwitch(u"进入需要密码"_s, u"guandan-room-password-switch"_s);
    column->addWidget(
        withSubtitle(_requiresPassword, u"附近列表会标记需密码，新设备需输入后才能进桌"_s));
    column->addWidget(new QLabel(u"房间密码"_s));
    _password = new QLineEdit(password);
    _password->setObjectName(u"guandan-room-settings-password-field"_s);
    _password->setEchoMode(QLineEdit::Password);
    _password->setMaxLength(32);
    _password->setPlaceholderText(u"打开“进入需要密码”后生效"_s);
    column->addWidget(_password);
    _savePassword = saveButton(u"保存密码"_s, u"guandan-room-settings-save-password"_s);
    column->addWidget(_savePassword);
    _locked = optionSwitch(u"锁房"_s, u"guandan-room-lock-switch"_s);
    // The subtitle starts empty and its label is fetched from the wrapper, because refresh changes
    // this text depending on who manages the table.
    auto *lockBox = withSubtitle(_locked, QString());
    _lockedSubtitle = lockBox->findChild<QLabel *>();
    column->addWidget(lockBox);
    _allowSpectators = optionSwitch(u"允许游客进入"_s, u"guandan-room-allow-spectators-switch"_s);
    column->addWidget(
        withSubtitle(_allowSpectators, u"满员后可作为观众进桌，仍需你授权才可看牌"_s));

    column->addSpacing(8);
    column->addWidget(sectionTitle(u"辅助规则"_s));
    _hints = optionSwitch(u"提示"_s, u"guandan-room-hints-switch"_s);
    column->addWidget(withSubtitle(_hints, u"允许玩家在自己回合查看可出牌建议"_s));
    _cardCounting = optionSwitch(u"记牌器"_s, u"guandan-room-card-counting-switch"_s);
    column->addWidget(withSubtitle(_cardCounting, u"显示已出点数统计"_s));
    _robots = new GuandanRobotCountSelector;
    column->addWidget(_robots);
    auto *voice = new QHBoxLayout;
    voice->addWidget(new QLabel(u"🎤 快捷语音"_s), 1);
    auto *on = new QLabel(u"开启"_s);
    on->setStyleSheet(u"color: %1; font-weight: bold;"_s.arg(Theme::brand().name()));
    voice->addWidget(on);
    column->addLayout(voice);

    column->addSpacing(8);
    _spectators = new QWidget;
    _spectators->setObjectName(u"guandan-room-settings-hand-visibility"_s);
    _spectatorRows = new QVBoxLayout(_spectators);
    _spectatorRows->setContentsMargins(0, 0, 0, 0);
    _spectatorRows->setSpacing(8);
    column->addWidget(sectionTitle(u"游客看牌"_s));
    column->addWidget(_spectators);

    // Makes a toggle handler for one boolean setting, given as a member pointer. The inner lambda
    // may capture by reference because save runs it before returning.
    const auto setFlag = [this](bool GuandanRoomAssistSettings::*flag) {
        return [this, flag](bool on) { save([&](auto &s) { s.*flag = on; }); };
    };
    // An empty change leaves the options as they are. Both save buttons and the return key in
    // either field do the same thing: they send title and password together.
    connect(_saveTitle, &QPushButton::clicked, this, [this] { save({}); });
    connect(_title, &QLineEdit::returnPressed, this, [this] { save({}); });
    connect(_savePassword, &QPushButton::clicked, this, [this] { save({}); });
    connect(_password, &QLineEdit::returnPressed, this, [this] { save({}); });
    // Typing redraws so that the save button follows whether the field is blank. This is harmless
    // to the input, as refresh writes neither text field.
    connect(_password, &QLineEdit::textChanged, this, [this] { refresh(); });
    // Switching this off changes three settings in one save. Switching it on sets only
    // allowStrangers, so the lock and the spectator option stay as the last view had them.
    connect(_strangers, &QCheckBox::toggled, this, [this](bool on) {
        save([on](GuandanRoomAssistSettings &s) {
            s.allowStrangers = on;
            if (!on) {
                // Closing the door to strangers also closes it to spectators.
                s.allowSpectators = false;
                s.isLocked = true;
            }
        });
    });
    connect(_requiresPassword, &QCheckBox::toggled, this,
            setFlag(&GuandanRoomAssistSettings::requiresPassword));
    connect(_hints, &QCheckBox::toggled, this, setFlag(&GuandanRoomAssistSettings::allowHints));
    connect(_cardCounting, &QCheckBox::toggled, this,
            setFlag(&GuandanRoomAssistSettings::allowCardCounting));
    connect(_robots, &GuandanRobotCountSelector::chosen, this,
            [this](int count) { save([count](auto &s) { s.robotCount = count; }); });
    // The lock and spectator switches bypass save, so flipping them does not send the text in the
    // title and password fields.
    connect(_locked, &QCheckBox::toggled, this, [this](bool on) {
        if (_actions.setLocked)
            _actions.setLocked(on);
        refresh();
    });
    connect(_allowSpectators, &QCheckBox::toggled, this, [this](bool on) {
        if (_actions.setAllowSpectators)
            _actions.setAllowSpectators(on);
        refresh();
    });
    // Has to come last: it touches the controls created above, and it gives the switches their
    // first state.
    refresh();
}

void GuandanRoomSettingsSheet::save(const std::function<void(GuandanRoomAssistSettings &)> &change)
{
    // Edits a copy, so _view changes only when refresh reads the table again. The current text of
    // both fields goes along with each option change, including edits not yet saved by their
    // buttons.
    GuandanRoomAssistSettings settings = _view.settings;
    if (change)
        change(settings);
    if (_actions.save)
        _actions.save(_title->text(), settings, _password->text());
    refresh();
}

// Pulls a fresh view and applies it to the controls. The title from the table goes to the subtitle
// only; the title field keeps what the user typed.
void GuandanRoomSettingsSheet::refresh()
{
    if (_actions.view)
        _view = _actions.view();
    const bool manage = _view.canManage;
    const auto &s = _view.settings;
    _subtitle->setText(_view.title);
    // The save button for the password is left out because it has a condition of its own below.
    for (QWidget *control : std::initializer_list<QWidget *>{
             _title, _saveTitle, _strangers, _requiresPassword, _password, _locked,
             _allowSpectators, _hints, _cardCounting, _robots})
        control->setEnabled(manage);
    // With a password required, a field holding only spaces trims to nothing and disables the
    // button. Without the requirement an empty password may be saved.
    _savePassword->setEnabled(manage &&
                              !(s.requiresPassword && _password->text().trimmed().isEmpty()));
    setChecked(_strangers, s.allowStrangers);
    setChecked(_requiresPassword, s.requiresPassword);
    setChecked(_locked, s.isLocked);
    setChecked(_allowSpectators, s.allowSpectators);
    setChecked(_hints, s.allowHints);
    setChecked(_cardCounting, s.allowCardCounting);
    // Needs no signal blocker, since the selector emits chosen on clicks and not from setCount.
    _robots->setCount(s.robotCount);
    _lockedSubtitle->setText(manage ? u"阻止新设备加入这桌"_s : u"只有房主可以修改"_s);
    rebuildSpectators();
    placePanel();
}

void GuandanRoomSettingsSheet::rebuildSpectators()
{
    // takeAt hands over the layout item, which does not own its widget, so both are deleted. The
    // widgets go at once, which is why a row's own handler must not call this directly.
    while (QLayoutItem *item = _spectatorRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (_view.spectators.isEmpty()) {
        auto *none = new QLabel(u"当前没有游客。"_s);
        none->setObjectName(u"guandan-room-settings-no-spectators"_s);
        _spectatorRows->addWidget(none);
        return;
    }
    // These switches stay enabled whatever canManage says, unlike the options above: they concern
    // the local hand, not the table.
    for (const auto &[id, name] : _view.spectators) {
        auto *box = optionSwitch(name, u"guandan-room-settings-allow-hand-"_s + id);
        // Set before the signal is connected, so drawing a row does not report a change of
        // visibility.
        box->setChecked(_view.viewersSeeingLocalHand.contains(id));
        // The id is captured by value because the list it comes from is replaced by the next
        // refresh.
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
            if (_actions.setHandVisible)
                _actions.setHandVisible(id, on);
            // Redrawing deletes this switch: later, once its signal is done.
            QMetaObject::invokeMethod(
                this, [this] { refresh(); }, Qt::QueuedConnection);
        });
        _spectatorRows->addWidget(withSubtitle(box, u"允许这位游客查看我的手牌"_s));
    }
}

} // namespace vantrel
