// The saved-figure record: the collection list, per-figure power and dead marks, new figures
// from a kind, and finding kinds and templates by ID.

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "Game/Battle/Figure.h"
#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Crafting/PaintableFigurePart.h"
#include "Game/Crafting/PaintingFigure.h"
#include "Game/Flow/DataManager.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Storage/Settings.h"

namespace {

// Runs a FigureInventoryManager in a bare engine over settings kept in memory, and checks what it
// stores by reading it back through its getters or straight from the settings. The fixture offers
// one kind, Knight, with a base power of 12 and a small prefab as its fighter. Tests make whole
// records from it with CreateFigureRecord, or write single powers and marks by hand. The settings
// are global state, so each test installs a fresh store and gives it up at the end.
class FigureInventoryTest : public ::testing::Test {
  protected:
    // The memory store goes in before the engine starts, so the manager reads and writes no other
    // store. Kind and template share one prefab pointer, which lets the lookup test compare by
    // identity.
    void SetUp() override {
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        engine_ = std::make_unique<ff::Engine>(ff::EngineConfig{.seed = 5});
        inventory =
            engine_->scene().CreateObject("Inventory")->AddComponent<FigureInventoryManager>();
        knight = Kind("Knight", 12);
        inventory->AllFigureSOs = {knight};
        inventory->FigureTemplates = {knight->Figure};
    }
    // The engine goes first, while its settings still exist. From then on the raw inventory
    // pointer dangles, since the component lived in the engine's scene.
    void TearDown() override {
        engine_.reset();
        ff::Settings::UseBackend(nullptr);
    }
    static std::shared_ptr<FigureSO> Kind(const std::string& id, int power) {
        auto kind = std::make_shared<FigureSO>();
        kind->ID = id;
        // The builder captures id and power by value because it can run long after this call's
        // arguments are gone.
        kind->Figure = std::make_shared<ff::Prefab>(id, [id, power](ff::GameObject& root) {
            auto* f = root.AddComponent<Figure>();
            f->ID = id;
            f->Power = power;
        });
        return kind;
    }

    std::unique_ptr<ff::Engine> engine_;
    FigureInventoryManager* inventory = nullptr;
    std::shared_ptr<FigureSO> knight;
};

TEST_F(FigureInventoryTest, NewFiguresGetFreshSerialsAndAPowerFromTheBase) {
    std::set<int> powers;
    for (int n = 1; n <= 40; ++n) {
        const std::string id = inventory->CreateFigureRecord(*knight);
        EXPECT_EQ(id, "Knight_" + std::to_string(n));  // the first figure ever gets serial 1
        const int power = inventory->GetFigurePower(id);
        // The base is the template's 12, so a new figure has 12 or 13. Given this check, two
        // distinct values in the set mean that both occurred.
        EXPECT_TRUE(power == 12 || power == 13) << power;
        powers.insert(power);
        EXPECT_FALSE(inventory->GetFigureIsDeadStatus(id));
    }
    EXPECT_EQ(powers.size(), 2u) << "both B and B + 1 occur";
    EXPECT_EQ(inventory->GetSavedFigureIDs().size(), 40u);
    EXPECT_EQ(inventory->GetSavedFigureIDs().back(), "Knight_40");  // the newest is last
}

TEST_F(FigureInventoryTest, ANewFigureHasItsUnpaintedColourRecordFromTheStart) {
    // A painting model with two active parts and one switched off.
    knight->PaintingFigure = std::make_shared<ff::Prefab>("Paint", [](ff::GameObject& root) {
        root.AddComponent<PaintingFigure>();
        for (const char* name : {"Body", "Head", "Spare"}) {
            ff::GameObject* part = root.scene().CreateObject(name, &root);
            part->AddComponent<PaintableFigurePart>();
            part->SetActive(std::string(name) != "Spare");
        }
    });
    const std::string id = inventory->CreateFigureRecord(*knight);
    std::string error;
    const auto record = PaintingFigureColorSave::FromJson(
        ff::Settings::GetString(FigurePaint::RecordKey(id)), error);
    ASSERT_TRUE(record) << error;
    // Spare is switched off and gets no entry. Entries are numbered from 0 behind the figure's ID,
    // so the second one is Knight_1_1, and an entry without a colour means unpainted.
    ASSERT_EQ(record->PaintingPartColorSaves.size(), 2u);
    EXPECT_EQ(record->PaintingPartColorSaves[1].ID, id + "_1");
    EXPECT_FALSE(record->PaintingPartColorSaves[1].Color);

    // It is part of the purchase: undone with the rest.
    {
        DataManager::Transaction purchase;
        const std::string second = inventory->CreateFigureRecord(*knight);
        purchase.Rollback();
        EXPECT_FALSE(ff::Settings::HasKey(FigurePaint::RecordKey(second)));
    }
}

TEST_F(FigureInventoryTest, TheCollectionListAndItsRemoval) {
    EXPECT_EQ(inventory->GetSavedInventoryInfo(), "");
    EXPECT_TRUE(inventory->GetSavedFigureIDs().empty());
    inventory->SaveFigureToInventoryInfo("A_1");
    EXPECT_EQ(inventory->GetSavedInventoryInfo(), "A_1#");  // one ID, then an empty piece
    inventory->SaveFigureToInventoryInfo("B_2");
    // The stored text is now A_1#B_2#. The empty piece after the last # is dropped, which leaves
    // two IDs in the order they were saved.
    EXPECT_EQ(inventory->GetSavedFigureIDs(), (std::vector<std::string>{"A_1", "B_2"}));

    inventory->CreateFigureRecord(*knight);
    inventory->SaveFigureIsDeadStatus("Knight_1", true);
    inventory->RemoveAllFigureInventory();
    EXPECT_EQ(inventory->GetSavedInventoryInfo(), "");
    // The per-figure keys stay, and the serial goes on, so new IDs never meet old records.
    EXPECT_TRUE(inventory->GetFigureIsDeadStatus("Knight_1"));
    EXPECT_EQ(inventory->CreateFigureRecord(*knight), "Knight_2");
}

TEST_F(FigureInventoryTest, PowerAndDeadMarksReadTheirDefaultsAndOnlyOneMeansDead) {
    EXPECT_EQ(inventory->GetFigurePower("Nobody_1"), 0);
    EXPECT_FALSE(inventory->GetFigureIsDeadStatus("Nobody_1"));
    inventory->SaveFigurePower("Knight_3", 27);
    EXPECT_EQ(inventory->GetFigurePower("Knight_3"), 27);
    const std::pair<int, bool> marks[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    for (const auto& [stored, dead] : marks) {
        // Writing the raw key puts in values such as 2 and -1, which the bool setter below does
        // not store.
        ff::Settings::SetInt("Knight_3?IsDead", stored);
        EXPECT_EQ(inventory->GetFigureIsDeadStatus("Knight_3"), dead) << stored;
    }
    inventory->SaveFigureIsDeadStatus("Knight_3", true);
    EXPECT_EQ(ff::Settings::GetInt("Knight_3?IsDead"), 1);
    inventory->SaveFigureIsDeadStatus("Knight_3", false);
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(ff::Settings::GetInt("Knight_3?IsDead", -1), 0);
}

TEST_F(FigureInventoryTest, KindsAndTemplatesAreFoundByKindOrInstanceID) {
    EXPECT_EQ(inventory->FindFigureSO("Knight"), knight.get());
    // The kind is the part before the serial. No Knight_17 was created, so the lookup needs no
    // saved record.
    EXPECT_EQ(inventory->FindFigureSO("Knight_17"), knight.get());
    EXPECT_EQ(inventory->FindFigureSO("Dragon_1"), nullptr);
    EXPECT_EQ(inventory->FindFigureTemplate("Knight_17"), knight->Figure);
    EXPECT_EQ(inventory->FindFigureTemplate("Dragon"), nullptr);
}

TEST_F(FigureInventoryTest, AKindWithoutFighterCreatesNoRecord) {
    FigureSO empty;
    empty.ID = "Ghost";
    // Standard error is off just around the call meant to fail, so that an expected message stays
    // out of the test output.
    ff::Debug::SetStandardErrorEnabled(false);
    EXPECT_EQ(inventory->CreateFigureRecord(empty), "");
    ff::Debug::SetStandardErrorEnabled(true);
    // A refused figure uses up no serial and leaves no ID in the list.
    EXPECT_EQ(inventory->GetCurrentFigureIDNo(), 0);
    EXPECT_EQ(inventory->GetSavedInventoryInfo(), "");
}

// A serial counter at the end of its range (a damaged store) hands out no serial twice: a new
// figure would take the last one's power and colours.
TEST_F(FigureInventoryTest, ASerialCounterAtItsEndCreatesNoFigureOverAnother) {
    // Counting one past INT32_MAX would overflow an int, so the manager has to refuse.
    ff::Settings::SetInt("CurrentFigureIDNo", INT32_MAX);
    ff::Debug::SetStandardErrorEnabled(false);
    EXPECT_EQ(inventory->CreateFigureRecord(*knight), "");
    ff::Debug::SetStandardErrorEnabled(true);
    EXPECT_EQ(inventory->GetSavedInventoryInfo(), "");

    // From one below the limit, a last figure still gets MostFigureSerial itself. The next call is
    // refused, and the list keeps that single ID.
    ff::Settings::SetInt("CurrentFigureIDNo", DataManager::MostFigureSerial - 1);
    const std::string last = inventory->CreateFigureRecord(*knight);
    EXPECT_EQ(last, "Knight_" + std::to_string(DataManager::MostFigureSerial));
    ff::Debug::SetStandardErrorEnabled(false);
    EXPECT_EQ(inventory->CreateFigureRecord(*knight), "");
    ff::Debug::SetStandardErrorEnabled(true);
    EXPECT_EQ(inventory->GetSavedFigureIDs(), std::vector<std::string>{last});
}

}  // namespace
