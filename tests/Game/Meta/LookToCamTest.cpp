/*
 * Checks that a label pitches with the camera's height and depth but doesn't turn toward its
 * sideways offset.
 */
#include <gtest/gtest.h>

#include "Game/GameTestFixture.h"
#include "Game/Meta/LookToCam.h"

namespace game_test {
namespace {

class LookToCamTest : public GameTest {};

TEST_F(LookToCamTest, LabelsTurnOnlyAboutTheHorizontalAxis) {
    LoadScene();
    Frames(1);
    mainCamera->transform().SetPosition({3, 10, -10});
    ff::GameObject* label = engine().scene().CreateObject("Label");
    label->transform().SetPosition({0, 0, 0});
    label->AddComponent<LookToCam>();
    Frames(2);
    const ff::Vector3 forward = label->transform().forward();
    EXPECT_NEAR(forward.x, 0.0f, 1e-5f);  // the camera's x offset is ignored
    // Camera to label is (-3, -10, 10). With x dropped, that is the expected forward, which points
    // away from the camera.
    const ff::Vector3 expected = ff::Vector3{0, -10, 10}.Normalized();
    EXPECT_NEAR(forward.y, expected.y, 1e-4f);
    EXPECT_NEAR(forward.z, expected.z, 1e-4f);
}

}  // namespace
}  // namespace game_test
