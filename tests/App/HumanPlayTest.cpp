// The scripted player's human hand: drags at a person's speeds on any screen and at any frame
// rate, always onwards, repeatable by seed; and the tutorial's whole first level played and won
// that way.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "App/Autoplay.h"
#include "ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using ff::app::Hand;
using ff::app::TouchStyle;

struct ScreenSize {
    int width, height;
};

class HumanPlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
        ff::Debug::SetStandardErrorEnabled(false);
    }
    void TearDown() override {
        ff::Screen::SetSize(1080, 1920);
        ff::Debug::SetStandardErrorEnabled(true);
    }
};

// Pixels a second over a drag's moving frames, from the press to the last move.
float DragSpeed(const ff::TouchScript& script, float step) {
    ff::Vector2 pressed, last;
    int firstMove = -1, lastMove = -1;
    for (const auto& s : script.steps()) {
        if (s.action == ff::PointerAction::Down) pressed = s.position;
        if (s.action != ff::PointerAction::Move) continue;
        if (firstMove < 0) firstMove = s.frame;
        lastMove = s.frame;
        last = s.position;
    }
    return ff::Vector2::Distance(pressed, last) /
           (static_cast<float>(lastMove - firstMove + 1) * step);
}

// Whether every frame of the drag moves on towards its end: a finger's waver that turned a
// drag back would drive the package's tear backwards.
bool AlwaysMovesOn(const ff::TouchScript& script, ff::Vector2 along) {
    ff::Vector2 last = script.steps().front().position;
    for (const auto& s : script.steps()) {
        if (s.action != ff::PointerAction::Move) continue;
        const ff::Vector2 step = s.position - last;
        if (step.x * along.x + step.y * along.y <= 0) return false;
        last = s.position;
    }
    return true;
}

bool SameSteps(const ff::TouchScript& a, const ff::TouchScript& b) {
    return std::equal(a.steps().begin(), a.steps().end(), b.steps().begin(), b.steps().end(),
                      [](const auto& x, const auto& y) {
                          return x.frame == y.frame && x.action == y.action &&
                                 x.position == y.position;
                      });
}

TEST_F(HumanPlayTest, DragsMoveOnAtAPersonsSpeedScaledToTheScreenAndRepeatBySeed) {
    for (const ScreenSize screen : {ScreenSize{540, 960}, ScreenSize{1080, 1920}})
        for (const int fps : {30, 120}) {
            SCOPED_TRACE(std::to_string(screen.width) + " wide at " + std::to_string(fps));
            ff::Screen::SetSize(screen.width, screen.height);
            ff::Engine engine(ff::EngineConfig{.headlessDeltaTime = 1.0f / fps});
            const float scale = screen.width / 1080.0f;
            const ff::Vector2 from{0.1f * screen.width, 0.5f * screen.height};
            const ff::Vector2 to{0.9f * screen.width, 0.5f * screen.height};
            Hand hand(TouchStyle::Human, 7);
            float slowest = 1e9f, fastest = 0;
            for (int drag = 0; drag < 300; ++drag) {
                const ff::TouchScript script = hand.Drag(from, to, 20, 3);
                EXPECT_TRUE(AlwaysMovesOn(script, to - from)) << "drag " << drag;
                const float speed = DragSpeed(script, 1.0f / fps);
                slowest = std::min(slowest, speed);
                fastest = std::max(fastest, speed);
            }
            // Whole frames round a drag's time a little either way.
            EXPECT_GT(slowest, 280 * scale);
            EXPECT_LT(slowest, 380 * scale);
            EXPECT_GT(fastest, 1300 * scale);
            EXPECT_LT(fastest, 1600 * scale);

            const ff::TouchScript first = Hand(TouchStyle::Human, 7).Drag(from, to, 20, 3);
            EXPECT_TRUE(SameSteps(Hand(TouchStyle::Human, 7).Drag(from, to, 20, 3), first));
            EXPECT_FALSE(SameSteps(Hand(TouchStyle::Human, 8).Drag(from, to, 20, 3), first));
        }
}

// The touches of a human run, as a recording of its input; empty when it could not record.
std::string RecordedTouches(const std::string& dataDir, uint64_t seed) {
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    const std::string recording = dataDir + "-touches.txt";
    {
        ProgramRun run(dataDir, false, true);
        if (!ff::Input::StartRecording(recording)) return {};
        ff::app::RunAutoplay(
            run.engine(),
            {.levels = 1, .line = {}, .moment = {}, .style = TouchStyle::Human, .seed = seed});
        ff::Input::StopRecording();
    }
    std::ifstream in(recording);
    std::stringstream text;
    text << in.rdbuf();
    fs::remove(recording);
    fs::remove_all(dataDir);
    return text.str();
}

TEST_F(HumanPlayTest, ARunRepeatsTouchForTouchWithItsSeed) {
    const std::string dataDir =
        (fs::temp_directory_path() / ("figforge-human-seed-" + std::to_string(::getpid())))
            .string();
    const std::string first = RecordedTouches(dataDir, 5);
    ASSERT_GT(first.size(), 1000u);
    EXPECT_EQ(RecordedTouches(dataDir, 5), first);
    EXPECT_NE(RecordedTouches(dataDir, 6), first);
}

// A new player's first level, from the shop to the win, at three frame rates and on a small
// and a large screen, each with several seeds.
TEST_F(HumanPlayTest, PlaysTheTutorialLevelToAWinOnEveryScreenAndFrameRate) {
    const std::string dataDir =
        (fs::temp_directory_path() / ("figforge-human-" + std::to_string(::getpid()))).string();
    for (const ScreenSize screen : {ScreenSize{540, 960}, ScreenSize{1080, 1920}})
        for (const int fps : {30, 60, 120})
            for (const uint64_t seed : {1, 2, 3}) {
                SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height) +
                             " at " + std::to_string(fps) + " fps, seed " + std::to_string(seed));
                fs::remove_all(dataDir);
                fs::create_directories(dataDir);
                ff::Screen::SetSize(screen.width, screen.height);
                std::vector<std::string> lines;
                std::string stuck;
                {
                    ProgramRun run(dataDir, false, true, false, 1.0f / fps);
                    stuck = ff::app::RunAutoplay(
                        run.engine(), {.levels = 1,
                                       .line = [&](const std::string& l) { lines.push_back(l); },
                                       .style = TouchStyle::Human,
                                       .seed = seed});
                }
                EXPECT_EQ(stuck, "");
                EXPECT_EQ(lines.size(), 1u);
                if (!lines.empty()) {
                    EXPECT_TRUE(lines[0].starts_with("autoplay: level 1 win ")) << lines[0];
                }
            }
    fs::remove_all(dataDir);
}

}  // namespace
