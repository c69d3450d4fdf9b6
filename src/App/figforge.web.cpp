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
#include "Game/Flow/GamePlayManager.h"
#include "Game/Flow/PlayerPrefKeys.h"
#include "Platform/Android/DesktopDevice.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Engine/Resources.h"
#include "Platform/Haptics/DeviceVibration.h"
#include "Platform/Render/Camera.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Persistence.h"
#include "Platform/Storage/Settings.h"
#include "Platform/Tween/Tween.h"
#include "Platform/UI/RectTransform.h"

namespace {

using Clock = std::chrono::steady_clock;

// The value of one parameter of the page's address; nullopt when it is absent.
EM_JS(char*, PageParameter, (const char* name), {
    var value = new URLSearchParams(location.search).get(UTF8ToString(name));
    return value == null ? 0 : stringToNewUTF8(value);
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

// Marks a moment of the start on the page's timeline ("figforge-first-frame",
// "figforge-shop-ready"), once, for measurements.
EM_JS(void, MarkMoment, (const char* name), {
    var mark = UTF8ToString(name);
    if (performance.getEntriesByName(mark).length == 0) performance.mark(mark);
});

// Tells the page what the bot sees now ("fight", "win", ...), for tests that take pictures.
EM_JS(void, AnnounceMoment, (int level, const char* moment), {
    var text = UTF8ToString(moment);
    Module.figforgeMoment = {level : level, moment : text};
    if (Module.onFigforgeMoment) Module.onFigforgeMoment(level, text);
});

ff::Engine* g_engine = nullptr;  // the running program's, for the page's questions

// The shop can take a touch: its phase runs and the camera has arrived.
bool IsShopReady() {
    GamePlayManager* game = GamePlayManager::Instance();
    if (!game || game->CurrentGamePhaseNo != 0 || game->IsNextGameStageReadyToStart) return false;
    ff::Camera* camera = ff::Camera::main();
    return camera && !ff::Tween::IsTweening(camera->transform());
}

// Marks the first frame and the first frame the shop is ready; after that a frame only reads
// one flag.
ff::Connection MarkStartMoments(ff::Engine& engine) {
    return engine.AddSystem(ff::FrameStage::Render, [shopSeen = false]() mutable {
        if (shopSeen) return;
        MarkMoment("figforge-first-frame");
        if (!IsShopReady()) return;
        MarkMoment("figforge-shop-ready");
        shopSeen = true;
    });
}

EM_JS(char*, DataFolder, (), { return stringToNewUTF8(Module.figforgeDataDir); });

// The bot steps the game clock by whole frames itself: its frames need no pacing.
EM_JS(void, UnpaceFrames, (), { Module.figforgeUnpaced = true; });

int RunAutoplay(ff::Engine& engine, long long levels) {
    UnpaceFrames();
    ff::app::AutoplayRun run{
        .levels = levels > 0 ? static_cast<int>(levels) : -1,
        .line = [](const std::string& line) { std::printf("%s\n", line.c_str()); },
        .moment = [](int level,
                     const std::string& moment) { AnnounceMoment(level, moment.c_str()); }};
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

// Where a shown widget of that name is, as "x y" in the canvas's pixels from its top left
// corner; empty when there is none. The page's tests touch there through the browser.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ff_web_widget_point(const char* name) {
    static std::string point;
    point.clear();
    ff::GameObject* object = g_engine ? g_engine->scene().Find(name) : nullptr;
    auto* rect =
        object && object->activeInHierarchy() ? object->GetComponent<ff::RectTransform>() : nullptr;
    if (!rect) return point.c_str();
    const ff::Vector2 center = rect->ScreenRect().center();
    point = std::to_string(center.x) + " " + std::to_string(ff::Screen::Height() - center.y);
    return point.c_str();
}

// The saved collection ("Knight_1#Archer_2#") as a JSON list of its figure IDs.
static std::string FiguresJson(const std::string& saved) {
    std::string json = "[";
    size_t start = 0;
    while (start < saved.size()) {
        size_t end = saved.find('#', start);
        if (end == std::string::npos) end = saved.size();
        if (end > start) {
            if (json.size() > 1) json += ",";
            json += "\"";
            for (char c : saved.substr(start, end - start))
                if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) json += c;
            json += "\"";
        }
        start = end + 1;
    }
    return json + "]";
}

// The state a test reads back after a reload: the level, the gold and the figures.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ff_web_saved_state() {
    static std::string json;
    // The level as the game shows it: the store counts from 0.
    const int level = ff::Settings::GetInt(PlayerPrefKeys::PlayerLevel, 0) + 1;
    json = "{\"level\":" + std::to_string(level) +
           ",\"gold\":" + std::to_string(ff::Settings::GetInt(PlayerPrefKeys::Currency, 0)) +
           ",\"figures\":" +
           FiguresJson(ff::Settings::GetString(PlayerPrefKeys::PlayerFigureInventory, "")) + "}";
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
    ff::Connection startMoments = MarkStartMoments(program->engine());
    ff::Connection vibration = ff::VibrateOnHapticPulses();
    g_engine = &program->engine();
    SetPageState("running");

    int status = 0;
    if (auto levels = NumberParameter("autoplay"))
        status = RunAutoplay(program->engine(), *levels);
    else
        RunFrames(program->engine(), program->runtime());
    ff::Persistence::Flush();
    g_engine = nullptr;
    SetPageState("stopped");
    return status;
}
