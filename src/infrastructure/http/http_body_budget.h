// The request body bytes that routes hold in memory, shared by every
// connection of one server. A route that takes a whole body into memory
// reserves its length here before the first byte is buffered; the request
// gives its share back when it ends, whichever way it ends. Without one
// budget, many connections each within their own limit add up to more
// memory than the process has.
#pragma once

#include <QString>
#include <QtGlobal>

namespace vantrel {

class HttpBodyBudget
{
public:
    explicit HttpBodyBudget(qint64 limit) : _limit(limit) {}

    qint64 limit() const { return _limit; }
    void setLimit(qint64 limit) { _limit = limit; }
    qint64 held() const { return _held; }

    // Takes `bytes` when they fit under the limit; false (and nothing taken)
    // when they would pass it.
    bool tryTake(qint64 bytes);
    void giveBack(qint64 bytes);

    // The status and code of a body refused because the budget is spent.
    static constexpr int busyStatus = 503;
    static QString busyCode() { return QStringLiteral("server_busy"); }

private:
    qint64 _limit;
    qint64 _held = 0;
};

} // namespace vantrel
