#pragma once
// Base of everything the scene owns (game objects and components), and the weak handles
// that refer to them across frames.
//
// Every live object has a slot in one registry; a handle is (slot index, generation).
// When an object is destroyed its slot's generation moves on, so every handle to it reads
// as empty from then on, even when the slot is reused. Main thread only.

#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "Platform/Engine/ObjectPool.h"

namespace ff {

class Object;

struct ObjectId {
    uint32_t index = 0;  // 0 = none
    uint32_t generation = 0;
    constexpr bool operator==(const ObjectId&) const = default;
};

namespace internal {
class ObjectRegistry {
    struct Slot;

  public:
    static ObjectId Register(Object* object);
    static void Unregister(ObjectId id);
    // Inline: every weak handle read (tweens check their targets each frame) comes here.
    static Object* Find(ObjectId id) {
        if (id.index == 0 || id.index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }
    // The same, and null once the object's destroy was asked for; reads the slot alone, not
    // the object, so that a tween's target check per frame touches no scattered memory.
    static Object* FindLive(ObjectId id) {
        if (id.index == 0 || id.index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[id.index];
        return slot.liveGeneration == id.generation ? slot.object : nullptr;
    }
    // FindLive over the slots as they are now, for a loop that creates no object between two
    // look-ups (a new object can move the slots): the loop keeps the view in registers.
    class LiveView {
      public:
        Object* Find(ObjectId id) const {
            if (id.index == 0 || id.index >= size_) return nullptr;
            const Slot& slot = slots_[id.index];
            return slot.liveGeneration == id.generation ? slot.object : nullptr;
        }
        // Find(id) != null for an id that a registration handed out (the slots never
        // shrink, so its index is in range): one compare, for the tween loop.
        bool IsLive(ObjectId id) const { return slots_[id.index].liveGeneration == id.generation; }

      private:
        friend class ObjectRegistry;
        const Slot* slots_ = nullptr;
        size_t size_ = 0;
    };
    static LiveView View() {
        LiveView view;
        view.slots_ = slots_.data();
        view.size_ = slots_.size();
        return view;
    }
    static void MarkDestroyRequested(ObjectId id) {
        if (id.index != 0 && id.index < slots_.size() &&
            slots_[id.index].generation == id.generation)
            slots_[id.index].liveGeneration = 0;
    }

  private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;  // never 0
        // The generation while the object lives and its destroy was not asked for, else 0: a
        // liveness check is one compare with a handle's generation.
        uint32_t liveGeneration = 0;
    };
    // Constant-initialised (empty) so that no start-up order can find it unbuilt; slot 0
    // is added by the first registration and stays empty: index 0 means none.
    static inline std::vector<Slot> slots_;
    static inline std::vector<uint32_t> freeSlots_;
};
}  // namespace internal

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Objects live in the pool's slabs, so that a scene's teardown frees few blocks.
    static void* operator new(std::size_t size) { return internal::ObjectPool::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept {
        internal::ObjectPool::Free(block, size);
    }
    static void* operator new(std::size_t size, std::align_val_t align) {
        if (static_cast<size_t>(align) <= internal::ObjectPool::kGrain)
            return internal::ObjectPool::Allocate(size);
        return ::operator new(size, align);
    }
    static void operator delete(void* block, std::size_t size, std::align_val_t align) noexcept {
        if (static_cast<size_t>(align) <= internal::ObjectPool::kGrain)
            internal::ObjectPool::Free(block, size);
        else
            ::operator delete(block, align);
    }

    [[nodiscard]] ObjectId Id() const { return id_; }
    // True until the end of the frame in which `Destroy` was called.
    [[nodiscard]] bool IsDestroyRequested() const { return destroyRequested_; }

  protected:
    friend class Scene;
    bool destroyRequested_ = false;

  private:
    ObjectId id_;
};

// Weak reference to a scene object or component. Reads as empty after the target is destroyed.
template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : id_(target ? static_cast<const Object*>(target)->Id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Handle(const Handle<U>& other) : Handle(other.Get()) {}

    [[nodiscard]] T* Get() const {
        if (id_.index == 0) return nullptr;
        return static_cast<T*>(internal::ObjectRegistry::Find(id_));
    }
    [[nodiscard]] bool IsValid() const { return Get() != nullptr; }
    explicit operator bool() const { return IsValid(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    bool operator==(const Handle& o) const { return id_ == o.id_ || (!IsValid() && !o.IsValid()); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() { id_ = {}; }
    [[nodiscard]] ObjectId Id() const { return id_; }

  private:
    ObjectId id_;
};

}  // namespace ff
