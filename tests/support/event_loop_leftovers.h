// What an ended event loop left queued (a coroutine's resumption, a deferred
// delete) runs before the application goes, as a running loop would run it;
// dropped, its frames would be reported as leaks.
#pragma once

namespace vantrel::test {

// Lets work still on the thread pool end first (bounded, so stuck work cannot
// hang the program) and delivers what it posts, a few rounds deep.
void deliverEventLoopLeftovers();

} // namespace vantrel::test
