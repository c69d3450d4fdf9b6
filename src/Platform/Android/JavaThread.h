#pragma once
// A thread that stands for the Java side's own thread on the desktop: stand-ins answer
// asynchronous requests from it, after a delay, as the Java side would.
//
// Its clock is the engine's real-time clock, not the wall clock. The clock moves only when
// the frame loop calls AdvanceClock (once a frame by the unscaled frame time: real time in a
// window, fixed steps headless), and a job runs at the first advance that reaches its due
// time. AdvanceClock waits until the due jobs have run, so what they post to the main thread
// is pumped in that same frame: a seeded headless run gets every answer in the same frame on
// every run and every machine.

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

    // Thread-safe. The job is due at Now() + delay and never runs inline: even without a
    // delay it waits for the next AdvanceClock. Jobs due at the same time run in the order
    // they were posted; a job may post more (due within the same advance, it runs in it).
    void Post(std::function<void()> job, std::chrono::milliseconds delay = {});

    // Moves the clock on by `seconds` and returns once every job due by then has run (on this
    // object's thread). Called by the frame loop; tests call it to let answers arrive. From a
    // job of this thread it only moves the clock.
    void AdvanceClock(double seconds);
    [[nodiscard]] double Now() const;  // seconds of the clock since this thread started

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
