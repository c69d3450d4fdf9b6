/*
 * Steps a state machine and writes the resulting pose to the transforms of its object and the
 * objects below it. SetController turns the controller's names into indexes once; after that each
 * step works on `current_`, `next_` and `values_`, which is ordered like the controller's
 * parameter list. Advance moves the play times and collects events, ends a finished cross-fade,
 * tests transitions, writes the pose and calls the event handlers last. Play, CrossFade and fired
 * transitions change only the playbacks; the transforms follow when the next pose is written.
 */
#include "Platform/Animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "Platform/Animation/AnimationEventTarget.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/Transform.h"

namespace ff {

namespace {

const char* TypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from a number.
    return "?";
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Set-up and parameters
// ---------------------------------------------------------------------------------------

std::string Animator::OwnerName() const {
    // Log messages can be built even while there is no object to name.
    return gameObject() ? gameObject()->name() : "?";
}

// Copies the defaults in parameter order, so index i in `values_` belongs to parameter i of the
// controller. With null, Advance returns at once. The objects found so far stay in `bindings_`,
// since they depend on the children and not on the controller.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    values_.clear();
    current_ = {};
    next_ = {};
    pendingEvents_.clear();
    if (!controller_) return;
    for (const auto& p : controller_->parameters()) values_.push_back(p.defaultValue);
    ResolveTransitions();
}

// Replaces names by indexes so that the tests in each step need no string search. An entry keeps a
// pointer to its AnimatorTransition inside the controller, so the list may be used only while
// `controller_` is the one it was built from.
void Animator::ResolveTransitions() {
    transitions_.clear();
    std::vector<Transition> fromAny, fromState;
    for (const auto& t : controller_->transitions()) {
        Transition resolved{t.from.empty() ? -1 : controller_->StateIndex(t.from),
                            controller_->StateIndex(t.to),
                            {},
                            &t};
        // An unknown `from` also resolves to -1, the mark for any state. It has to be rejected
        // here, or a misspelt state name would let the transition fire from everywhere.
        bool valid = resolved.to >= 0 && (t.from.empty() || resolved.from >= 0);
        for (const auto& c : t.conditions) {
            int p = controller_->ParameterIndex(c.parameter);
            if (p < 0) valid = false;
            // The -1 of an unknown parameter may be stored for now: `valid` is already false, so
            // the whole transition is dropped below.
            resolved.conditions.push_back({c.mode, p, c.threshold});
        }
        // Without a condition or an exit time it would fire every frame.
        if (t.conditions.empty() && !t.hasExitTime) valid = false;
        if (!valid) {
            Debug::LogError("Animator on '" + OwnerName() + "': transition '" + t.from + "' -> '" +
                            t.to + "' of controller '" + controller_->name() +
                            "' names an unknown state or parameter, or has no condition; ignored");
            continue;
        }
        (resolved.from < 0 ? fromAny : fromState).push_back(std::move(resolved));
    }
    // Any-state transitions are checked first, as they interrupt whatever plays.
    transitions_ = std::move(fromAny);
    // Order is priority, because EvaluateTransitions takes the first match. Within each group the
    // controller's own order is kept.
    transitions_.insert(transitions_.end(), fromState.begin(), fromState.end());
}

// Returns -1 after logging when there is no controller, the name is unknown or the type differs;
// `op` is the public method shown in the message. Callers then skip the write or return zero.
int Animator::FindParameter(std::string_view name, AnimatorParameterType type,
                            const char* op) const {
    int index = controller_ ? controller_->ParameterIndex(name) : -1;
    if (index < 0) {
        Debug::LogWarning("Animator on '" + OwnerName() + "': " + op + ": parameter '" +
                          std::string(name) + "' does not exist");
        return -1;
    }
    auto actual = controller_->parameters()[static_cast<size_t>(index)].type;
    if (actual != type) {
        Debug::LogWarning("Animator on '" + OwnerName() + "': " + op + ": parameter '" +
                          std::string(name) + "' is a " + TypeName(actual) + ", not a " +
                          TypeName(type));
        return -1;
    }
    return index;
}

void Animator::SetFloat(std::string_view name, float value) {
    int i = FindParameter(name, AnimatorParameterType::Float, "SetFloat");
    if (i >= 0) values_[static_cast<size_t>(i)] = value;
}

float Animator::GetFloat(std::string_view name) const {
    int i = FindParameter(name, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? values_[static_cast<size_t>(i)] : 0.0f;
}

// All parameter types share one float array. Whole numbers up to 16,777,216 are held exactly in
// it.
void Animator::SetInteger(std::string_view name, int value) {
    int i = FindParameter(name, AnimatorParameterType::Int, "SetInteger");
    if (i >= 0) values_[static_cast<size_t>(i)] = static_cast<float>(value);
}

int Animator::GetInteger(std::string_view name) const {
    int i = FindParameter(name, AnimatorParameterType::Int, "GetInteger");
    return i >= 0 ? static_cast<int>(values_[static_cast<size_t>(i)]) : 0;
}

void Animator::SetBool(std::string_view name, bool value) {
    int i = FindParameter(name, AnimatorParameterType::Bool, "SetBool");
    if (i >= 0) values_[static_cast<size_t>(i)] = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(std::string_view name) const {
    int i = FindParameter(name, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && values_[static_cast<size_t>(i)] != 0;
}

void Animator::SetTrigger(std::string_view name) {
    int i = FindParameter(name, AnimatorParameterType::Trigger, "SetTrigger");
    if (i >= 0) values_[static_cast<size_t>(i)] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
    int i = FindParameter(name, AnimatorParameterType::Trigger, "ResetTrigger");
    if (i >= 0) values_[static_cast<size_t>(i)] = 0;
}

// Checks the name only and logs nothing, so a setter may still refuse the parameter because of its
// type.
bool Animator::HasParameter(std::string_view name) const {
    return controller_ && controller_->ParameterIndex(name) >= 0;
}

// ---------------------------------------------------------------------------------------
// States
// ---------------------------------------------------------------------------------------

const AnimatorState* Animator::StateAt(int index) const {
    // The range check lets callers pass the -1 of an idle playback and get null back.
    if (!controller_ || index < 0 || static_cast<size_t>(index) >= controller_->states().size())
        return nullptr;
    return &controller_->states()[static_cast<size_t>(index)];
}

// An empty state, or a clip of no length, lasts one second so that exit times still work.
double Animator::StateLength(int index) const {
    const AnimatorState* s = StateAt(index);
    float len = s && s->clip ? s->clip->length() : 0.0f;
    return len > 0 ? len : 1.0;
}

// A looping clip of no length counts as not looping, since the one second that StateLength reports
// for it is no real cycle to wrap on.
bool Animator::StateLoops(int index) const {
    const AnimatorState* s = StateAt(index);
    return s && s->clip && s->clip->isLooping() && s->clip->length() > 0;
}

// The parameter is read on each call, so a new value counts from the next step. Speed 2 with a
// parameter value of -0.5 gives -1, which is backwards at the normal rate. An unknown parameter
// name leaves the state's own speed.
float Animator::StateSpeed(int index) const {
    const AnimatorState* s = StateAt(index);
    if (!s) return 0;
    float speed = s->speed;
    if (!s->speedParameter.empty()) {
        int p = controller_->ParameterIndex(s->speedParameter);
        if (p >= 0) speed *= values_[static_cast<size_t>(p)];
    }
    return speed;
}

// Maps the unbounded play time into the clip. `fmod` keeps the sign of the time, so a loop running
// backwards needs the length added: in a 2 s loop, 4.5 becomes 0.5 and -0.5 becomes 1.5. Without
// looping, the same times become 2 and 0.
float Animator::SampleTime(const Playback& p) const {
    double len = StateLength(p.state);
    if (StateLoops(p.state)) {
        double t = std::fmod(p.time, len);
        return static_cast<float>(t < 0 ? t + len : t);
    }
    return static_cast<float>(std::clamp(p.time, 0.0, len));
}

AnimatorStateInfo Animator::InfoFor(const Playback& p) const {
    AnimatorStateInfo info;
    const AnimatorState* s = StateAt(p.state);
    if (!s) return info;
    double len = StateLength(p.state);
    info.name = s->name;
    info.length = static_cast<float>(len);
    // Whole passes stay in the number: 5 s into a 2 s loop gives 2.5, the middle of the third
    // pass.
    info.normalizedTime = static_cast<float>(p.time / len);
    info.speed = speed_ * StateSpeed(p.state);
    info.loop = StateLoops(p.state);
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo() const {
    if (current_.state < 0 && controller_) {
        // Not advanced yet: report the state it will start in.
        Playback start{controller_->StateIndex(controller_->defaultState()), 0, true};
        return InfoFor(start);
    }
    return InfoFor(current_);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo() const {
    return InfoFor(next_);
}

// `justEntered` stays set until the first AdvancePlayback, so that an event right at the entry
// time can still be collected.
void Animator::Enter(Playback& playback, int state, double time) {
    playback.state = state;
    playback.time = time;
    playback.justEntered = true;
}

void Animator::Play(std::string_view state, float normalizedTime) {
    int index = controller_ ? controller_->StateIndex(state) : -1;
    if (index < 0) {
        Debug::LogWarning("Animator on '" + OwnerName() + "': Play: state '" + std::string(state) +
                          "' does not exist");
        return;
    }
    // A cross-fade left in `next_` would go on blending and finally replace the state chosen here.
    next_ = {};
    // Normalised time becomes seconds: 0.25 in a 2 s clip starts at 0.5 s. In an empty state it
    // starts at 0.25 s.
    Enter(current_, index, normalizedTime * StateLength(index));
}

void Animator::CrossFade(std::string_view state, float seconds) {
    int index = controller_ ? controller_->StateIndex(state) : -1;
    if (index < 0) {
        Debug::LogWarning("Animator on '" + OwnerName() + "': CrossFade: state '" +
                          std::string(state) + "' does not exist");
        return;
    }
    // Before the first step there is no state to fade from, and a fade without duration has
    // nothing to blend, so both become a jump.
    if (current_.state < 0 || seconds <= 0) {
        Play(state);
        return;
    }
    BeginTransition(index, seconds);
}

// Shared by CrossFade and EvaluateTransitions. If CrossFade calls it during another fade, the old
// `next_` is replaced while `current_` stays the source.
void Animator::BeginTransition(int state, float seconds) {
    if (seconds <= 0) {
        next_ = {};
        Enter(current_, state, 0);
        return;
    }
    // Setting `next_` is what makes IsInTransition() true. `seconds` is above zero here, which
    // ApplyPose relies on when it divides by the duration.
    Enter(next_, state, 0);
    transitionDuration_ = seconds;
    transitionElapsed_ = 0;
    // Properties only the next clip drives blend from where they are now.
    transitionStart_.clear();
    const AnimatorState* s = StateAt(state);
    if (!s || !s->clip) return;
    for (const auto& curve : s->clip->curves()) {
        Snapshot snap{};
        if (GameObject* target = Resolve(curve.path())) {
            const Transform& t = target->transform();
            switch (curve.property()) {
                case AnimatedProperty::LocalPosition:
                    snap.vector = t.localPosition();
                    break;
                case AnimatedProperty::LocalScale:
                    snap.vector = t.localScale();
                    break;
                case AnimatedProperty::LocalRotation:
                    snap.rotation = t.localRotation();
                    break;
            }
        }
        // Pushed even when the object was not found, because ApplyPose looks snapshots up by curve
        // index and a gap would shift all later ones.
        transitionStart_.push_back(snap);
    }
}

// ---------------------------------------------------------------------------------------
// Transitions
// ---------------------------------------------------------------------------------------

bool Animator::ConditionsHold(const Transition& t) const {
    // An empty list holds, which lets a transition with only an exit time fire. The parameter
    // indexes need no check, as ResolveTransitions dropped transitions with unknown ones.
    for (const auto& c : t.conditions) {
        float v = values_[static_cast<size_t>(c.parameter)];
        bool holds = false;
        switch (c.mode) {
            case ConditionMode::If:
                holds = v != 0;
                break;
            case ConditionMode::IfNot:
                holds = v == 0;
                break;
            case ConditionMode::Greater:
                holds = v > c.threshold;
                break;
            case ConditionMode::Less:
                holds = v < c.threshold;
                break;
            case ConditionMode::Equals:
                holds = v == c.threshold;
                break;
            case ConditionMode::NotEqual:
                holds = v != c.threshold;
                break;
        }
        if (!holds) return false;
    }
    return true;
}

// Starts at most one transition per step, the first in the list that passes every test.
void Animator::EvaluateTransitions() {
    const double normalized = current_.time / StateLength(current_.state);
    for (const auto& t : transitions_) {
        if (t.from >= 0 && t.from != current_.state) continue;
        // Without this test, an any-state transition whose condition stays true would restart its
        // own target again and again.
        if (t.from < 0 && t.to == current_.state && !t.source->canTransitionToSelf) continue;
        // The time compared is not wrapped, so on a loop an exit time of 0.8 is met at 0.8 and
        // stays met at 1.3; it does not wait for 0.8 of the following pass.
        if (t.source->hasExitTime && normalized < t.source->exitTime) continue;
        if (!ConditionsHold(t)) continue;
        // The transition uses up the triggers it tested.
        for (const auto& c : t.conditions) {
            // Triggers are cleared only after the whole transition has passed, so one whose
            // companion conditions fail stays set for a later step. Bools, ints and floats keep
            // their values.
            if (controller_->parameters()[static_cast<size_t>(c.parameter)].type ==
                AnimatorParameterType::Trigger)
                values_[static_cast<size_t>(c.parameter)] = 0;
        }
        BeginTransition(t.to, t.source->duration);
        return;
    }
}

// ---------------------------------------------------------------------------------------
// The step
// ---------------------------------------------------------------------------------------

void Animator::LateUpdate() {
    Advance(updateMode_ == AnimatorUpdateMode::UnscaledTime ? Time::UnscaledDeltaTime()
                                                            : Time::DeltaTime());
}

// Hands CollectEvents the old and the new time, so that a long step is searched as one span. The
// new time is the smaller one when the state runs backwards.
void Animator::AdvancePlayback(Playback& p, double deltaSeconds) {
    const double from = p.time;
    // `deltaSeconds` already contains the animator speed, so only the state's factor is added: 0.1
    // s at state speed 2 moves the time by 0.2 s.
    p.time += deltaSeconds * StateSpeed(p.state);
    const AnimatorState* s = StateAt(p.state);
    if (s && s->clip) s->clip->CollectEvents(from, p.time, p.justEntered, pendingEvents_);
    p.justEntered = false;
}

void Animator::Advance(float deltaSeconds) {
    if (!controller_ || controller_->states().empty()) return;
    // Keep the clips alive while handlers run: a handler may swap the controller.
    auto keepAlive = controller_;
    // The first step after SetController enters the default state, unless Play chose one before.
    // An unknown default name falls back to state 0, which exists because of the check above.
    if (current_.state < 0) {
        int start = controller_->StateIndex(controller_->defaultState());
        Enter(current_, start < 0 ? 0 : start, 0);
    }
    const double step = static_cast<double>(deltaSeconds) * speed_;
    pendingEvents_.clear();
    AdvancePlayback(current_, step);
    if (IsInTransition()) {
        AdvancePlayback(next_, step);
        // The absolute value lets a fade finish while the animator plays backwards: at speed -1,
        // two steps of 0.25 s complete a fade of 0.5 s. State speeds do not change how long a fade
        // lasts.
        transitionElapsed_ += static_cast<float>(std::fabs(step));
        if (transitionElapsed_ >= transitionDuration_) {
            // The new state takes over with the time it has already played during the fade, so it
            // does not start again.
            current_ = next_;
            next_ = {};
        }
    }
    // Asked afresh, so a fade that ended just above can be followed by another transition in the
    // same step. While a fade runs no transition is tested, and a trigger set meanwhile waits.
    if (!IsInTransition()) EvaluateTransitions();
    // The pose comes before the events, so handlers see this step's transforms. A Play or
    // CrossFade they call shows in the next pose.
    ApplyPose();
    DispatchEvents();
}

// Finds an animated object by its path of child names and remembers it until Rebind. An empty path
// means the animator's own object. If a remembered object is gone, the path is walked again.
GameObject* Animator::Resolve(const std::string& path) {
    auto it = bindings_.find(path);
    if (it != bindings_.end()) {
        if (GameObject* target = it->second.Get()) return target;
        if (it->second.Id().index == 0) return nullptr;  // looked up before: not there
    }
    GameObject* target = gameObject();
    size_t start = 0;
    // For "Body/Lid" the first round takes characters 0 to 3 and moves `start` to 5; the second
    // takes "Lid" and moves it to 9, past the end. A missing child ends the walk with null.
    while (target && start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        target = target->FindChild(std::string_view(path).substr(start, end - start));
        start = end + 1;
    }
    // A miss is stored as well, so a path without an object is not searched again in each step. A
    // child added later is found only after Rebind.
    bindings_[path] = Handle<GameObject>(target);
    return target;
}

// A property driven by the current clip alone is written unblended, even during a fade. One driven
// by both clips blends between their samples, and one driven by the next clip alone blends from
// its snapshot.
void Animator::ApplyPose() {
    const AnimatorState* a = StateAt(current_.state);
    const AnimatorState* b = IsInTransition() ? StateAt(next_.state) : nullptr;
    const AnimationClip* clipA = a ? a->clip.get() : nullptr;
    // A next state without a clip leaves this null, so the current clip keeps its full weight
    // until the fade ends.
    const AnimationClip* clipB = b ? b->clip.get() : nullptr;
    const float ta = SampleTime(current_);
    const float tb = clipB ? SampleTime(next_) : 0.0f;
    // The weight of the next clip: 0.1 s into a fade of 0.4 s gives 0.25.
    const float w = clipB ? Clamp01(transitionElapsed_ / transitionDuration_) : 0.0f;

    if (clipA) {
        for (const auto& curve : clipA->curves()) {
            if (clipB && clipB->FindCurve(curve.path(), curve.property()))
                continue;  // blended below
            GameObject* target = Resolve(curve.path());
            if (!target) continue;
            Transform& t = target->transform();
            switch (curve.property()) {
                case AnimatedProperty::LocalPosition:
                    t.SetLocalPosition(curve.SampleVector(ta));
                    break;
                case AnimatedProperty::LocalScale:
                    t.SetLocalScale(curve.SampleVector(ta));
                    break;
                case AnimatedProperty::LocalRotation:
                    t.SetLocalRotation(curve.SampleRotation(ta));
                    break;
            }
        }
    }
    // If the current state has no clip either, nothing was written and the transforms keep their
    // last values.
    if (!clipB) return;
    const auto& curvesB = clipB->curves();
    for (size_t i = 0; i < curvesB.size(); ++i) {
        const TransformCurve& curve = curvesB[i];
        GameObject* target = Resolve(curve.path());
        if (!target) continue;
        // Null when the current clip does not drive this property; the snapshot taken in
        // BeginTransition is then the starting point.
        const TransformCurve* from =
            clipA ? clipA->FindCurve(curve.path(), curve.property()) : nullptr;
        const Snapshot start = i < transitionStart_.size() ? transitionStart_[i] : Snapshot{};
        Transform& t = target->transform();
        if (curve.property() == AnimatedProperty::LocalRotation) {
            Quaternion qa = from ? from->SampleRotation(ta) : start.rotation;
            t.SetLocalRotation(Quaternion::Slerp(qa, curve.SampleRotation(tb), w));
        } else {
            Vector3 va = from ? from->SampleVector(ta) : start.vector;
            // With x going from 2 to 6 and a weight of 0.25, the object is placed at 3.
            Vector3 v = Vector3::Lerp(va, curve.SampleVector(tb), w);
            if (curve.property() == AnimatedProperty::LocalPosition)
                t.SetLocalPosition(v);
            else
                t.SetLocalScale(v);
        }
    }
}

void Animator::DispatchEvents() {
    if (pendingEvents_.empty()) return;
    // Handlers may start other animations; work on a copy of this step's list.
    std::vector<const AnimationEvent*> events;
    events.swap(pendingEvents_);
    auto keepAlive = controller_;
    for (const AnimationEvent* event : events) {
        bool handled = false;
        // Snapshot of the component list: a handler may add components.
        std::vector<AnimationEventTarget*> targets;
        for (const auto& c : gameObject()->components())
            if (auto* target = dynamic_cast<AnimationEventTarget*>(c.get()))
                targets.push_back(target);
        // `|=` does not short-circuit, so every target gets the event even after one has handled
        // it.
        for (AnimationEventTarget* target : targets)
            handled |= target->HandleAnimationEvent(*event);
        // Warns once per function name, as an event in a looping clip would otherwise fill the log
        // on each pass.
        if (!handled && std::find(warnedEvents_.begin(), warnedEvents_.end(),
                                  event->functionName) == warnedEvents_.end()) {
            warnedEvents_.push_back(event->functionName);
            Debug::LogWarning("Animator on '" + OwnerName() + "': event '" + event->functionName +
                              "' has no receiver");
        }
    }
    // The old buffer goes back only if the list is still empty; entries added meanwhile must not
    // be swapped away.
    if (pendingEvents_.empty()) {
        events.clear();
        pendingEvents_.swap(events);  // keep the capacity
    }
}

}  // namespace ff
