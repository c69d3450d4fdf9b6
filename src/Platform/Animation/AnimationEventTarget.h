#pragma once
// Mix-in for components that answer clip events by name. An Animator calls the handlers of
// every component on its own object that derives from this:
//
//   class FigurePackage : public ff::Component, public ff::AnimationEventTarget {
//       void Awake() override {
//           RegisterAnimationEvent("SetIsOpenedStatusTrue", [this] { SetIsOpenedStatusTrue(); });
//       }
//   };
//
// Components receive events whether enabled or not, as a clip belongs to the object. The
// handlers live in the component, so they go away with it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Animation/AnimationClip.h"

namespace ff {

class AnimationEventTarget {
  public:
    virtual ~AnimationEventTarget() = default;

    // A second registration of the same name replaces the first.
    void RegisterAnimationEvent(std::string name, std::function<void()> handler);
    void RegisterAnimationEvent(std::string name,
                                std::function<void(const AnimationEvent&)> handler);
    void UnregisterAnimationEvent(std::string_view name);

    // Calls the handler for `event.functionName`; false when there is none.
    bool HandleAnimationEvent(const AnimationEvent& event);

  private:
    struct Entry {
        std::string name;
        std::function<void(const AnimationEvent&)> handler;
    };
    std::vector<Entry> handlers_;
};

}  // namespace ff
