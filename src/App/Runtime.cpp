#include "App/Runtime.h"

#include "Platform/Audio/Audio.h"
#include "Platform/Input/Input.h"
#include "Platform/Physics/Physics.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Storage/Settings.h"
#include "Platform/Tween/Tween.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/Window/Window.h"

namespace ff::app {

// The frame's systems, plugged in here and nowhere else. Systems of one frame stage run in the
// order they were added, so the order below is the order they run in:
//   SampleInput    1. touch input: this frame's touches, live, scripted or replayed
//                  2. UI events: presses and releases on screen widgets, from the touch just
//                     sampled; a press on a gating button (UIButtonTouchDisabler) closes
//                     TouchManager's gate here, before any Update reads the touch
//   AdvanceTweens  3. tweens
//   FixedStep      4. physics, once per fixed step
//   Render         5. draw the frame (headless: build nothing to show)
//                  6. sound: the samples of the frame's real time, mixed and handed to the
//                     sound device when there is a window
//                  7. window events, after the frame is shown, for the next frame to sample
std::unique_ptr<Runtime> Runtime::Start(Engine& engine, const RuntimeOptions& options) {
    std::unique_ptr<Runtime> runtime(new Runtime());
    if (!options.headless)
        runtime->window_ =
            Window::Open({.width = options.windowWidth, .height = options.windowHeight});
    Window* window = runtime->window_.get();
    Application::SetHeadless(window == nullptr);

    Input::Reset();
    runtime->systems_.push_back(Input::Install(engine));
    runtime->systems_.push_back(EventSystem::Install(engine));
    runtime->systems_.push_back(Tween::Install(engine));
    runtime->systems_.push_back(Physics::Install(engine));
    RendererOptions render;
    if (window) {
        render.backend = RenderBackendKind::OpenGL;
        render.present = [window] { window->Present(); };
    }
    runtime->renderer_ = Renderer::Install(engine, std::move(render));
    runtime->systems_.push_back(AudioMixer::Install(engine, window != nullptr));
    if (window) {
        window->PumpEvents();  // what arrived while opening is sampled in the first frame
        runtime->systems_.push_back(
            engine.AddSystem(FrameStage::Render, [window] { window->PumpEvents(); }));
    }
    // A scene load ends a level: the store's journal is folded in then, not during play.
    runtime->systems_.push_back(
        engine.AddSystem(FrameStage::Render, [loads = SceneManager::LoadCount()]() mutable {
            if (SceneManager::LoadCount() == loads) return;
            loads = SceneManager::LoadCount();
            Settings::Checkpoint();
        }));
    runtime->hapticFlash_ = ShowHapticPulsesAsBorderFlash();
    runtime->unsavedNotice_ = ShowUnsavedProgressNotice();
    return runtime;
}

Runtime::~Runtime() {
    systems_.clear();
    Tween::KillAll();
    // The renderer's GL objects go before the context that owns them.
    renderer_.reset();
    window_.reset();
}

bool Runtime::IsRunning() const {
    return !window_ || !window_->IsCloseRequested();
}

}  // namespace ff::app
