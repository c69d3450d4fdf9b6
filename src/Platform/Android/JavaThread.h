#pragma once
// A thread that stands for the Java side's own thread on the desktop: stand-ins answer
// asynchronous requests from it, after a delay, as the Java side would.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace ff::android {

class JavaThread {
  public:
    explicit JavaThread(std::string name);
    ~JavaThread();  // Stop()
    JavaThread(const JavaThread&) = delete;
    JavaThread& operator=(const JavaThread&) = delete;

    // Thread-safe. Jobs due at the same time run in the order they were posted.
    void Post(std::function<void()> job, std::chrono::milliseconds delay = {});

    // Drops what is still waiting, lets a running job finish and joins; later posts are
    // dropped. Safe to call more than once, and from a job (the thread then ends by itself).
    void Stop();

    [[nodiscard]] bool IsCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

  private:
    struct Queue;  // shared with the thread, so that it may outlive this object after Stop
    std::shared_ptr<Queue> queue_;
    std::thread thread_;
};

}  // namespace ff::android
