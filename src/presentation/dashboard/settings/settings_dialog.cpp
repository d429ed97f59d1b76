/*
 * Builds the settings dialog once and afterwards only refreshes it. The constructor copies the
 * application's settings into _draft and lays out six sections; clicks on tiles, chips and menus
 * change the draft through changeDraft, which calls rebuild, while text fields write to the draft
 * directly. rebuild is the one place that turns the draft, the current language and the
 * application's live state into what the widgets show. Longer work runs in coroutines that hold a
 * QPointer to the dialog, because it may be closed or destroyed while they wait. Only save hands
 * the draft to the application, and it closes the dialog when no step fails.
 */
#include "presentation/dashboard/settings/settings_dialog.h"

#include "platform/async.h"
#include "presentation/dashboard/people_lists.h"
#include "presentation/dashboard/settings/settings_dialog_pieces.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/kit/theme.h"
#include "presentation/kit/wheel_guard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// In logical pixels, used both for the widget's fixed size and for the picture prepared for it, so
// the circle fills the widget exactly.
constexpr int kAvatarPreviewSide = 56;

// The draft's picture, else its emoji, else the person icon.
class AvatarPreview : public QWidget
{
public:
    explicit AvatarPreview(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(kAvatarPreviewSide, kAvatarPreviewSide);
    }
    void apply(const std::optional<QString> &imagePath, const QString &emoji)
    {
        // The picture is prepared here, for the present pixel ratio, and kept, so that painting
        // only draws it.
        _avatar =
            avatarFor(imagePath, emoji, IconKind::person, kAvatarPreviewSide, devicePixelRatioF());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        Scene scene;
        addAvatarCircle(scene, QRectF(rect()), _avatar);
        QPainter painter(this);
        scene.paint(painter, {});
    }

private:
    AvatarSpec _avatar;
};

QLabel *fieldLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    // A long caption goes onto a second line rather than widening the card.
    label->setWordWrap(true);
    label->setFont(Theme::font(TextStyle::small, QFont::Medium));
    return label;
}

QLineEdit *textField(const QString &name, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setStyleSheet(textFieldStyle(u"QLineEdit", 8));
    return field;
}

// A label with its field (and what stands beside the field) in one column.
QWidget *labelled(QLabel *label, QWidget *field, QWidget *parent, QWidget *beside = nullptr)
{
    // The layout belongs to box, so adding the label and the field makes them children of box,
    // whatever parent they were created with.
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, Theme::spaceXs, 0, 0);
    column->setSpacing(Theme::spaceXs);
    // The buddy link ties the caption to its field for keyboard mnemonics and accessibility.
    label->setBuddy(field);
    column->addWidget(label);
    if (!beside) {
        column->addWidget(field);
        return box;
    }
    // Created without a parent: addLayout below hands the row and its widgets over to box. The
    // stretch of 1 gives the field all the width that the widget beside it leaves.
    auto *row = new QHBoxLayout;
    row->setSpacing(Theme::spaceXs);
    row->addWidget(field, 1);
    row->addWidget(beside);
    column->addLayout(row);
    return box;
}

// A chip toggles itself on a click and knows nothing of its neighbour. The two mode chips exclude
// each other only because rebuild sets both from the draft.
QPushButton *modeChip(const QString &name, QWidget *parent)
{
    auto *chip = new QPushButton(parent);
    chip->setObjectName(name);
    chip->setCheckable(true);
    // In a dialog an auto-default button can be pressed by Enter from a text field; the chips must
    // change only when they are chosen themselves.
    chip->setAutoDefault(false);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFont(Theme::font(TextStyle::body, QFont::Medium));
    chip->setMinimumHeight(34);
    // %1 is the theme's text colour, and %2 its brand colour for the checked and focused states.
    chip->setStyleSheet(u"QPushButton { border: 1px solid #C4C8CF; border-radius: 8px;"
                        " padding: 4px 14px; background: white; color: %1; }"
                        " QPushButton:checked { background: rgba(0, 38, 74, 30);"
                        " border: 1px solid %2; color: %2; }"
                        " QPushButton[focusOutline=true] { border: 2px solid %2; }"_s.arg(
                            Theme::text().name(), Theme::brand().name()));
    return chip;
}

WrappingRow *row(QWidget *parent, const QList<QWidget *> &items)
{
    auto *box = new WrappingRow(Theme::spaceS, parent);
    for (QWidget *item : items)
        box->addWidget(item);
    return box;
}

// Makes an empty menu; the caller adds the entries, and their order is then what the index
// handlers rely on.
QComboBox *menu(const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    // Long entries are cut rather than widening the dialog.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    box->setMinimumHeight(36);
    // Scrolling the settings past a menu never picks another entry.
    guardWheel(box);
    return box;
}

// Names a failed step by the caption the user sees in the dialog, so that the error line points to
// the field concerned. The switch has no default, which lets a compiler warn when a new step lacks
// a case.
QString stepLabel(const TransferStrings &strings, SettingsSaveStep step)
{
    switch (step) {
    case SettingsSaveStep::avatarImage:
        return strings.avatar();
    case SettingsSaveStep::profile:
        return strings.profile();
    case SettingsSaveStep::roomServer:
        return strings.roomServer();
    case SettingsSaveStep::discovery:
        return strings.connection();
    case SettingsSaveStep::transferMode:
        return strings.defaultTransferMode();
    case SettingsSaveStep::receiveSettings:
        return strings.saveLocation();
    case SettingsSaveStep::history:
        return strings.historyLimit();
    }
    // Reached only by a value outside the enumeration; the label is then empty.
    return QString();
}

// The position here is the entry's index in the batch menu. buildSaveLocation adds one entry for
// each policy, the menu's handler looks the policy up by index, and rebuild lists the texts in the
// same order, so all of them must change together. Choosing index 2, for example, stores
// acceptTrusted and shows the text of acceptTrustedDevices.
constexpr std::array kBatchPolicies = {BatchReceivePolicy::askOnce, BatchReceivePolicy::askEach,
                                       BatchReceivePolicy::acceptTrusted,
                                       BatchReceivePolicy::acceptAll};

} // namespace

// The order matters: the draft is read before the sections fill their fields from it, and every
// widget exists before the first rebuild, which uses them without null checks. Without operations
// the dialog still opens, on a default SettingsReading.
SettingsDialog::SettingsDialog(SettingsOperations *operations, std::optional<QString> appVersion,
                               Hooks hooks, QWidget *parent)
    : QDialog(parent), _operations(operations), _hooks(std::move(hooks))
{
    setObjectName(u"settingsDialog"_s);
    // The draft is taken once. Later changes in the application refresh the device lists and the
    // PIN status, but do not overwrite what the user has edited here.
    _draft = SettingsDraft::from(operations ? operations->read() : SettingsReading{}, appVersion);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(Theme::spaceXl, Theme::spaceXl, Theme::spaceXl, Theme::spaceL);
    outer->setSpacing(Theme::spaceM);
    _header = new SettingsDialogHeader(this);
    outer->addWidget(_header);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(u"settingsBody"_s);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Has no parent until setWidget below gives it to the scroll area, which then owns it.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, Theme::spaceXs, 0);
    column->setSpacing(Theme::spaceM);
    // The position of an icon is the section's index: the build calls below and the titles in
    // rebuild count on the same order, so a new section has to be added in all three places.
    const std::array icons = {IconKind::person, IconKind::wifiFind,     IconKind::folder,
                              IconKind::shield, IconKind::verifiedUser, IconKind::info};
    for (IconKind icon : icons) {
        auto *section = new SettingsSection(icon, content);
        column->addWidget(section);
        _sections.append(section);
    }
    column->addStretch();
    buildProfile(_sections[0]);
    buildConnection(_sections[1]);
    buildSaveLocation(_sections[2]);
    buildPrivacy(_sections[3]);
    buildDevices(_sections[4]);
    _about = new SettingsAboutCard(_sections[5]);
    _sections[5]->addChild(_about);
    _scroll->setWidget(content);
    outer->addWidget(_scroll, 1);

    // Stands outside the scroll area, like the header and the footer, so a failed save is visible
    // wherever the body is scrolled.
    _saveError = makeSettingsHint(this, Theme::error());
    _saveError->setObjectName(u"settingsSaveError"_s);
    outer->addWidget(_saveError);
    _footer = new SettingsDialogFooter(this);
    outer->addWidget(_footer);

    // Connected before the first rebuild; the signal leads to a queued rebuild, never to one
    // inside the application's own change.
    if (operations) {
        connect(operations, &SettingsOperations::changed, this, &SettingsDialog::queueRebuild);
    }
    rebuild();
    // The dialog keeps its insets as the window it stands over is resized.
    if (parent)
        parent->window()->installEventFilter(this);
    fitToWindow();
    _name->setFocus();
    // Comes last because the task begins running at once: an answer that needs no waiting rebuilds
    // the dialog straight away, and the widgets must exist by then.
    spawn(followProviderDiagnostics(), u"settings provider diagnostics"_s);
}

SettingsDialog::~SettingsDialog() = default;

// Leaves at least 24 pixels free at the left and right and 28 at the top and bottom when centred,
// up to a limit of 760 by 820. A window of 1000 by 700 gives 760 by 644. A window smaller than the
// insets gives a size that is not positive, which fitToWindow ignores.
QSize SettingsDialog::sizeFor(const QSize &window)
{
    return {std::min(window.width() - 48, 760), std::min(window.height() - 56, 820)};
}

// Does nothing without a parent, so a dialog that stands alone keeps the size its layout gives it.
void SettingsDialog::fitToWindow()
{
    const QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window)
        return;
    const QSize size = sizeFor(window->size());
    // A fixed size also keeps the user from resizing the dialog; a later call replaces it when the
    // parent's window changes.
    if (size.width() > 0 && size.height() > 0)
        setFixedSize(size);
}

bool SettingsDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Compared with the current parent's window, so a resize of some other watched object does not
    // count. The event is only observed and still goes on to its window.
    if (event->type() == QEvent::Resize && parentWidget() && watched == parentWidget()->window())
        fitToWindow();
    return QDialog::eventFilter(watched, event);
}

void SettingsDialog::showEvent(QShowEvent *event)
{
    // Before the base class, which places the dialog over its parent and needs the final size for
    // that.
    fitToWindow();
    QDialog::showEvent(event);
}

void SettingsDialog::buildProfile(SettingsSection *section)
{
    _nameLabel = fieldLabel(section);
    _name = textField(u"settingsName"_s, section);
    // Text fields are filled only while the dialog is built. rebuild leaves their text alone, so a
    // refresh in the middle of typing does not move the cursor or replace the text.
    _name->setText(_draft.name);
    connect(_name, &QLineEdit::textChanged, this,
            [this](const QString &text) { _draft.name = text; });
    section->addChild(labelled(_nameLabel, _name, section));

    _avatarCaption = fieldLabel(section);
    section->addSpacing(Theme::spaceXs);
    section->addChild(_avatarCaption);
    auto *preview = new AvatarPreview(section);
    // Kept as a plain QWidget because the class is local to this source and the header cannot name
    // it. rebuild casts it back, so nothing but an AvatarPreview may be stored here.
    _avatarPreview = preview;
    _chooseAvatar =
        makeWrappingButton(QString(), IconKind::image, SceneButtonStyle::outlined, section);
    _chooseAvatar->setObjectName(u"settingsChooseAvatar"_s);
    _chooseAvatar->setAutoDefault(false);
    _removeAvatar = makeWrappingButton(QString(), IconKind::trash, SceneButtonStyle::text, section);
    _removeAvatar->setObjectName(u"settingsRemoveAvatar"_s);
    _removeAvatar->setAutoDefault(false);
    // On a narrow window the buttons go under the picture, whole.
    section->addChild(row(section, {preview, _chooseAvatar, _removeAvatar}));
    _avatarHint = makeSettingsHint(section);
    section->addChild(_avatarHint);
    _avatarError = makeSettingsHint(section, Theme::error());
    _avatarError->setObjectName(u"settingsAvatarError"_s);
    section->addChild(_avatarError);
    _avatarGrid = new AvatarChoiceGrid(section);
    section->addChild(_avatarGrid);
    connect(_chooseAvatar, &QPushButton::clicked, this,
            [this] { spawn(chooseAvatarImage(), u"choose avatar image"_s); });
    connect(_removeAvatar, &QPushButton::clicked, this, [this] {
        // The flag goes with every change of the path, here and in chooseAvatarImage; without it
        // an emptied path would look the same as a profile that had no picture from the start.
        changeDraft([](SettingsDraft &d) {
            d.avatarImagePath.reset();
            d.avatarImageChanged = true;
        });
    });

    _languageLabel = fieldLabel(section);
    _language = menu(u"settingsLanguage"_s, section);
    for (TransferLanguage language : kTransferLanguages)
        _language->addItem(transferLanguageNativeName(language));
    // activated is sent for a choice by the user and not when the index is set in code, so rebuild
    // can select the current language without choosing it again.
    connect(_language, &QComboBox::activated, this, &SettingsDialog::chooseLanguage);
    section->addChild(labelled(_languageLabel, _language, section));
}

void SettingsDialog::buildConnection(SettingsSection *section)
{
    _lanTile = new SettingsToggleTile(section);
    _bluetoothTile = new SettingsToggleTile(section);
    section->addChild(_lanTile);
    section->addChild(_bluetoothTile);
    _modeCaption = fieldLabel(section);
    section->addChild(_modeCaption);
    _secureChip = modeChip(u"settingsSecureMode"_s, section);
    _fastChip = modeChip(u"settingsFastLanMode"_s, section);
    section->addChild(row(section, {_secureChip, _fastChip}));
    _modeHint = makeSettingsHint(section);
    section->addChild(_modeHint);
    // Clicking the chip that is already chosen also passes through here. Qt has unchecked it by
    // then; the draft stays at secure, and the rebuild checks it again, so one of the two is
    // always shown as chosen.
    connect(_secureChip, &QPushButton::clicked, this, [this] {
        changeDraft([](SettingsDraft &d) { d.transferMode = FileTransferSecurityMode::secure; });
    });
    connect(_fastChip, &QPushButton::clicked, this, [this] {
        changeDraft([](SettingsDraft &d) { d.transferMode = FileTransferSecurityMode::fastLan; });
    });

    _roomServerLabel = fieldLabel(section);
    _roomServer = textField(u"settingsRoomServer"_s, section);
    _roomServer->setText(_draft.roomServer);
    _roomServer->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    // The form of an address, the same in every language.
    _roomServer->setPlaceholderText(u"https://rooms.example.com"_s);
    connect(_roomServer, &QLineEdit::textChanged, this,
            [this](const QString &text) { _draft.roomServer = text; });
    section->addChild(labelled(_roomServerLabel, _roomServer, section));

    _probe = makeWrappingButton(QString(), IconKind::radar, SceneButtonStyle::outlined, section);
    _probe->setObjectName(u"settingsOfflineProbe"_s);
    _callDiagnostics =
        makeWrappingButton(QString(), IconKind::call, SceneButtonStyle::outlined, section);
    _callDiagnostics->setObjectName(u"settingsCallDiagnostics"_s);
    _probe->setAutoDefault(false);
    _callDiagnostics->setAutoDefault(false);
    _probe->setVisible(bool(_hooks.showOfflinePeerProbeDialog));
    _callDiagnostics->setVisible(bool(_hooks.showCallDiagnosticsDialog));
    section->addChild(row(section, {_probe, _callDiagnostics}));
    connect(_probe, &QPushButton::clicked, this, [this] {
        spawn(runAbove(_hooks.showOfflinePeerProbeDialog), u"offline peer probe"_s);
    });
    connect(_callDiagnostics, &QPushButton::clicked, this,
            [this] { spawn(runAbove(_hooks.showCallDiagnosticsDialog), u"call diagnostics"_s); });
    _nearbyHint = makeSettingsHint(section);
    section->addChild(_nearbyHint);
    _provider = makeSettingsHint(section, Theme::text());
    _provider->setObjectName(u"settingsProviderLine"_s);
    section->addChild(_provider);
}

void SettingsDialog::buildSaveLocation(SettingsSection *section)
{
    _saveLocationLabel = fieldLabel(section);
    _saveLocation = textField(u"settingsSaveLocation"_s, section);
    // Read-only, so there is no textChanged handler: chooseFolder is what changes the path, and it
    // must update both this field and the draft.
    _saveLocation->setReadOnly(true);
    _saveLocation->setText(_draft.saveLocation);
    // A long path shows where it starts.
    _saveLocation->setCursorPosition(0);
    _chooseFolder = new QToolButton(section);
    _chooseFolder->setObjectName(u"settingsChooseFolder"_s);
    _chooseFolder->setIcon(makeIcon(IconKind::folderChoose, Theme::brand(), 20));
    _chooseFolder->setIconSize(QSize(20, 20));
    _chooseFolder->setAutoRaise(true);
    _chooseFolder->setFixedSize(40, 40);
    connect(_chooseFolder, &QToolButton::clicked, this,
            [this] { spawn(chooseFolder(), u"choose receive folder"_s); });
    section->addChild(labelled(_saveLocationLabel, _saveLocation, section, _chooseFolder));

    _batchLabel = fieldLabel(section);
    _batch = menu(u"settingsBatchPolicy"_s, section);
    // Entries without text hold the places. rebuild sets their texts by index, which lets the
    // language change without rebuilding the menu or losing its selection.
    for (std::size_t i = 0; i < kBatchPolicies.size(); ++i)
        _batch->addItem(QString());
    connect(_batch, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= int(kBatchPolicies.size()))
            return;
        changeDraft([index](SettingsDraft &d) { d.batchReceivePolicy = kBatchPolicies[index]; });
    });
    section->addChild(labelled(_batchLabel, _batch, section));

    _pinLabel = fieldLabel(section);
    // Starts empty even when a PIN is set, since the settings hold only its hash. The status line
    // below tells whether there is one.
    _pin = textField(u"settingsPin"_s, section);
    _pin->setEchoMode(QLineEdit::Password);
    _pin->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    // Typed characters other than the digits 0 to 9 are refused; an empty field is acceptable. The
    // validator is a child of the field and goes with it.
    _pin->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), _pin));
    connect(_pin, &QLineEdit::textChanged, this,
            [this](const QString &text) { _draft.pin = text; });
    section->addChild(labelled(_pinLabel, _pin, section));
    _pinStatus = makeSettingsHint(section);
    section->addChild(_pinStatus);
    _clearPinTile = new SettingsToggleTile(section);
    _requirePinTile = new SettingsToggleTile(section);
    section->addChild(_clearPinTile);
    section->addChild(_requirePinTile);
}

void SettingsDialog::buildPrivacy(SettingsSection *section)
{
    _saveHistoryTile = new SettingsToggleTile(section);
    section->addChild(_saveHistoryTile);
    _historyLimitLabel = fieldLabel(section);
    _historyLimit = textField(u"settingsHistoryLimit"_s, section);
    _historyLimit->setInputMethodHints(Qt::ImhDigitsOnly);
    _historyLimit->setText(_draft.historyLimit);
    // Kept in the draft as the text typed, without turning it into a number here.
    connect(_historyLimit, &QLineEdit::textChanged, this,
            [this](const QString &text) { _draft.historyLimit = text; });
    section->addChild(labelled(_historyLimitLabel, _historyLimit, section));
    _historyLimitHint = makeSettingsHint(section);
    section->addChild(_historyLimitHint);
}

void SettingsDialog::buildDevices(SettingsSection *section)
{
    _trusted = new TrustedDevicesList(section);
    section->addChild(_trusted);
    auto *blockedHeader = new SettingsInlineHeader(IconKind::block, section);
    // Held as a QWidget and cast back to SettingsInlineHeader in rebuild, so it must stay an
    // object of that type.
    _blockedHeader = blockedHeader;
    section->addSpacing(Theme::spaceS);
    section->addChild(blockedHeader);
    _blocked = new BlockedDevicesList(section);
    section->addChild(_blocked);
}

void SettingsDialog::queueRebuild()
{
    // The application may change many times in one turn: one rebuild.
    if (_rebuildQueued)
        return;
    _rebuildQueued = true;
    // The flag is cleared before rebuilding, so a change announced during the rebuild queues
    // another one instead of being lost. With the dialog as context, the timer's call is dropped
    // if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this] {
        _rebuildQueued = false;
        rebuild();
    });
}

// The way for controls whose change shows elsewhere in the dialog, such as a tile that disables a
// field. The change is applied and shown before the call returns, so the callback may hold
// references to the caller's locals.
void SettingsDialog::changeDraft(const std::function<void(SettingsDraft &)> &change)
{
    change(_draft);
    rebuild();
}

// Can be run at any time after construction and any number of times: it sets texts, states and
// callbacks from current values and adds no widgets of its own. Language and application state are
// read anew on each call, which is how a new language reaches every caption.
void SettingsDialog::rebuild()
{
    const TransferLanguage language =
        _hooks.language ? _hooks.language() : TransferLanguage::english;
    const TransferStrings strings(language);
    // Used below for the PIN hash and the two device lists only; the editable values come from the
    // draft, so unsaved edits survive a change in the application.
    const SettingsReading reading = _operations ? _operations->read() : SettingsReading{};
    setWindowTitle(strings.settings());
    _header->apply(strings.settings(), [this] { reject(); });
    const std::array titles = {strings.profile(), strings.connection(),     strings.saveLocation(),
                               strings.privacy(), strings.trustedDevices(), strings.about()};
    for (qsizetype i = 0; i < _sections.size(); ++i)
        _sections[i]->setTitle(titles[i]);

    // Profile.
    _nameLabel->setText(strings.displayName());
    _avatarCaption->setText(strings.avatar());
    static_cast<AvatarPreview *>(_avatarPreview)->apply(_draft.avatarImagePath, _draft.avatarEmoji);
    _chooseAvatar->setLabel(strings.chooseAvatarImage());
    _removeAvatar->setLabel(strings.removeAvatarImage());
    // Offered only when there is a picture to remove; a missing path and one of nothing but spaces
    // both hide it.
    _removeAvatar->setVisible(!_draft.avatarImagePath.value_or(QString()).trimmed().isEmpty());
    _avatarHint->setText(strings.avatarImageHint());
    // Only the presence of a value counts: the message is a general one, and the rejected path is
    // not shown.
    _avatarError->setText(_avatarErrorText ? strings.imageUnavailable() : QString());
    _avatarError->setVisible(_avatarErrorText.has_value());
    // The inner callback refers to the grid's string, which works because changeDraft copies it
    // into the draft before the rebuild applies the grid again.
    _avatarGrid->apply(_draft.avatarEmoji, [this](const QString &emoji) {
        changeDraft([&emoji](SettingsDraft &d) { d.avatarEmoji = emoji; });
    });
    _languageLabel->setText(strings.languageLabel());
    {
        // Selects without emitting signals. The enumeration's value serves as the index, while
        // chooseLanguage looks the index up in kTransferLanguages, so the two must keep the same
        // order.
        const QSignalBlocker blocker(_language);
        _language->setCurrentIndex(int(language));
    }

    // Connection.
    _lanTile->apply(
        strings.lanDiscovery(), strings.lanDiscoveryHint(), _draft.lanDiscoveryEnabled,
        [this](bool on) { changeDraft([on](SettingsDraft &d) { d.lanDiscoveryEnabled = on; }); });
    _bluetoothTile->apply(strings.bluetoothDiscovery(), strings.bluetoothDiscoveryHint(),
                          _draft.bluetoothDiscoveryEnabled, [this](bool on) {
                              changeDraft(
                                  [on](SettingsDraft &d) { d.bluetoothDiscoveryEnabled = on; });
                          });
    const bool fastLan = _draft.transferMode == FileTransferSecurityMode::fastLan;
    _modeCaption->setText(strings.defaultTransferMode());
    _secureChip->setText(strings.secureTransferMode());
    _fastChip->setText(strings.fastLanTransferMode());
    _secureChip->setChecked(!fastLan);
    _fastChip->setChecked(fastLan);
    _modeHint->setText(fastLan ? strings.fastLanTransferModeHint()
                               : strings.secureTransferModeHint());
    _roomServerLabel->setText(strings.roomServer());
    _probe->setLabel(strings.offlinePeerProbe());
    _callDiagnostics->setLabel(strings.callDiagnostics());
    _nearbyHint->setText(strings.nearbyProviderLimitHint());
    // Shows the checking text until followProviderDiagnostics has stored an answer.
    _provider->setText(_providers ? offlinePeerProviderStatusLabel(strings, *_providers)
                                  : strings.offlinePeerProviderChecking());

    // Save location and receiving.
    _saveLocationLabel->setText(strings.saveLocation());
    _saveLocation->setPlaceholderText(strings.defaultSaveLocation());
    _chooseFolder->setToolTip(strings.chooseFolder());
    _batchLabel->setText(strings.batchReceivePolicy());
    const std::array batchTexts = {strings.askOncePerBatch(), strings.askEveryFile(),
                                   strings.acceptTrustedDevices(), strings.acceptEveryBatch()};
    for (int i = 0; i < int(batchTexts.size()); ++i)
        _batch->setItemText(i, batchTexts[i]);
    {
        const QSignalBlocker blocker(_batch);
        // Turns the policy back into its menu index, the reverse of the lookup in the menu's
        // handler: askEach is found at position 1, so entry 1 is selected.
        const auto at =
            std::find(kBatchPolicies.begin(), kBatchPolicies.end(), _draft.batchReceivePolicy);
        _batch->setCurrentIndex(int(at - kBatchPolicies.begin()));
    }
    const bool pinSet = !reading.settings.receivePinHash.isEmpty();
    _pinLabel->setText(strings.browserUploadPin());
    _pin->setPlaceholderText(strings.browserUploadPinHint());
    // Clearing the PIN and entering a new one exclude each other on screen. The field is only
    // disabled; digits already typed stay in it and in the draft.
    _pin->setEnabled(!_draft.clearPin);
    _pinStatus->setText(pinSet ? strings.browserUploadPinSet() : strings.browserUploadPinNotSet());
    // Follows the stored PIN and not the draft, so the tile appears or goes when the application
    // reports a change.
    _clearPinTile->setVisible(pinSet);
    _clearPinTile->apply(
        strings.clearBrowserUploadPin(), strings.clearBrowserUploadPinHint(), _draft.clearPin,
        [this](bool on) { changeDraft([on](SettingsDraft &d) { d.clearPin = on; }); });
    _requirePinTile->apply(
        strings.requirePinForUntrustedDevices(), strings.requirePinForUntrustedDevicesHint(),
        _draft.requirePinForUntrustedDevices, [this](bool on) {
            changeDraft([on](SettingsDraft &d) { d.requirePinForUntrustedDevices = on; });
        });

    // Privacy.
    _saveHistoryTile->apply(
        strings.saveHistory(), strings.saveHistoryHint(), _draft.saveHistory,
        [this](bool on) { changeDraft([on](SettingsDraft &d) { d.saveHistory = on; }); });
    _historyLimitLabel->setText(strings.historyLimit());
    _historyLimitHint->setText(strings.historyLimitHint());
    // The limit keeps its text while history is off and can be edited again when it is turned back
    // on.
    _historyLimit->setEnabled(_draft.saveHistory);

    // Devices, read anew every time.
    _trusted->apply(reading.trustedDevices, language, [this, language](const QString &id) {
        // Checked at the time of the click, since the operations are not owned and may be gone.
        // The device is removed at once, outside the draft, so closing without saving does not
        // bring it back.
        if (_operations)
            runShowingFailure(this, rebuildAfter(_operations->removeTrustedDevice(id)),
                              u"remove trusted device"_s, language);
    });
    static_cast<SettingsInlineHeader *>(_blockedHeader)->setTitle(strings.blockedDevices());
    _blocked->apply(reading.blockedDevices, language, [this, language](const QString &id) {
        if (_operations)
            runShowingFailure(this, rebuildAfter(_operations->unblockDevice(id)),
                              u"unblock device"_s, language);
    });
    _about->apply(strings, _draft.appVersion);

    // Worded anew on each rebuild from the stored step and failure, so the message follows a
    // change of language.
    _saveError->setText(_saveFailure ? strings.labelled(stepLabel(strings, _saveFailure->step),
                                                        strings.failureText(_saveFailure->text))
                                     : QString());
    _saveError->setVisible(_saveFailure.has_value());
    _footer->apply(
        strings.close(), strings.save(), [this] { reject(); },
        [this] { spawn(save(), u"save settings"_s); });
    // Runs on every rebuild, so save must set _saving before it rebuilds for the button to change.
    _footer->saveButton()->setEnabled(!_saving);
}

// Takes effect without Save and is not part of the draft, so Close does not undo it.
void SettingsDialog::chooseLanguage(int index)
{
    if (index < 0 || index >= int(kTransferLanguages.size()))
        return;
    const TransferLanguage language = kTransferLanguages[std::size_t(index)];
    // Started first: the controller takes the code before its first wait,
    // so the dashboard's rebuild already reads it.
    if (_operations)
        spawn(_operations->updateLanguageCode(transferLanguageCode(language)),
              u"update language"_s);
    if (_hooks.setLanguage)
        _hooks.setLanguage(language);
    rebuild();
}

// The task is taken by value, so it lives in this coroutine until it is done. An exception from
// the change skips the rebuild and reaches runShowingFailure, which the device lists wrap around
// this call.
QCoro::Task<void> SettingsDialog::rebuildAfter(QCoro::Task<void> change)
{
    QPointer<SettingsDialog> self(this);
    co_await change;
    // Queued: the list that asked may still be running its callback.
    if (self && isVisible())
        queueRebuild();
}

QCoro::Task<void> SettingsDialog::chooseAvatarImage()
{
    QPointer<SettingsDialog> self(this);
    auto choosing = chooseAvatarImagePath(_hooks.pickAvatarImage, this);
    const std::optional<QString> path = co_await choosing;
    // self is tested first, because isVisible may not be called on a destroyed dialog. No path
    // means that nothing was chosen; the draft and an earlier error stay as they are.
    if (!self || !isVisible() || !path)
        co_return;
    if (!isReadableAvatarImage(*path)) {
        // The draft keeps what it had.
        _avatarErrorText = *path;
        rebuild();
        co_return;
    }
    // Cleared before changeDraft, whose rebuild then hides the old message together with showing
    // the new picture.
    _avatarErrorText.reset();
    changeDraft([&path](SettingsDraft &d) {
        d.avatarImagePath = *path;
        d.avatarImageChanged = true;
    });
}

QCoro::Task<void> SettingsDialog::chooseFolder()
{
    if (!_hooks.chooseFolder)
        co_return;
    QPointer<SettingsDialog> self(this);
    auto choosing = _hooks.chooseFolder(this);
    const std::optional<QString> folder = co_await choosing;
    // An empty path counts as no choice, so it cannot replace the folder already in the draft.
    if (!self || !isVisible() || !folder || folder->isEmpty())
        co_return;
    _saveLocation->setText(*folder);
    _saveLocation->setCursorPosition(0);
    _draft.saveLocation = *folder;
}

// Started once by the constructor. Unlike the pickers it does not ask whether the dialog is
// visible: the answer may come before the dialog is first shown and must still be kept.
QCoro::Task<void> SettingsDialog::followProviderDiagnostics()
{
    if (!_operations)
        co_return;
    QPointer<SettingsDialog> self(this);
    auto asking = _operations->offlinePeerProviderDiagnostics();
    OfflinePeerDiagnostics diagnostics = co_await asking;
    if (!self)
        co_return;
    // The first answer stays while the dialog is open.
    _providers = std::move(diagnostics);
    rebuild();
}

// The function is taken by value on purpose: the copy lives in this coroutine, so it outlasts the
// dialog's hooks if the dialog is destroyed while the other one is open. After the wait nothing of
// this dialog is touched.
QCoro::Task<void>
SettingsDialog::runAbove(std::function<QCoro::Task<void>(QWidget *, TransferStrings)> show)
{
    if (!show)
        co_return;
    // Taken when the other dialog opens; a later change of language does not reach the strings
    // passed to it.
    const TransferStrings strings(_hooks.language ? _hooks.language() : TransferLanguage::english);
    auto showing = show(this, strings);
    co_await showing;
}

QCoro::Task<void> SettingsDialog::save()
{
    // The disabled button already stops a second click; this also covers direct callers, since
    // save is public.
    if (_saving)
        co_return;
    QPointer<SettingsDialog> self(this);
    // Set before the rebuild, which disables the button and removes the message of an earlier
    // failure while the steps run.
    _saving = true;
    _saveFailure.reset();
    rebuild();
    auto saving = saveSettingsDraft(_operations, _draft, _hooks.save);
    const std::optional<SettingsSaveFailure> failure = co_await saving;
    if (!self)
        co_return;
    // Reset before either way out, so that after a failure the rebuild below enables Save again.
    _saving = false;
    if (!failure) {
        // The user may have closed the dialog during the save; it then keeps the result it closed
        // with and is not accepted afterwards.
        if (isVisible())
            accept();
        co_return;
    }
    // The draft stays for another try; the failing step is named, never the values.
    qCWarning(lcVantrel).noquote() << "settings save stopped at step" << int(failure->step);
    _saveFailure = failure;
    rebuild();
}

} // namespace vantrel
