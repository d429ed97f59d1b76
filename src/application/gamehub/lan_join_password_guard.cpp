/*
 * Turns a join into the source names that failures are counted under and leaves the counting and
 * holds to the throttle, while keeping its own lists of admitted devices and spent envelopes.
 */
#include "application/gamehub/lan_join_password_guard.h"

using namespace Qt::StringLiterals;

namespace vantrel {

QStringList LanJoinPasswordGuard::sourcesOf(const Join &join)
{
    // The prefixes keep a device id from sharing a count with an address of the same text.
    QStringList sources{u"device:"_s + join.deviceId};
    if (const QString address = join.remoteAddress.value_or(QString()); !address.isEmpty())
        sources.append(u"address:"_s + address);
    return sources;
}

bool LanJoinPasswordGuard::belongs(const Join &join) const
{
    if (join.knownDevice)
        return true;
    const auto admitted = _admitted.constFind(join.deviceId);
    return admitted != _admitted.constEnd() && !admitted->isEmpty() &&
           *admitted == join.publicKey.trimmed();
}

bool LanJoinPasswordGuard::isHeld(const Join &join, const QDateTime &now) const
{
    return _attempts.isHeld(sourcesOf(join), now, belongs(join));
}

bool LanJoinPasswordGuard::recordFailure(const Join &join, const QDateTime &now)
{
    return _attempts.recordFailure(sourcesOf(join), now);
}

void LanJoinPasswordGuard::recordSuccess(const Join &join)
{
    _attempts.recordSuccess(sourcesOf(join));
}

void LanJoinPasswordGuard::rememberAdmitted(const Join &join)
{
    const QString key = join.publicKey.trimmed();
    if (join.deviceId.isEmpty() || key.isEmpty())
        return;
    // Once 64 devices are remembered a new one is not added, but one already listed can still have
    // its key updated.
    if (_admitted.contains(join.deviceId) || _admitted.size() < maxAdmitted)
        _admitted.insert(join.deviceId, key);
}

bool LanJoinPasswordGuard::spendEnvelope(const QString &nonce)
{
    if (nonce.isEmpty())
        return true;
    if (_spent.contains(nonce))
        return false;
    _spent.insert(nonce);
    _spentOrder.push_back(nonce);
    // The set answers lookups and the deque keeps the order, so both must drop the same nonce: the
    // 4097th pushes out the oldest.
    while (_spentOrder.size() > size_t(maxSpentEnvelopes)) {
        _spent.remove(_spentOrder.front());
        _spentOrder.pop_front();
    }
    return true;
}

void LanJoinPasswordGuard::startNewSecret()
{
    _attempts.startNewSecret();
}

void LanJoinPasswordGuard::startNewTable()
{
    // The spent envelopes stay, so one used at the former table is still refused here.
    _admitted.clear();
    _attempts.startNewSecret();
}

} // namespace vantrel
