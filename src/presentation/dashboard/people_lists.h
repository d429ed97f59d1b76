// The rows of people and devices in the dashboard's dialogs: the round
// avatar with its fallbacks, the group members list with online badges, the
// trusted and blocked device lists of the settings, and the create-group
// dialog's member tile and notice. They show what they are handed and report
// taps through callbacks.
#pragma once

#include "domain/core/device_identity.h"
#include "domain/core/group_conversation.h"
#include "domain/core/remote_device.h"
#include "domain/core/trusted_device.h"
#include "presentation/dashboard/fitted_scene_widget.h"
#include "presentation/kit/avatar_circle.h"
#include "presentation/texts/transfer_strings.h"

#include <QDialog>
#include <functional>

namespace vantrel {

// Image (when it loads), else the trimmed emoji, else the icon, on the brand
// circle of `side` logical pixels.
AvatarSpec avatarFor(const std::optional<QString> &imagePath, const QString &emoji, IconKind icon,
                     int side, qreal devicePixelRatio);
// "<platform name>", plus " · host:port" when both are known.
QString memberDetailText(const QString &host, const QString &platform, int port);

// What tells how a group's members are now, besides the group's own record
// (which keeps the name a member had when it was added): this device, the
// devices online and the trusted devices, the latest sighting of each.
struct GroupMemberSources
{
    QList<RemoteDevice> onlineDevices;
    QList<TrustedDevice> trustedDevices;
    std::optional<DeviceIdentity> localIdentity;
};

// One row of a group's members: values from this device, the online device or
// the trusted one where they have them, so a member that renamed itself shows
// its new name; online when it is this device or an online device.
struct GroupMemberRow
{
    QString name;
    QString platform;
    QString host;
    int port = 0;
    QString emoji;
    bool isLocal = false;
    bool isOnline = false;
};
QList<GroupMemberRow> groupMemberRows(const GroupConversation &group,
                                      const GroupMemberSources &sources);

// The members of a group, one row each, with "This device" and the badges.
class GroupMembersList : public FittedSceneWidget
{
    Q_OBJECT

public:
    explicit GroupMembersList(QWidget *parent = nullptr);
    void apply(QList<GroupMemberRow> rows, TransferLanguage language);

protected:
    Scene buildScene(int width) const override;

private:
    QList<GroupMemberRow> _rows;
    TransferLanguage _language = TransferLanguage::english;
};

// "Group members": the list (420 wide, at most 420 high) and a Close button.
class GroupMembersDialog : public QDialog
{
    Q_OBJECT

public:
    GroupMembersDialog(const GroupConversation &group, const GroupMemberSources &sources,
                       TransferLanguage language, QWidget *parent = nullptr);
    GroupMembersList *list() const { return _list; }

private:
    GroupMembersList *_list;
};

// The trusted devices with a Remove button each, or "No trusted devices yet".
class TrustedDevicesList : public FittedSceneWidget
{
    Q_OBJECT

public:
    explicit TrustedDevicesList(QWidget *parent = nullptr);
    void apply(QList<TrustedDevice> devices, TransferLanguage language,
               std::function<void(const QString &deviceId)> onRemove);

protected:
    Scene buildScene(int width) const override;

private:
    QList<TrustedDevice> _devices;
    TransferLanguage _language = TransferLanguage::english;
    std::function<void(const QString &)> _onRemove;
};

// The blocked devices with an Unblock button each, or "No blocked devices yet".
class BlockedDevicesList : public FittedSceneWidget
{
    Q_OBJECT

public:
    explicit BlockedDevicesList(QWidget *parent = nullptr);
    void apply(QList<RemoteDevice> devices, TransferLanguage language,
               std::function<void(const QString &deviceId)> onUnblock);

protected:
    Scene buildScene(int width) const override;

private:
    QList<RemoteDevice> _devices;
    TransferLanguage _language = TransferLanguage::english;
    std::function<void(const QString &)> _onUnblock;
};

// One device of the create-group dialog: avatar, name, route and a checkbox;
// a tap passes the opposite selection unless the row is disabled.
class CreateGroupMemberTile : public FittedSceneWidget
{
    Q_OBJECT

public:
    explicit CreateGroupMemberTile(QWidget *parent = nullptr);
    void apply(const RemoteDevice &device, bool selected, bool enabled,
               std::function<void(bool selected)> onChanged);

protected:
    Scene buildScene(int width) const override;

private:
    RemoteDevice _device;
    bool _selected = false;
    bool _enabled = true;
    std::function<void(bool)> _onChanged;
};

// An information or error notice of the create-group dialog.
class CreateGroupNotice : public FittedSceneWidget
{
    Q_OBJECT

public:
    explicit CreateGroupNotice(QWidget *parent = nullptr);
    void apply(const QString &text, bool isError);

protected:
    Scene buildScene(int width) const override;

private:
    QString _text;
    bool _isError = false;
};

} // namespace vantrel
