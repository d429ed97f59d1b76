/*
 * Builds the form that accepts an incoming file under another name or folder, and runs it as an
 * awaitable dialog. The constructor copies what it needs from the task and the texts, so neither
 * has to outlive it. The accept button and Return in the name field meet in acceptWithFields(),
 * which hands the fields to the callback and then closes; Cancel closes without calling it. The
 * folder picker is a coroutine that waits beside the open dialog, so its answer can arrive after
 * the dialog is gone.
 */
#include "presentation/widgets/advanced_receive_dialog.h"

#include "platform/async.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Blank input counts as absent: "  a.txt " gives "a.txt", while "" and "   " give nullopt.
std::optional<QString> filled(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(Theme::font(TextStyle::small, QFont::Medium));
    return label;
}

} // namespace

AdvancedReceiveDialog::AdvancedReceiveDialog(const FileTransferTask &task,
                                             const TransferStrings &strings,
                                             AcceptTransfer onAccept,
                                             std::shared_ptr<LocalFileActions> actions,
                                             QWidget *parent)
    : QDialog(parent), _taskId(task.id), _onAccept(std::move(onAccept)),
      _actions(std::move(actions)), _name(new QLineEdit(this)), _folder(new QLineEdit(this)),
      _chooseFolder(new QToolButton(this)),
      _cancel(makePushButton(strings.cancel(), IconKind::none, SceneButtonStyle::text, this)),
      _accept(makePushButton(strings.accept(), IconKind::check, SceneButtonStyle::filled, this))
{
    setObjectName(u"advancedReceiveDialog"_s);
    setWindowTitle(strings.saveAs());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(Theme::spaceS);
    auto *title = new QLabel(strings.saveAs(), this);
    title->setFont(Theme::font(TextStyle::title));
    layout->addWidget(title);
    layout->addSpacing(Theme::spaceS);

    const QString fieldStyle =
        u"QLineEdit { border: 1px solid #C4C8CF; border-radius: 8px;"
        " padding: 8px; } QLineEdit:focus { border: 2px solid %1; }"_s.arg(Theme::brand().name());
    auto *nameLabel = fieldLabel(strings.fileName(), this);
    nameLabel->setBuddy(_name);
    _name->setObjectName(u"fileNameField"_s);
    // Prefilled, so a name left unedited is still passed to the callback; clearing the field is
    // what makes it absent.
    _name->setText(task.fileName);
    _name->setStyleSheet(fieldStyle);
    auto *hint = new QLabel(strings.renameIncomingFileHint(), this);
    hint->setWordWrap(true);
    hint->setFont(Theme::font(TextStyle::small));
    hint->setStyleSheet(u"color: %1;"_s.arg(Theme::secondaryText().name()));
    layout->addWidget(nameLabel);
    layout->addWidget(_name);
    layout->addWidget(hint);
    layout->addSpacing(Theme::spaceS);

    auto *folderLabel = fieldLabel(strings.saveLocation(), this);
    folderLabel->setBuddy(_folder);
    _folder->setObjectName(u"saveLocationField"_s);
    // Read-only, so the text comes from the picker. Until a folder is chosen it stays empty and
    // acceptWithFields() passes nullopt; a placeholder is not part of text().
    _folder->setReadOnly(true);
    _folder->setPlaceholderText(strings.defaultSaveLocation());
    _folder->setStyleSheet(fieldStyle);
    _chooseFolder->setObjectName(u"chooseFolder"_s);
    _chooseFolder->setToolTip(strings.chooseFolder());
    _chooseFolder->setIcon(makeIcon(IconKind::folderChoose, Theme::brand(), 20));
    _chooseFolder->setIconSize(QSize(20, 20));
    _chooseFolder->setAutoRaise(true);
    _chooseFolder->setFixedSize(40, 40);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(_folder, 1);
    folderRow->addWidget(_chooseFolder);
    layout->addWidget(folderLabel);
    layout->addLayout(folderRow);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(_cancel);
    buttons->addWidget(_accept);
    layout->addSpacing(Theme::spaceM);
    layout->addLayout(buttons);
    _cancel->setObjectName(u"cancel"_s);
    _accept->setObjectName(u"accept"_s);
    // QDialog presses an auto-default button on Return. The name field already handles that key
    // through returnPressed, so with auto-default left on, one Return could accept twice or press
    // Cancel.
    _accept->setAutoDefault(false);
    _cancel->setAutoDefault(false);

    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_accept, &QPushButton::clicked, this, &AdvancedReceiveDialog::acceptWithFields);
    connect(_name, &QLineEdit::returnPressed, this, &AdvancedReceiveDialog::acceptWithFields);
    // A plain slot cannot co_await, so the picker's task is handed to spawn().
    connect(_chooseFolder, &QToolButton::clicked, this,
            [this] { spawn(chooseFolder(), u"choose save folder"_s); });
    setMinimumWidth(420);
    _name->setFocus();
}

void AdvancedReceiveDialog::acceptWithFields()
{
    // Calling an empty std::function throws, hence the test; without a callback the dialog still
    // closes as accepted.
    if (_onAccept)
        _onAccept(_taskId, filled(_name->text()), filled(_folder->text()));
    accept();
}

QCoro::Task<void> AdvancedReceiveDialog::chooseFolder()
{
    if (!_actions || !_actions->chooseFolder)
        co_return;
    QPointer<AdvancedReceiveDialog> self(this);
    const std::optional<QString> folder = co_await _actions->chooseFolder(this);
    // The guard is tested first because the dialog may have been destroyed during the wait, and
    // isVisible() would then touch freed memory. A dialog already closed is left alone, and a
    // nullopt or empty answer keeps the folder chosen before.
    if (!self || !isVisible() || !folder || folder->isEmpty())
        co_return;
    _folder->setText(*folder);
}

QCoro::Task<void> showAdvancedReceiveDialog(QWidget *context, FileTransferTask task,
                                            TransferStrings strings, AcceptTransfer onAccept,
                                            std::shared_ptr<LocalFileActions> actions)
{
    auto *dialog =
        new AdvancedReceiveDialog(task, strings, std::move(onAccept), std::move(actions), context);
    // The dialog deletes itself on closing, so the pointer must not be used after the co_await.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await runDialog(dialog);
}

} // namespace vantrel
