/*
 * Stamps outgoing frames with a run id and a counter, reads that stamp back from opened frames,
 * and decides whether a received stamp is new. On receipt stampOf comes first, and its result goes
 * to FrameReplayWindow::take, which finds or makes room for the sender's key, then the run, then
 * judges the counter. The sending counter is atomic and shared by the whole process; the window
 * has no lock of its own, so calls on one window must not overlap.
 */
#include "infrastructure/peer/sealed_frame_freshness.h"

#include "platform/json.h"
#include "platform/secure_random.h"

#include <algorithm>
#include <atomic>

namespace vantrel {

namespace frame_freshness {

namespace {

// Incremented before use, so the first frame carries 1; 0 is not a counter that stampOf accepts.
std::atomic<qint64> lastSequence{0};

const QString &processInstanceId()
{
    // Made once per process. A restart brings a new id, so counters starting again at 1 are not
    // mistaken for replays of the earlier run.
    static const QString id = randomHex(16);
    return id;
}

} // namespace

Json sealedFrame(Json frame, const std::optional<QString> &instanceId)
{
    const QString given = instanceId.value_or(QString()).trimmed();
    Json sealed = Json::object();
    sealed["frame"] = std::move(frame);
    sealed[instanceKey] = given.isEmpty() ? processInstanceId() : given;
    sealed[sequenceKey] = ++lastSequence;
    return sealed;
}

std::optional<Stamp> stampOf(const Json &opened)
{
    const Json *instance = findKey(opened, instanceKey);
    const Json *sequence = findKey(opened, sequenceKey);
    if (!instance || !instance->is_string() || !sequence)
        return std::nullopt;
    const QString id = fromUtf8String(instance->get_ref<const std::string &>()).trimmed();
    const std::optional<qint64> count = asInt64(*sequence);
    // The length limit bounds what the window stores per run. Counters must be positive because a
    // new run's floor is 0, which counts as taken.
    if (id.isEmpty() || id.size() > maxInstanceLength || !count || *count <= 0)
        return std::nullopt;
    return Stamp{id, *count};
}

} // namespace frame_freshness

FrameReplayWindow::Verdict FrameReplayWindow::take(const QString &senderKey,
                                                   const frame_freshness::Stamp &stamp, bool held,
                                                   std::chrono::milliseconds now)
{
    auto key = _keys.find(senderKey);
    if (key == _keys.end()) {
        // A refusal here leaves no entry for the key behind.
        if (!makeRoom(held, now))
            return Verdict::busy;
        key = _keys.insert(senderKey, Key{});
        if (held)
            ++_heldKeys;
        key->held = held;
    } else if (held && !key->held) {
        key->held = true;
        ++_heldKeys;
    }
    // A slow frame may finish after a quicker, newer one.
    key->lastHeard = std::max(key->lastHeard, now);
    // A use counter orders keys and runs strictly, where times from `now` may be equal or arrive
    // out of order.
    key->lastUse = ++_uses;

    const std::size_t runHash = qHash(stamp.instanceId);
    auto run = std::find_if(key->runs.begin(), key->runs.end(),
                            [&](const Run &r) { return r.instanceId == stamp.instanceId; });
    if (run == key->runs.end()) {
        // Checked before a run is added: a pushed-out run that came back would start with floor 0,
        // and all its old frames would look fresh.
        if (std::find(key->endedRuns.cbegin(), key->endedRuns.cend(), runHash) !=
            key->endedRuns.cend())
            return Verdict::replayed;
        if (key->runs.size() >= runsPerKey) {
            const auto oldest =
                std::min_element(key->runs.begin(), key->runs.end(),
                                 [](const Run &a, const Run &b) { return a.lastUse < b.lastUse; });
            // With four runs per key, a fifth pushes out the least recently used one; at most 16
            // ended runs are remembered, by hash alone.
            if (key->endedRuns.size() >= 4 * runsPerKey)
                key->endedRuns.erase(key->endedRuns.begin());
            key->endedRuns.push_back(qHash(oldest->instanceId));
            key->runs.erase(oldest);
        }
        key->runs.push_back(Run{stamp.instanceId, 0, {}, now, 0});
        run = key->runs.end() - 1;
    }
    run->lastUse = key->lastUse;
    if (stamp.sequence <= run->floor)
        return Verdict::replayed;
    const auto at = std::lower_bound(run->taken.begin(), run->taken.end(), stamp.sequence);
    if (at != run->taken.end() && *at == stamp.sequence)
        return Verdict::replayed;
    const bool newest = at == run->taken.end();
    // With 5 and 7 taken and 7 begun at 1000 ms, frame 6 is fresh at 4000 ms but replayed at 7000
    // ms, since 6000 exceeds the 5000 ms limit. Frame 8 would be fresh at either time.
    if (!newest && now - run->newestAt > lateFrameLimit)
        return Verdict::replayed;
    run->taken.insert(at, stamp.sequence);
    // A late frame must not move this time, or a chain of old frames could keep extending its own
    // limit.
    if (newest)
        run->newestAt = now;
    // After counters 1 to 65 are taken in order, the floor becomes 1 and the list holds 2 to 65.
    // Raising the floor keeps the dropped counter refused.
    if (run->taken.size() > takenPerRun) {
        run->floor = run->taken.front();
        run->taken.erase(run->taken.begin());
    }
    return Verdict::fresh;
}

bool FrameReplayWindow::makeRoom(bool held, std::chrono::milliseconds now)
{
    const qsizetype others = _keys.size() - _heldKeys;
    if (held ? _heldKeys < heldKeyLimit : others < otherKeyLimit)
        return true;
    // The key of the same kind heard longest ago goes; a key nobody holds
    // that was heard lately stays, so a flood of new keys turns itself away.
    auto oldest = _keys.end();
    for (auto it = _keys.begin(); it != _keys.end(); ++it) {
        if (it->held == held && (oldest == _keys.end() || it->lastUse < oldest->lastUse))
            oldest = it;
    }
    if (oldest == _keys.end() || (!held && now - oldest->lastHeard < minimumStay))
        return false;
    // The count must follow the erase, since the number of keys not held is derived from it.
    if (oldest->held)
        --_heldKeys;
    _keys.erase(oldest);
    return true;
}

} // namespace vantrel
