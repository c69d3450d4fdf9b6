#pragma once
// Plays an AnimatorController on its object: keeps the parameter values, the current state
// (and the next one during a cross-fade), writes the clips' curves to the objects below, and
// calls clip events on the object's AnimationEventTarget components.
//
// The animator advances in LateUpdate, after every Update of the frame, so parameters set
// in Update take effect in the same frame. `Advance` steps it by hand (tests, scrubbing).
//
// Time: each state has a play time in seconds that moves by frame time x animator speed x
// state speed x the state's speed parameter, and may run backwards. Normalised time is that
// time over the clip length, not wrapped or clamped: a clip that does not loop holds its
// last pose beyond 1 and its first pose below 0.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Platform/Animation/AnimationClip.h"
#include "Platform/Animation/AnimatorController.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"

namespace ff {

enum class AnimatorUpdateMode : uint8_t {
    Normal,        // game time: stops while the time scale is 0
    UnscaledTime,  // real time
};

struct AnimatorStateInfo {
    std::string name;  // empty when there is no such state (no controller, no transition)
    float normalizedTime = 0;
    float length = 0;  // seconds of one pass
    float speed = 0;   // current effective speed (animator x state x parameter)
    bool loop = false;
    bool IsName(std::string_view stateName) const { return !name.empty() && name == stateName; }
};

class Animator : public Component {
  public:
    // Resets the parameters to their defaults and restarts at the default state.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

    float speed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }  // 0 freezes; negative plays backwards
    AnimatorUpdateMode updateMode() const { return updateMode_; }
    void SetUpdateMode(AnimatorUpdateMode mode) { updateMode_ = mode; }

    // Parameters. An unknown name or a name of another type is logged and ignored.
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);  // stays set until a transition consumes it
    void ResetTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const;

    // Jumps to a state at once (cancelling a cross-fade); an unknown state is logged.
    void Play(std::string_view state, float normalizedTime = 0);
    // Blends from the current pose into `state` over `seconds`.
    void CrossFade(std::string_view state, float seconds);

    AnimatorStateInfo GetCurrentAnimatorStateInfo() const;
    AnimatorStateInfo GetNextAnimatorStateInfo() const;  // valid while IsInTransition()
    bool IsInTransition() const { return next_.state >= 0; }

    // One step of `deltaSeconds` (before the animator speed): time, events, transitions, pose.
    void Advance(float deltaSeconds);
    // Looks the animated objects up again (after children were renamed or replaced).
    void Rebind() { bindings_.clear(); }

  protected:
    void LateUpdate() override;

  private:
    struct Playback {
        int state = -1;
        double time = 0;           // seconds since the state began, scaled by its speeds
        bool justEntered = false;  // the entry instant still counts for events
    };
    struct Condition {
        ConditionMode mode;
        int parameter;
        float threshold;
    };
    struct Transition {
        int from;  // -1: any state
        int to;
        std::vector<Condition> conditions;
        const AnimatorTransition* source;
    };
    struct Snapshot {
        Vector3 vector;
        Quaternion rotation;
    };

    int FindParameter(std::string_view name, AnimatorParameterType type, const char* op) const;
    void ResolveTransitions();
    bool ConditionsHold(const Transition& t) const;
    void EvaluateTransitions();
    void Enter(Playback& playback, int state, double time);
    void BeginTransition(int state, float seconds);
    void AdvancePlayback(Playback& playback, double deltaSeconds);
    void ApplyPose();
    void DispatchEvents();

    const AnimatorState* StateAt(int index) const;
    double StateLength(int index) const;
    bool StateLoops(int index) const;
    float StateSpeed(int index) const;
    float SampleTime(const Playback& playback) const;
    AnimatorStateInfo InfoFor(const Playback& playback) const;
    GameObject* Resolve(const std::string& path);
    std::string OwnerName() const;

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<float> values_;  // per controller parameter
    std::vector<Transition> transitions_;
    float speed_ = 1;
    AnimatorUpdateMode updateMode_ = AnimatorUpdateMode::Normal;

    Playback current_;
    Playback next_;
    float transitionDuration_ = 0;
    float transitionElapsed_ = 0;
    std::vector<Snapshot> transitionStart_;  // per curve of the next state's clip

    std::unordered_map<std::string, Handle<GameObject>> bindings_;
    std::vector<const AnimationEvent*> pendingEvents_;
    std::vector<std::string> warnedEvents_;
};

}  // namespace ff
