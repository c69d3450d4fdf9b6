/*
 * Drives a component's life-cycle calls and keeps them paired and unrepeated by means of a few
 * flags. The flags are set before the user's override runs, except destroyed_, so a nested call or
 * an exception cannot run the same step twice. Overrides run inside Guarded, which logs what they
 * throw and carries on. Routines are handed to the owner's scene, so owner_ must be set before
 * they are used.
 */
#include "Platform/Engine/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Scene.h"
#include "Platform/Engine/StackTrace.h"

namespace ff {
namespace {

// "Spinner" for ff::testing::Spinner: the class name reads well beside the object's name.
std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns memory from malloc, so the pointer must release it with free and not
    // delete. If demangling fails, the raw type name is used.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && name ? name.get() : type.name();
    size_t colon = full.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

}  // namespace

Component::~Component() = default;

Transform& Component::transform() const {
    return owner_->transform();
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    // Has to change before CallEnable, which does nothing while enabled_ is false. Enabling a
    // component on an inactive object makes no call here.
    enabled_ = value;
    owner_->scene().TouchStructure();
    if (!awoken_) return;  // its object was never active: nothing to tell yet
    if (value && owner_->activeInHierarchy())
        CallEnable();
    else if (!value)
        CallDisable();
}

template <class F>
void Component::Guarded(const char* call, F&& run) {
    try {
        run();
    } catch (...) {
        LogThrownFrom(call);
    }
}

void Component::LogThrownFrom(const char* call) const noexcept {
    try {
        // typeid on *this gives the derived class, so the log names the actual component. Building
        // the text can itself throw, and as this function is noexcept that must be caught here.
        std::string where = ShortTypeName(typeid(*this)) + "." + call;
        if (owner_) where += " on '" + owner_->name() + "'";
        internal::LogCurrentException(where);
    } catch (...) {
        internal::LogCurrentException(call);
    }
}

void Component::CallAwake() {
    if (awoken_ || destroyed_) return;
    // Set first, so Awake is not run again if it leads back here or throws.
    awoken_ = true;
    Guarded("Awake", [this] { Awake(); });
}

void Component::CallEnable() {
    // Checks the component's own state but not whether its object is active; that is up to the
    // caller.
    if (enabledCalled_ || destroyed_ || !enabled_) return;
    // Set before the call so that an OnEnable that disables its own component still gets its
    // OnDisable.
    enabledCalled_ = true;
    Guarded("OnEnable", [this] { OnEnable(); });
}

void Component::CallDisable() {
    // OnDisable runs only after a matching OnEnable, so repeated calls do nothing.
    if (!enabledCalled_) return;
    enabledCalled_ = false;
    Guarded("OnDisable", [this] { OnDisable(); });
}

void Component::CallStart() {
    // Unlike its neighbours this has no check of its own, so the caller must make sure it runs
    // once.
    started_ = true;
    Guarded("Start", [this] { Start(); });
}

// OnDisable first when enabled; OnDestroy only when it was awake.
void Component::CallDestroy() {
    if (destroyed_) return;
    CallDisable();
    if (awoken_) Guarded("OnDestroy", [this] { OnDestroy(); });
    // Set last, so it still reads false during OnDisable and OnDestroy. From here on CallAwake and
    // CallEnable do nothing.
    destroyed_ = true;
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return owner_->scene().StartRoutine(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    owner_->scene().StopRoutine(handle);
}

void Component::StopAllRoutines() {
    // Stops them by this component's Id, while StopRoutine ends a single one by its handle.
    owner_->scene().StopRoutinesOf(Id());
}

void Routine::promise_type::unhandled_exception() {
    // The exception is logged and not rethrown, so it does not reach whoever resumed the routine;
    // the flag is what records the failure.
    failed = true;
    internal::LogCurrentException("a routine");
}

}  // namespace ff
