// The soft currency: earning and spending, the counters that count to their target, and the
// coins that carry an amount to a counter.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "Game/Flow/DataManager.h"
#include "Game/GameTestFixture.h"
#include "Game/Meta/CurrencyManager.h"
#include "Platform/UI/UI.h"

namespace game_test {
namespace {

class CurrencyTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        LoadScene();
        Frames(1);
        currency = CurrencyManager::Instance();
        ASSERT_NE(currency, nullptr);
        currency->TextValueChangingDuration = 1.0f;
        ff::GameObject* target = engine().scene().CreateObject("CoinTarget");
        auto* rect = target->AddComponent<ff::RectTransform>();
        rect->SetAnchor({0, 0});
        rect->SetAnchoredPosition({900, 1800});
        currency->CurrencyEffectMovementPos = rect;
        currency->CurrencyEffectTemplate =
            std::make_shared<ff::Prefab>("Coin", [](ff::GameObject& root) {
                root.AddComponent<ff::RectTransform>();
                root.AddComponent<CurrencyUIEffect>();
            });
    }
    // The coins in flight.
    std::vector<CurrencyUIEffect*> Flying() {
        std::vector<CurrencyUIEffect*> coins;
        for (ff::GameObject* root : engine().scene().Roots())
            for (CurrencyUIEffect* c : root->GetComponentsInChildren<CurrencyUIEffect>())
                if (!c->IsDestroyRequested()) coins.push_back(c);
        return coins;
    }
    std::vector<int> Coins() {
        std::vector<int> values;
        for (CurrencyUIEffect* c : Flying()) values.push_back(c->Amount());
        return values;
    }
    CurrencyManager* currency = nullptr;
};

TEST_F(CurrencyTest, EarningAndSpendingCountTheCounterToTheBalance) {
    EXPECT_EQ(currency->ShownText(), "150");
    currency->IncreaseCurrency(1000);
    EXPECT_EQ(DataManager::Currency(), 1150);
    Frames(30);  // half of the count
    const std::string halfWay = currency->ShownText();
    EXPECT_NE(halfWay, "150");
    EXPECT_NE(halfWay, "1.15K");
    Frames(40);
    EXPECT_EQ(currency->ShownText(), "1.15K");

    // Spending more than there is leaves a negative balance; screens check before they sell.
    currency->DecreaseCurrency(2000);
    EXPECT_EQ(DataManager::Currency(), -850);
    Frames(70);
    EXPECT_EQ(currency->ShownText(), "-850");
}

TEST_F(CurrencyTest, ANewCountReplacesOneStillRunningAndEndsOnTheNewestTarget) {
    currency->IncreaseCurrency(850);  // towards 1000
    Frames(20);
    currency->DecreaseCurrency(900);  // now towards 100
    Frames(70);
    EXPECT_EQ(currency->ShownText(), "100");
    EXPECT_EQ(currency->currenctCurrencyTextValue, 100.0f);
}

TEST_F(CurrencyTest, CoinsAddUpToTheAmountAndCreditOnArrival) {
    struct Case {
        int amount;
        std::optional<int> coinValue;
        std::vector<int> coins;
    };
    const Case cases[] = {
        {12, 2, {2, 2, 2, 2, 2, 2}},
        {7, 1, {1, 1, 1, 1, 1, 1, 1}},
        {7, 2, {2, 2, 2, 1}},
        {3, 10, {3}},               // below the coin value: one coin with the whole amount
        {4, 0, {1, 1, 1, 1}},       // a coin value of 0 counts as 1 instead of dividing by zero
        {2, std::nullopt, {1, 1}},  // the scene's value per coin (1)
        {0, 5, {}},                 // nothing to send
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        const int before = DataManager::Currency();
        currency->InceraseCurrencyWithEffect({100, 100, 0}, c.amount, c.coinValue, false);
        // Every coin is seen in several frames of its flight; each is counted once.
        std::vector<int> sent;
        std::set<std::pair<uint32_t, uint32_t>> seen;
        for (int frame = 0; frame < 90; ++frame) {
            for (CurrencyUIEffect* coin : Flying())
                if (seen.insert({coin->Id().index, coin->Id().generation}).second)
                    sent.push_back(coin->Amount());
            Frames(1);
        }
        EXPECT_EQ(sent, c.coins);
        EXPECT_TRUE(Coins().empty());
        EXPECT_EQ(DataManager::Currency(), before + c.amount);
    }
}

TEST_F(CurrencyTest, CoinsOfOnePrizeLeaveOneAfterAnother) {
    currency->InceraseCurrencyWithEffect({100, 100, 0}, 6, 2, false);
    EXPECT_EQ(Coins(), (std::vector<int>{2}));
    Frames(5);  // 0.083 s: the second coin is on its way
    EXPECT_EQ(Coins(), (std::vector<int>{2, 2}));
    EXPECT_EQ(DataManager::Currency(), 150);  // none has arrived yet
    Frames(60);
    EXPECT_EQ(DataManager::Currency(), 156);
}

TEST_F(CurrencyTest, FightCoinsFillTheFightCounterNotTheBalance) {
    currency->InGameCurrency = 10;  // the fight books the whole prize at once
    currency->InceraseCurrencyWithEffect({100, 100, 0}, 10, 2, true);
    Frames(30);
    EXPECT_GT(currency->InGameCurrencyTextValue, 0.0f);  // the first coins have arrived
    Frames(90);                                          // the last coin, then a whole count
    EXPECT_EQ(DataManager::Currency(), 150);
    EXPECT_EQ(currency->InGameCurrencyTextValue, 10.0f);
    EXPECT_EQ(currency->ShownInGameText(), "10");
}

// A reset of the player data reaches the counter through the store's event.
class CurrencyResetTest : public GameTest {};

TEST_F(CurrencyResetTest, AResetOfThePlayerDataShowsTheStartingBalance) {
    LoadScene();
    Frames(1);
    CurrencyManager* currency = CurrencyManager::Instance();
    ASSERT_NE(currency, nullptr);
    currency->TextValueChangingDuration = 0.1f;
    currency->DecreaseCurrency(140);
    Frames(10);
    EXPECT_EQ(currency->ShownText(), "10");

    DataManager::ResetPlayerData();
    Frames(10);
    EXPECT_EQ(currency->ShownText(), "150");
}

TEST_F(CurrencyResetTest, AResetAfterASceneReloadReachesOnlyTheLiveCounter) {
    LoadScene();
    Frames(1);
    ff::SceneManager::LoadScene("GameScene");
    Frames(2);  // the old counter is destroyed, a new one started
    CurrencyManager* currency = CurrencyManager::Instance();
    ASSERT_NE(currency, nullptr);
    currency->TextValueChangingDuration = 0.1f;
    DataManager::SetCurrency(3);
    currency->UpdateCurrencyText();
    Frames(10);
    EXPECT_EQ(currency->ShownText(), "3");

    DataManager::ResetPlayerData();
    Frames(10);
    EXPECT_EQ(currency->ShownText(), "150");
}

}  // namespace
}  // namespace game_test
