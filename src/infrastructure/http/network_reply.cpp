/*
 * Cuts a reply's signals, queued start and transfer in that order, so the abort's own signals
 * reach no receiver.
 */
#include "infrastructure/http/network_reply.h"

#include <QCoreApplication>
#include <QNetworkReply>

namespace vantrel {

void abortReply(QNetworkReply *reply)
{
    QCoreApplication::removePostedEvents(reply, QEvent::MetaCall);
    reply->abort();
}

void releaseReply(QNetworkReply *reply)
{
    reply->disconnect();
    abortReply(reply);
    reply->deleteLater();
}

} // namespace vantrel
