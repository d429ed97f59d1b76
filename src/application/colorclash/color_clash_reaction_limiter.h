// How often a seated device's quick reaction is relayed: each reaction makes
// every seat play a sound, so one seat could otherwise flood the room. A
// reaction within the interval of that seat's last relayed one is dropped.
#pragma once

#include <QHash>
#include <QString>
#include <chrono>

namespace vantrel {

class ColorClashReactionLimiter
{
public:
    static constexpr std::chrono::milliseconds defaultInterval{500};

    explicit ColorClashReactionLimiter(std::chrono::milliseconds interval = defaultInterval)
        : _interval(interval)
    {
    }

    // `nowMs` is a monotonic clock's reading; true when the reaction may go out.
    bool admit(const QString &seat, qint64 nowMs);
    void forget(const QString &seat) { _lastAdmitted.remove(seat); }

private:
    std::chrono::milliseconds _interval;
    QHash<QString, qint64> _lastAdmitted;
};

} // namespace vantrel
