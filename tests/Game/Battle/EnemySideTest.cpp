// Line-ups generated for levels past the hand-made ones, the slot highlight rules, and the
// enemies' colour patterns.

#include <gtest/gtest.h>

#include <map>

#include "Game/Battle/BattleFixture.h"
#include "Game/Battle/EnemyFigureColorizer.h"

namespace game_test {
namespace {

class EnemySideTest : public BattleTest {
  protected:
    // A further kind that differs by ID and borrows the bear's enemy prefabs, for tests that need
    // more kinds than the fixture has.
    std::shared_ptr<FigureSO> Kind(const std::string& id) {
        auto kind = std::make_shared<FigureSO>();
        kind->ID = id;
        kind->EnemyFigures = bear->EnemyFigures;
        return kind;
    }
};

TEST_F(EnemySideTest, GeneratedLineUpsShareTheLevelsTotals) {
    struct Case {
        const char* name;
        int firstPower, powerStep, firstPrize, prizeStep, count;
        // Matched from the end of the line-up: {40} with three enemies fixes the third alone, and
        // the other two need only be within one of the share.
        std::vector<int> lastPowers;  // powers that must come out exactly, from the back
        int prizeEach;
    };
    const Case cases[] = {
        // P = 100 + 10 x 2 = 120 at the first generated level; shares of 40.
        {"even shares", 100, 10, 10, 0, 3, {40}, 3},
        // P smaller than the count: the share is 0 and every enemy gets power 1.
        {"tiny total", 1, 0, 0, 0, 4, {1, 1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Five hand-made patterns take levels 0 to 4, which makes level 5 the first generated one.
        enemies->EnemySideFightPatterns.assign(5, {});
        enemies->FirstLoopLevelTotalPower = c.firstPower;
        enemies->LoopLevelPowerIncrease = c.powerStep;
        enemies->FirstLoopLevelTotalPrize = c.firstPrize;
        enemies->LoopLevelPrizeIncrease = c.prizeStep;
        // Worked out here apart from the manager: 100 + 2 x 10 = 120, and 120 / 3 = 40. In the
        // tiny case 1 / 4 is cut to 0.
        const int total = c.firstPower + 2 * c.powerStep;
        const int share = total / c.count;
        // Repeated because the powers may differ from draw to draw within the allowed range.
        for (int draw = 0; draw < 20; ++draw) {
            const EnemySideFightPatternSO pattern = enemies->GenerateLoopPattern(
                5, c.count, {bear.get(), owl.get(), Kind("Cat").get()});
            ASSERT_EQ(static_cast<int>(pattern.EnemyInfos.size()), c.count);
            for (size_t i = 0; i < pattern.EnemyInfos.size(); ++i) {
                const auto& e = pattern.EnemyInfos[i];
                // The prize is an equal whole share with the remainder dropped: 10 / 3 gives 3.
                EXPECT_EQ(e.Prize, c.prizeEach);
                // 0 for the last enemy. With {40} and three enemies, index 2 gives 0 and is
                // compared exactly, while indexes 1 and 0 give 1 and 2 and fall to the range
                // check.
                const size_t fromBack = pattern.EnemyInfos.size() - 1 - i;
                if (fromBack < c.lastPowers.size())
                    EXPECT_EQ(e.Power, c.lastPowers[c.lastPowers.size() - 1 - fromBack]);
                else
                    EXPECT_TRUE(e.Power >= share - 1 && e.Power <= share + 1) << e.Power;
            }
        }
    }
}

TEST_F(EnemySideTest, NoKindAppearsMoreThanTwiceAndHandMadeLineUpsAreUsedAsTheyAre) {
    enemies->FirstLoopLevelTotalPower = 50;
    const std::vector<const FigureSO*> kinds = {bear.get(), owl.get(), Kind("Cat").get()};
    for (int draw = 0; draw < 50; ++draw) {
        // Five enemies from three kinds force at least one repeat, and two of each would allow
        // six, so the limit is both tested and possible to keep.
        std::map<const FigureSO*, int> uses;
        for (const auto& e : enemies->GenerateLoopPattern(9, 5, kinds).EnemyInfos)
            ++uses[e.FigureSO];
        for (const auto& [kind, n] : uses) EXPECT_LE(n, 2) << kind->ID;
    }
    EnemySideFightPatternSO handMade;
    handMade.MapNo = 0;
    // Kind, power, prize.
    handMade.EnemyInfos = {{owl.get(), 4, 12}};
    enemies->EnemySideFightPatterns = {handMade};
    DataManager::SetCurrentLevel(0);
    enemies->Initialize();
    // Compared by address: the manager must point at the entry in its own list, which is a copy of
    // `handMade`.
    ASSERT_EQ(enemies->CurrentEnemySideFightPattern, &enemies->EnemySideFightPatterns[0]);
    EXPECT_EQ(enemies->CurrentEnemySideFightPattern->EnemyInfos.size(), 1u);
    DataManager::SetCurrentLevel(1);  // past the list: generated
    enemies->Initialize();
    // Again by address, which shows that the line-up came from the generator's own pattern and not
    // from the list.
    EXPECT_EQ(enemies->CurrentEnemySideFightPattern, &enemies->EnemySideLoopPattern);
}

TEST_F(EnemySideTest, PlacementHighlightsShowOnlyFreeSlotsThePlayerMayUse) {
    using S = MapSlot::AvailabilityStatuses;
    Stand(bear, true, 3, 6);  // slot 6 is taken
    struct Case {
        bool placement;
        S target;
        std::vector<int> shown;
    };
    // Slots 0 to 2 are the enemy's, 4 is nobody's, 6 to 8 are the player's, and 3 and 5 are open
    // to both. That is why 3 and 5 show up for either side but not for ForNoOne.
    const Case cases[] = {
        {true, S::ForPlayer, {3, 5, 7, 8}},      // the free '.' and 'P' slots
        {false, S::ForPlayer, {3, 5, 6, 7, 8}},  // taken ones too when not placing
        {false, S::ForNoOne, {4}},               // only the slot for nobody
        {false, S::ForEnemy, {0, 1, 2, 3, 5}},
    };
    for (const Case& c : cases) {
        // Clears the highlights of the case before, so that each list shows one call's effect.
        map->HideMapSlots();
        map->ShowMapSlots(c.placement, c.target);
        std::vector<int> shown;
        for (int i = 0; i < 9; ++i)
            if (map->MapSlots[i]->ViewGroup->activeSelf()) shown.push_back(i);
        EXPECT_EQ(shown, c.shown) << static_cast<int>(c.target);
    }
    // A slot whose figure fell is free again, though it keeps its mark.
    map->MapSlots[6]->Figure->Die();
    // Whether a slot is free depends on its figure's state, so the placement flag below can't be
    // used to ask for it.
    EXPECT_TRUE(map->MapSlots[6]->IsFreeForPlayer());
    EXPECT_TRUE(map->MapSlots[6]->IsAFigurePlacementedHere);
}

TEST_F(EnemySideTest, TheColorizerRecoloursMatchingPartsWithOnePatternAndNothingWithoutOne) {
    auto make = [this](std::vector<EnemyFigureColorizer::MaterialAlternative> alternatives) {
        ff::GameObject* root = engine().scene().CreateObject("Enemy");
        // Kept inactive while the parts and fields are set. The colours are read right after
        // activation with no frame in between, so the colorizer must have its alternatives by
        // then.
        root->SetActive(false);
        ff::GameObject* fur = engine().scene().CreateObject("Fur", root);
        auto* furRenderer = fur->AddComponent<ff::MeshRenderer>(
            ff::Mesh::CreateBox(), ff::Material::CreateLit(ff::Color::Gray(), "Fur"));
        // The copy's name no longer equals "Fur", so this checks that the match copes with the
        // added suffix.
        furRenderer->material();  // the renderer's own copy: "Fur (Instance)"
        engine()
            .scene()
            .CreateObject("Eye", root)
            ->AddComponent<ff::MeshRenderer>(ff::Mesh::CreateBox(),
                                             ff::Material::CreateLit(ff::Color::Black(), "Eye"));
        auto* c = root->AddComponent<EnemyFigureColorizer>();
        c->RendererParent = root;
        c->MaterialAlternatives = std::move(alternatives);
        root->SetActive(true);
        return root;
    };
    // Reads the shared material, since material() would give the renderer a copy of its own just
    // by looking.
    auto color = [](ff::GameObject* root, const char* part) {
        return root->FindChild(part)->GetComponent<ff::MeshRenderer>()->sharedMaterial()->color();
    };
    ff::GameObject* plain = make({});
    EXPECT_EQ(color(plain, "Fur"), ff::Color::Gray());

    EnemyFigureColorizer::MaterialAlternative fur;
    fur.Material = ff::Material::CreateLit(ff::Color::White(), "Fur");
    // The position in this list is the pattern number: 0 is red, 1 is blue.
    fur.AlternativeMaterials = {ff::Material::CreateLit(ff::Color::Red(), "Fur"),
                                ff::Material::CreateLit(ff::Color::Blue(), "Fur")};
    ff::GameObject* coloured = make({fur});
    const int pattern = coloured->GetComponent<EnemyFigureColorizer>()->SelectedColorPaternNo;
    // Either pattern may be drawn. Any other number has to stop the test here, or the next line
    // would take it for blue.
    ASSERT_TRUE(pattern == 0 || pattern == 1);
    EXPECT_EQ(color(coloured, "Fur"), pattern == 0 ? ff::Color::Red() : ff::Color::Blue());
    // No alternative is named "Eye", so that part keeps its colour.
    EXPECT_EQ(color(coloured, "Eye"), ff::Color::Black());
}

}  // namespace
}  // namespace game_test
