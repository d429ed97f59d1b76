// The Drawing Telephone screen's description of itself for scenario tests.
#include "presentation/games/drawingtelephone/drawing_telephone_game_screen.h"

using namespace Qt::StringLiterals;

namespace vantrel {

QJsonObject DrawingTelephoneGameScreen::scenarioSummary() const
{
    static const char *const modes[] = {"none", "localPassAndPlay", "lanHost", "lanClient"};
    const DrawingTelephoneSession &session = *_session;
    QJsonObject summary;
    summary[u"mode"_s] = QString::fromLatin1(modes[int(session.launchMode())]);
    summary[u"hosting"_s] = session.isHosting();
    summary[u"joined"_s] = session.joined();
    summary[u"players"_s] = session.playerCount();
    summary[u"lanPlayers"_s] = int(session.lanPlayers().size());
    if (session.game())
        summary[u"phase"_s] = drawingtelephone::toWire(session.game()->phase());
    else if (session.viewerSnapshot())
        summary[u"phase"_s] = drawingtelephone::toWire(session.viewerSnapshot()->phase);
    if (const auto assignment = session.shownAssignment())
        summary[u"step"_s] = drawingtelephone::toWire(assignment->kind);
    if (session.error())
        summary[u"error"_s] = *session.error();
    return summary;
}

} // namespace vantrel
