/*
 * Builds the sheet of four sound modes and supplies the texts and names that belong to each mode.
 * The constructor turns the fixed list of tiles into one button each and marks the one that
 * matches the current mode. The marking is set once; a click closes the sheet and emits the chosen
 * mode, and applying it is left to whoever is connected.
 */
#include "presentation/games/guandan/guandan_sound_mode_sheet.h"

#include "presentation/kit/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

struct Tile
{
    GuandanSoundMuteMode mode;
    QString title;
    QString subtitle;
};

// A mode names what is muted, not what is heard: voice leaves the effects on, and none leaves
// everything on. The order here is the order on the sheet.
const std::array<Tile, 4> &tiles()
{
    static const std::array<Tile, 4> list = {{
        {GuandanSoundMuteMode::none, u"全部开启"_s, u"人声和效果音都播放"_s},
        {GuandanSoundMuteMode::voice, u"静音人声"_s, u"只保留出牌、炸弹、同花顺等效果音"_s},
        {GuandanSoundMuteMode::effects, u"静音效果音"_s, u"只保留报牌、快捷语音等人声"_s},
        {GuandanSoundMuteMode::all, u"全禁音"_s, u"人声和效果音都不播放"_s},
    }};
    return list;
}

} // namespace

QString guandanSoundMuteModeLabel(GuandanSoundMuteMode mode)
{
    switch (mode) {
    case GuandanSoundMuteMode::none:
        return u"声音设置"_s;
    case GuandanSoundMuteMode::voice:
        return u"已静音人声"_s;
    case GuandanSoundMuteMode::effects:
        return u"已静音效果音"_s;
    case GuandanSoundMuteMode::all:
        return u"已全禁音"_s;
    }
    // Reached only by a value outside the enum, which gives an empty label.
    return {};
}

// Fixed names that end up in the tiles' object names, such as "guandan-sound-mute-mode-voice";
// changing one changes what a lookup by object name finds.
QString guandanSoundMuteModeName(GuandanSoundMuteMode mode)
{
    switch (mode) {
    case GuandanSoundMuteMode::none:
        return u"none"_s;
    case GuandanSoundMuteMode::voice:
        return u"voice"_s;
    case GuandanSoundMuteMode::effects:
        return u"effects"_s;
    case GuandanSoundMuteMode::all:
        return u"all"_s;
    }
    return {};
}

GuandanSoundModeSheet::GuandanSoundModeSheet(GuandanSoundMuteMode current, QWidget *parent)
    : GuandanBottomSheet(parent)
{
    setObjectName(u"guandan-sound-mute-mode-sheet"_s);
    auto *column = plainColumn();
    auto *header = new QLabel(u"🔊 声音设置"_s);
    QFont font = header->font();
    font.setBold(true);
    header->setFont(font);
    column->addWidget(header);
    for (const Tile &tile : tiles()) {
        const bool selected = tile.mode == current;
        auto *button = new QPushButton;
        button->setObjectName(u"guandan-sound-mute-mode-"_s + guandanSoundMuteModeName(tile.mode));
        button->setCheckable(true);
        button->setChecked(selected);
        // QPushButton takes its size hint from its own text and icon, not from a layout placed
        // inside it, so the two lines need this minimum.
        button->setMinimumHeight(56);
        button->setStyleSheet(
            u"QPushButton { text-align: left; border: 1px solid %1; border-radius: 10px;"
            " padding: 8px 12px; background: white; color: %3; }"
            "QPushButton:checked { background: %2; color: white; }"_s.arg(
                Theme::border().name(), Theme::brand().name(), Theme::text().name()));
        auto *text = new QVBoxLayout(button);
        text->setContentsMargins(12, 6, 12, 6);
        auto *title = new QLabel((selected ? u"✓ "_s : QString()) + tile.title);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        auto *subtitle = new QLabel(tile.subtitle);
        for (QLabel *label : {title, subtitle}) {
            // The labels cover the button, so mouse events have to pass through them to reach it.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The button's colour rule does not reach these labels' own style, so white on the
            // filled tile is set here as well.
            label->setStyleSheet(selected ? u"color: white;"_s
                                          : u"color: %1;"_s.arg(Theme::text().name()));
            text->addWidget(label);
        }
        // The mode is captured by value. close() is called before the signal, so directly
        // connected handlers run after it.
        connect(button, &QPushButton::clicked, this, [this, mode = tile.mode] {
            close();
            Q_EMIT chosen(mode);
        });
        column->addWidget(button);
    }
}

} // namespace vantrel
