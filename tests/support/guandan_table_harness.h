// Guandan tables in one process: devices, each with its own session
// controller, connected the way the session screen connects them (every
// outbound event goes to every other device, cut for that device's
// participant), and robot drivers that play the players a device holds
// whenever the table waits for them. Tests and benchmarks play whole games
// with it.
#pragma once

#include "application/guandan/guandan_session_controller.h"
#include "platform/json.h"

#include <QObject>
#include <memory>
#include <vector>

namespace vantrel::test {

class GuandanTableHarness : public QObject
{
public:
    struct Device
    {
        std::unique_ptr<GuandanSessionController> controller;
        // The players this device plays for: its own player and its robots.
        QStringList drivenPlayerIds;
        bool tickScheduled = false;
    };

    // `playerIds`: one device per id, the first hosts and sits north. Robots
    // (ids in `robotIds`) join the host's table and are played by the host.
    GuandanTableHarness(const QStringList &playerIds, const QStringList &robotIds = {},
                        GuandanSessionController::DealSeedSource seeds =
                            GuandanSessionController::derivedDealSeeds());
    ~GuandanTableHarness() override;

    GuandanSessionController &controller(qsizetype device) const;
    qsizetype deviceCount() const { return qsizetype(_devices.size()); }
    const QString &roomId() const { return _roomId; }

    // Room, joins, seats north-east-south-west in list order, teams (the host
    // with the third player), everyone ready. The deal follows on its own.
    void seatAndReady();
    // Drivers play tributes, returns, plays and passes, and the host starts
    // the next round, until every device reaches "finished" or
    // `maxRounds` rounds were scored. The time-out only catches a stalled
    // game: a whole game's frames through JSON take under a second in a
    // normal build but minutes in a sanitized Debug build on a busy machine.
    bool playToFinish(int maxRounds = 40,
                      std::chrono::milliseconds timeout = std::chrono::seconds(600));
    void setAutoPlay(bool enabled);
    // The host's state after a whole game and banter up to `events` events.
    GuandanSessionState finishedGameWithEvents(qsizetype events);

    // What went wrong on the way: refused commands and broken invariants
    // (cards not conserved, another player's hand seen by a device).
    const QStringList &problems() const { return _problems; }
    int eventsDelivered() const { return _delivered; }

private:
    void connectDevice(qsizetype index);
    void scheduleTick(qsizetype index);
    void tick(qsizetype index);
    void checkInvariants(qsizetype index);

    std::vector<Device> _devices;
    QString _roomId = QStringLiteral("guandan-harness");
    QStringList _robotIds;
    QStringList _problems;
    bool _autoPlay = false;
    int _delivered = 0;
};

// Everything every device of one table must agree on, the per-device parts
// left out: hands, the own score events, the times each device stamped itself.
inline Json guandanPublicTable(const GuandanSessionState &state)
{
    Json json = Json::object();
    json["roomId"] = state.roomId.value_or(QString());
    json["phase"] = toWire(state.phase);
    json["levelRank"] = toWire(state.levelRank);
    Json participants = Json::array();
    for (const auto &participant : state.participants)
        participants.push_back(participant.toJson());
    json["participants"] = participants;
    json["finished"] = state.finishedPlayerIds;
    Json counts = Json::object();
    for (const auto &[id, count] : state.handCountsByPlayerId)
        counts[id.toStdString()] = count;
    json["counts"] = counts;
    Json scores = Json::object();
    for (const auto &[team, score] : state.teamScores)
        scores[team.toStdString()] = score;
    json["scores"] = scores;
    Json rounds = Json::array();
    for (const auto &summary : state.roundSummaries) {
        Json round = summary.toJson();
        round.erase("startedAt");
        round.erase("endedAt");
        rounds.push_back(round);
    }
    json["rounds"] = rounds;
    QStringList ids;
    for (const auto &event : state.events) {
        if (event->type() != GuandanGameEventType::score)
            ids.append(event->eventId);
    }
    ids.sort();
    json["events"] = ids;
    return json;
}

} // namespace vantrel::test
