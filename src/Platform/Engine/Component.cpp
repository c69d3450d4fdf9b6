#include "Platform/Engine/Component.h"

#include <exception>
#include <string>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Scene.h"

namespace ff {

Component::~Component() = default;

Transform& Component::transform() const {
    return owner_->transform();
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (!awoken_) return;  // its object was never active: nothing to tell yet
    if (value && owner_->activeInHierarchy())
        CallEnable();
    else if (!value)
        CallDisable();
}

void Component::CallAwake() {
    if (awoken_ || destroyed_) return;
    awoken_ = true;
    Awake();
}

void Component::CallEnable() {
    if (enabledCalled_ || destroyed_ || !enabled_) return;
    enabledCalled_ = true;
    OnEnable();
}

void Component::CallDisable() {
    if (!enabledCalled_) return;
    enabledCalled_ = false;
    OnDisable();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return owner_->scene().StartRoutine(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    owner_->scene().StopRoutine(handle);
}

void Component::StopAllRoutines() {
    owner_->scene().StopRoutinesOf(Id());
}

void Routine::promise_type::unhandled_exception() {
    failed = true;
    try {
        throw;
    } catch (const std::exception& e) {
        Debug::LogException(std::string("routine threw: ") + e.what());
    } catch (...) {
        Debug::LogException("routine threw a non-standard exception");
    }
}

}  // namespace ff
