// One request of a seated guest to its host that wants an answer (an action,
// a rematch): sent, waited for, sent again once, waited for again, then the
// host's table is pulled; a request still unanswered after the pull failed,
// and the owner says so (the host never took it). The owner settles the
// request when its answer, or a table past it, arrives.
#pragma once

#include "platform/clock.h"
#include "platform/json.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class LanPendingRequest
{
public:
    enum class Step
    {
        resent,
        // The host's table is being pulled.
        pulling,
        // Unanswered after the pull: the request is dropped.
        failed,
    };
    struct Hooks
    {
        // Pushes the frame to the host; failures are the next wait's to judge.
        std::function<void(const Json &frame)> send;
        // Takes the host's table again.
        std::function<QCoro::Task<void>()> pull;
        std::function<void(Step step, const QString &id)> stepped;
    };

    LanPendingRequest(std::shared_ptr<Clock> clock, std::chrono::milliseconds wait, Hooks hooks);
    ~LanPendingRequest();
    LanPendingRequest(const LanPendingRequest &) = delete;
    LanPendingRequest &operator=(const LanPendingRequest &) = delete;

    // Sends the frame and waits for its answer; a request still pending is
    // replaced.
    void start(QString id, Json frame);
    // The answer came: nothing more is sent or pulled.
    void settle();
    const std::optional<QString> &id() const { return _id; }
    bool isPending(const QString &id) const { return _id == id; }

private:
    void timedOut();
    QCoro::Task<void> pullThenFail(QString id);

    std::shared_ptr<Clock> _clock;
    std::chrono::milliseconds _wait;
    Hooks _hooks;
    std::optional<QString> _id;
    Json _frame;
    int _attempts = 0;
    std::unique_ptr<ClockTimer> _timer;
    std::shared_ptr<char> _alive = std::make_shared<char>(0);
};

} // namespace vantrel
