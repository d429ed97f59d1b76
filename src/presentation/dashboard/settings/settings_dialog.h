// The settings dialog: the local profile, the interface language, discovery,
// the default transfer mode, the room server, the receive folder and rules,
// the receive PIN, the history, trusted and blocked devices, and the about
// text. Most fields are a draft written only by Save, in a fixed order; the
// language, removing a trusted device and unblocking act at once.
#pragma once

#include "presentation/dashboard/settings/profile_avatar_files.h"
#include "presentation/dashboard/settings/settings_draft.h"
#include "presentation/kit/wrapping_button.h"
#include "presentation/texts/transfer_strings.h"
#include "presentation/widgets/local_file_actions.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace vantrel {

class AvatarChoiceGrid;
class BlockedDevicesList;
class SettingsAboutCard;
class SettingsDialogFooter;
class SettingsDialogHeader;
class SettingsSection;
class SettingsToggleTile;
class TrustedDevicesList;

class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    // What the dialog needs besides the application's operations.
    struct Hooks
    {
        // The dashboard's current language, and choosing another at once.
        std::function<TransferLanguage()> language;
        std::function<void(TransferLanguage language)> setLanguage;
        AvatarImagePicker pickAvatarImage;
        LocalFileActions::ChooseFolder chooseFolder;
        SettingsSaveServices save;
        // Shown above the dialog; an absent one leaves its button out.
        std::function<QCoro::Task<void>(QWidget *context, TransferStrings strings)>
            showOfflinePeerProbeDialog;
        std::function<QCoro::Task<void>(QWidget *context, TransferStrings strings)>
            showCallDiagnosticsDialog;
    };

    SettingsDialog(SettingsOperations *operations, std::optional<QString> appVersion, Hooks hooks,
                   QWidget *parent = nullptr);
    ~SettingsDialog() override;

    const SettingsDraft &draft() const { return _draft; }
    // The width and height for a window of this size.
    static QSize sizeFor(const QSize &window);

    // Views, for tests and tools.
    QScrollArea *body() const { return _scroll; }
    QList<SettingsSection *> sections() const { return _sections; }
    QLineEdit *nameField() const { return _name; }
    QLineEdit *roomServerField() const { return _roomServer; }
    QLineEdit *saveLocationField() const { return _saveLocation; }
    QLineEdit *pinField() const { return _pin; }
    QLineEdit *historyLimitField() const { return _historyLimit; }
    QComboBox *languageMenu() const { return _language; }
    QComboBox *batchMenu() const { return _batch; }
    QPushButton *secureModeChip() const { return _secureChip; }
    QPushButton *fastLanModeChip() const { return _fastChip; }
    QPushButton *chooseAvatarButton() const { return _chooseAvatar; }
    QPushButton *removeAvatarButton() const { return _removeAvatar; }
    QPushButton *probeButton() const { return _probe; }
    QPushButton *callDiagnosticsButton() const { return _callDiagnostics; }
    QToolButton *chooseFolderButton() const { return _chooseFolder; }
    AvatarChoiceGrid *avatarGrid() const { return _avatarGrid; }
    SettingsToggleTile *lanDiscoveryTile() const { return _lanTile; }
    SettingsToggleTile *bluetoothDiscoveryTile() const { return _bluetoothTile; }
    SettingsToggleTile *clearPinTile() const { return _clearPinTile; }
    SettingsToggleTile *requirePinTile() const { return _requirePinTile; }
    SettingsToggleTile *saveHistoryTile() const { return _saveHistoryTile; }
    TrustedDevicesList *trustedList() const { return _trusted; }
    BlockedDevicesList *blockedList() const { return _blocked; }
    SettingsAboutCard *aboutCard() const { return _about; }
    SettingsDialogFooter *footer() const { return _footer; }
    QLabel *pinStatusLabel() const { return _pinStatus; }
    QLabel *providerLabel() const { return _provider; }
    QLabel *avatarErrorLabel() const { return _avatarError; }
    QLabel *saveErrorLabel() const { return _saveError; }

    // Save as the button runs it; completes when its steps are done.
    QCoro::Task<void> save();
    QCoro::Task<void> chooseAvatarImage();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildProfile(SettingsSection *section);
    void buildConnection(SettingsSection *section);
    void buildSaveLocation(SettingsSection *section);
    void buildPrivacy(SettingsSection *section);
    void buildDevices(SettingsSection *section);
    // Shows the draft and the application's state in the current language.
    void rebuild();
    void queueRebuild();
    void changeDraft(const std::function<void(SettingsDraft &draft)> &change);
    void readFields();
    void chooseLanguage(int index);
    void fitToWindow();
    QCoro::Task<void> chooseFolder();
    // Awaits a change made at once, then shows its result while still shown.
    QCoro::Task<void> rebuildAfter(QCoro::Task<void> change);
    QCoro::Task<void> followProviderDiagnostics();
    QCoro::Task<void> runAbove(std::function<QCoro::Task<void>(QWidget *, TransferStrings)> show);

    QPointer<SettingsOperations> _operations;
    Hooks _hooks;
    SettingsDraft _draft;
    std::optional<OfflinePeerDiagnostics> _providers;
    std::optional<QString> _avatarErrorText;
    std::optional<SettingsSaveFailure> _saveFailure;
    bool _saving = false;
    bool _rebuildQueued = false;

    SettingsDialogHeader *_header = nullptr;
    QScrollArea *_scroll = nullptr;
    QList<SettingsSection *> _sections;
    // Profile.
    QLabel *_nameLabel = nullptr;
    QLineEdit *_name = nullptr;
    QLabel *_avatarCaption = nullptr;
    QWidget *_avatarPreview = nullptr;
    WrappingButton *_chooseAvatar = nullptr;
    WrappingButton *_removeAvatar = nullptr;
    QLabel *_avatarHint = nullptr;
    QLabel *_avatarError = nullptr;
    AvatarChoiceGrid *_avatarGrid = nullptr;
    QLabel *_languageLabel = nullptr;
    QComboBox *_language = nullptr;
    // Connection.
    SettingsToggleTile *_lanTile = nullptr;
    SettingsToggleTile *_bluetoothTile = nullptr;
    QLabel *_modeCaption = nullptr;
    QPushButton *_secureChip = nullptr;
    QPushButton *_fastChip = nullptr;
    QLabel *_modeHint = nullptr;
    QLabel *_roomServerLabel = nullptr;
    QLineEdit *_roomServer = nullptr;
    WrappingButton *_probe = nullptr;
    WrappingButton *_callDiagnostics = nullptr;
    QLabel *_nearbyHint = nullptr;
    QLabel *_provider = nullptr;
    // Save location.
    QLabel *_saveLocationLabel = nullptr;
    QLineEdit *_saveLocation = nullptr;
    QToolButton *_chooseFolder = nullptr;
    QLabel *_batchLabel = nullptr;
    QComboBox *_batch = nullptr;
    QLabel *_pinLabel = nullptr;
    QLineEdit *_pin = nullptr;
    QLabel *_pinStatus = nullptr;
    SettingsToggleTile *_clearPinTile = nullptr;
    SettingsToggleTile *_requirePinTile = nullptr;
    // Privacy.
    SettingsToggleTile *_saveHistoryTile = nullptr;
    QLabel *_historyLimitLabel = nullptr;
    QLineEdit *_historyLimit = nullptr;
    QLabel *_historyLimitHint = nullptr;
    // Devices and about.
    TrustedDevicesList *_trusted = nullptr;
    QWidget *_blockedHeader = nullptr;
    BlockedDevicesList *_blocked = nullptr;
    SettingsAboutCard *_about = nullptr;
    QLabel *_saveError = nullptr;
    SettingsDialogFooter *_footer = nullptr;
};

} // namespace vantrel
