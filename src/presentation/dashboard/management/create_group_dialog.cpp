/*
 * Runs the dialog that picks a name and members and creates the group while it is open. Its state
 * is small: the selected ids, whether a creation is under way and the last error; code that
 * changes it calls refresh, which brings the controls, the notice and the height in line.
 * createGroup hands the name and the chosen devices to the caller's function and waits for it: on
 * success it keeps the group and accepts, on failure the dialog stays open with the error, ready
 * for another try.
 */
#include "presentation/dashboard/management/create_group_dialog.h"

#include "platform/async.h"
#include "presentation/dashboard/people_lists.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/kit/theme.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int kRowHeight = 72;
constexpr int kMinListHeight = 96;
constexpr int kMaxListHeight = 304;
constexpr int kNoticeFadeMs = 160;

} // namespace

int CreateGroupDialog::memberListHeight(qsizetype deviceCount)
{
    // 1 device asks for 72 and gets 96, 3 get 216, and 5 ask for 360 but get 304, so the list
    // scrolls.
    return int(std::clamp<qsizetype>(deviceCount * kRowHeight, kMinListHeight, kMaxListHeight));
}

CreateGroupDialog::CreateGroupDialog(QList<RemoteDevice> devices, QString initialName,
                                     TransferStrings strings, OnCreate onCreate, QWidget *parent)
    : QDialog(parent), _devices(std::move(devices)), _strings(strings),
      _onCreate(std::move(onCreate))
{
    setObjectName(u"createGroupDialog"_s);
    setWindowTitle(strings.createGroup());
    // Everyone starts selected. The loop reads _devices, as the parameter has been moved from.
    for (const RemoteDevice &device : std::as_const(_devices))
        _selectedIds.insert(device.id);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The whole content sits in a scroll area, so that on a low screen the buttons stay reachable.
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(_scroll);
    auto *content = new QWidget;
    _scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(Theme::spaceM);

    auto *heading = new QHBoxLayout;
    auto *icon = new QLabel(content);
    icon->setPixmap(makeIcon(IconKind::group, Theme::brand(), 24).pixmap(24, 24));
    auto *title = new QLabel(strings.createGroup(), content);
    title->setFont(Theme::font(TextStyle::title));
    heading->addWidget(icon);
    heading->addWidget(title, 1);
    column->addLayout(heading);

    auto *nameLabel = new QLabel(strings.groupName(), content);
    nameLabel->setFont(Theme::font(TextStyle::small));
    _name = new QLineEdit(initialName, content);
    _name->setObjectName(u"groupName"_s);
    _name->setStyleSheet(textFieldStyle(u"QLineEdit", 8));
    nameLabel->setBuddy(_name);
    column->addWidget(nameLabel);
    column->addWidget(_name);
    connect(_name, &QLineEdit::returnPressed, this, [this] {
        if (canCreate())
            spawn(createGroup(), u"create group"_s);
    });

    auto *membersRow = new QHBoxLayout;
    auto *membersTitle = new QLabel(strings.groupMembers(), content);
    membersTitle->setFont(Theme::font(TextStyle::label));
    _count = new QLabel(content);
    _count->setFont(Theme::font(TextStyle::small));
    membersRow->addWidget(membersTitle, 1);
    membersRow->addWidget(_count);
    column->addLayout(membersRow);

    _members = new QScrollArea(content);
    _members->setObjectName(u"groupMemberList"_s);
    _members->setWidgetResizable(true);
    _members->setFrameShape(QFrame::NoFrame);
    _members->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _members->setFixedHeight(memberListHeight(_devices.size()));
    auto *rows = new QWidget;
    auto *rowColumn = new QVBoxLayout(rows);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    rowColumn->setSpacing(Theme::spaceXs);
    for (qsizetype i = 0; i < _devices.size(); ++i) {
        if (i > 0)
            rowColumn->addWidget(makeThinDivider(rows));
        auto *tile = new CreateGroupMemberTile(rows);
        tile->setMinimumHeight(60);
        rowColumn->addWidget(tile);
        // Tile i belongs to device i: refresh pairs them by index and fills the tiles, which show
        // no device until then.
        _tiles.append(tile);
    }
    rowColumn->addStretch();
    _members->setWidget(rows);
    column->addWidget(_members);

    // The notice keeps its place so the buttons do not jump when it comes and goes.
    _noticeSlot = new QWidget(content);
    // The empty gap is as tall as a one-line notice.
    _noticeSlot->setMinimumHeight(20 + 2 * Theme::spaceM);
    auto *noticeColumn = new QVBoxLayout(_noticeSlot);
    noticeColumn->setContentsMargins(0, 0, 0, 0);
    _notice = new CreateGroupNotice(_noticeSlot);
    // Measured at its width in the dialog, not at no width at all.
    _notice->resize(kMaxWidth - 48, 20 + 2 * Theme::spaceM);
    noticeColumn->addWidget(_notice);
    auto *fade = new QGraphicsOpacityEffect(_notice);
    _notice->setGraphicsEffect(fade);
    column->addWidget(_noticeSlot);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    _close = makePushButton(strings.close(), IconKind::none, SceneButtonStyle::text, content);
    _close->setObjectName(u"close"_s);
    _create =
        makePushButton(strings.create(), IconKind::groupAdd, SceneButtonStyle::filled, content);
    _create->setObjectName(u"create"_s);
    // Return in the name field creates; it must not also press a button.
    _close->setAutoDefault(false);
    _create->setAutoDefault(false);
    buttons->addWidget(_close);
    buttons->addWidget(_create);
    column->addLayout(buttons);
    connect(_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(_create, &QPushButton::clicked, this,
            [this] { spawn(createGroup(), u"create group"_s); });

    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Leaves 48 free on the screen: 1080 available gives 1032. Without a screen, 720 stands in.
    _maxHeight = screen ? screen->availableGeometry().height() - 48 : 720;
    setMaximumSize(kMaxWidth, _maxHeight);
    // Has to come before the resize, which uses the minimum height that refresh works out.
    refresh();
    resize(kMaxWidth, _scroll->minimumHeight());
    _name->setFocus();
    _name->selectAll();
}

CreateGroupDialog::~CreateGroupDialog() = default;

void CreateGroupDialog::reject()
{
    // Escape, the close button and closing the window all arrive here, so none of them ends the
    // dialog while a creation is running.
    if (!_isCreating)
        QDialog::reject();
}

void CreateGroupDialog::toggleMember(const QString &deviceId, bool selected)
{
    // The error spoke of the earlier attempt; with other members it no longer applies, and it
    // would hide the hint to select someone.
    _errorText.reset();
    if (selected)
        _selectedIds.insert(deviceId);
    else
        _selectedIds.remove(deviceId);
    refresh();
}

void CreateGroupDialog::refresh()
{
    _count->setText(_strings.selectedGroupMembers(_selectedIds.size()));
    for (qsizetype i = 0; i < _tiles.size(); ++i) {
        const RemoteDevice &device = _devices[i];
        // The callback holds a copy of the id, so it does not depend on the reference from this
        // loop.
        const QString id = device.id;
        _tiles[i]->apply(device, _selectedIds.contains(id), !_isCreating,
                         [this, id](bool selected) { toggleMember(id, selected); });
    }
    _name->setEnabled(!_isCreating);
    _close->setEnabled(!_isCreating);
    _create->setEnabled(canCreate());
    setButtonBusy(_create, _isCreating, IconKind::groupAdd, Theme::onBrand());
    // Goes before the measuring below, because showing or hiding the notice can change the height.
    applyNotice();
    // As tall as the content up to the limit; only a taller one scrolls.
    // Measured at the dialog's width where the notice wraps, else by the hint.
    const QLayout *content = _scroll->widget()->layout();
    const int needed = content->hasHeightForWidth() ? content->totalHeightForWidth(kMaxWidth)
                                                    : content->sizeHint().height();
    _scroll->setMinimumHeight(std::min(needed, _maxHeight));
}

void CreateGroupDialog::applyNotice()
{
    QString text;
    bool isError = false;
    if (_errorText) {
        text = *_errorText;
        isError = true;
    } else if (_selectedIds.isEmpty()) {
        text = _strings.selectAtLeastOneGroupMember();
    }
    // Compared before the fields are overwritten. refresh runs on every toggle, and only a new
    // notice may fade in, or the same one would flicker each time.
    const bool changed = text != _noticeText || isError != _noticeIsError;
    _noticeText = text;
    _noticeIsError = isError;
    _notice->setVisible(!text.isEmpty());
    _notice->apply(text, isError);
    if (!changed || text.isEmpty())
        return;
    // The animation deletes itself when it stops, and as a child of the notice it goes with it if
    // the dialog is destroyed earlier.
    auto *fade = new QPropertyAnimation(_notice->graphicsEffect(), "opacity", _notice);
    fade->setDuration(kNoticeFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

QCoro::Task<void> CreateGroupDialog::createGroup()
{
    QList<RemoteDevice> selected;
    // Walks the devices and not the set of ids, which has no order, so the members keep the order
    // of the list.
    for (const RemoteDevice &device : std::as_const(_devices)) {
        if (_selectedIds.contains(device.id))
            selected.append(device);
    }
    // A second click or Return during a creation ends here, as _isCreating is set before the first
    // wait.
    if (selected.isEmpty() || _isCreating || !_onCreate)
        co_return;
    QPointer<CreateGroupDialog> self(this);
    _isCreating = true;
    _errorText.reset();
    refresh();
    std::optional<QString> error;
    try {
        // Inside the try, so a function that throws at once is handled like a task that fails
        // later.
        auto creating = _onCreate(_name->text(), selected);
        GroupConversation group = co_await std::move(creating);
        if (!self)
            co_return;
        // Stored before accept, which ends the dialog and lets the caller read the result.
        self->_created = std::move(group);
        self->accept();
        co_return;
    } catch (const std::exception &failure) {
        error = _strings.failureText(failure);
    }
    if (!self)
        co_return;
    // Lets the user try again: the name and the selection are as they were.
    _isCreating = false;
    _errorText = error;
    refresh();
}

} // namespace vantrel
