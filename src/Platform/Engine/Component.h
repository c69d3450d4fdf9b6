#pragma once
// Base of all behaviour attached to a game object.
//
// Life cycle (each call at most once unless noted):
//   Awake      when the component is added to an active object, or when its object first
//              becomes active in the hierarchy;
//   OnEnable   each time it becomes enabled and its object active in the hierarchy;
//   Start      before its first Update, in the first frame in which it is active;
//   Update / LateUpdate / FixedUpdate   every frame (fixed step) while active;
//   OnDisable  each time it stops being enabled or active (and before OnDestroy);
//   OnDestroy  when its object or itself is destroyed (end of frame), if it was awake.

#include <concepts>
#include <cstdint>
#include <functional>
#include <vector>

#include "Platform/Engine/Object.h"
#include "Platform/Engine/Routine.h"

namespace ff {

class GameObject;
class Transform;

class Component : public Object {
  public:
    ~Component() override;

    GameObject* gameObject() const { return owner_; }  // never null while the component lives
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Runs `routine` at once up to its first wait; it ends with this component's object.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

  protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The scene calls these only on components that override them: the base marks its
    // component as having nothing to do in that pass, so an override never calls the base.
    virtual void Update() { noUpdate_ = true; }
    virtual void LateUpdate() { noLateUpdate_ = true; }
    virtual void FixedUpdate() { noFixedUpdate_ = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

  private:
    friend class GameObject;
    friend class Scene;

    // Each life-cycle call is guarded: an exception from it is logged with its stack and
    // the frame goes on.
    void CallAwake();
    void CallEnable();
    void CallDisable();
    void CallStart();
    // Inline: these run for every component every frame, and a try costs nothing unless
    // something throws.
    void CallUpdate() {
        try {
            Update();
        } catch (...) {
            LogThrownFrom("Update");
        }
    }
    void CallLateUpdate() {
        try {
            LateUpdate();
        } catch (...) {
            LogThrownFrom("LateUpdate");
        }
    }
    void CallFixedUpdate() {
        try {
            FixedUpdate();
        } catch (...) {
            LogThrownFrom("FixedUpdate");
        }
    }
    void CallDestroy();
    template <class F>
    void Guarded(const char* call, F&& run);
    void LogThrownFrom(const char* call) const noexcept;

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool destroyed_ = false;  // OnDestroy ran
    bool noUpdate_ = false;   // the pass found Update not overridden
    bool noLateUpdate_ = false;
    bool noFixedUpdate_ = false;
    uint32_t updateIndex_ = 0;   // its place in the scene's update list
    uint32_t firstRoutine_ = 0;  // head of the scene's list of its running routines; 0: none
};

}  // namespace ff
