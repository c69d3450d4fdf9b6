/*
 * Keeps named recipes and rebuilds the current engine's scene from one of them, either at once or
 * when a queued request is applied. Both routes end in Build, which clears the non-persistent
 * objects, runs the recipe and then wakes what it made. The recipes, the queued name, the active
 * name and the load counter share one function-local static.
 */
#include <exception>
#include <map>
#include <optional>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Engine/Scene.h"

namespace ff {
namespace {

struct SceneRegistry {
    std::map<std::string, SceneManager::Recipe, std::less<>> recipes;
    std::optional<std::string> pending;
    std::string active;
    uint64_t loads = 0;
};

SceneRegistry& Registry() {
    static SceneRegistry registry;
    return registry;
}

bool Build(const std::string& name) {
    SceneRegistry& r = Registry();
    auto it = r.recipes.find(name);
    if (it == r.recipes.end()) {
        Debug::LogError("LoadScene: no scene named '" + name + "' is registered");
        return false;
    }
    Scene& scene = Engine::Current().scene();
    scene.ClearNonPersistent();
    // Set before the recipe runs, so it and the Awake calls in EndBuild read the new name.
    r.active = name;
    scene.BeginBuild();
    try {
        it->second(scene);
    } catch (const std::exception& e) {
        Debug::LogException("building scene '" + name + "' failed: " + e.what());
    }
    // Runs after a logged std::exception too, so what the recipe made so far is woken and the load
    // still counts.
    scene.EndBuild();
    ++r.loads;
    return true;
}

}  // namespace

void SceneManager::RegisterScene(const std::string& name, Recipe recipe) {
    Registry().recipes[name] = std::move(recipe);
}

bool SceneManager::HasScene(const std::string& name) {
    return Registry().recipes.count(name) > 0;
}

void SceneManager::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        Debug::LogError("LoadScene: no scene named '" + name + "' is registered");
        return;
    }
    Registry().pending = name;  // the last request of a frame wins
}

bool SceneManager::LoadSceneNow(const std::string& name) {
    Registry().pending.reset();
    return Build(name);
}

const std::string& SceneManager::ActiveSceneName() {
    return Registry().active;
}

uint64_t SceneManager::LoadCount() {
    return Registry().loads;
}

void SceneManager::ApplyPendingLoad() {
    SceneRegistry& r = Registry();
    if (!r.pending) return;
    // The request is taken out before Build, so a LoadScene called by the recipe or during
    // teardown stays queued for the next call.
    std::string name = std::move(*r.pending);
    r.pending.reset();
    Build(name);
}

void SceneManager::CancelPendingLoad() {
    Registry().pending.reset();
}

void SceneManager::Reset() {
    SceneRegistry& r = Registry();
    r.recipes.clear();
    r.pending.reset();
    r.active.clear();
}

}  // namespace ff
