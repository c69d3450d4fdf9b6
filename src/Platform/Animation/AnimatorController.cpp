/*
 * Stores the parameters, states and transitions of a state machine and finds them by name. Lookups
 * return list positions, which an Animator keeps as its keys, so parameters and states must be
 * complete before one starts to play.
 */
#include "Platform/Animation/AnimatorController.h"

namespace ff {

void AnimatorController::AddParameter(AnimatorParameter parameter) {
    int index = ParameterIndex(parameter.name);
    // Replacing in place keeps the parameter's index and those of all others.
    if (index >= 0)
        parameters_[static_cast<size_t>(index)] = std::move(parameter);
    else
        parameters_.push_back(std::move(parameter));
}

AnimatorState& AnimatorController::AddState(std::string name,
                                            std::shared_ptr<const AnimationClip> clip) {
    AnimatorState state;
    state.name = std::move(name);
    state.clip = std::move(clip);
    return states_.emplace_back(std::move(state));
}

AnimatorTransition& AnimatorController::AddTransition(std::string from, std::string to) {
    AnimatorTransition transition;
    transition.from = std::move(from);
    transition.to = std::move(to);
    return transitions_.emplace_back(std::move(transition));
}

const std::string& AnimatorController::defaultState() const {
    // Gives the returned reference something lasting to point to when there are no states.
    static const std::string none;
    if (!defaultState_.empty()) return defaultState_;
    return states_.empty() ? none : states_.front().name;
}

int AnimatorController::ParameterIndex(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return static_cast<int>(i);
    return -1;
}

// If two states share a name, the first one added is found.
int AnimatorController::StateIndex(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace ff
