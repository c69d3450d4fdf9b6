/*
 * Keeps a list of named handlers and runs the one whose name matches a clip event. Names are
 * unique because registering looks for an existing entry first, so the search can stop at the
 * first match.
 */
#include "Platform/Animation/AnimationEventTarget.h"

#include <algorithm>

namespace ff {

void AnimationEventTarget::RegisterAnimationEvent(std::string name, std::function<void()> handler) {
    // Wraps the handler to drop the event argument, so both overloads share one list.
    RegisterAnimationEvent(std::move(name),
                           [handler = std::move(handler)](const AnimationEvent&) { handler(); });
}

void AnimationEventTarget::RegisterAnimationEvent(
    std::string name, std::function<void(const AnimationEvent&)> handler) {
    for (auto& entry : handlers_) {
        if (entry.name == name) {
            entry.handler = std::move(handler);
            return;
        }
    }
    handlers_.push_back({std::move(name), std::move(handler)});
}

void AnimationEventTarget::UnregisterAnimationEvent(std::string_view name) {
    std::erase_if(handlers_, [name](const Entry& e) { return e.name == name; });
}

bool AnimationEventTarget::HandleAnimationEvent(const AnimationEvent& event) {
    for (auto& entry : handlers_) {
        if (entry.name != event.functionName) continue;
        // Copied: the handler may register or unregister events while it runs.
        auto handler = entry.handler;
        // An empty handler is skipped, yet the event still counts as handled.
        if (handler) handler(event);
        return true;
    }
    return false;
}

}  // namespace ff
