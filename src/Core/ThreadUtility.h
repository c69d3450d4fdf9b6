#pragma once
// Work for the main thread, and work on new threads with uniform logging.
//
// The main-thread queue is the engine's (ff::MainThread): the frame loop pumps it once per
// frame, so inside a running engine nothing else needs to call InvokeAwaitingCallbacks.
// A callback that throws is logged as an exception with the stack where it was thrown, and
// the rest of the batch still runs.

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace Orvane {

// Thrown by a thread's target to abort it (the thread's result is then "Aborted").
class ThreadAbortedError : public std::runtime_error {
  public:
    ThreadAbortedError() : std::runtime_error("Thread was aborted.") {}
    using std::runtime_error::runtime_error;
};

// A thread started by ThreadUtility. Detached when the handle goes away unjoined.
class WorkerThread {
  public:
    WorkerThread() = default;
    explicit WorkerThread(std::thread thread) : thread_(std::move(thread)) {}
    WorkerThread(WorkerThread&&) noexcept = default;
    WorkerThread& operator=(WorkerThread&& other) noexcept;
    ~WorkerThread();

    [[nodiscard]] bool IsJoinable() const { return thread_.joinable(); }
    void Join();  // waits for the target and the callback; no-op when not joinable
    [[nodiscard]] std::thread::id Id() const { return thread_.get_id(); }

  private:
    std::thread thread_;
};

class ThreadUtility {
  public:
    // Remembers the calling thread as the main thread (called on it at start-up).
    static void SetMainThreadId();
    [[nodiscard]] static bool IsMainThread();

    // Runs the callback now on the main thread, else queues it for the next pump. Null does
    // nothing. Thread-safe.
    static void ExecuteOnMainThread(std::function<void()> callback);

    // The pump: runs the callbacks queued before this call, in order. Main thread only.
    static void InvokeAwaitingCallbacks();

    // Whether the pump has run (by InvokeAwaitingCallbacks or a running engine).
    [[nodiscard]] static bool WasDispatched();

    // Starts a thread named `methodName` that runs the target, logs its result and then runs
    // the callback on that thread. A null target logs an error and ends the thread.
    static WorkerThread RunMethodInThread(std::string methodName,
                                          std::function<void()> targetMethod,
                                          std::function<void()> callback = {});
    // The same for a target that returns a future the thread waits for; an abort stored in
    // the future (ThreadAbortedError) counts as an aborted thread.
    static WorkerThread RunMethodInThreadAsync(std::string methodName,
                                               std::function<std::future<void>()> targetMethod,
                                               std::function<void()> callback = {});
};

}  // namespace Orvane
