#pragma once
// The state machine an Animator plays: parameters, states with clips, and transitions that
// fire on parameter conditions, triggers or the end of a state.
//
//   auto controller = std::make_shared<AnimatorController>("Package");
//   controller->AddFloat("SpeedMultiplier", 1.0f);
//   controller->AddTrigger("Jiggle");
//   controller->AddState("Idle", idleClip);
//   controller->AddState("Open", openClip).SpeedParameter("SpeedMultiplier");
//   controller->AddTransition("Idle", "Jiggle").WhenTrigger("Jiggle").Duration(0.1f);
//   controller->AddTransition("Jiggle", "Idle").ExitTime(1.0f);
//
// The first state added is the default one. Build it once, then share it read-only; each
// Animator keeps its own parameter values and play state.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Animation/AnimationClip.h"

namespace ff {

enum class AnimatorParameterType : uint8_t { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0;  // float value, int value, or 0/1 for bools and triggers
};

enum class ConditionMode : uint8_t {
    If,        // bool or trigger set
    IfNot,     // bool not set
    Greater,   // float or int above the threshold
    Less,      // float or int below the threshold
    Equals,    // int equal to the threshold
    NotEqual,  // int different from the threshold
};

struct AnimatorCondition {
    ConditionMode mode = ConditionMode::If;
    std::string parameter;
    float threshold = 0;
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // none: an empty state lasting 1 s
    float speed = 1;                            // playback speed factor; negative plays back
    std::string speedParameter;                 // float parameter multiplying `speed`; "" none

    AnimatorState& Speed(float value) {
        speed = value;
        return *this;
    }
    AnimatorState& SpeedParameter(std::string parameter) {
        speedParameter = std::move(parameter);
        return *this;
    }
};

struct AnimatorTransition {
    std::string from;  // "" = from any state
    std::string to;
    std::vector<AnimatorCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 1;  // normalised time of `from` at or after which the transition may fire
    float duration = 0;  // cross-fade, seconds
    bool canTransitionToSelf = false;  // any-state transitions only

    AnimatorTransition& When(ConditionMode mode, std::string parameter, float threshold = 0) {
        conditions.push_back({mode, std::move(parameter), threshold});
        return *this;
    }
    AnimatorTransition& WhenTrigger(std::string trigger) {
        return When(ConditionMode::If, std::move(trigger));
    }
    AnimatorTransition& ExitTime(float normalizedTime) {
        hasExitTime = true;
        exitTime = normalizedTime;
        return *this;
    }
    AnimatorTransition& Duration(float seconds) {
        duration = seconds;
        return *this;
    }
    AnimatorTransition& ToSelf(bool allowed = true) {
        canTransitionToSelf = allowed;
        return *this;
    }
};

class AnimatorController {
  public:
    explicit AnimatorController(std::string name = {}) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    void AddFloat(std::string name, float defaultValue = 0) {
        AddParameter({std::move(name), AnimatorParameterType::Float, defaultValue});
    }
    void AddInt(std::string name, int defaultValue = 0) {
        AddParameter(
            {std::move(name), AnimatorParameterType::Int, static_cast<float>(defaultValue)});
    }
    void AddBool(std::string name, bool defaultValue = false) {
        AddParameter({std::move(name), AnimatorParameterType::Bool, defaultValue ? 1.0f : 0.0f});
    }
    void AddTrigger(std::string name) {
        AddParameter({std::move(name), AnimatorParameterType::Trigger, 0});
    }
    void AddParameter(AnimatorParameter parameter);  // a second one of the same name replaces it

    // References stay valid while the controller lives (states and transitions never move).
    AnimatorState& AddState(std::string name, std::shared_ptr<const AnimationClip> clip = nullptr);
    AnimatorTransition& AddTransition(std::string from, std::string to);
    AnimatorTransition& AddAnyStateTransition(std::string to) {
        return AddTransition({}, std::move(to));
    }
    void SetDefaultState(std::string name) { defaultState_ = std::move(name); }

    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::deque<AnimatorState>& states() const { return states_; }
    const std::deque<AnimatorTransition>& transitions() const { return transitions_; }
    const std::string& defaultState() const;  // the first state when none was set

    int ParameterIndex(std::string_view name) const;  // -1 when absent
    int StateIndex(std::string_view name) const;      // -1 when absent

  private:
    std::string name_;
    std::vector<AnimatorParameter> parameters_;
    std::deque<AnimatorState> states_;
    std::deque<AnimatorTransition> transitions_;
    std::string defaultState_;
};

}  // namespace ff
