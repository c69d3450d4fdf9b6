#pragma once
// A listener list that any thread may subscribe to or leave while another raises it: the
// framework's services hand out their events to callers on all threads. Raising calls a
// snapshot, outside the lock, so a listener may subscribe or unsubscribe inside its call.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "Platform/Engine/Event.h"

namespace Orvane {

template <class... Args>
class ConsentListeners {
  public:
    using Listener = std::function<void(Args...)>;

    [[nodiscard]] ff::Connection Subscribe(Listener listener) {
        std::lock_guard lock(state_->mutex);
        uint64_t id = ++state_->nextId;
        state_->slots.emplace_back(id, std::make_shared<Listener>(std::move(listener)));
        std::weak_ptr<State> weak = state_;
        return ff::Connection([weak, id] {
            if (auto state = weak.lock()) {
                std::lock_guard guard(state->mutex);
                std::erase_if(state->slots, [id](const auto& slot) { return slot.first == id; });
            }
        });
    }

    void Invoke(Args... args) const {
        std::vector<std::shared_ptr<Listener>> snapshot;
        {
            std::lock_guard lock(state_->mutex);
            for (auto& slot : state_->slots) snapshot.push_back(slot.second);
        }
        for (auto& listener : snapshot)
            if (*listener) (*listener)(args...);
    }

    [[nodiscard]] size_t ListenerCount() const {
        std::lock_guard lock(state_->mutex);
        return state_->slots.size();
    }

  private:
    struct State {
        std::mutex mutex;
        uint64_t nextId = 0;
        std::vector<std::pair<uint64_t, std::shared_ptr<Listener>>> slots;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace Orvane
