#pragma once
// The scene: owns every game object and component, keeps components in creation order for
// the update passes, runs routines, and applies destroys at the one point of the frame where
// nothing is walking the tree.
//
// Tree changes from inside life-cycle calls: while an activation walks a subtree (OnEnable,
// OnDisable, Awake), SetParent and SetSiblingIndex are deferred to the end of the outermost
// walk, still inside the call that started it; SetActive takes effect at once and the walk
// that it interrupts stops where the state no longer matches. While objects are being
// destroyed (OnDisable, OnDestroy), moving an object into or out of a dying subtree is
// refused with a log line, and an object created under a dying parent goes with it.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Routine.h"

namespace ff {

class Scene {
  public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);

    // Queues `object` (a game object with its subtree, or a component) for the end of frame.
    void Destroy(Object* object);

    // Root objects in creation order (persistent ones included).
    std::vector<GameObject*> Roots() const;
    // First active object with this name (depth-first from the roots), or null.
    GameObject* Find(std::string_view name) const;
    size_t ObjectCount() const { return objects_.size() - freedObjects_; }
    // Moves on with every change of the tree's shape or activity (objects and components
    // added or removed, parents, sibling order, active and enabled flags); caches of what a
    // walk of the tree finds are valid while it stays the same.
    uint64_t StructureVersion() const { return structureVersion_; }
    // Whether an activation (OnEnable, OnDisable, Awake from SetActive or SetParent) is
    // walking the tree now.
    bool IsWalkingActivation() const { return activationWalks_ > 0; }

    // Frame passes, called by the engine in its fixed order.
    void RunStartAndUpdate();
    void RunFixedUpdate();
    void RunLateUpdate();
    void ResumeRoutines(bool endOfFrame);
    void ApplyDestroys();
    // Destroys every object not marked persistent, with OnDisable/OnDestroy, immediately.
    void ClearNonPersistent();
    // Destroys everything now (engine shutdown).
    void ClearAll();

    // Routine scheduling (used through Component::StartRoutine).
    RoutineHandle StartRoutine(Component* owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutinesOf(ObjectId owner);
    RoutineState GetRoutineState(RoutineHandle handle) const;
    size_t RunningRoutineCount() const;

    // While building, components are attached without life-cycle calls; EndBuild then wakes
    // (Awake, OnEnable) every active component in creation order, so that a recipe can set
    // fields before Awake reads them.
    void BeginBuild() { building_ = true; }
    void EndBuild();
    bool IsBuilding() const { return building_; }

    // Hidden, inactive root under which prefab prototypes live.
    GameObject* PrototypeRoot();

  private:
    friend class GameObject;
    friend class Component;

    struct RoutineSlot {
        Routine::Handle handle;
        ObjectId owner;  // the owning component's object
        uint32_t generation = 1;
        RoutineState state = RoutineState::Cancelled;
        RoutineState lastState = RoutineState::Cancelled;  // how the slot's previous routine ended
        // Neighbours in the owner's list of running routines; 0: none.
        uint32_t prevOfOwner = 0;
        uint32_t nextOfOwner = 0;
    };

    struct DeferredMove {
        Handle<GameObject> object;
        Handle<GameObject> parent;  // empty with `toRoot`: moved to the root
        bool toRoot = false;
        bool worldPositionStays = true;
        int siblingIndex = -1;  // >= 0: a SetSiblingIndex, not a SetParent
    };

    void Register(Component* component) {
        component->updateIndex_ = static_cast<uint32_t>(components_.size());
        components_.push_back(component);
        ++structureVersion_;
    }
    void TouchStructure() { ++structureVersion_; }
    // Parents or active flags changed: cached activeInHierarchy answers are stale.
    void TouchActivity() {
        ++structureVersion_;
        ++activityVersion_;
    }
    // Runs an activation walk from `object`, then the moves it deferred.
    void WalkActivation(GameObject* object, bool becameActive);
    void Defer(DeferredMove move) { deferredMoves_.push_back(std::move(move)); }
    void ApplyDeferredMoves();
    // Destroys the subtrees of `roots` now: OnDisable and OnDestroy parent before children,
    // then frees them. Costs what the subtrees hold, not what the scene holds: the scene's
    // lists keep gaps until CompactLists, so that a frame's destroys cost O(n) however they
    // are split into runs.
    void DestroySubtreesNow(const std::vector<GameObject*>& roots);
    void DestroyComponentNow(Component* component);
    // Ends the running routines of the objects dying from `firstDying` on and of the
    // components destroyed on their own; `wide`: by a walk over all routines.
    void CancelRoutinesOfDestroyed(size_t firstDying, bool wide);
    // Takes the same components out of the update list, and frees the ones destroyed on
    // their own.
    void DropDestroyedComponents(size_t firstDying);
    void DropFromUpdateList(const Component* component);
    void CollectRoots(std::vector<GameObject*>& roots, bool withPersistent) const;
    void CompactLists();
    void UnlinkRoutine(uint32_t index);
    void Resume(uint32_t index);
    bool IsReady(const WaitRequest& wait, bool endOfFrame) const;
    void FinishRoutine(uint32_t index, RoutineState state);

    std::vector<std::unique_ptr<GameObject>> objects_;  // creation order; null once freed
    std::vector<Component*> components_;                // creation order; null once dropped
    size_t freedObjects_ = 0;                           // nulls in objects_
    size_t droppedComponents_ = 0;                      // nulls in components_
    std::vector<ObjectId> pendingIds_;
    std::vector<ObjectId> destroying_;       // the batch being applied (kept for its capacity)
    std::vector<GameObject*> dyingObjects_;  // subtrees being destroyed
    std::vector<GameObject*> dyingRoots_;    // roots of the batch being collected
    std::vector<GameObject*> clearRoots_;    // ClearNonPersistent's (kept for its capacity)
    std::vector<uint32_t> cancelling_;       // routine slots being cancelled
    std::vector<std::unique_ptr<Component>> destroyedComponents_;  // freed after compaction
    std::vector<DeferredMove> deferredMoves_;
    int activationWalks_ = 0;
    uint64_t structureVersion_ = 0;
    uint64_t activityVersion_ = 1;  // starts above the "never computed" of a new object
    std::vector<RoutineSlot> routines_ = std::vector<RoutineSlot>(1);
    std::vector<uint32_t> freeRoutines_;
    bool componentsDirty_ = false;
    bool building_ = false;
    GameObject* prototypeRoot_ = nullptr;
};

// Named scene recipes and deferred scene loads.
class SceneManager {
  public:
    using Recipe = std::function<void(Scene&)>;

    static void RegisterScene(const std::string& name, Recipe recipe);
    static bool HasScene(const std::string& name);
    // Tears the scene down at the end of this frame and builds it again from its recipe.
    static void LoadScene(const std::string& name);
    // Same, at once; for start-up and tests, never from inside a frame.
    static bool LoadSceneNow(const std::string& name);
    static const std::string& ActiveSceneName();
    // Increases with each completed load; lets callers tell a reload happened.
    static uint64_t LoadCount();
    // Called by the engine at the end of the frame.
    static void ApplyPendingLoad();
    static void CancelPendingLoad();
    static void Reset();  // forget recipes (tests)
};

}  // namespace ff
