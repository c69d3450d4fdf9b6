#include "App/Program.h"

#include <cctype>

#include "App/Framework.h"
#include "App/PromoScene.h"
#include "App/Scene/GalleryScene.h"
#include "App/Scene/GameScene.h"
#include "App/Scene/ShowcaseScene.h"
#include "Kit/Velkit.h"

namespace ff::app {

void RegisterScenes() {
    SceneManager::RegisterScene("empty", [](Scene&) {});
    RegisterGameScene();
    RegisterShowcaseScene();
    RegisterGalleryScene();
    RegisterPromoScene();
}

namespace {

// The names a command line gives the scenes (any case).
struct SceneName {
    const char* shortName;
    const char* registered;
};
constexpr SceneName kSceneNames[] = {
    {"game", kGameSceneName},
    {"showcase", kShowcaseSceneName},
    {"gallery", kGallerySceneName},
    {"promo", kPromoSceneName},
    {"empty", "empty"},
};

}  // namespace

std::string ResolveSceneName(const std::string& name) {
    if (name.empty()) return kGameSceneName;
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "gamescene") return kGameSceneName;
    for (const SceneName& scene : kSceneNames)
        if (lower == scene.shortName) return scene.registered;
    return name;
}

std::string SceneNamesText() {
    std::string names;
    for (const SceneName& scene : kSceneNames)
        names += (names.empty() ? "" : ", ") + std::string(scene.shortName);
    return names;
}

// The start, in this order: the engine (clocks, random source); the frame's systems, which
// reset the touch source; what the caller adds before the services; the framework services;
// the scenes, then the first one, built at once so that the first frame runs it.
std::unique_ptr<Program> Program::Start(const ProgramOptions& options, std::string& error) {
    std::unique_ptr<Program> program(new Program());
    program->engine_ = std::make_unique<Engine>(
        EngineConfig{.headlessDeltaTime = options.headlessDeltaTime, .seed = options.seed});
    program->runtime_ = Runtime::Start(*program->engine_, {.headless = options.headless});
    if (options.beforeServices && !options.beforeServices(error)) return nullptr;
    if (options.startFramework) program->framework_ = Framework::Start(*program->engine_);
    // The window going to the background and coming back is the app's pause for the kit.
    program->applicationPause_ = Application::PauseChanged().Subscribe(
        [](bool paused) { kit::Velkit::OnApplicationPause(paused); });

    RegisterScenes();
    const std::string scene = ResolveSceneName(options.scene);
    if (!SceneManager::HasScene(scene)) {
        error = "no scene named '" + options.scene + "'; the scenes are " + SceneNamesText();
        return nullptr;
    }
    SceneManager::LoadSceneNow(scene);
    return program;
}

Program::~Program() {
    applicationPause_.Disconnect();
    framework_.reset();
    runtime_.reset();
    engine_.reset();
}

}  // namespace ff::app
