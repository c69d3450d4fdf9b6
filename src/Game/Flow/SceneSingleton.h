#pragma once
// The class-wide `Instance` rule of the game's managers: the first live copy registers at
// creation; a second copy, while the first is alive, removes itself. A registration whose
// object was destroyed (every scene reload) reads as absent.

#include "Platform/Engine/Engine.h"

template <class T>
class SceneSingleton {
  public:
    // Null when no live instance is registered.
    static T* Instance() { return instance_.Get(); }

  protected:
    // Call from Awake. Returns false when another live instance exists; `removeObject` then
    // destroys the newcomer's object, otherwise only its component.
    bool RegisterInstance(T* self, bool removeObject = true) {
        T* current = instance_.Get();
        if (current && current != self && !current->IsDestroyRequested()) {
            // Removal waits for the end of the frame; until then the copy must not act.
            self->SetEnabled(false);
            if (removeObject)
                ff::Destroy(self->gameObject());
            else
                ff::Destroy(static_cast<ff::Object*>(self));
            return false;
        }
        instance_ = self;
        return true;
    }

  private:
    static inline ff::Handle<T> instance_;
};
