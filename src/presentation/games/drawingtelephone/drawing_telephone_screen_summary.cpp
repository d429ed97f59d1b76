// The Drawing Telephone screen's description of itself for scenario tests.
#include "presentation/games/drawingtelephone/drawing_telephone_game_screen.h"

#include "platform/json.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace vantrel {

// The mode, flags, counts and the away list are in every summary. The phase, room, round, step,
// error, notice and chains are left out when they do not apply, so a test can tell a missing value
// from an empty one.
QJsonObject DrawingTelephoneGameScreen::scenarioSummary() const
{
    // Indexed by the numeric value of launchMode(), so the order has to follow that enum. A mode
    // added there without a name here would read past the end.
    static const char *const modes[] = {"none", "localPassAndPlay", "lanHost", "lanClient"};
    const DrawingTelephoneSession &session = *_session;
    QJsonObject summary;
    summary[u"mode"_s] = QString::fromLatin1(modes[int(session.launchMode())]);
    summary[u"hosting"_s] = session.isHosting();
    summary[u"joined"_s] = session.joined();
    summary[u"players"_s] = session.playerCount();
    summary[u"lanPlayers"_s] = int(session.lanPlayers().size());
    // A game held by the session comes first. Without one the phase comes from the viewer
    // snapshot, and with neither the key stays out.
    if (session.game())
        summary[u"phase"_s] = drawingtelephone::toWire(session.game()->phase());
    else if (session.viewerSnapshot())
        summary[u"phase"_s] = drawingtelephone::toWire(session.viewerSnapshot()->phase);
    // The current room frame is preferred to the shown room. A frame without a roomId gives an
    // empty string, not a missing key.
    if (const auto frame = session.currentRoomFrame())
        summary[u"room"_s] = QString::fromStdString(frame->value("roomId", std::string()));
    else if (const auto &room = session.shownRoom())
        summary[u"room"_s] = room->room.id;
    if (session.game())
        summary[u"round"_s] = session.game()->roundIndex();
    if (const auto assignment = session.shownAssignment())
        summary[u"step"_s] = drawingtelephone::toWire(assignment->kind);
    else if (session.viewerSnapshot() && session.viewerSnapshot()->assignment)
        summary[u"step"_s] = drawingtelephone::toWire(session.viewerSnapshot()->assignment->kind);
    summary[u"awaitingHost"_s] = session.awaitingHost();
    // The strokes on the sheet now.
    summary[u"strokes"_s] = int(_board.strokes().size());
    if (const auto error = errorText())
        summary[u"error"_s] = *error;
    if (const auto notice = noticeText())
        summary[u"notice"_s] = *notice;
    QJsonArray away;
    for (const QString &player : session.awayPlayerIds())
        away.append(player);
    summary[u"away"_s] = away;
    // What players handed in stays out of the summary until the reveal.
    if (session.game() && session.game()->phase() == DrawingTelephonePhase::reveal) {
        // Each chain as the reveal shows it: who handed in what, and for a
        // drawing its strokes and points.
        QJsonArray chains;
        for (const DrawingTelephoneChain &chain : session.game()->chains()) {
            QJsonArray steps;
            for (const DrawingTelephoneStep &step : chain.steps) {
                QJsonObject shown{{u"kind"_s, drawingtelephone::toWire(step.kind)},
                                  {u"player"_s, step.assignedPlayerId}};
                // A step nobody has handed in keeps only its kind and player. A drawing is reduced
                // to counts: strokes of 3 and 5 points give strokes 2 and points 8. Another kind
                // shows its payload as text.
                if (step.submission && step.kind == DrawingTelephoneStepKind::drawing) {
                    const QList<SketchStroke> strokes = decodeDrawing(step.submission->payload);
                    int points = 0;
                    for (const SketchStroke &stroke : strokes)
                        points += int(stroke.points.size());
                    shown[u"strokes"_s] = int(strokes.size());
                    shown[u"points"_s] = points;
                } else if (step.submission) {
                    shown[u"text"_s] = step.submission->payload;
                }
                steps.append(shown);
            }
            chains.append(steps);
        }
        summary[u"chains"_s] = chains;
    }
    return summary;
}

} // namespace vantrel
