/*
 * Runs the preview page, which stages Guandan plays on the real table screen and offers single
 * effects and sounds in a catalogue. Both pages exist from the start in one stacked layout and
 * share the selection, volume and sound player held by the preview. A click stores the new choice
 * in those fields, starts the picture or sound, and has refresh() bring buttons, sliders and
 * labels in line with the fields. A shared counter numbers the plays, so that repeating one counts
 * as new. Sounds are started through spawn() and not waited for.
 */
#include "presentation/games/guandan/guandan_effects_preview.h"

#include "application/guandan/asset_guandan_sound_effects.h"
#include "domain/guandan/guandan_game_events.h"
#include "platform/async.h"
#include "presentation/games/guandan/guandan_flow_layout.h"
#include "presentation/games/guandan/guandan_game_screen.h"
#include "presentation/games/guandan/guandan_table_chrome.h"
#include "presentation/games/guandan/guandan_table_rules.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/wheel_guard.h"

#include "presentation/kit/elided_label.h"
#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

using S = GuandanSuit;
using R = GuandanRank;

// The deck number tells apart two cards of the same rank and suit, which the larger bombs below
// need.
GuandanCard debugCard(R rank, S suit, int deck = 0)
{
    return GuandanCard{suit, rank, deck};
}

namespace chrome = guandan_chrome;

// Without a selector the rule also reaches the child widgets, so labels on a dark page turn white
// without styles of their own. The toggle buttons override it with toggleStyle.
const QString darkPage = u"background: #0E1F1A; color: white;"_s;
const QString toggleStyle =
    u"QPushButton { background: rgba(255,255,255,24); color: white; border: 1px solid"
    " rgba(255,255,255,50); border-radius: 15px; padding: 5px 12px; }"
    "QPushButton:checked { background: #F1C453; color: #14241F; border-color: #F1C453;"
    " font-weight: bold; }"_s;

// The checked look is only a display. Handlers act on the click and not on the button's state, and
// refresh() sets the checks from the preview's fields.
QPushButton *toggle(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCheckable(true);
    button->setStyleSheet(toggleStyle);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QSlider *volumeSlider(QWidget *parent)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(u"guandan-effects-preview-volume"_s);
    // Twenty steps of 5% each: handlers divide by 20.0 and refresh() multiplies by 20, so a change
    // of this range has to be made in all those places.
    slider->setRange(0, 20);
    slider->setMinimumWidth(80);
    slider->setToolTip(u"音量"_s);
    guardWheel(slider);
    return slider;
}

// Fills in what differs between the staged seats; the caller sets turn, local player and shown
// cards afterwards.
GuandanPlayerHud stagedPlayer(const QString &id, const QString &name, const QString &seatLabel,
                              const QString &team, int cardsLeft, const QString &action)
{
    GuandanPlayerHud p;
    p.id = id;
    p.name = name;
    p.seatLabel = seatLabel;
    p.teamLabel = team;
    p.cardsLeft = cardsLeft;
    p.actionLabel = action;
    p.isReady = true;
    return p;
}

} // namespace

// The staged plays, in the order of their buttons and of auto-play. refresh() matches buttons to
// this list by index, and auto-play finds its place by id, so ids must be unique. The constructor
// takes the first entry, so the list must not be empty. A rank has only four suited cards in a
// deck, so the fifth and sixth card of a bomb come from deck 1.
const QList<GuandanPreviewTableEffect> &GuandanEffectsPreview::tableEffects()
{
    static const QList<GuandanPreviewTableEffect> effects = {
        {u"bomb-four"_s,
         u"四炸真实落桌"_s,
         u"炸弹"_s,
         u"bomb"_s,
         {debugCard(R::ten, S::hearts), debugCard(R::ten, S::diamonds),
          debugCard(R::ten, S::spades), debugCard(R::ten, S::clubs)}},
        {u"bomb-five"_s,
         u"五炸真实落桌"_s,
         u"炸弹"_s,
         u"bomb"_s,
         {debugCard(R::queen, S::hearts), debugCard(R::queen, S::diamonds),
          debugCard(R::queen, S::spades), debugCard(R::queen, S::clubs),
          debugCard(R::queen, S::hearts, 1)}},
        {u"bomb-six-plus"_s,
         u"六炸真实落桌"_s,
         u"炸弹"_s,
         u"bomb"_s,
         {debugCard(R::king, S::hearts), debugCard(R::king, S::diamonds),
          debugCard(R::king, S::spades), debugCard(R::king, S::clubs),
          debugCard(R::king, S::hearts, 1), debugCard(R::king, S::diamonds, 1)}},
        {u"straight-flush"_s,
         u"同花顺真实落桌"_s,
         u"同花顺"_s,
         u"straight_flush"_s,
         {debugCard(R::nine, S::spades), debugCard(R::ten, S::spades),
          debugCard(R::jack, S::spades), debugCard(R::queen, S::spades),
          debugCard(R::king, S::spades)}},
        {u"joker-bomb"_s,
         u"王炸真实落桌"_s,
         u"王炸"_s,
         u"joker_bomb"_s,
         {debugCard(R::smallJoker, S::joker), debugCard(R::bigJoker, S::joker),
          debugCard(R::smallJoker, S::joker, 1), debugCard(R::bigJoker, S::joker, 1)}},
    };
    return effects;
}

// Builds a fixed game in which north has just played the effect's cards and it is the local
// player's turn. The id north recurs in gameEvent() and in the voice pack lookup of
// playTableEffect(); the three have to agree.
GuandanGameSnapshot
GuandanEffectsPreview::liveTableSnapshot(const GuandanPreviewTableEffect &effect)
{
    GuandanGameSnapshot s;
    s.title = u"真实牌桌特效预览"_s;
    s.roomId = u"DEBUG"_s;
    s.phaseLabel = u"对局中"_s;
    s.levelLabel = u"打 2"_s;
    s.localPlayerId = u"south"_s;
    s.lastTrickCards = effect.cards;
    s.tableDisplayConnected = true;
    s.remainingSeconds = 20;
    s.notice = u"正在预览 "_s + effect.label;
    s.primaryActionLabel = u"出牌"_s;
    s.allowHints = true;
    s.allowCardCounting = true;
    s.players = {
        stagedPlayer(u"north"_s, u"玩家1"_s, u"队友"_s, u"本队"_s, 12, effect.trickLabel),
        stagedPlayer(u"east"_s, u"玩家2"_s, u"对手"_s, u"对手"_s, 17, u"不要"_s),
        stagedPlayer(u"south"_s, u"我"_s, u"我"_s, u"本队"_s, 14, {}),
        stagedPlayer(u"west"_s, u"玩家4"_s, u"对手"_s, u"对手"_s, 16, u"等待"_s),
    };
    // The indices follow the order of the list above: 0 is north, who made the play, and 2 is
    // south, the local player. Reordering the seats means changing these lines as well.
    s.players[0].cards = effect.cards;
    s.players[2].isCurrentTurn = true;
    s.players[2].isLocal = true;
    return s;
}

// Makes the play that goes with the staged table. The counter is in both the event id and the
// sequence, as in "debug-bomb-four-3", so each replay counts as a new event. Two calls with the
// same effect and counter give separate objects with the same id.
GuandanEventPtr GuandanEffectsPreview::gameEvent(const GuandanPreviewTableEffect &effect,
                                                 int counter)
{
    auto play = std::make_shared<GuandanPlayEvent>();
    play->eventId = u"debug-%1-%2"_s.arg(effect.id).arg(counter);
    play->roomId = u"debug"_s;
    play->senderId = u"north"_s;
    play->sequence = counter;
    play->createdAt = QDateTime::currentDateTimeUtc();
    play->playerId = u"north"_s;
    play->cards = effect.cards;
    play->pattern = effect.pattern;
    return play;
}

// Derives the cue from the same kind of event that the sounds get. The result of fromEvent() is
// used without a check, so each entry of tableEffects() has to be a play that yields a cue.
GuandanVisualEffectCue
GuandanEffectsPreview::visualEffectCue(const GuandanPreviewTableEffect &effect, int counter)
{
    return *GuandanVisualEffectCue::fromEvent(*gameEvent(effect, counter));
}

// Starts with the first entry of each list selected. An empty makeSounds selects the built-in
// player; passing one lets the caller supply another.
GuandanEffectsPreview::GuandanEffectsPreview(std::function<void()> onBack, SoundFactory makeSounds,
                                             QWidget *parent)
    : QWidget(parent), _onBack(std::move(onBack)), _makeSounds(std::move(makeSounds)),
      _current(tableEffects().first()), _visual(guandan_debug::visualEffects().first()),
      _sound(guandan_debug::fixedSoundGroups().first().sounds.first())
{
    setObjectName(u"guandan-effects-preview"_s);
    setWindowTitle(u"掼蛋特效 / 音效调试"_s);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#guandan-effects-preview { background: #0E1F1A; }"_s);
    // This has to come before the first use of _makeSounds below, since calling an empty
    // std::function throws.
    if (!_makeSounds) {
        _makeSounds = [](const QString &localeTag, double volume) {
            return std::make_shared<AssetGuandanSoundEffects>(localeTag, GuandanSoundMuteMode::none,
                                                              volume);
        };
    }
    _sounds = _makeSounds(localeTag(_locale), _volume);
    // Set before the pages are built, because building the catalogue already calls refresh(),
    // which writes this text into the labels.
    _lastPlayed = u"未播放"_s;
    _autoPlay.setInterval(1450);
    connect(&_autoPlay, &QTimer::timeout, this, [this] {
        const QList<GuandanPreviewTableEffect> &all = tableEffects();
        // Looks up the current effect by id and moves on to the next, wrapping from the last to
        // the first: with five entries, 4 leads to 5 % 5 = 0. If the id is not found, at stays -1
        // and the first entry comes next.
        qsizetype at = -1;
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all[i].id == _current.id)
                at = i;
        }
        playTableEffect(all[(at + 1) % all.size()]);
    });

    _pages = new QStackedLayout(this);
    // The order fixes the page indices that setMode() and playTableEffect() use: 0 for the live
    // table, 1 for the catalogue.
    _pages->addWidget(makeLivePage());
    _pages->addWidget(makeCatalogPage());
    rebuildTable();
    // Goes to the stage directly instead of through playVisual(), so the opening effect neither
    // advances the counter nor calls the sound player.
    _stage->play(_visual, u"debug-effect-%1-%2"_s.arg(_visual.id).arg(_counter));
}

GuandanEffectsPreview::~GuandanEffectsPreview()
{
    _autoPlay.stop();
    // Closing never waits for the sounds to wind down.
    if (_sounds)
        spawn(_sounds->dispose(), u"guandan preview sounds"_s);
}

void GuandanEffectsPreview::setTopRightCorner(int width)
{
    // Kept as well as applied, so that a title bar built later starts with the right margin. Each
    // page has its own bar, hence the loop; a width of 40 gives a right margin of 52.
    _topRightCorner = width;
    for (QBoxLayout *row : std::as_const(_titleRows)) {
        const QMargins margins = row->contentsMargins();
        row->setContentsMargins(margins.left(), margins.top(), 12 + width, margins.bottom());
    }
}

QList<Qt::ScreenOrientation> GuandanEffectsPreview::allowedOrientations() const
{
    return {Qt::LandscapeOrientation, Qt::InvertedLandscapeOrientation};
}

// Each page gets a switch of its own. The buttons are stored as a pair, live table first and
// catalogue second, and refresh() relies on that order to check them. The button group is
// exclusive, so clicking the active segment does not uncheck it.
QWidget *GuandanEffectsPreview::makeModeSwitch(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(u"guandan-effects-preview-mode-switch"_s);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *group = new QButtonGroup(box);
    QList<QAbstractButton *> buttons;
    const std::pair<QString, Mode> segments[] = {{u"真实牌桌"_s, Mode::liveTable},
                                                 {u"素材音效"_s, Mode::catalog}};
    for (const auto &[text, mode] : segments) {
        QPushButton *button = toggle(text, box);
        group->addButton(button);
        connect(button, &QPushButton::clicked, this, [this, mode] { setMode(mode); });
        row->addWidget(button);
        buttons.append(button);
    }
    _modeButtons.append(buttons);
    return box;
}

// Shared by both pages, which pass different back keys so that their back buttons can be told
// apart. The row is remembered for setTopRightCorner().
QWidget *GuandanEffectsPreview::makeTitleBar(const QString &backKey, QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setStyleSheet(darkPage);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 12 + _topRightCorner, 6);
    _titleRows.append(row);
    auto *back = chrome::iconButton(IconKind::chevronLeft, u"返回"_s, backKey, true, bar);
    connect(back, &QAbstractButton::clicked, this, [this] {
        // The callback is optional; without one the back button does nothing.
        if (_onBack)
            _onBack();
    });
    row->addWidget(back);
    // The title gives way first on a narrow page; the mode switch keeps its words.
    auto *title = new ElidedLabel(bar);
    title->setFullText(u"掼蛋特效 / 音效调试"_s);
    title->setFont(chrome::tableFont(17, QFont::Black));
    row->addWidget(title, 1);
    row->addWidget(makeModeSwitch(bar));
    return bar;
}

// Builds the table with its control strip. It sets _table, which rebuildTable() needs, so it has
// to run before the constructor's call of that method.
QWidget *GuandanEffectsPreview::makeLivePage()
{
    auto *page = new QWidget(this);
    page->setObjectName(u"guandan-effects-preview-live"_s);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(makeTitleBar(u"guandan-effects-preview-back"_s, page));

    // Without callbacks every control of the table that needs one stays hidden.
    _table = new GuandanGameScreen(liveTableSnapshot(_current), GuandanGameSurface::tabletTable, {},
                                   {}, page);
    column->addWidget(_table, 1);

    auto *panel = new QWidget(page);
    panel->setObjectName(u"guandan-effects-preview-panel"_s);
    panel->setStyleSheet(darkPage);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    auto *replay = chrome::iconButton(IconKind::replay, u"重播当前牌桌特效"_s,
                                      u"guandan-effects-preview-replay"_s, true, panel);
    connect(replay, &QAbstractButton::clicked, this, [this] { playTableEffect(_current); });
    row->addWidget(replay);
    _autoButton = chrome::iconButton(IconKind::play, u"自动播放真实牌桌特效"_s,
                                     u"guandan-effects-preview-auto"_s, true, panel);
    // The state is read when the button is clicked, so one handler both starts and stops. The
    // button is kept in a member because refresh() changes its icon and tooltip to match.
    connect(_autoButton, &QAbstractButton::clicked, this,
            [this] { setAutoPlaying(!_autoPlaying); });
    row->addWidget(_autoButton);
    auto *effects = new QScrollArea(panel);
    effects->setFrameShape(QFrame::NoFrame);
    effects->setWidgetResizable(true);
    effects->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    effects->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    auto *strip = new QWidget(effects);
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    for (const GuandanPreviewTableEffect &effect : tableEffects()) {
        QPushButton *button = toggle(effect.label, strip);
        connect(button, &QPushButton::clicked, this, [this, effect] { playTableEffect(effect); });
        stripRow->addWidget(button);
        // Added in the order of tableEffects(), as refresh() compares button i with entry i.
        _effectButtons.append(button);
    }
    stripRow->addStretch();
    effects->setWidget(strip);
    // Room for the row and, when it scrolls, for its scroll bar below it.
    effects->setFixedHeight(strip->sizeHint().height() +
                            effects->horizontalScrollBar()->sizeHint().height());
    row->addWidget(effects, 1);
    QSlider *slider = volumeSlider(panel);
    // Dividing by 20.0 keeps the fraction, so step 7 gives 0.35; an integer division would give 0
    // for every step but the last.
    connect(slider, &QSlider::valueChanged, this, [this](int v) { setVolume(v / 20.0); });
    _volumeSliders.append(slider);
    row->addWidget(slider);
    _last = new ElidedLabel(panel);
    _last->setMaximumWidth(200);
    row->addWidget(_last);
    column->addWidget(panel);
    return page;
}

// Builds the stage with its labels on one side and the scrolling list of choices on the other. The
// body layout is kept in a member because resizeEvent() turns it from a row into a column on
// narrow pages.
QWidget *GuandanEffectsPreview::makeCatalogPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(u"guandan-effects-preview-catalog"_s);
    page->setStyleSheet(darkPage);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(makeTitleBar(u"guandan-effects-preview-catalog-back"_s, page));

    auto *body = new QWidget(page);
    _catalogBody = new QBoxLayout(QBoxLayout::LeftToRight, body);
    _catalogBody->setContentsMargins(12, 4, 12, 12);
    _catalogBody->setSpacing(12);

    auto *stageColumn = new QWidget(body);
    auto *stageLayout = new QVBoxLayout(stageColumn);
    stageLayout->setContentsMargins(0, 0, 0, 0);
    _stage = new GuandanDebugEffectStage(stageColumn);
    stageLayout->addWidget(_stage, 1);
    auto *headingRow = new QHBoxLayout;
    _stageHeading = new QLabel(stageColumn);
    _stageHeading->setFont(chrome::tableFont(16, QFont::Black));
    headingRow->addWidget(_stageHeading, 1);
    auto *replay = chrome::iconButton(IconKind::replay, u"重播当前特效"_s,
                                      u"guandan-effects-preview-stage-replay"_s, true, stageColumn);
    connect(replay, &QAbstractButton::clicked, this, [this] { playVisual(_visual); });
    headingRow->addWidget(replay);
    stageLayout->addLayout(headingRow);
    _stageLine = new QLabel(stageColumn);
    stageLayout->addWidget(_stageLine);
    auto *volumeRow = new QHBoxLayout;
    auto *speaker = new QLabel(u"🔊"_s, stageColumn);
    volumeRow->addWidget(speaker);
    QSlider *slider = volumeSlider(stageColumn);
    connect(slider, &QSlider::valueChanged, this, [this](int v) { setVolume(v / 20.0); });
    _volumeSliders.append(slider);
    volumeRow->addWidget(slider, 1);
    _soundLabel = new QLabel(stageColumn);
    volumeRow->addWidget(_soundLabel);
    stageLayout->addLayout(volumeRow);
    // Stretch 5 here against 6 for the list shares out the free width of a wide page, giving the
    // list slightly more.
    _catalogBody->addWidget(stageColumn, 5);

    auto *scroll = new QScrollArea(body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _controls = new QWidget(scroll);
    // Attaches the layout to the widget, which then owns it. rebuildControls() fetches it again
    // and casts it to this type, so the type must not change here alone.
    new QVBoxLayout(_controls);
    scroll->setWidget(_controls);
    _catalogBody->addWidget(scroll, 6);
    column->addWidget(body, 1);
    // Comes last because it ends in refresh(), which writes to the stage labels as soon as _stage
    // is set; the labels must exist by then.
    rebuildControls();
    return page;
}

// Throws away all sections of the list and builds them anew from the current pack and language. It
// runs once during construction and again whenever one of the two changes, since the voice groups
// then have other titles or paths.
void GuandanEffectsPreview::rebuildControls()
{
    auto *layout = static_cast<QVBoxLayout *>(_controls->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        // A rebuild can start from a click on a language or pack button that is itself being
        // removed, so deletion waits for the event loop; deleting at once would destroy the button
        // inside its own signal. takeAt() hands over the item, which is deleted here. The closing
        // stretch has no widget.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // These lists point to buttons about to be deleted. Clearing them keeps refresh() from
    // touching the old ones.
    _visualButtons.clear();
    _soundButtons.clear();
    _packButtons.clear();
    _localeButtons.clear();
    layout->setContentsMargins(0, 0, 6, 0);
    layout->setSpacing(14);

    // Adds a titled block to the list and returns its inner widget, whose flow layout takes the
    // buttons. An empty note adds no label.
    const auto section = [&](const QString &title, const QString &note) {
        auto *box = new QWidget(_controls);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto *heading = new QLabel(title, box);
        heading->setFont(chrome::tableFont(14, QFont::Black));
        column->addWidget(heading);
        if (!note.isEmpty()) {
            auto *small = new QLabel(note, box);
            small->setWordWrap(true);
            small->setFont(chrome::tableFont(11, QFont::Normal));
            small->setStyleSheet(u"color: rgba(255,255,255,150)"_s);
            column->addWidget(small);
        }
        auto *buttons = new QWidget(box);
        new GuandanFlowLayout(buttons, 8);
        column->addWidget(buttons);
        layout->addWidget(box);
        return buttons;
    };

    QWidget *visuals =
        section(u"视觉特效"_s, u"点击后会在左侧舞台播放，带有关联音效的项目会同步试听"_s);
    for (const GuandanDebugVisualEffect &effect : guandan_debug::visualEffects()) {
        QPushButton *button = toggle(effect.label, visuals);
        connect(button, &QPushButton::clicked, this, [this, effect] { playVisual(effect); });
        visuals->layout()->addWidget(button);
        // The id stored beside the button lets refresh() check it without relying on positions.
        _visualButtons.append({button, effect.id});
    }

    QWidget *voices = section(u"内置语音包试听"_s, {});
    for (const auto locale : {GuandanDebugVoiceLocale::zhHans, GuandanDebugVoiceLocale::enUs}) {
        QPushButton *button = toggle(u"🌐 "_s + localeLabel(locale), voices);
        connect(button, &QPushButton::clicked, this, [this, locale] { setVoiceLocale(locale); });
        voices->layout()->addWidget(button);
        _localeButtons.append({button, locale});
    }
    for (const auto pack : {GuandanVoicePack::vivi, GuandanVoicePack::sunnyYouth,
                            GuandanVoicePack::softFriend, GuandanVoicePack::lateNightPodcast}) {
        QPushButton *button = toggle(guandan_debug::voicePackLabel(pack), voices);
        connect(button, &QPushButton::clicked, this, [this, pack] { setVoicePack(pack); });
        voices->layout()->addWidget(button);
        _packButtons.append({button, pack});
    }

    for (const GuandanDebugSoundGroup &group : soundGroups()) {
        QWidget *buttons = section(group.title, {});
        for (const GuandanDebugSound &sound : group.sounds) {
            QPushButton *button = toggle(u"♪ "_s + sound.label, buttons);
            button->setObjectName(u"guandan-effects-preview-sound"_s);
            // The sound is captured by value, since the list from soundGroups() is a temporary
            // that is gone once the loop ends, long before a click.
            connect(button, &QPushButton::clicked, this, [this, sound] { playSound(sound); });
            buttons->layout()->addWidget(button);
            _soundButtons.append({button, sound.assetPath});
        }
    }
    layout->addStretch();
    // The new buttons all start unchecked; this puts the marks back on the current choices.
    refresh();
}

// The fixed groups come first and do not depend on pack or language; the voice groups after them
// follow the current _pack and _locale.
QList<GuandanDebugSoundGroup> GuandanEffectsPreview::soundGroups() const
{
    return guandan_debug::fixedSoundGroups() + guandan_debug::voiceSoundGroups(_pack, _locale);
}

void GuandanEffectsPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Side by side on a wide page, else the stage above the controls.
    const bool wide = width() >= 980;
    _catalogBody->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (wide) {
        _stage->setMinimumHeight(240);
        // Undoes the fixed height of the narrow layout, which had set minimum and maximum alike.
        // Without it the stage would keep that height after the page is widened.
        _stage->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        // Takes 0.58 of the page height with 420 and 520 as the limits, so a page 800 high gives a
        // stage of 464.
        _stage->setFixedHeight(int(guandan_table::clampTo(0.58 * height(), 420, 520)));
    }
}

void GuandanEffectsPreview::setMode(Mode mode)
{
    // Auto-play drives the live table and would pull the page back to it at the next tick, so
    // leaving the table ends it. Coming back does not start it again.
    if (mode != Mode::liveTable) {
        _autoPlay.stop();
        _autoPlaying = false;
    }
    _mode = mode;
    _pages->setCurrentIndex(mode == Mode::liveTable ? 0 : 1);
    refresh();
}

// Stages a play on the table and starts its sound. It switches to the live page by itself and not
// through setMode(). Hidden pages are left entirely alone, counter included.
void GuandanEffectsPreview::playTableEffect(const GuandanPreviewTableEffect &effect)
{
    // A last auto-play tick after the page closed does nothing.
    if (!isVisible())
        return;
    const int n = _counter + 1;
    _mode = Mode::liveTable;
    _pages->setCurrentIndex(0);
    // The replay button passes _current itself, so effect may be the very object assigned here.
    // Nothing may clear or change _current before this point.
    _current = effect;
    // Must be stored before rebuildTable(), which builds the table's cue from _counter. The sound
    // event below uses the same n, so picture and sound carry the same event id.
    _counter = n;
    _lastPlayed = effect.label;
    rebuildTable();
    if (_sounds) {
        // North speaks in the chosen pack.
        GuandanSoundContext context;
        // The key has to equal the playerId that gameEvent() sets. Since the pack travels with
        // each call, a change of pack takes effect without a new sound player.
        context.voicePacksByPlayerId.insert(u"north"_s, _pack);
        spawn(_sounds->playForEvent(gameEvent(effect, n), context), u"guandan preview"_s);
    }
}

// Stopping first makes the interval start afresh. Switching on plays the current effect at once,
// and the next one follows after the 1450 ms set in the constructor.
void GuandanEffectsPreview::setAutoPlaying(bool on)
{
    _autoPlay.stop();
    // Set before the play below, because that already refreshes the button's icon.
    _autoPlaying = on;
    if (on) {
        playTableEffect(_current);
        _autoPlay.start();
    }
    refresh();
}

// Shows a catalogue effect on the stage with its sound, if it has one. The sound picked in the
// list stays selected, because _sound is not changed here.
void GuandanEffectsPreview::playVisual(const GuandanDebugVisualEffect &effect)
{
    _visual = effect;
    // The new number gives the stage a key it has not just seen, such as
    // "debug-effect-turn-ripple-4". Without it, a replay of the same effect would not restart.
    ++_counter;
    _lastPlayed = effect.label;
    _stage->play(effect, u"debug-effect-%1-%2"_s.arg(effect.id).arg(_counter));
    if (effect.soundAsset && _sounds)
        spawn(_sounds->playAsset(*effect.soundAsset), u"guandan preview"_s);
    refresh();
}

// Plays a single sound and leaves stage and counter as they are. The choice is remembered by path,
// so refresh() marks each button that has this file.
void GuandanEffectsPreview::playSound(const GuandanDebugSound &sound)
{
    _sound = sound;
    _lastPlayed = sound.label;
    if (_sounds)
        spawn(_sounds->playAsset(sound.assetPath), u"guandan preview"_s);
    refresh();
}

void GuandanEffectsPreview::setVoicePack(GuandanVoicePack pack)
{
    if (pack == _pack)
        return;
    // Only the list is rebuilt. The pack is part of the asset paths and of the context given with
    // each play, not of the sound player, which therefore stays.
    _pack = pack;
    rebuildControls();
}

void GuandanEffectsPreview::setVoiceLocale(GuandanDebugVoiceLocale locale)
{
    if (locale == _locale)
        return;
    _locale = locale;
    // The player is created for one language, so a change needs a new one as well as new list
    // entries. _locale is set first because both rebuilds read it.
    rebuildSounds();
    rebuildControls();
}

void GuandanEffectsPreview::setVolume(double volume)
{
    volume = std::clamp(volume, 0.0, 1.0);
    // An unchanged volume ends here, before the costly part: a new value replaces the sound player
    // and so cuts off what is playing.
    if (qFuzzyCompare(volume, _volume))
        return;
    _volume = volume;
    rebuildSounds();
    refresh();
}

void GuandanEffectsPreview::rebuildSounds()
{
    // A sound still playing stops with the old player.
    if (_sounds)
        spawn(_sounds->dispose(), u"guandan preview sounds"_s);
    // Reads the fields as they are now, so callers store the new language or volume before
    // calling. The factory may return null; the places that play or dispose of sounds check for
    // that.
    _sounds = _makeSounds(localeTag(_locale), _volume);
}

// Puts the current effect on the table: first the staged game, then the cue for its landing. It
// takes everything from _current and _counter, which the caller must have updated.
void GuandanEffectsPreview::rebuildTable()
{
    // A fresh cue id per play: the table's landing starts over every time.
    _table->apply(liveTableSnapshot(_current), GuandanGameSurface::tabletTable);
    _table->setEffectCues(visualEffectCue(_current, _counter), std::nullopt);
    refresh();
}

// Copies the fields to the widgets and changes no field itself, so it can be called at any time
// after the pages are built. Setting a check mark does not emit clicked, so no handler runs from
// here.
void GuandanEffectsPreview::refresh()
{
    for (const QList<QAbstractButton *> &pair : std::as_const(_modeButtons)) {
        // In an exclusive group, unchecking the checked button has no effect, but checking the
        // other one releases it, so the pair ends up right whichever way the mode changed.
        pair[0]->setChecked(_mode == Mode::liveTable);
        pair[1]->setChecked(_mode == Mode::catalog);
    }
    if (_autoButton) {
        _autoButton->setIcon(
            makeIcon(_autoPlaying ? IconKind::pause : IconKind::play, QColor(Qt::white), 22));
        _autoButton->setToolTip(_autoPlaying ? u"暂停自动播放"_s : u"自动播放真实牌桌特效"_s);
    }
    for (qsizetype i = 0; i < _effectButtons.size(); ++i)
        _effectButtons[i]->setChecked(tableEffects()[i].id == _current.id);
    for (QSlider *slider : std::as_const(_volumeSliders)) {
        // Setting the slider would otherwise call setVolume() with the rounded step. A volume of
        // 0.33 gives 6.6, shown as step 7, and the slider would then report 0.35 and change the
        // volume it was meant to show.
        const QSignalBlocker block(slider);
        slider->setValue(int(std::lround(_volume * 20)));
    }
    if (_last)
        _last->setFullText(u"最近："_s + _lastPlayed);
    if (_stage) {
        _stageHeading->setText(_visual.label);
        _stageLine->setText(u"最近播放："_s + _lastPlayed + u"    音量："_s +
                            QString::number(std::lround(_volume * 100)) + u"%"_s);
        _soundLabel->setText(_sound.label);
    }
    for (const auto &[button, id] : std::as_const(_visualButtons))
        button->setChecked(id == _visual.id);
    // Compared by path, so a sound listed in two groups is marked in both. After a change of pack
    // or language the last voice line may no longer be in the list, and then no button is marked.
    for (const auto &[button, path] : std::as_const(_soundButtons))
        button->setChecked(path == _sound.assetPath);
    for (const auto &[button, pack] : std::as_const(_packButtons))
        button->setChecked(pack == _pack);
    for (const auto &[button, locale] : std::as_const(_localeButtons))
        button->setChecked(locale == _locale);
}

} // namespace vantrel
