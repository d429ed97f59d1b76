// "Create group": a name field, the offered devices with everyone selected at
// first, a notice line and Close / Create. Creating awaits the given
// operation; its failure stays in the dialog so the user can try again with
// the same name and selection.
#pragma once

#include "domain/core/group_conversation.h"
#include "domain/core/remote_device.h"
#include "presentation/texts/transfer_strings.h"

#include <QDialog>
#include <QSet>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace vantrel {

class CreateGroupMemberTile;
class CreateGroupNotice;

class CreateGroupDialog : public QDialog
{
    Q_OBJECT

public:
    // Takes the name exactly as typed and the selected devices in offered order.
    using OnCreate =
        std::function<QCoro::Task<GroupConversation>(QString name, QList<RemoteDevice> devices)>;

    CreateGroupDialog(QList<RemoteDevice> devices, QString initialName, TransferStrings strings,
                      OnCreate onCreate, QWidget *parent = nullptr);
    ~CreateGroupDialog() override;

    static constexpr int kMaxWidth = 520;
    // 72 per offered device, from 96 to 304.
    static int memberListHeight(qsizetype deviceCount);

    bool canCreate() const { return !_selectedIds.isEmpty() && !_isCreating; }
    bool isCreating() const { return _isCreating; }
    const QSet<QString> &selectedIds() const { return _selectedIds; }
    const std::optional<QString> &errorText() const { return _errorText; }
    // The group made before the dialog closed itself.
    const std::optional<GroupConversation> &createdGroup() const { return _created; }

    void toggleMember(const QString &deviceId, bool selected);
    QCoro::Task<void> createGroup();

    QLineEdit *nameField() const { return _name; }
    QPushButton *createButton() const { return _create; }
    QPushButton *closeButton() const { return _close; }
    QLabel *selectedCountLabel() const { return _count; }
    QScrollArea *memberList() const { return _members; }
    CreateGroupNotice *notice() const { return _notice; }
    // The notice's text; empty while none is shown.
    QString noticeText() const { return _noticeText; }
    const QList<CreateGroupMemberTile *> &tiles() const { return _tiles; }

    // Escape closes like Close: not while the group is being made.
    void reject() override;

private:
    void refresh();
    void applyNotice();

    QList<RemoteDevice> _devices;
    TransferStrings _strings;
    OnCreate _onCreate;
    QSet<QString> _selectedIds;
    std::optional<QString> _errorText;
    bool _isCreating = false;
    std::optional<GroupConversation> _created;
    QString _noticeText;
    bool _noticeIsError = false;

    int _maxHeight = 720;
    QScrollArea *_scroll;
    QLineEdit *_name;
    QLabel *_count;
    QScrollArea *_members;
    QList<CreateGroupMemberTile *> _tiles;
    QWidget *_noticeSlot;
    CreateGroupNotice *_notice;
    QPushButton *_close;
    QPushButton *_create;
};

} // namespace vantrel
