#pragma once
// How a simulated-time run keeps network results reproducible. A transfer (an HTTP request or
// one file of a download batch) is in flight from the moment it is started until its result has
// been handed to the engine thread (posted, to run at the next pickup point of a frame) or it has
// been abandoned by shutting its client down. It stays undelivered until that posted result has
// run (or been dropped).
//
// In simulated time the director's pickup point (Director::setSettlesTransfers) waits until no
// transfer is in flight before it runs the posted results: a request sent while input is
// delivered is answered in that frame, one sent later in a frame (from a completion, an answer,
// an action or a callback) in the next, whatever the speed of the peer. Every transfer is
// bounded by its own timeouts in wall time, so the wait ends. The window host, which paces
// frames to the wall clock, does not wait.

#include <chrono>

namespace eng {

class NetworkActivity {
  public:
    // Transfers started whose result has not yet been handed to the engine thread.
    static int inFlight();
    // Transfers started whose result has not yet run on the engine thread: in flight, or
    // waiting for the next frame.
    static int undelivered();
    // Blocks until inFlight() is 0.
    static void waitUntilIdle();
    // The same, giving up after `limit`; true when idle.
    static bool waitUntilIdleFor(std::chrono::milliseconds limit);
};

}  // namespace eng
