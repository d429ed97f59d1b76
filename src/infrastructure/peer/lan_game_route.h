// The five games' frame routes: path, envelope purposes, the receiver's
// refusal code and the sender's error texts, shared by both ends.
#pragma once

#include <QString>
#include <array>

namespace vantrel {

enum class LanGame
{
    guandan,
    texasHoldem,
    colorClash,
    werewolf,
    drawingTelephone
};

struct LanGameRoute
{
    LanGame game;
    QString path;
    QString framePurpose;
    QString snapshotPurpose;
    QString refusalCode;
    // "<Game> frame failed with HTTP ", "<Game> frame lookup failed with HTTP ".
    QString postErrorPrefix;
    QString lookupErrorPrefix;
    QString plainSnapshotError;
};

const LanGameRoute &lanGameRoute(LanGame game);
const std::array<LanGameRoute, 5> &lanGameRoutes();

} // namespace vantrel
