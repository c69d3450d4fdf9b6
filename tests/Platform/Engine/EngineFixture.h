/*
 * Builds an Engine before each test and destroys it afterwards, resetting SceneManager on both
 * sides so that no scene state passes between tests. Tests step the engine and read log_, to which
 * components such as Recorder append through a pointer, so calls on different components end up in
 * one ordered list.
 */
#pragma once
// A fresh engine per test with fixed 1/60 s frames, and a recorder components write to.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Engine.h"

namespace ff::testing {

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SceneManager::Reset();
        engine_ = std::make_unique<Engine>(EngineConfig{.seed = 7});
    }
    void TearDown() override {
        // The engine goes first, while log_ still exists, because components may write to it as
        // they are torn down.
        engine_.reset();
        SceneManager::Reset();
    }
    Engine& engine() { return *engine_; }
    Scene& scene() { return engine_->scene(); }

    std::vector<std::string> log_;

  private:
    std::unique_ptr<Engine> engine_;
};

// Records every life-cycle call as "<name>.<call>".
class Recorder : public Component {
  public:
    Recorder(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    void Awake() override { Add("Awake"); }
    void OnEnable() override { Add("OnEnable"); }
    void Start() override { Add("Start"); }
    void Update() override { Add("Update"); }
    void LateUpdate() override { Add("LateUpdate"); }
    void FixedUpdate() override { Add("FixedUpdate"); }
    void OnDisable() override { Add("OnDisable"); }
    void OnDestroy() override { Add("OnDestroy"); }
    const std::string& label() const { return name_; }

  private:
    void Add(const char* call) { log_->push_back(name_ + "." + call); }
    std::vector<std::string>* log_;
    std::string name_;
};

}  // namespace ff::testing
