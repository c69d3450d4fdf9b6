#include "App/Runtime.h"

#include "Platform/Input/Input.h"
#include "Platform/Physics/Physics.h"
#include "Platform/Tween/Tween.h"
#include "Platform/Window/Window.h"

namespace ff::app {

std::unique_ptr<Runtime> Runtime::Start(Engine& engine, const RuntimeOptions& options) {
    std::unique_ptr<Runtime> runtime(new Runtime());
    // Input samples first so that the UI event system (installed by the desktop runtime,
    // also at SampleInput) reads this frame's touch.
    Input::Reset();
    runtime->input_ = Input::Install(engine);
    runtime->tweens_ = Tween::Install(engine);
    runtime->physics_ = Physics::Install(engine);
    DesktopOptions desktop;
    desktop.headless = options.headless;
    desktop.installInput = false;  // installed above, once
    desktop.window.width = options.windowWidth;
    desktop.window.height = options.windowHeight;
    runtime->desktop_ = DesktopRuntime::Start(engine, desktop);
    return runtime;
}

Runtime::~Runtime() {
    desktop_.reset();
    Tween::KillAll();
}

bool Runtime::IsWindowed() const {
    return desktop_ && desktop_->IsWindowed();
}

bool Runtime::IsRunning() const {
    return !desktop_ || desktop_->IsRunning();
}

Renderer& Runtime::renderer() {
    return desktop_->renderer();
}

}  // namespace ff::app
