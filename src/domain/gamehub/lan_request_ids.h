// The ids a client gives its action intents, rematch requests and reactions:
// "<roomId>-<kind>-<instance>-<n>", n counting from 1. The instance part is
// drawn once per owner (one per screen), so the first action of a client that
// reopens its screen and rejoins the same seat is never taken for an old one
// that the host already applied. Hosts never parse these ids.
#pragma once

#include <QString>

namespace vantrel {

class LanRequestIds
{
public:
    explicit LanRequestIds(QString roomId);
    LanRequestIds(QString roomId, QString instance);

    QString nextActionId() { return next(QStringLiteral("action"), _actions); }
    QString nextRematchRequestId() { return next(QStringLiteral("rematch"), _rematches); }
    QString nextReactionEventId() { return next(QStringLiteral("reaction"), _reactions); }
    QString nextNextHandRequestId() { return next(QStringLiteral("next-hand"), _nextHands); }

    const QString &instance() const { return _instance; }

private:
    QString next(const QString &kind, qint64 &counter);

    QString _roomId;
    QString _instance;
    qint64 _actions = 0;
    qint64 _rematches = 0;
    qint64 _reactions = 0;
    qint64 _nextHands = 0;
};

} // namespace vantrel
