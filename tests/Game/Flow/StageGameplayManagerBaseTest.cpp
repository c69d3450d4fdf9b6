/*
 * Checks that a stage holds one touch subscription however often it is started, and none once it
 * is destroyed. The tests raise the end event directly on the dispatcher, without playing touches,
 * and compare its listener count with a baseline taken in SetUp. That baseline is read after the
 * scene has run a frame and before the test stage exists, so the scene's own listeners cancel out.
 */
#include <gtest/gtest.h>

#include "Game/Flow/StageGameplayManagerBase.h"
#include "Game/Flow/TouchManager.h"
#include "Game/GameTestFixture.h"

namespace game_test {
namespace {

using TovinTools::TouchInput;
using TovinTools::TouchManager;

// A stage that counts the touch ends it hears.
class TapCountingStage : public StageGameplayManagerBase {
  public:
    int ends = 0;
    void Initialize() override {
        SubscribeTouch<TapCountingStage>(nullptr, nullptr, &TapCountingStage::OnTouchEnded);
    }

  private:
    void OnTouchEnded(const TouchInput&) { ++ends; }
};

class StageGameplayManagerBaseTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        LoadScene();
        Frames(1);
        touch = TouchManager::Instance();
        listenersBefore = touch->onTouchEnded.ListenerCount();
        stage = ff::GameObject::Create("TapCountingStage")->AddComponent<TapCountingStage>();
    }
    TouchManager* touch = nullptr;
    size_t listenersBefore = 0;
    TapCountingStage* stage = nullptr;
};

TEST_F(StageGameplayManagerBaseTest, AStageStartedAgainHearsEachTouchOnce) {
    stage->Initialize();
    // The second start must replace the first subscription; two live ones would make `ends` 2.
    stage->Initialize();
    touch->onTouchEnded.Invoke(TouchInput{});
    EXPECT_EQ(stage->ends, 1);
    EXPECT_EQ(touch->onTouchEnded.ListenerCount(), listenersBefore + 1);
}

TEST_F(StageGameplayManagerBaseTest, ADestroyedStageLeavesNoListenerBehind) {
    stage->Initialize();
    ff::Destroy(stage->gameObject());
    Frames(1);
    EXPECT_EQ(touch->onTouchEnded.ListenerCount(), listenersBefore);
    touch->onTouchEnded.Invoke(TouchInput{});  // would reach the freed stage
}

}  // namespace
}  // namespace game_test
