/*
 * Runs callbacks on the main thread and runs targets on new, named threads whose outcome is
 * logged. On the main thread ExecuteOnMainThread calls at once; from other threads it posts to the
 * engine's queue, which InvokeAwaitingCallbacks or the frame loop empties. Both RunMethodInThread
 * variants pass through Start and RunAndReport, which turn exceptions into log lines, since one
 * that escapes a std::thread's function terminates the process.
 */
#include "Core/ThreadUtility.h"

#include <pthread.h>

#include <atomic>
#include <utility>

#include "Logger/Log.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Engine/MainThread.h"
#include "Platform/Engine/StackTrace.h"

namespace Orvane {
namespace {

// Set by the first pump and never reset. Relaxed order is enough because the flag publishes no
// other data.
std::atomic<bool> wasDispatched{false};

// Logged as an exception with the stack where it was thrown, by the engine's log.
void RunLogged(const std::function<void()>& callback) {
    ff::internal::CallGuarded("A main-thread callback", callback);
}

void NameThisThread(const std::string& name) {
    // The kernel keeps 15 characters.
    std::string shortName = name.substr(0, 15);
    // A longer name is refused, not cut, and the thread would keep its old one.
    // "AssetBundleLoader" becomes "AssetBundleLoad"; the log still shows the full name.
    pthread_setname_np(pthread_self(), shortName.c_str());
}

// Follows the chain of nested exceptions one level per call. If A nests B and B nests an abort,
// the call for A catches B and the call for B answers true. An exception that nests nothing, or
// something not derived from std::exception, ends the search with false.
bool HoldsAbort(const std::exception& e) {
    try {
        std::rethrow_if_nested(e);
    } catch (const ThreadAbortedError&) {
        return true;
    } catch (const std::exception& inner) {
        return HoldsAbort(inner);
    } catch (...) {
    }
    return false;
}

// Runs the target, logs its start and result; returns nothing, never throws.
void RunAndReport(const std::string& name, const std::function<void()>& run,
                  const std::function<void()>& callback) {
    Log::InfoFormat("[Thread / {0}] Started", name);
    const char* result = "Success";
    try {
        // ThreadAbortedError is itself a std::exception, so its handler has to stand first.
        run();
    } catch (const ThreadAbortedError&) {
        Log::Error("Thread aborted while executing " + name);
        result = "Aborted";
    } catch (const std::exception& e) {
        if (HoldsAbort(e)) {
            Log::Error("Thread aborted with nested exception while executing " + name);
            result = "Aborted with nested exception";
        } else {
            Log::ErrorFormat("Exception while executing thread:\n{0}", e.what());
            result = "Unexpected error";
        }
    } catch (...) {
        Log::ErrorFormat("Exception while executing thread:\n{0}", "exception of unknown type");
        result = "Unexpected error";
    }
    Log::InfoFormat("[Thread / {0}] Result: {1}", name, result);
    // Runs whatever the outcome was, under a guard of its own, so a fault here is logged
    // separately and leaves the reported result alone.
    if (callback) {
        try {
            callback();
        } catch (const std::exception& e) {
            Log::ErrorFormat("Exception in the callback of thread {0}:\n{1}", name, e.what());
        } catch (...) {
            Log::ErrorFormat("Exception in the callback of thread {0}.", name);
        }
    }
}

WorkerThread Start(std::string name, std::function<void()> run, std::function<void()> callback) {
    // The name and both functions move into the thread's closure and live until it ends, even if
    // the handle is dropped earlier.
    return WorkerThread(
        std::thread([name = std::move(name), run = std::move(run), callback = std::move(callback)] {
            NameThisThread(name);
            RunAndReport(name, run, callback);
        }));
}

}  // namespace

WorkerThread& WorkerThread::operator=(WorkerThread&& other) noexcept {
    if (this != &other) {
        // Assigning over a joinable std::thread would call std::terminate; the replaced thread
        // runs on unattended.
        if (thread_.joinable()) thread_.detach();
        thread_ = std::move(other.thread_);
    }
    return *this;
}

WorkerThread::~WorkerThread() {
    // Destroying a joinable std::thread would terminate the process as well.
    if (thread_.joinable()) thread_.detach();
}

void WorkerThread::Join() {
    // A thread cannot join itself, so a Join made from its own target or callback returns at once.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void ThreadUtility::SetMainThreadId() {
    ff::MainThread::BindToCurrentThread();
}

bool ThreadUtility::IsMainThread() {
    return ff::MainThread::IsMainThread();
}

bool ThreadUtility::WasDispatched() {
    return wasDispatched.load(std::memory_order_relaxed) || ff::Engine::HasCurrent();
}

void ThreadUtility::ExecuteOnMainThread(std::function<void()> callback) {
    if (!callback) return;
    if (IsMainThread()) {
        // The warning does not hold the callback back; it still runs, ahead of anything other
        // threads have queued.
        if (!WasDispatched()) {
            Log::Warning(
                "The main-thread dispatcher was never called. Run the engine's frame loop or call "
                "ThreadUtility::InvokeAwaitingCallbacks once per frame, or work queued from other "
                "threads will never run.");
        }
        RunLogged(callback);
        return;
    }
    ff::MainThread::Post([callback = std::move(callback)] { RunLogged(callback); });
}

void ThreadUtility::InvokeAwaitingCallbacks() {
    // Set before pumping, so a callback of this first pump that calls ExecuteOnMainThread does not
    // cause the warning.
    wasDispatched.store(true, std::memory_order_relaxed);
    ff::MainThread::Pump();
}

WorkerThread ThreadUtility::RunMethodInThread(std::string methodName,
                                              std::function<void()> targetMethod,
                                              std::function<void()> callback) {
    // The caller still gets a joinable handle, but the thread is not named and `callback` is not
    // run.
    if (!targetMethod) {
        return WorkerThread(
            std::thread([] { Log::Error("Target method passed to the thread is null"); }));
    }
    return Start(std::move(methodName), std::move(targetMethod), std::move(callback));
}

WorkerThread ThreadUtility::RunMethodInThreadAsync(std::string methodName,
                                                   std::function<std::future<void>()> targetMethod,
                                                   std::function<void()> callback) {
    if (!targetMethod) {
        return WorkerThread(
            std::thread([] { Log::Error("Target method passed to the thread is null"); }));
    }
    auto run = [targetMethod = std::move(targetMethod)] {
        std::future<void> task = targetMethod();
        // Waits on the worker thread, not the caller's. A future without a task behind it counts
        // as finished, since get must not be called on it.
        if (task.valid()) task.get();  // rethrows what the task stored, an abort included
    };
    return Start(std::move(methodName), std::move(run), std::move(callback));
}

}  // namespace Orvane
