#pragma once
// A fresh engine with the tween stage installed; frames of exactly representable lengths so
// that timings compare without rounding slack.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Engine.h"
#include "Platform/Tween/Tween.h"

namespace ff::testing {

class TweenTest : public ::testing::Test {
  protected:
    static constexpr float kStep = 0.125f;  // seconds per frame in these tests

    void SetUp() override {
        SceneManager::Reset();
        engine_ = std::make_unique<Engine>(EngineConfig{.seed = 11});
        tweens_ = Tween::Install(*engine_);
    }
    void TearDown() override {
        Tween::KillAll();
        tweens_.Disconnect();
        engine_.reset();
        SceneManager::Reset();
    }

    void Frames(int count, float step = kStep) {
        for (int i = 0; i < count; ++i) engine_->Step(step);
    }
    GameObject* Make(const std::string& name = "Target") { return GameObject::Create(name); }
    Engine& engine() { return *engine_; }

    std::vector<std::string> log_;

  private:
    std::unique_ptr<Engine> engine_;
    Connection tweens_;
};

// A value holder that lives in the scene, for field and accessor tweens.
class Gauge : public Component {
  public:
    float value = 0;
    int count = 0;
};

}  // namespace ff::testing
