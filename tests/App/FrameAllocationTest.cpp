// A steady frame of the game, headless, must not touch the heap. This program replaces the
// global allocation functions with counting ones, so it is a test program of its own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "App/Runtime.h"
#include "App/Scene/GameScene.h"
#include "Game/Flow/GamePlayManager.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

void* Allocate(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* AllocateAligned(std::size_t size, std::align_val_t align) {
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return AllocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return AllocateAligned(size, a);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

class FrameAllocationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ff::Debug::SetStandardErrorEnabled(false);
        data_ = std::filesystem::temp_directory_path() /
                ("ff-frame-alloc-" + std::to_string(::getpid()));
        std::filesystem::create_directories(data_);
        ff::Directories::Configure(data_.string());
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        ff::SceneManager::Reset();
        engine_ = std::make_unique<ff::Engine>(ff::EngineConfig{.seed = 3});
        runtime_ = ff::app::Runtime::Start(*engine_, {.headless = true});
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
        g_allocations = 0;
        g_counting = true;
        engine_->RunFrames(frames);
        g_counting = false;
        return g_allocations.load();
    }
    std::unique_ptr<ff::Engine> engine_;
    std::unique_ptr<ff::app::Runtime> runtime_;
    std::filesystem::path data_;
};

TEST_F(FrameAllocationTest, SteadyFramesOnTheMainScreenAllocateNothing) {
    engine_->RunFrames(120);  // start-up work, first layouts, pools filled
    EXPECT_EQ(AllocationsOver(300), 0);
}

// Each phase entered as the frame benchmark enters it, and left to settle.
TEST_F(FrameAllocationTest, SteadyFramesInEachPhaseAllocateNothing) {
    for (int phase = 1; phase <= 5; ++phase) {
        SCOPED_TRACE("phase " + std::to_string(phase));
        GamePlayManager::Instance()->ChangeGamePhase(phase);
        engine_->RunFrames(240);
        ASSERT_EQ(GamePlayManager::Instance()->CurrentGamePhaseNo, phase);
        EXPECT_EQ(AllocationsOver(120), 0);
    }
}

}  // namespace
