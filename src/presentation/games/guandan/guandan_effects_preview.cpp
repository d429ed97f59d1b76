#include "presentation/games/guandan/guandan_effects_preview.h"

#include "domain/guandan/guandan_game_events.h"
#include "presentation/games/guandan/guandan_game_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

using S = GuandanSuit;
using R = GuandanRank;

GuandanCard debugCard(R rank, S suit, int deck = 0)
{
    return GuandanCard{suit, rank, deck};
}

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
    s.players[0].cards = effect.cards;
    s.players[2].isCurrentTurn = true;
    s.players[2].isLocal = true;
    return s;
}

GuandanVisualEffectCue
GuandanEffectsPreview::visualEffectCue(const GuandanPreviewTableEffect &effect, int counter)
{
    GuandanPlayEvent play;
    play.eventId = u"debug-%1-%2"_s.arg(effect.id).arg(counter);
    play.roomId = u"debug"_s;
    play.senderId = u"north"_s;
    play.sequence = counter;
    play.createdAt = QDateTime::currentDateTimeUtc();
    play.playerId = u"north"_s;
    play.cards = effect.cards;
    play.pattern = effect.pattern;
    return *GuandanVisualEffectCue::fromEvent(play);
}

GuandanEffectsPreview::GuandanEffectsPreview(std::function<void()> onBack, QWidget *parent)
    : QWidget(parent), _onBack(std::move(onBack)), _current(tableEffects().first())
{
    setObjectName(u"guandan-effects-preview"_s);
    setWindowTitle(u"掼蛋特效 / 音效调试"_s);
    _lastPlayed = u"未播放"_s;
    _autoPlay.setInterval(1450);
    connect(&_autoPlay, &QTimer::timeout, this, [this] {
        const QList<GuandanPreviewTableEffect> &all = tableEffects();
        qsizetype at = -1;
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all[i].id == _current.id)
                at = i;
        }
        playTableEffect(all[(at + 1) % all.size()]);
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *top = new QWidget(this);
    auto *topRow = new QHBoxLayout(top);
    auto *back = new QPushButton(u"‹"_s, top);
    back->setToolTip(u"返回"_s);
    connect(back, &QPushButton::clicked, this, [this] {
        if (_onBack)
            _onBack();
    });
    topRow->addWidget(back);
    topRow->addWidget(new QLabel(u"掼蛋特效 / 音效调试"_s, top));
    topRow->addStretch();
    column->addWidget(top);

    _table = new GuandanGameScreen(liveTableSnapshot(_current), GuandanGameSurface::tabletTable, {},
                                   {}, this);
    column->addWidget(_table, 1);

    _panel = new QWidget(this);
    _panel->setObjectName(u"guandan-effects-preview-panel"_s);
    auto *row = new QHBoxLayout(_panel);
    auto *replay = new QPushButton(u"↻"_s, _panel);
    replay->setToolTip(u"重播当前牌桌特效"_s);
    connect(replay, &QPushButton::clicked, this, [this] { playTableEffect(_current); });
    row->addWidget(replay);
    _autoButton = new QPushButton(_panel);
    connect(_autoButton, &QPushButton::clicked, this, [this] { setAutoPlaying(!_autoPlaying); });
    row->addWidget(_autoButton);
    for (const GuandanPreviewTableEffect &effect : tableEffects()) {
        auto *button = new QPushButton(effect.label, _panel);
        button->setCheckable(true);
        connect(button, &QPushButton::clicked, this, [this, effect] { playTableEffect(effect); });
        row->addWidget(button);
        _effectButtons.append(button);
    }
    _last = new QLabel(_panel);
    row->addWidget(_last, 1);
    column->addWidget(_panel);
    rebuildTable();
}

GuandanEffectsPreview::~GuandanEffectsPreview() = default;

void GuandanEffectsPreview::playTableEffect(const GuandanPreviewTableEffect &effect)
{
    _current = effect;
    ++_counter;
    _lastPlayed = effect.label;
    rebuildTable();
}

void GuandanEffectsPreview::setAutoPlaying(bool on)
{
    _autoPlay.stop();
    _autoPlaying = on;
    if (on) {
        playTableEffect(_current);
        _autoPlay.start();
    }
    refreshPanel();
}

void GuandanEffectsPreview::rebuildTable()
{
    // A fresh cue id per play: the table's landing starts over every time.
    _table->apply(liveTableSnapshot(_current), GuandanGameSurface::tabletTable);
    _table->setEffectCues(visualEffectCue(_current, _counter), std::nullopt);
    refreshPanel();
}

void GuandanEffectsPreview::refreshPanel()
{
    _autoButton->setText(_autoPlaying ? u"❚❚"_s : u"▶"_s);
    _autoButton->setToolTip(_autoPlaying ? u"暂停自动播放"_s : u"自动播放真实牌桌特效"_s);
    for (qsizetype i = 0; i < _effectButtons.size(); ++i)
        _effectButtons[i]->setChecked(tableEffects()[i].id == _current.id);
    _last->setText(u"最近："_s + _lastPlayed);
}

} // namespace vantrel
