#pragma once
// Timed routines: C++20 coroutines started on a component.
//
//   Routine Blink(GameObject* o) {
//       co_await WaitForSeconds{0.5f};   // game time: stops while timeScale is 0
//       o->SetActive(false);
//   }
//   StartRoutine(Blink(gameObject()));
//
// A routine runs at once up to its first wait. Waits on time, on the next frame and on a
// condition resume in the routine stage of a later frame (never the frame that asked, so a
// wait of 0 seconds still lasts into the next frame); end-of-frame waits resume after
// LateUpdate of the same frame. A routine ends as finished, failed (it threw; logged) or cancelled
// (stopped, or its object destroyed). Main thread only.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

#include "Platform/Engine/ObjectPool.h"

namespace ff {

enum class RoutineState {
    Running,
    Finished,   // ran to its end
    Failed,     // threw; the exception was logged
    Cancelled,  // stopped, or its owner was destroyed
};

enum class WaitKind : uint8_t {
    None,        // not waiting (runs on)
    GameTime,    // until Time::Time() >= until
    RealTime,    // until Time::RealtimeSinceStartup() >= until
    NextFrame,   // next frame's routine stage
    EndOfFrame,  // this frame, after LateUpdate
    Condition,   // until the predicate is true (checked each routine stage)
};

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double until = 0;
    uint64_t frame = 0;
    std::function<bool()> condition;
};

class Routine {
  public:
    struct promise_type {
        WaitRequest wait;
        bool failed = false;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Frames live beside their objects and go with them at a teardown.
        static void* operator new(std::size_t size) { return internal::ObjectPool::Allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            internal::ObjectPool::Free(frame, size);
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle Release() { return std::exchange(handle_, {}); }

  private:
    Handle handle_;
};

// Identifies a started routine; reads as not running once it ended.
struct RoutineHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool IsRunning() const;
    RoutineState State() const;  // Cancelled for an empty handle
};

namespace internal {
// Fills in the routine's wait request; the scheduler reads it after each resume.
struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(request); }
    void await_resume() const noexcept {}
};
double NowGameTime();
double NowRealTime();
uint64_t NowFrame();
}  // namespace internal

// Waits `seconds` of game time (scaled; frozen while timeScale is 0).
struct WaitForSeconds {
    float seconds;
    internal::WaitAwaiter operator co_await() const {
        return {{WaitKind::GameTime, internal::NowGameTime() + seconds, internal::NowFrame(), {}}};
    }
};
// Waits `seconds` of real time, also while the game clock is stopped.
struct WaitForSecondsRealtime {
    float seconds;
    internal::WaitAwaiter operator co_await() const {
        return {{WaitKind::RealTime, internal::NowRealTime() + seconds, internal::NowFrame(), {}}};
    }
};
struct NextFrame {
    internal::WaitAwaiter operator co_await() const {
        return {{WaitKind::NextFrame, 0, internal::NowFrame(), {}}};
    }
};
struct WaitForEndOfFrame {
    internal::WaitAwaiter operator co_await() const {
        return {{WaitKind::EndOfFrame, 0, internal::NowFrame(), {}}};
    }
};
struct WaitUntil {
    std::function<bool()> condition;
    internal::WaitAwaiter operator co_await() const {
        return {{WaitKind::Condition, 0, internal::NowFrame(), condition}};
    }
};

}  // namespace ff
