#include "infrastructure/http/http_body_budget.h"

#include <algorithm>

namespace vantrel {

bool HttpBodyBudget::tryTake(qint64 bytes)
{
    if (bytes < 0 || bytes > _limit - _held)
        return false;
    _held += bytes;
    return true;
}

void HttpBodyBudget::giveBack(qint64 bytes)
{
    _held = std::max<qint64>(0, _held - bytes);
}

} // namespace vantrel
