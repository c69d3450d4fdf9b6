// figforge in a page: the page's address holds the options (index.html documents them),
// the player's folder is read back from the browser's storage before this starts (web/pre.js),
// and the frame loop runs on the page's thread, giving the page back to the browser at each
// frame's Present.
//
//   ?autoplay=N   the bot plays N levels (0: until it gets stuck); its lines go to the console
//   ?seed=S       seed of the random source
//   ?scene=NAME   another scene (showcase, gallery, promo, empty)
//   ?promo=URL    the cross-promotion server
//   ?locale=CODE  play as a device set to this language

#include <emscripten.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "App/Autoplay.h"
#include "App/HouseAds.h"
#include "App/Program.h"
#include "Game/Flow/PlayerPrefKeys.h"
#include "Platform/Android/DesktopDevice.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Engine/Resources.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Persistence.h"
#include "Platform/Storage/Settings.h"

namespace {

using Clock = std::chrono::steady_clock;

// The value of one parameter of the page's address; nullopt when it is absent.
EM_JS(char*, PageParameter, (const char* name), {
    var value = new URLSearchParams(location.search).get(UTF8ToString(name));
    return value == = null ? 0 : stringToNewUTF8(value);
});

std::optional<std::string> Parameter(const char* name) {
    char* value = PageParameter(name);
    if (!value) return std::nullopt;
    std::string text(value);
    std::free(value);
    return text;
}

std::optional<long long> NumberParameter(const char* name) {
    auto text = Parameter(name);
    if (!text) return std::nullopt;
    char* end = nullptr;
    long long value = std::strtoll(text->c_str(), &end, 10);
    if (text->empty() || *end != '\0') {
        std::fprintf(stderr, "figforge: ?%s=%s is not a whole number; ignored\n", name,
                     text->c_str());
        return std::nullopt;
    }
    return value;
}

// The page's status line, for the player and for tests: "loading", "running", "stopped".
EM_JS(void, SetPageState, (const char* state), {
    Module.figforgeState = UTF8ToString(state);
    if (Module.onFigforgeState) Module.onFigforgeState(Module.figforgeState);
});

EM_JS(char*, DataFolder, (), { return stringToNewUTF8(Module.figforgeDataDir); });

int RunAutoplay(ff::Engine& engine, long long levels) {
    ff::app::AutoplayRun run{
        .levels = levels > 0 ? static_cast<int>(levels) : -1,
        .line = [](const std::string& line) { std::printf("%s\n", line.c_str()); },
        .moment = {}};
    const std::string stuck = ff::app::RunAutoplay(engine, run);
    ff::Persistence::Flush();
    if (!stuck.empty()) {
        std::printf("autoplay: stopped at %s\n", stuck.c_str());
        return 1;
    }
    std::printf("autoplay: done\n");
    return 0;
}

void RunFrames(ff::Engine& engine, ff::app::Runtime& runtime) {
    auto lastFrame = Clock::now();
    while (!ff::Application::IsQuitRequested() && runtime.IsRunning()) {
        auto frameStart = Clock::now();
        engine.Step(std::chrono::duration<float>(frameStart - lastFrame).count());
        lastFrame = frameStart;
    }
}

}  // namespace

// The state a test reads back after a reload: the level, the gold and the figures.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ff_web_saved_state() {
    static std::string json;
    json = "{\"level\":" + std::to_string(ff::Settings::GetInt(PlayerPrefKeys::PlayerLevel, 1)) +
           ",\"gold\":" + std::to_string(ff::Settings::GetInt(PlayerPrefKeys::Currency, 0)) +
           ",\"figures\":" + ff::Settings::GetString(PlayerPrefKeys::PlayerFigureInventory, "[]") +
           "}";
    return json.c_str();
}

int main() {
    SetPageState("loading");
    char* folder = DataFolder();
    ff::Directories::Configure(folder);
    std::free(folder);
    if (std::string problem = ff::Directories::DataFolderProblem(); !problem.empty()) {
        std::fprintf(stderr, "figforge: %s\n", problem.c_str());
        SetPageState("stopped");
        return 2;
    }
    // The content is packed into the page's data file at this path.
    ff::Directories::SetStreamingAssets("/content");
    ff::Resources::SetContentRoot("/content");
    ff::Settings::OpenDefault();

    ff::app::ProgramOptions start;
    start.seed = NumberParameter("seed").value_or(std::random_device{}());
    start.headless = false;
    start.scene = Parameter("scene").value_or("");
    ff::app::SetPromoServerUrl(Parameter("promo").value_or(""));
    const std::string locale = Parameter("locale").value_or("");
    start.beforeServices = [&locale](std::string&) {
        if (!locale.empty()) ff::android::DesktopDevice::SetLocaleOverride(locale);
        return true;
    };
    std::string error;
    auto program = ff::app::Program::Start(start, error);
    if (!program) {
        std::fprintf(stderr, "figforge: %s\n", error.c_str());
        SetPageState("stopped");
        return 2;
    }
    ff::Connection persistence = ff::Persistence::Install(program->engine());
    SetPageState("running");

    int status = 0;
    if (auto levels = NumberParameter("autoplay"))
        status = RunAutoplay(program->engine(), *levels);
    else
        RunFrames(program->engine(), program->runtime());
    ff::Persistence::Flush();
    SetPageState("stopped");
    return status;
}
