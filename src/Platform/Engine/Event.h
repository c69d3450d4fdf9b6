#pragma once
// Multicast listener lists with scoped connections.
//
// `Event<Args...>::Subscribe` returns a `Connection` that unsubscribes itself when it goes
// out of scope (or on `Disconnect`). `Invoke` may be called while listeners subscribe or
// unsubscribe: removals take effect at once, additions from the next `Invoke` on.
// Not thread-safe: events belong to the thread that owns the object (the main thread).

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ff {

class Connection {
  public:
    Connection() = default;
    explicit Connection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
    Connection(Connection&& other) noexcept : disconnect_(std::exchange(other.disconnect_, {})) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            disconnect_ = std::exchange(other.disconnect_, {});
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }

    void Disconnect() {
        if (disconnect_) std::exchange(disconnect_, {})();
    }
    // Keeps the subscription for the lifetime of the event.
    void Release() { disconnect_ = {}; }
    [[nodiscard]] bool IsConnected() const { return static_cast<bool>(disconnect_); }

  private:
    std::function<void()> disconnect_;
};

template <class... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;

    Event() : state_(std::make_shared<State>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // The returned connection must be kept; dropping it unsubscribes at once.
    [[nodiscard]] Connection Subscribe(Listener listener) {
        uint64_t id = ++state_->nextId;
        state_->slots.push_back({id, std::make_shared<Listener>(std::move(listener))});
        std::weak_ptr<State> weak = state_;
        return Connection([weak, id] {
            if (auto state = weak.lock()) state->Remove(id);
        });
    }

    // For listeners that live as long as the event itself (scene wiring, `+=` in scene data).
    void AddListener(Listener listener) { Subscribe(std::move(listener)).Release(); }

    void RemoveAllListeners() { state_->slots.clear(); }

    void Invoke(Args... args) const {
        // Walk a snapshot of ids so that listeners may change the list while we call them.
        // Ids only grow: a slot above the last id at the start was added inside this walk
        // (a listener that swaps itself for a new one), and waits for the next Invoke.
        auto state = state_;
        const uint64_t lastId = state->nextId;
        size_t count = state->slots.size();
        for (size_t i = 0; i < count && i < state->slots.size(); ++i) {
            uint64_t id = state->slots[i].id;
            if (id > lastId) break;
            auto listener = state->slots[i].listener;  // kept alive: the slot may go away inside
            if (*listener) (*listener)(args...);
            // Re-find position if listeners were removed before us.
            if (i < state->slots.size() && state->slots[i].id != id) i = state->IndexAfter(id) - 1;
        }
    }
    void operator()(Args... args) const { Invoke(args...); }

    [[nodiscard]] size_t ListenerCount() const { return state_->slots.size(); }

  private:
    struct Slot {
        uint64_t id;
        std::shared_ptr<Listener> listener;
    };
    struct State {
        std::vector<Slot> slots;
        uint64_t nextId = 0;
        void Remove(uint64_t id) {
            std::erase_if(slots, [id](const Slot& s) { return s.id == id; });
        }
        // Index of the first slot whose id is above `id` (ids only grow).
        size_t IndexAfter(uint64_t id) const {
            size_t i = 0;
            while (i < slots.size() && slots[i].id <= id) ++i;
            return i;
        }
    };
    std::shared_ptr<State> state_;
};

}  // namespace ff
