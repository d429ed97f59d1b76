// The one QNetworkAccessManager that serves every peer request made on a
// thread: no proxy, no redirects. Each manager runs a network thread of its
// own, so one per request would start a thread per request and, under a
// flood of requests, thousands of them.
#pragma once

class QNetworkAccessManager;

namespace vantrel {

// The calling thread's manager, made on first use; it goes with the
// application (main thread) or with its thread.
QNetworkAccessManager &peerNetworkManager();

} // namespace vantrel
