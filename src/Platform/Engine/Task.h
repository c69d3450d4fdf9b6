#pragma once
// The result of an asynchronous operation (a consent ask, an identifier request, an HTTP
// request, ...).
//
// Completion thread: whoever produces the result calls `TaskSource::SetResult` on any
// thread; every continuation (`Then`) and every routine awaiting the task runs on the main
// thread, from the main-thread queue or the routine stage, never on the producer's thread.

#include <coroutine>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Platform/Engine/MainThread.h"
#include "Platform/Engine/Routine.h"

namespace ff {

template <class T>
class Task {
  public:
    struct State {
        std::mutex mutex;
        std::optional<T> value;
        std::vector<std::function<void(const T&)>> continuations;
    };

    Task() : state_(std::make_shared<State>()) {}
    explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}

    [[nodiscard]] bool IsDone() const {
        std::lock_guard lock(state_->mutex);
        return state_->value.has_value();
    }
    // Valid once IsDone() is true.
    [[nodiscard]] const T& Result() const { return *state_->value; }

    // Runs `continuation` on the main thread once the result is there (next pump if it
    // already is).
    void Then(std::function<void(const T&)> continuation) const {
        std::unique_lock lock(state_->mutex);
        if (state_->value) {
            lock.unlock();
            auto state = state_;
            MainThread::Post(
                [state, continuation = std::move(continuation)] { continuation(*state->value); });
            return;
        }
        state_->continuations.push_back(std::move(continuation));
    }

    // `co_await task` inside a routine resumes in the routine stage after completion.
    internal::WaitAwaiter operator co_await() const {
        auto state = state_;
        return {{WaitKind::Condition, 0, internal::NowFrame(), [state] {
                     std::lock_guard lock(state->mutex);
                     return state->value.has_value();
                 }}};
    }

    static Task FromResult(T value) {
        auto state = std::make_shared<State>();
        state->value = std::move(value);
        return Task(state);
    }

  private:
    std::shared_ptr<State> state_;
};

template <class T>
class TaskSource {
  public:
    Task<T> GetTask() const { return Task<T>(state_); }

    // Thread-safe; only the first result counts. Returns false when one was already set.
    bool SetResult(T value) const {
        std::vector<std::function<void(const T&)>> continuations;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->value) return false;
            state_->value = std::move(value);
            continuations.swap(state_->continuations);
        }
        if (!continuations.empty()) {
            auto state = state_;
            MainThread::Post([state, continuations = std::move(continuations)] {
                for (auto& c : continuations) c(*state->value);
            });
        }
        return true;
    }

  private:
    std::shared_ptr<typename Task<T>::State> state_ = std::make_shared<typename Task<T>::State>();
};

}  // namespace ff
