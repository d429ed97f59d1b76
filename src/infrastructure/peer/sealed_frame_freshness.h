// What tells a fresh game frame from a recorded one, for every game at once.
//
// The sender seals, beside the frame, the instance id of its run and a
// counter that grows with every frame that run seals ("instanceId",
// "sequence"); the receiver keeps, per sender key and run, which counters it
// has taken, so a frame posted a second time is refused. A pull carries a
// nonce of the puller's ("pullNonce"), which the host seals into its answer,
// so an answer recorded for another pull is refused.
//
// The receiver's record is bounded, since keys and runs cost a LAN device
// nothing: a few runs per key, a bounded number of keys, and the keys the
// device registry holds for a device keep places that keys nobody here knows
// cannot take.
#pragma once

#include "platform/json_fwd.h"

#include <QHash>
#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel {

namespace frame_freshness {

inline constexpr char instanceKey[] = "instanceId";
inline constexpr char sequenceKey[] = "sequence";
inline constexpr char pullNonceKey[] = "pullNonce";
// The longest pull nonce a host echoes.
inline constexpr qsizetype maxPullNonceLength = 64;
inline constexpr qsizetype maxInstanceLength = 64;

// The object sealed for a frame post: the frame, the sending run's instance
// id (a random one of this process when the caller names none) and the next
// counter of this process.
Json sealedFrame(Json frame, const std::optional<QString> &instanceId);

// The instance id and counter sealed with a frame; nothing when either is
// missing or malformed.
struct Stamp
{
    QString instanceId;
    qint64 sequence = 0;
};
std::optional<Stamp> stampOf(const Json &opened);

} // namespace frame_freshness

class FrameReplayWindow
{
public:
    enum class Verdict
    {
        fresh,
        // Taken before, older than what the run's record still tells apart,
        // or overtaken by a newer frame of its run too long ago.
        replayed,
        // A key nobody here holds, while the places of such keys are all
        // taken by keys heard lately.
        busy,
    };

    // Counters a run's record tells apart below its newest.
    static constexpr std::size_t takenPerRun = 64;
    static constexpr std::size_t runsPerKey = 4;
    static constexpr qsizetype heldKeyLimit = 2048;
    static constexpr qsizetype otherKeyLimit = 256;
    // A key nobody holds keeps its place this long after it was last heard.
    static constexpr std::chrono::milliseconds minimumStay{30000};
    // A frame that a newer one of its run overtook is taken only when it
    // began to come at most this long after the newer one: frames kept back
    // and posted later (a seat kept "heard" by its own old frames) are
    // refused, while a large frame still arriving when a small one sent after
    // it has come is not late.
    static constexpr std::chrono::milliseconds lateFrameLimit{5000};

    // `held`: the registry holds the key for the device that claims it (a
    // key once held keeps a held place). `now`: when the frame began to
    // come, on a steady clock.
    Verdict take(const QString &senderKey, const frame_freshness::Stamp &stamp, bool held,
                 std::chrono::milliseconds now);

    qsizetype keyCount() const { return _keys.size(); }

private:
    struct Run
    {
        QString instanceId;
        // Every counter up to the floor counts as taken.
        qint64 floor = 0;
        // Counters above the floor taken, ascending.
        std::vector<qint64> taken;
        // When the newest counter taken began to come.
        std::chrono::milliseconds newestAt{0};
        std::uint64_t lastUse = 0;
    };
    struct Key
    {
        std::vector<Run> runs;
        // Runs pushed out by newer ones: their frames are not new any more.
        std::vector<std::size_t> endedRuns;
        bool held = false;
        std::chrono::milliseconds lastHeard{0};
        std::uint64_t lastUse = 0;
    };

    // Room for one more key of this kind; false when there is none.
    bool makeRoom(bool held, std::chrono::milliseconds now);

    QHash<QString, Key> _keys;
    qsizetype _heldKeys = 0;
    std::uint64_t _uses = 0;
};

} // namespace vantrel
