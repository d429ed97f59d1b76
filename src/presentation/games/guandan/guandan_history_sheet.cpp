/*
 * Replays one archived round as a sheet that is rebuilt whole whenever something changes.
 * refresh() combines the two filters kept here with the step kept by the replay object, empties
 * the column and builds header, filters, controls, summary and entry list again. The click
 * handlers change a filter or move the replay and then come back to refresh(), except the leave
 * button, which signals and closes. Because the widgets are built from state and not updated in
 * place, state has to change before the rebuild. The replay and the state callback are used again
 * on later refreshes, so both must stay usable while the sheet lives.
 */
#include "presentation/games/guandan/guandan_history_sheet.h"

#include "presentation/games/guandan/guandan_flow_layout.h"
#include "presentation/games/guandan/guandan_session_snapshot.h"
#include "presentation/kit/theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// One segment of the team filter row. The icon and the label together make the button's text; the
// key only ends its object name.
struct FilterChoice
{
    GuandanRoundHistoryFilter filter;
    QString icon;
    QString label;
    QString key;
};

// The segments appear from left to right in this order. Each filter value occurs once, so no two
// segments can be drawn checked by the same rebuild.
const std::array<FilterChoice, 4> filterChoices = {{
    {GuandanRoundHistoryFilter::all, u"☰"_s, u"全部"_s, u"all"_s},
    {GuandanRoundHistoryFilter::myTeam, u"👥"_s, u"我方"_s, u"my-team"_s},
    {GuandanRoundHistoryFilter::opponents, u"🛡"_s, u"对方"_s, u"opponents"_s},
    {GuandanRoundHistoryFilter::keyPlays, u"⚡"_s, u"关键"_s, u"key-plays"_s},
}};

// A thin bar whose range is fixed at 0 to 1000, so that its scale does not depend on the number of
// steps.
QProgressBar *replayProgress(int step, int count)
{
    auto *bar = new QProgressBar;
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    bar->setRange(0, 1000);
    // Integer division rounds down: step 3 of 8 gives 375, step 1 of 3 gives 333, and the last
    // step gives exactly 1000. The test for 0 must come first, as an empty archive would otherwise
    // divide by zero; the clamp catches a step beyond the count.
    bar->setValue(count == 0 ? 0 : std::clamp(step * 1000 / count, 0, 1000));
    return bar;
}

QLabel *replayChip(const QString &text, const QString &key, const QString &fill)
{
    auto *label = new QLabel(text);
    label->setObjectName(key);
    label->setStyleSheet(u"QLabel { background: %1; color: white; border-radius: 8px;"
                         " padding: 1px 7px; font-size: 11px; font-weight: bold; }"_s.arg(fill));
    return label;
}

QPushButton *controlButton(const QString &text, const QString &key, bool enabled)
{
    auto *button = new QPushButton(text);
    button->setObjectName(key);
    button->setEnabled(enabled);
    return button;
}

} // namespace

// The archive is taken by value and becomes the sheet's own, while the replay is only pointed to
// and stays with the caller.
GuandanHistorySheet::GuandanHistorySheet(GuandanRoundArchive archive, GuandanRoundReplay *replay,
                                         std::function<const GuandanSessionState &()> state,
                                         QWidget *parent)
    : GuandanBottomSheet(parent), _archive(std::move(archive)), _replay(replay),
      _state(std::move(state))
{
    setObjectName(u"guandan-round-history-sheet"_s);
    _column = new QVBoxLayout(panel());
    _column->setContentsMargins(20, 16, 20, 12);
    _column->setSpacing(10);
    setPanelHeightShare(0.82);
    // Has to come last: it fills _column, and it already reads the replay and calls the state
    // callback, so both must work at construction.
    refresh();
}

// Leaves the player filter alone, so the team filter and a chosen player apply together.
void GuandanHistorySheet::setFilter(GuandanRoundHistoryFilter filter)
{
    _filter = filter;
    refresh();
}

void GuandanHistorySheet::togglePlayerFilter(const QString &playerId)
{
    // An optional equals a plain value only when it holds that value. With "a" set, a click on "a"
    // clears the filter and a click on "b" replaces it; with none set, a click sets it.
    _playerFilter = _playerFilter == playerId ? std::nullopt : std::optional(playerId);
    refresh();
}

QList<int> GuandanHistorySheet::shownEntries() const
{
    return _shown;
}

void GuandanHistorySheet::refresh()
{
    // Gives the replay a callback into this sheet, so that a change made by the replay can run the
    // same full rebuild as a click.
    _replay->setSheetRefresh([this] { refresh(); });
    clearLayout(_column);
    _shown = GuandanRoundReplay::filteredEntries(_state(), _archive, _filter, _playerFilter);
    std::optional<int> current;
    // The replay may be on another round than the one archived here. Then there is no current
    // step: the counter shows 0 and no tile is marked.
    if (_replay->roundNumber() == _archive.summary.roundNumber)
        current = _replay->stepIndex();
    // The index comes from the replay and not from this archive, so both ends are checked before
    // it is used. Outside the range the pointer is null and the summary falls back to its texts
    // for no action.
    const GuandanRoundHistoryEntry *entry =
        current && *current >= 0 && *current < _archive.entries.size() ? &_archive.entries[*current]
                                                                       : nullptr;
    // Steps are shown from 1: index 0 of 12 entries reads 1/12, while no current step reads 0/12.
    const int step = current ? *current + 1 : 0;
    const int count = int(_archive.entries.size());
    _column->addWidget(buildHeader());
    _column->addWidget(buildFilters());
    _column->addWidget(buildControls(step, count));
    _column->addWidget(buildSummary(step, count, entry));
    // The stretch of 1 gives the spare height to the entry list, so the parts above it do not
    // spread out.
    _column->addWidget(buildEntries(_shown, current), 1);
}

QWidget *GuandanHistorySheet::buildHeader() const
{
    const auto &summary = _archive.summary;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *title = headerLabel(u"第 "_s + QString::number(summary.roundNumber) + u" 局回看"_s);
    title->setObjectName(u"guandan-round-history-title"_s);
    column->addWidget(title);
    auto *subtitle = new QLabel(guandanRankText(summary.levelRank) + u" 到 "_s +
                                guandanRankText(summary.nextLevelRank) + u" · "_s +
                                QString::number(summary.upgradeSteps) + u" 级"_s);
    subtitle->setObjectName(u"guandan-round-history-subtitle"_s);
    column->addWidget(subtitle);
    auto *note = new QLabel(u"回放仅包含公开动作，不展示未公开手牌"_s);
    note->setStyleSheet(u"color: %1; font-size: 11px;"_s.arg(Theme::secondaryText().name()));
    column->addWidget(note);
    return box;
}

// The checked state is set from _filter and _playerFilter at each build. A click also flips the
// button itself, but the rebuild that follows replaces it, so the stored filters decide what is
// shown.
QWidget *GuandanHistorySheet::buildFilters()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const QString segmentStyle =
        u"QPushButton { border: 1px solid %1; padding: 5px 12px; background: white; }"
        "QPushButton:checked { background: %2; color: white; }"_s.arg(Theme::border().name(),
                                                                      Theme::brand().name());
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    for (const auto &choice : filterChoices) {
        auto *button = new QPushButton(choice.icon + u' ' + choice.label);
        button->setObjectName(u"guandan-round-history-filter-"_s + choice.key);
        button->setCheckable(true);
        button->setChecked(choice.filter == _filter);
        button->setStyleSheet(segmentStyle);
        connect(button, &QPushButton::clicked, this,
                [this, filter = choice.filter] { setFilter(filter); });
        segments->addWidget(button);
    }
    segments->addStretch();
    column->addLayout(segments);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    bool any = false;
    for (const auto &participant : _archive.participants) {
        // Participants in other roles get no chip, and without a single player the whole row is
        // left out.
        if (participant.role != GuandanParticipantRole::player)
            continue;
        any = true;
        auto *button = new QPushButton(guandanDisplayName(participant));
        button->setObjectName(u"guandan-round-history-player-"_s + participant.id);
        button->setCheckable(true);
        button->setChecked(_playerFilter == participant.id);
        button->setStyleSheet(
            u"QPushButton { border: 1px solid %1; border-radius: 12px; padding: 3px 10px;"
            " background: white; } QPushButton:checked { background: %2; color: white; }"_s.arg(
                Theme::border().name(), Theme::brand().name()));
        // Captures just the id, by value, because the loop's reference no longer exists when the
        // click arrives.
        connect(button, &QPushButton::clicked, this,
                [this, id = participant.id] { togglePlayerFilter(id); });
        chips->addWidget(button);
    }
    chips->addStretch();
    // A layout not yet added to another one has no owner, so the unused row must be deleted here
    // or it would leak.
    if (any)
        column->addLayout(chips);
    else
        delete chips;
    return box;
}

// Whether a button is enabled is asked of the replay once, while building. That stays right only
// because the moves below are followed by a rebuild.
QWidget *GuandanHistorySheet::buildControls(int step, int count)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(replayProgress(step, count));
    // The buttons wrap onto a second line on narrow screens.
    auto *buttons = new QWidget;
    auto *row = new GuandanFlowLayout(buttons, 6);
    auto *first = controlButton(u"⏮"_s, u"guandan-replay-first"_s, _replay->canStepToEdge(-1));
    first->setToolTip(u"到开头"_s);
    first->setAccessibleName(u"到开头"_s);
    auto *previous = controlButton(u"上一手"_s, u"guandan-replay-previous"_s, _replay->canStep(-1));
    // Read here for the caption only. The click handler asks the replay again, so it switches the
    // state as it is at the click.
    const bool playing = _replay->isAutoPlaying();
    auto *autoPlay = controlButton(playing ? u"⏸ 暂停"_s : u"▶ 自动播放"_s,
                                   u"guandan-replay-auto-play"_s, true);
    autoPlay->setStyleSheet(
        u"QPushButton { background: %1; color: white; border-radius: 6px;"
        " padding: 5px 12px; font-weight: bold; }"_s.arg(Theme::brand().name()));
    auto *next = controlButton(u"下一手"_s, u"guandan-replay-next"_s, _replay->canStep(1));
    auto *last = controlButton(u"⏭"_s, u"guandan-replay-last"_s, _replay->canStepToEdge(1));
    last->setToolTip(u"到结尾"_s);
    last->setAccessibleName(u"到结尾"_s);
    auto *leave = controlButton(u"✕ 退出回放"_s, u"guandan-replay-leave"_s, true);
    leave->setFlat(true);
    // The order in this list is the order on screen.
    for (QPushButton *button : {first, previous, autoPlay, next, last, leave})
        row->addWidget(button);
    column->addWidget(buttons);

    // Wraps a replay move into a click handler that rebuilds the sheet afterwards. The handler
    // holds the move and the sheet's pointer by value, so it does not depend on locals of this
    // function. Without the rebuild the step counter, the marked tile and the enabled buttons
    // would still show the old position.
    const auto refreshAfter = [this](std::function<void()> move) {
        return [this, move = std::move(move)] {
            move();
            refresh();
        };
    };
    connect(first, &QPushButton::clicked, this, refreshAfter([this] { _replay->stepToEdge(-1); }));
    connect(previous, &QPushButton::clicked, this, refreshAfter([this] { _replay->step(-1); }));
    connect(next, &QPushButton::clicked, this, refreshAfter([this] { _replay->step(1); }));
    connect(last, &QPushButton::clicked, this, refreshAfter([this] { _replay->stepToEdge(1); }));
    connect(autoPlay, &QPushButton::clicked, this,
            refreshAfter([this] { _replay->setAutoPlaying(!_replay->isAutoPlaying()); }));
    // Needs no rebuild, as the sheet goes away. The signal is emitted before close(), so directly
    // connected slots run while the sheet is still open.
    connect(leave, &QPushButton::clicked, this, [this] {
        Q_EMIT leaveReplay();
        close();
    });
    return box;
}

QWidget *GuandanHistorySheet::buildSummary(int step, int count,
                                           const GuandanRoundHistoryEntry *entry) const
{
    auto *box = new QWidget;
    box->setObjectName(u"guandan-replay-step-summary"_s);
    box->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one box, which keeps the fill and the rounded corners off the labels
    // and the bar inside it.
    box->setStyleSheet(
        u"#guandan-replay-step-summary { background: %1; border-radius: 10px; }"_s.arg(
            Theme::border().lighter(110).name()));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);
    // An empty archive reads 0/0 even when the replay stands at index 0 of this round, where step
    // would be 1.
    const QString position =
        count == 0 ? u"0/0"_s : QString::number(step) + u'/' + QString::number(count);
    auto *heading = new QLabel(u"第 "_s + QString::number(_archive.summary.roundNumber) +
                               u" 局 · 当前步骤 "_s + position);
    heading->setObjectName(u"guandan-replay-step"_s);
    column->addWidget(heading);
    column->addWidget(replayProgress(step, count));
    const QString titleText =
        entry ? guandanHistoryEntryTitle(*entry, _state()) : u"暂无可回放动作"_s;
    auto *title = new QLabel;
    title->setObjectName(u"guandan-replay-step-title"_s);
    // A label without word wrap asks for the full width of its text, so a long title is cut at 440
    // pixels to keep it from pushing the sheet wider.
    title->setText(title->fontMetrics().elidedText(titleText, Qt::ElideRight, 440));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    auto *subtitle =
        new QLabel(entry ? guandanHistoryEntrySubtitle(*entry) : u"本局没有公开动作记录"_s);
    subtitle->setObjectName(u"guandan-replay-step-subtitle"_s);
    subtitle->setWordWrap(true);
    // Room for two lines: a line spacing of 15 gives 32 pixels. Longer text is cut off below that.
    subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(subtitle);
    return box;
}

// Gives either a plain message or a scroll area; the caller treats both alike.
QWidget *GuandanHistorySheet::buildEntries(const QList<int> &shown, std::optional<int> current)
{
    if (shown.isEmpty()) {
        auto *none = new QLabel(u"没有符合筛选条件的记录"_s);
        none->setObjectName(u"guandan-round-history-empty"_s);
        none->setAlignment(Qt::AlignCenter);
        return none;
    }
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto &state = _state();
    // The index counts in the whole archive and not in the filtered list, so numbers and object
    // names stay the same under a filter: shown indexes 0, 4 and 7 give tiles 1, 5 and 8.
    for (const int index : shown) {
        const auto &entry = _archive.entries[index];
        const bool isCurrent = current == index;
        const bool key = GuandanRoundReplay::entryIsKeyPlay(entry);
        auto *tile = new QPushButton;
        tile->setObjectName(u"guandan-round-history-entry-"_s + QString::number(index + 1));
        tile->setCheckable(true);
        tile->setChecked(isCurrent);
        tile->setMinimumHeight(52);
        // The current step goes before a key play, here and for the chip below: a tile that is
        // both gets the current fill and only the "正在回放" chip.
        const QString fill = isCurrent ? u"#E0F2EC"_s : key ? u"#FFF7E6"_s : u"white"_s;
        tile->setStyleSheet(
            u"QPushButton { text-align: left; border: none;"
            " border-bottom: 1px solid %1; background: %2; }"_s.arg(Theme::border().name(), fill));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(8, 4, 8, 4);
        auto *number = new QLabel(QString::number(index + 1));
        number->setAlignment(Qt::AlignCenter);
        number->setFixedSize(26, 26);
        number->setStyleSheet(u"background: %1; color: white; border-radius: 13px;"_s.arg(
            isCurrent ? Theme::brand().name() : Theme::secondaryText().name()));
        row->addWidget(number);
        auto *text = new QVBoxLayout;
        text->setSpacing(0);
        auto *titleRow = new QHBoxLayout;
        auto *title = new QLabel(guandanHistoryEntryTitle(entry, state));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        titleRow->addWidget(title);
        if (isCurrent)
            titleRow->addWidget(
                replayChip(u"正在回放"_s, u"guandan-replay-now-chip"_s, u"#0F766E"_s));
        else if (key)
            titleRow->addWidget(replayChip(u"关键"_s, u"guandan-replay-key-chip"_s, u"#B45309"_s));
        titleRow->addStretch();
        text->addLayout(titleRow);
        auto *subtitle = new QLabel(guandanHistoryEntrySubtitle(entry));
        subtitle->setWordWrap(true);
        subtitle->setStyleSheet(u"color: %1;"_s.arg(Theme::secondaryText().name()));
        text->addWidget(subtitle);
        row->addLayout(text, 1);
        row->addWidget(new QLabel(isCurrent ? u"◉"_s : u"▶"_s));
        // Lets clicks pass through the labels to the button beneath, so the tile reacts as one
        // surface. It runs after the rows are joined, because the labels become children of the
        // tile only when their layouts are attached to it.
        for (QLabel *label : tile->findChildren<QLabel *>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The archive goes along with the index, since the replay may still be on another round.
        connect(tile, &QPushButton::clicked, this, [this, index] {
            _replay->setIndex(_archive, index);
            refresh();
        });
        column->addWidget(tile);
    }
    // Keeps a short list at the top instead of stretching its tiles over the height.
    column->addStretch();
    scroll->setWidget(list);
    return scroll;
}

} // namespace vantrel
