/*
 * Builds the player's own controls once in the constructor and afterwards only shows, hides and
 * refreshes them. State comes in through apply(), which stores the model and sets each panel's
 * visibility from it; clicks go out through the optional callbacks in _actions, and no click
 * writes the model itself. A choice therefore shows here only once the owner answers with another
 * apply(). Voice chips live as long as the widget and are matched to packs by position, while
 * teammate buttons are made anew whenever the candidate list changes.
 */
#include "presentation/games/guandan/guandan_session_accessory.h"

#include "application/guandan/guandan_banter_phrases.h"
#include "presentation/games/guandan/guandan_banter_panel.h"
#include "presentation/games/guandan/guandan_flow_layout.h"
#include "presentation/games/guandan/guandan_table_buttons.h"
#include "presentation/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// %1 is the object name, so the border and background match this one panel and do not cascade to
// the labels and chips inside it; %2 is the border colour.
const QString panelStyle =
    u"QWidget#%1 { background: white; border: 1px solid %2; border-radius: 12px; }"_s;

QWidget *framedPanel(const QString &key)
{
    auto *panel = new QWidget;
    panel->setObjectName(key);
    // A plain QWidget does not paint a style sheet background without this attribute.
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(panelStyle.arg(key, Theme::border().name()));
    return panel;
}

QLabel *panelTitle(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QString voicePackLabel(GuandanVoicePack pack)
{
    switch (pack) {
    case GuandanVoicePack::vivi:
        return u"Vivi"_s;
    case GuandanVoicePack::sunnyYouth:
        return u"晴朗"_s;
    case GuandanVoicePack::softFriend:
        return u"温柔"_s;
    case GuandanVoicePack::lateNightPodcast:
        return u"夜谈"_s;
    }
    return {};
}

} // namespace

GuandanSessionAccessory::GuandanSessionAccessory(GuandanSessionAccessoryActions actions,
                                                 QWidget *parent)
    : QWidget(parent), _actions(std::move(actions))
{
    setObjectName(u"guandan-game-accessory"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    _buttonRow = new QWidget;
    auto *row = new QHBoxLayout(_buttonRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch();
    // One callback serves both the landscape menu button and the portrait panel, so a phrase
    // leaves by the same path from either; only its id is passed on.
    const GuandanBanterAction banter = [this](const GuandanBanterPhrase &phrase) {
        if (_actions.playBanter)
            _actions.playBanter(phrase.id);
    };
    _delegationButton = new GuandanFloatingIconButton(u"guandan-robot-delegation-button"_s);
    connect(_delegationButton, &QPushButton::clicked, this, [this] {
        if (_actions.toggleDelegation)
            _actions.toggleDelegation();
    });
    row->addWidget(_delegationButton);
    row->addWidget(guandanBanterVoiceMenuButton(banter));
    column->addWidget(_buttonRow);
    _banterPanel = new GuandanBanterVoicePanel(banter);
    column->addWidget(_banterPanel);

    _voicePanel = framedPanel(u"guandan-voice-pack-panel"_s);
    auto *voiceColumn = new QVBoxLayout(_voicePanel);
    voiceColumn->setContentsMargins(12, 10, 12, 12);
    voiceColumn->addWidget(panelTitle(u"♫ 我的音色"_s));
    auto *chips = new QWidget;
    auto *chipFlow = new GuandanFlowLayout(chips, 7);
    for (GuandanVoicePack pack : guandanVoicePacks) {
        auto *chip = new QPushButton(voicePackLabel(pack));
        chip->setObjectName(u"guandan-voice-pack-"_s + guandanVoicePackId(pack));
        chip->setCheckable(true);
        chip->setStyleSheet(u"QPushButton { border: 1px solid %1; border-radius: 14px;"
                            " padding: 4px 12px; background: white; }"
                            "QPushButton:checked { background: %2; color: white; }"_s.arg(
                                Theme::border().name(), Theme::brand().name()));
        connect(chip, &QPushButton::clicked, this, [this, chip, pack] {
            // Qt has already flipped a checkable button when clicked() arrives. Putting the mark
            // back to the model's pack keeps a click on the chosen chip from unchecking it, and a
            // click on another chip from showing two marks before the owner applies the change.
            chip->setChecked(_model.voicePack == pack);
            if (_actions.setVoicePack)
                _actions.setVoicePack(pack);
        });
        chipFlow->addWidget(chip);
        // Appended in the order of guandanVoicePacks; apply() finds a chip's pack by the same
        // index.
        _voiceChips.append(chip);
    }
    voiceColumn->addWidget(chips);
    column->addWidget(_voicePanel);

    _teamPanel = framedPanel(u"guandan-team-choice-panel"_s);
    auto *teamColumn = new QVBoxLayout(_teamPanel);
    teamColumn->setContentsMargins(12, 10, 12, 12);
    auto *header = new QHBoxLayout;
    header->addWidget(panelTitle(u"👥 选队友"_s), 1);
    auto *random = new QPushButton(u"🔀 随机"_s);
    random->setObjectName(u"guandan-random-teammate-button"_s);
    random->setFlat(true);
    connect(random, &QPushButton::clicked, this, [this] {
        if (_actions.assignRandomTeammate)
            _actions.assignRandomTeammate();
    });
    header->addWidget(random);
    teamColumn->addLayout(header);
    _teamButtons = new QWidget;
    new GuandanFlowLayout(_teamButtons, 6, Qt::AlignHCenter);
    teamColumn->addWidget(_teamButtons);
    column->addWidget(_teamPanel);

    // Sets the first visibility from the default model. With no local player in it, every panel
    // starts hidden.
    apply(_model);
}

void GuandanSessionAccessory::apply(const GuandanSessionAccessoryModel &model)
{
    // Compared before _model is overwritten, since afterwards the two lists would always be equal.
    const bool teamsChanged = model.teammateCandidates != _model.teammateCandidates;
    _model = model;
    const bool shown = model.hasLocalPlayer;
    _buttonRow->setVisible(shown && model.landscape);
    // Delegated stands out in amber.
    _delegationButton->setLook(u"🤖"_s, model.delegated ? u"取消机器人托管"_s : u"机器人托管"_s,
                               model.delegated, model.delegated ? u"#D99A1E"_s : QString());
    // The exact opposite of the button row's condition on landscape, so the two banter controls
    // are never shown together.
    _banterPanel->setVisible(shown && !model.landscape);
    _voicePanel->setVisible(shown && model.narrow);
    for (qsizetype i = 0; i < _voiceChips.size(); ++i)
        _voiceChips[i]->setChecked(guandanVoicePacks[size_t(i)] == model.voicePack);
    _teamPanel->setVisible(shown && !model.teammateCandidates.isEmpty());
    // Other changes, such as a resize or delegation, leave the existing teammate buttons in place.
    if (teamsChanged)
        rebuildTeamChoice();
    updateGeometry();
}

void GuandanSessionAccessory::rebuildTeamChoice()
{
    // findChildren() returns a list of its own, so deleting while walking it is fine, and a
    // deleted widget drops out of its layout by itself.
    for (QPushButton *button : _teamButtons->findChildren<QPushButton *>())
        delete button;
    for (const auto &[id, name] : _model.teammateCandidates) {
        auto *button = new QPushButton(name);
        button->setObjectName(u"guandan-teammate-"_s + id);
        button->setStyleSheet(
            u"QPushButton { border: 1px solid %1; border-radius: 8px;"
            " padding: 6px 12px; background: white; }"_s.arg(Theme::brand().name()));
        connect(button, &QPushButton::clicked, this, [this, id] {
            if (_actions.assignTeammate)
                _actions.assignTeammate(id);
        });
        _teamButtons->layout()->addWidget(button);
    }
}

} // namespace vantrel
