#pragma once
// Private: the live renderers of each kind, kept by their OnEnable/OnDisable so that a frame
// walks only what can draw instead of the whole scene.

#include <algorithm>
#include <vector>

namespace ff::internal {

template <class T>
class RenderRegistry {
  public:
    static void Add(T* item) {
        auto& all = Items();
        if (std::find(all.begin(), all.end(), item) == all.end()) all.push_back(item);
    }
    static void Remove(T* item) { std::erase(Items(), item); }
    static std::vector<T*>& Items() {
        static std::vector<T*> items;
        return items;
    }
};

}  // namespace ff::internal
