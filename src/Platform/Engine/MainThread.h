#pragma once
// The main-thread queue: any thread posts a job, the frame loop runs them on the main thread
// once per frame (after end-of-frame routines, before destroys are applied).
//
// Jobs run in the order they were posted. A job that throws is logged with its stack and the
// rest of the batch still runs. Jobs posted while the queue is being pumped run in the next
// frame. A job that pumps the queue itself runs the rest of the batch there (each job once).

#include <functional>
#include <thread>

namespace ff {

class MainThread {
  public:
    using Job = std::function<void()>;

    // Thread-safe. Never runs the job inline, even when called on the main thread.
    static void Post(Job job);

    // Runs every job posted before this call; returns how many ran (in a job: how many of the
    // batch's remaining jobs). Main thread only.
    static int Pump();

    // Number of jobs waiting (a snapshot; thread-safe).
    static size_t PendingCount();

    // The thread that constructed the engine (or called `BindToCurrentThread`).
    static bool IsMainThread();
    static void BindToCurrentThread();
    static std::thread::id Id();
};

}  // namespace ff
