/*
 * Ties an object's lifetime to a registry slot: the base constructor claims one, and the base
 * destructor retires it for reuse.
 */
#include "Platform/Engine/Object.h"

#include <cassert>

namespace ff {
namespace internal {

ObjectId ObjectRegistry::Register(Object* object) {
    if (slots_.empty()) slots_.push_back({});  // slot 0: "none"
    uint32_t index;
    if (!freeSlots_.empty()) {
        // Unregister already advanced the generation: slot 5 freed at generation 1 returns as {5,
        // 2}, so {5, 1} stays empty.
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[index].object = object;
    slots_[index].liveGeneration = slots_[index].generation;
    return {index, slots_[index].generation};
}

void ObjectRegistry::Unregister(ObjectId id) {
    if (id.index == 0 || id.index >= slots_.size()) return;
    Slot& slot = slots_[id.index];
    // A repeated call stops here; otherwise the index would be queued twice and two objects would
    // share a slot.
    if (slot.generation != id.generation) return;
    slot.object = nullptr;
    slot.liveGeneration = 0;
    if (++slot.generation == 0) slot.generation = 1;  // 0 would read as live after a wrap
    freeSlots_.push_back(id.index);
}

}  // namespace internal

Object::Object() : id_(internal::ObjectRegistry::Register(this)) {}

Object::~Object() {
    // Runs after derived destructors, so Find still returns the object during them.
    internal::ObjectRegistry::Unregister(id_);
}

}  // namespace ff
