// The round history sheet ("第 n 局回看"): the public actions of a settled
// round with filters by team, key plays and player, and the replay controls
// that step through them. It keeps only its two filters; the replay position
// belongs to the screen and outlives the sheet.
#pragma once

#include "presentation/games/guandan/guandan_bottom_sheet.h"
#include "presentation/games/guandan/guandan_round_replay.h"

#include <functional>

class QVBoxLayout;

namespace vantrel {

class GuandanHistorySheet : public GuandanBottomSheet
{
    Q_OBJECT

public:
    GuandanHistorySheet(GuandanRoundArchive archive, GuandanRoundReplay *replay,
                        std::function<const GuandanSessionState &()> state,
                        QWidget *parent = nullptr);

    void refresh();
    void setFilter(GuandanRoundHistoryFilter filter);
    // The chip of a selected player clears the player filter.
    void togglePlayerFilter(const QString &playerId);
    // The archive indexes of the tiles shown.
    QList<int> shownEntries() const;

Q_SIGNALS:
    // "退出回放": the replay ends and the sheet closes.
    void leaveReplay();

private:
    QWidget *buildHeader() const;
    QWidget *buildFilters();
    QWidget *buildControls(int step, int count);
    QWidget *buildSummary(int step, int count, const GuandanRoundHistoryEntry *entry) const;
    QWidget *buildEntries(const QList<int> &shown, std::optional<int> current);

    GuandanRoundArchive _archive;
    GuandanRoundReplay *_replay;
    std::function<const GuandanSessionState &()> _state;
    GuandanRoundHistoryFilter _filter = GuandanRoundHistoryFilter::all;
    std::optional<QString> _playerFilter;
    QVBoxLayout *_column;
    QList<int> _shown;
};

} // namespace vantrel
