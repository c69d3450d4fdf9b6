/*
 * Builds the window, input, UI events and renderer around an engine, and draws two overlays: a
 * border flash for haptic pulses and a band for unsaved progress. Start opens the window first,
 * because the renderer's present callback and the event pump both hold a raw pointer to it. The
 * returned runtime owns the window and the connections, so it has to outlive the last frame the
 * engine runs.
 */
#include <algorithm>
#include <string>

#include "Platform/Engine/Application.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Haptics/Haptics.h"
#include "Platform/Input/Input.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Storage/Settings.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/Window/Window.h"

namespace ff {

Connection ShowHapticPulsesAsBorderFlash() {
    return Renderer::OnDrawTopOverlay().Subscribe([](DrawList2D& list) {
        HapticFlash flash = Haptics::BorderFlash();
        if (flash.color.a <= 0 || flash.thickness <= 0) return;
        float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
        // Thickness is a fraction of the shorter screen side: 0.02 on 540 x 960 gives 10.8 pixels,
        // and tiny values still draw one pixel.
        list.AddRectOutline({0, 0, w, h}, std::max(1.0f, flash.thickness * std::min(w, h)),
                            flash.color);
    });
}

namespace {

// The setter and the overlay share this one string, built on first use, so new words show on the
// next drawn frame.
std::string& UnsavedProgressWords() {
    static std::string words = kUnsavedProgressText;
    return words;
}

}  // namespace

void SetUnsavedProgressText(std::string text) {
    UnsavedProgressWords() = std::move(text);
}

const std::string& UnsavedProgressText() {
    return UnsavedProgressWords();
}

Connection ShowUnsavedProgressNotice() {
    return Renderer::OnDrawTopOverlay().Subscribe([](DrawList2D& list) {
        if (!Settings::HasUnsavedChanges()) return;
        static const std::shared_ptr<Font> font = Font::Default();
        if (!font) return;
        const float w = static_cast<float>(Screen::Width());
        const float h = static_cast<float>(Screen::Height());
        const float line = std::max(12.0f, h * 0.022f);
        const float band = line * 1.8f;
        const std::string& words = UnsavedProgressWords();
        // Smaller letters where the words would run past the screen's edge.
        const float width = font->MeasureWidth(words, line);
        const float room = w - line * 1.2f;
        // Leaves a margin of 0.6 line on each side. At 540 x 960, line is 21.12 and room about
        // 514.7, so words measuring 600 shrink to about 18.1.
        const float size = width > room && width > 0 ? line * room / width : line;
        list.AddRect({0, h - band, w, band}, Color{0.55f, 0.08f, 0.08f, 0.92f});
        list.AddText(*font, words, {line * 0.6f, h - band + line * 0.55f}, size, Color{1, 1, 1, 1});
    });
}

std::unique_ptr<DesktopRuntime> DesktopRuntime::Start(Engine& engine,
                                                      const DesktopOptions& options) {
    std::unique_ptr<DesktopRuntime> runtime(new DesktopRuntime());
    if (!options.headless) runtime->window_ = Window::Open(options.window);
    Window* window = runtime->window_.get();
    // Follows the outcome rather than the option, since Open can also return null.
    Application::SetHeadless(window == nullptr);

    // Systems of one stage run in the order they were added: Input, then the UI.
    if (options.installInput) runtime->input_ = Input::Install(engine);
    runtime->eventSystem_ = EventSystem::Install(engine);

    RendererOptions render;
    if (window) {
        render.backend = RenderBackendKind::OpenGL;
        render.present = [window] { window->Present(); };
    }
    runtime->renderer_ = Renderer::Install(engine, std::move(render));
    runtime->flash_ = ShowHapticPulsesAsBorderFlash();
    runtime->unsavedNotice_ = ShowUnsavedProgressNotice();
    if (window) {
        // After the frame is shown: what arrives now is sampled at the start of the next one.
        window->PumpEvents();
        // Added after the renderer because order of adding decides order within a stage.
        runtime->pump_ = engine.AddSystem(FrameStage::Render, [window] { window->PumpEvents(); });
    }
    return runtime;
}

DesktopRuntime::~DesktopRuntime() {
    // The renderer's GL objects go before the context that owns them.
    renderer_.reset();
    window_.reset();
}

bool DesktopRuntime::IsRunning() const {
    return !window_ || !window_->IsCloseRequested();
}

}  // namespace ff
