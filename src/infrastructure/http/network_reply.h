// Ending a QNetworkReply before its answer. Qt starts a reply on a later turn
// of the event loop and an abort does not call that start off: it would run
// after the abort and leave the request's work in the network thread with
// nothing to end it. Here the queued start goes with the abort.
#pragma once

class QNetworkReply;

namespace vantrel {

// Aborts the reply, never to start.
void abortReply(QNetworkReply *reply);

// Its owner lets the reply go: no more signals, aborted as above, deleted on a
// later turn.
void releaseReply(QNetworkReply *reply);

// Owns a reply (std::unique_ptr<QNetworkReply, ReplyRelease>) and releases it.
struct ReplyRelease
{
    void operator()(QNetworkReply *reply) const { releaseReply(reply); }
};

} // namespace vantrel
