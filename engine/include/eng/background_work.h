#pragma once
// Work the engine thread hands over in the middle of a frame so that the frame does not wait for
// it: a settings write with its fsync, a screen capture's encoding and write. Jobs run one after
// another on one worker thread, in the order they were handed over, so files reach the disk in
// the order the game wrote them. What a job reports back (its `then`) runs on the engine thread
// at the next settle(), in order: the director settles before the next frame starts, and whoever
// acts on the game between frames (a script's command, the end of a run) settles first. The
// reports therefore land in the frame that handed the work over, as if it had been done there.
// Without threads (the web build without pthreads) a job runs at once where it is handed over.

#include <functional>

namespace eng {

class BackgroundWork {
  public:
    // `work` runs on the worker; `then`, when given, on the engine thread at a later settle().
    static void post(std::function<void()> work, std::function<void()> then);
    // For work that reports nothing and that no settle waits for (giving memory back).
    static void postChore(std::function<void()> work);
    // Waits until every job posted so far with a `then` is done, then runs the `then`s in the
    // order their jobs were posted. Engine thread only.
    static void settle();
    // Waits for everything posted so far, chores included, and runs what is to be run.
    static void drain();
};

}  // namespace eng
