#pragma once
// The game scene past the tutorial, on in-memory settings, for the programs that count the
// heap allocations of steady frames (headless or in a window). Those programs replace the
// global allocation functions (Support/CountingAllocator.h), so each is a test program of its
// own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "App/Runtime.h"
#include "App/Scene/GameScene.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"
#include "Support/CountingAllocator.h"
#include "Support/PastTheTutorial.h"

namespace test_support {

class FrameAllocationFixture : public ::testing::Test {
  protected:
    FrameAllocationFixture(bool headless, std::string folder)
        : headless_(headless), folder_(std::move(folder)) {}

    void SetUp() override {
        ff::Debug::SetStandardErrorEnabled(false);
        data_ =
            std::filesystem::temp_directory_path() / (folder_ + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(data_);
        ff::Directories::Configure(data_.string());
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        MarkTutorialDone();
        ff::SceneManager::Reset();
        engine_ = std::make_unique<ff::Engine>(ff::EngineConfig{.seed = 3});
        runtime_ = ff::app::Runtime::Start(*engine_, {.headless = headless_});
        ff::app::RegisterGameScene();
        ASSERT_TRUE(ff::SceneManager::LoadSceneNow(ff::app::kGameSceneName));
        pauseWatch_ = ff::Application::PauseChanged().Subscribe([this](bool) { ++pauseChanges_; });
    }
    void TearDown() override {
        pauseWatch_ = {};
        runtime_.reset();
        engine_.reset();
        ff::SceneManager::Reset();
        ff::Settings::UseBackend(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(data_, ignored);
        ff::Debug::SetStandardErrorEnabled(true);
    }
    // Heap allocations over `frames` steady frames. A window that lost or took back the focus
    // meanwhile (another program's window opening on the same display) paused and resumed the
    // game, which no steady frame does: such a stretch is measured again, a few times at most.
    long AllocationsOver(int frames) {
        long counted = 0;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const int pausesBefore = pauseChanges_;
            const long before = ff::testing::AllocationCount();
            engine_->RunFrames(frames);
            counted = ff::testing::AllocationCount() - before;
            if (pauseChanges_ == pausesBefore) break;
        }
        return counted;
    }

    std::unique_ptr<ff::Engine> engine_;
    std::unique_ptr<ff::app::Runtime> runtime_;
    std::filesystem::path data_;

  private:
    ff::Connection pauseWatch_;
    int pauseChanges_ = 0;
    bool headless_;
    std::string folder_;  // the temporary data folder's name, before the process ID
};

}  // namespace test_support
