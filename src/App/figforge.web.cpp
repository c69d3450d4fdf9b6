// figforge in a page: the page's address holds the options (index.html documents them),
// the player's folder is read back from the browser's storage before this starts (web/pre.js),
// and the frame loop runs on the page's thread, giving the page back to the browser at each
// frame's Present.
//
//   ?autoplay=N   the bot plays N levels (0: until it gets stuck); its lines go to the console
//   ?touches=page the bot's touches come from the page's driver, through the browser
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
#include "App/Scene/ScriptedPlayer.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Flow/PlayerPrefKeys.h"
#include "Platform/Android/DesktopDevice.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Engine/Resources.h"
#include "Platform/Haptics/DeviceVibration.h"
#include "Platform/Input/Input.h"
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

// The bot's touches through the page (?touches=page). Each touch is shown to the page's driver
// (Module.figforgeNextTouch, and Module.onFigforgeTouch when set) as a press, move, release or
// cancel of a finger at a point of the page in CSS pixels, whole ones as a touch screen gives
// them; the driver sends it through the browser's touch input. Returns 0 for a move that stays
// on the point already shown: the browser has nothing to send for it.
// clang-format off
EM_JS(int, ShowNextTouch, (int sequence, const char* action, int finger, float x, float y), {
    var canvas = Module.canvas;
    var box = canvas.getBoundingClientRect();
    var touch = {
        sequence : sequence, action : UTF8ToString(action), finger : finger,
        x : Math.round(box.left + x * box.width / canvas.width),
        y : Math.round(box.top + (canvas.height - y) * box.height / canvas.height)
    };
    var last = Module.figforgeNextTouch;
    if (touch.action == "move" && last && last.finger == finger && last.x == touch.x &&
        last.y == touch.y)
        return 0;
    Module.figforgeNextTouch = touch;
    if (Module.onFigforgeTouch) Module.onFigforgeTouch(touch);
    return 1;
});

// Gives the page back to the browser until a touch event has reached the canvas (1), or for
// `seconds` (0). It resolves only once the event's dispatch is over, so SDL's own handler of
// it has queued it for the next frame.
EM_ASYNC_JS(int, WaitForCanvasTouch, (int seconds), {
    var canvas = Module.canvas;
    var kinds = [ "touchstart", "touchmove", "touchend", "touchcancel" ];
    return await new Promise(function(resolve) {
        var timer;
        function done(result) {
            clearTimeout(timer);
            kinds.forEach(function(kind) { canvas.removeEventListener(kind, heard, true); });
            resolve(result);
        }
        function heard() { setTimeout(function() { done(1); }, 0); }
        timer = setTimeout(function() { done(0); }, seconds * 1000);
        kinds.forEach(function(kind) { canvas.addEventListener(kind, heard, true); });
    });
});
// clang-format on

const char* ActionName(ff::PointerAction action) {
    switch (action) {
        case ff::PointerAction::Down:
            return "press";
        case ff::PointerAction::Move:
            return "move";
        case ff::PointerAction::Up:
            return "release";
        case ff::PointerAction::Cancel:
            return "cancel";
    }
    return "move";
}

// Plays a gesture of the bot through the page. The game's clock waits while a touch is on its
// way: each touch reaches the game on the frame of the gesture it belongs to, as the bot's own
// touches do.
void PlayThroughPage(ff::Engine& engine, const ff::TouchScript& gesture) {
    constexpr int kMostWaitSeconds = 30;  // real time, on a loaded test machine
    static int sequence = 0;
    int frame = 0;  // frames of the gesture run so far
    // No finger presses outside the screen: such a gesture passes untouched.
    for (const ff::TouchScript::Step& step : gesture.steps()) {
        const ff::Vector2 at = step.position;
        if (step.action == ff::PointerAction::Down &&
            (at.x < 0 || at.y < 0 || at.x >= ff::Screen::Width() || at.y >= ff::Screen::Height())) {
            ff::Debug::LogWarning("autoplay: a press off the screen at " + std::to_string(at.x) +
                                  " " + std::to_string(at.y) + " cannot be made in the page");
            for (; frame < gesture.LastFrame(); ++frame) engine.Step();
            return;
        }
    }
    for (const ff::TouchScript::Step& step : gesture.steps()) {
        for (; frame < step.frame && !ff::Application::IsQuitRequested(); ++frame) engine.Step();
        if (!ShowNextTouch(++sequence, ActionName(step.action), step.finger, step.position.x,
                           step.position.y))
            continue;
        if (!WaitForCanvasTouch(kMostWaitSeconds)) {
            ff::Debug::LogError(std::string("the page sent no ") + ActionName(step.action) +
                                " within " + std::to_string(kMostWaitSeconds) + " s");
            return;
        }
    }
    // The last touches are heard by the caller's next frame, the gesture's last.
}

int RunAutoplay(ff::Engine& engine, long long levels, bool pageTouches) {
    UnpaceFrames();
    if (pageTouches)
        ff::app::ScriptedPlayer::RelayGestures(
            [&engine](const ff::TouchScript& gesture) { PlayThroughPage(engine, gesture); });
    ff::app::AutoplayRun run{
        .levels = levels > 0 ? static_cast<int>(levels) : -1,
        .line = [](const std::string& line) { std::printf("%s\n", line.c_str()); },
        .moment = [](int level,
                     const std::string& moment) { AnnounceMoment(level, moment.c_str()); }};
    const std::string stuck = ff::app::RunAutoplay(engine, run);
    ff::app::ScriptedPlayer::RelayGestures(nullptr);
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
        status = RunAutoplay(program->engine(), *levels, Parameter("touches") == "page");
    else
        RunFrames(program->engine(), program->runtime());
    ff::Persistence::Flush();
    g_engine = nullptr;
    SetPageState("stopped");
    return status;
}
