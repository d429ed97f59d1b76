/*
 * Converts the batch receive policy to and from its stored name, with askOnce as the fallback in
 * both directions.
 */
#include "domain/core/batch_receive_policy.h"

namespace vantrel {

QString toWire(BatchReceivePolicy policy)
{
    switch (policy) {
    case BatchReceivePolicy::askOnce:
        return QStringLiteral("askOnce");
    case BatchReceivePolicy::askEach:
        return QStringLiteral("askEach");
    case BatchReceivePolicy::acceptTrusted:
        return QStringLiteral("acceptTrusted");
    case BatchReceivePolicy::acceptAll:
        return QStringLiteral("acceptAll");
    }
    // Reached only by a value outside the four enumerators, for example one made by a cast.
    return QStringLiteral("askOnce");
}

BatchReceivePolicy batchReceivePolicyFromWire(QStringView text)
{
    if (text == u"askEach")
        return BatchReceivePolicy::askEach;
    if (text == u"acceptTrusted")
        return BatchReceivePolicy::acceptTrusted;
    if (text == u"acceptAll")
        return BatchReceivePolicy::acceptAll;
    // "askOnce" needs no test of its own, as it ends here like unknown text. Matching is
    // case-sensitive, so "AskEach" gives askOnce too.
    return BatchReceivePolicy::askOnce;
}

} // namespace vantrel
