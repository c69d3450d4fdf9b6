// A steady frame of the game in a window, drawn by the GL backend, must not touch the heap,
// as headless frames already do not. Needs a display (Xvfb); skips itself without one. This
// program replaces the global allocation functions with counting ones, so it is a test program
// of its own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "App/Runtime.h"
#include "App/Scene/GameScene.h"
#include "Game/Flow/GamePlayManager.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"
#include "Support/CountingAllocator.h"
#include "Support/PastTheTutorial.h"

namespace {

class WindowFrameAllocationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ff::Debug::SetStandardErrorEnabled(false);
        data_ = std::filesystem::temp_directory_path() /
                ("ff-window-frame-alloc-" + std::to_string(::getpid()));
        std::filesystem::create_directories(data_);
        ff::Directories::Configure(data_.string());
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        test_support::MarkTutorialDone();
        ff::SceneManager::Reset();
        engine_ = std::make_unique<ff::Engine>(ff::EngineConfig{.seed = 3});
        runtime_ = ff::app::Runtime::Start(*engine_, {.headless = false});
        ff::app::RegisterGameScene();
        ASSERT_TRUE(ff::SceneManager::LoadSceneNow(ff::app::kGameSceneName));
    }
    void TearDown() override {
        runtime_.reset();
        engine_.reset();
        ff::SceneManager::Reset();
        ff::Settings::UseBackend(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(data_, ignored);
        ff::Debug::SetStandardErrorEnabled(true);
    }
    long AllocationsOver(int frames) {
        const long before = ff::testing::AllocationCount();
        engine_->RunFrames(frames);
        return ff::testing::AllocationCount() - before;
    }
    std::unique_ptr<ff::Engine> engine_;
    std::unique_ptr<ff::app::Runtime> runtime_;
    std::filesystem::path data_;
};

// The shop, then each phase as the frame benchmark enters it, left to settle: meshes, see-
// through meshes, scene labels, lines, particles and the screen's widgets all drawn.
TEST_F(WindowFrameAllocationTest, SteadyFramesInEveryPhaseAllocateNothing) {
    if (!runtime_->IsWindowed()) GTEST_SKIP() << "no display";
    engine_->RunFrames(120);
    EXPECT_EQ(AllocationsOver(120), 0) << "phase 0";
    for (int phase = 1; phase <= 5; ++phase) {
        SCOPED_TRACE("phase " + std::to_string(phase));
        GamePlayManager::Instance()->ChangeGamePhase(phase);
        engine_->RunFrames(240);
        ASSERT_EQ(GamePlayManager::Instance()->CurrentGamePhaseNo, phase);
        EXPECT_EQ(AllocationsOver(120), 0);
    }
}

}  // namespace
