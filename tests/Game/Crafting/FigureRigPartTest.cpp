/*
 * Checks how a rig part moves its bone between a recorded start pose and a target pose. The
 * fixture places a bone and a target in a bare engine and runs one frame to record the start. The
 * tests then set TargetLerpValue and run enough frames for the bone to settle before they compare
 * poses.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Game/Crafting/FigureRigPart.h"
#include "Platform/Engine/Engine.h"

namespace {

class FigureRigPartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine_ = std::make_unique<ff::Engine>(ff::EngineConfig{.seed = 1});
        ff::Scene& scene = engine_->scene();
        bone = scene.CreateObject("Bone");
        // The bone must stand here before the first frame, since that frame's pose becomes the
        // start of the blends.
        bone->transform().SetPosition({1, 0, 0});
        target = scene.CreateObject("Target");
        target->transform().SetPositionAndRotation({1, 2, 0}, ff::Quaternion::Euler(0, 90, 0));
        rig = bone->AddComponent<FigureRigPart>();
        engine_->RunFrames(1);  // Start records the start pose
    }
    void Frames(int n) { engine_->RunFrames(n); }

    std::unique_ptr<ff::Engine> engine_;
    ff::GameObject* bone = nullptr;
    ff::GameObject* target = nullptr;
    FigureRigPart* rig = nullptr;
};

TEST_F(FigureRigPartTest, BlendsStopAtTheTargetOrTheStartWhateverTheTargetValue) {
    rig->TargetPos = target;
    rig->TargetLerpValue = 3.0f;  // beyond the target pose
    Frames(120);
    EXPECT_NEAR(bone->transform().position().y, 2.0f, 1e-4f);
    EXPECT_NEAR(ff::Quaternion::Angle(bone->transform().rotation(), target->transform().rotation()),
                0.0f, 0.1f);
    rig->TargetLerpValue = -2.0f;  // beyond the start pose
    Frames(240);
    EXPECT_NEAR(bone->transform().position().y, 0.0f, 1e-4f);
    EXPECT_NEAR(bone->transform().position().x, 1.0f, 1e-4f);
}

TEST_F(FigureRigPartTest, HalfWayAndIdleWithoutTarget) {
    rig->TargetLerpValue = 1.0f;
    Frames(30);  // no target: the bone stays
    EXPECT_EQ(bone->transform().position(), (ff::Vector3{1, 0, 0}));
    rig->TargetPos = target;
    rig->TargetLerpValue = 0.5f;
    Frames(120);
    // Half way between the start at y 0 and the target at y 2.
    EXPECT_NEAR(bone->transform().position().y, 1.0f, 1e-3f);
    // After Initialize the reached pose is the new start.
    rig->Initialize();
    // Initialize also clears the blend value, so it has to be set again. With the start now at y
    // 1, the first step already lies above 1.
    EXPECT_EQ(rig->TargetLerpValue, 0.0f);
    rig->TargetLerpValue = 1.0f;
    Frames(1);
    EXPECT_GT(bone->transform().position().y, 1.0f);
    Frames(120);
    EXPECT_NEAR(bone->transform().position().y, 2.0f, 1e-3f);
}

}  // namespace
