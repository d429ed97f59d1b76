// How an amount of chips is drawn: which denominations make it up (one stack
// image per denomination, never a count) and where each stack sits.
#pragma once

#include <QPointF>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace vantrel {

struct HoldemChipDenomination
{
    qint64 value = 0;
    QString assetPath;

    bool operator==(const HoldemChipDenomination &) const = default;
};

// Largest first.
const std::vector<HoldemChipDenomination> &holdemChipDenominations();

std::vector<HoldemChipDenomination> holdemChipStacksForAmount(qint64 amount, int maxStacks);

// The k-th stack of a display, overlapping its neighbours in a slight zigzag.
QPointF holdemChipStackOffset(int k, double chipSize);
double holdemChipStackDisplayWidth(int count, double chipSize);

} // namespace vantrel
