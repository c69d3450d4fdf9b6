#pragma once
// One run of the program after its folders and settings store are set up: the engine, the
// frame's systems (Runtime), the framework services and the scenes, started in the order
// written in Program::Start. The program's main, the end-to-end tests and the game bench all
// start the game through here, so they run what a player runs.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "App/Runtime.h"
#include "Platform/Engine/Engine.h"

namespace ff::app {

class Framework;

struct ProgramOptions {
    uint64_t seed = 0;
    float headlessDeltaTime = 1.0f / 60.0f;  // seconds of a fixed step (headless, the bot)
    bool headless = true;                    // no window, even when a display exists
    bool startFramework = true;  // the framework services (consent, remote configuration, ...)
    std::string scene;           // empty: the game; else a name that ResolveSceneName accepts
    // Runs once the frame's systems are in, before the services start (input files, device
    // overrides); returning false stops the start with the message it set.
    std::function<bool(std::string& error)> beforeServices;
};

class Program {
  public:
    // Null, with `error` set, when `beforeServices` refused or the scene does not exist.
    static std::unique_ptr<Program> Start(const ProgramOptions& options, std::string& error);
    ~Program();  // the services, then the systems, then the engine

    Engine& engine() { return *engine_; }
    Runtime& runtime() { return *runtime_; }

  private:
    Program() = default;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Runtime> runtime_;
    std::unique_ptr<Framework> framework_;
    Connection applicationPause_;  // the window's pause, relayed to the kit
};

// Registers every scene of the program with the scene manager.
void RegisterScenes();

// The registered scene a command-line name means: case-insensitive short forms ("game",
// "showcase", "gallery"); empty means the game. Other names come back unchanged.
std::string ResolveSceneName(const std::string& name);
// The names ResolveSceneName accepts, for a message: "game, showcase, ...".
std::string SceneNamesText();

}  // namespace ff::app
