// Where the replay of a settled Guandan round stands: the round, the step,
// and whether it steps on by itself every 1200 ms. The table shows the step
// as a banner while the history sheet is closed. Rounds are found by number
// in the live state, so a replay survives the next deal.
#pragma once

#include "application/guandan/guandan_session_state.h"
#include "platform/clock.h"

#include <functional>
#include <memory>

namespace vantrel {

enum class GuandanRoundHistoryFilter
{
    all,
    myTeam,
    opponents,
    keyPlays
};

class GuandanRoundReplay
{
public:
    static constexpr std::chrono::milliseconds stepInterval{1200};

    // `changed` rebuilds the screen after every move.
    GuandanRoundReplay(std::shared_ptr<Clock> clock,
                       std::function<const GuandanSessionState &()> state,
                       std::function<void()> changed);
    ~GuandanRoundReplay();

    std::optional<int> roundNumber() const { return _roundNumber; }
    std::optional<int> stepIndex() const { return _stepIndex; }
    bool isAutoPlaying() const { return _autoPlaying; }
    bool isSheetOpen() const { return _sheetOpen; }
    void setSheetOpen(bool open);
    // Rebuilds the open history sheet; none while it is closed.
    void setSheetRefresh(std::function<void()> refresh) { _sheetRefresh = std::move(refresh); }

    // The first entry of the archive, paused.
    void begin(const GuandanRoundArchive &archive);
    std::optional<GuandanRoundArchive> activeArchive() const;
    bool canStep(int delta) const;
    void step(int delta);
    // A negative direction is the start, any other the end.
    bool canStepToEdge(int direction) const;
    void stepToEdge(int direction);
    void setIndex(const GuandanRoundArchive &archive, int index);
    void setAutoPlaying(bool on);
    void clear();

    static QStringList entryPlayerIds(const GuandanRoundHistoryEntry &entry);
    static bool entryIsLocalTeam(const GuandanSessionState &state,
                                 const GuandanRoundHistoryEntry &entry);
    static bool entryIsOpponentTeam(const GuandanSessionState &state,
                                    const GuandanRoundHistoryEntry &entry);
    static bool entryIsKeyPlay(const GuandanRoundHistoryEntry &entry);
    // Indexes of the entries that pass both filters, in archive order.
    static QList<int> filteredEntries(const GuandanSessionState &state,
                                      const GuandanRoundArchive &archive,
                                      GuandanRoundHistoryFilter filter,
                                      const std::optional<QString> &playerId);

private:
    std::shared_ptr<Clock> _clock;
    std::function<const GuandanSessionState &()> _state;
    std::function<void()> _changed;
    std::function<void()> _sheetRefresh;
    std::optional<int> _roundNumber;
    std::optional<int> _stepIndex;
    bool _autoPlaying = false;
    bool _sheetOpen = false;
    std::unique_ptr<ClockTimer> _timer;
};

} // namespace vantrel
