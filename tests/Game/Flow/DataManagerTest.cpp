/*
 * Checks the saved player values from two sides: through the DataManager accessors and through the
 * raw settings keys beneath them. Writing on one side and reading on the other pins the key names,
 * the 0/1 form of flags and the clamping of stored numbers. The later tests follow the change
 * events, through plain writes, nested transactions that roll back, and a full reset. All of it
 * runs on a memory store swapped in before each test, so a value that was not written reads as its
 * default.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Game/Flow/DataManager.h"
#include "Game/Flow/PlayerPrefKeys.h"
#include "Platform/Storage/Settings.h"

namespace {

using ff::Settings;

class DataManagerTest : public ::testing::Test {
  protected:
    // The settings backend is shared by the whole process. Without a new store here, values
    // written by one test would turn up in the next and break the checks on defaults.
    void SetUp() override { Settings::UseBackend(ff::MakeMemorySettings()); }
    void TearDown() override { Settings::UseBackend(nullptr); }
};

TEST_F(DataManagerTest, FreshInstallReadsTheDefaults) {
    EXPECT_EQ(DataManager::Currency(), 150);
    EXPECT_EQ(DataManager::WorldWideRank(), 103548);
    EXPECT_EQ(DataManager::CurrentLevel(), 0);
    EXPECT_EQ(DataManager::PlayerName(), "YOU");
    // The flags do not share one default: vibration is on when its key is absent, the two repair
    // flags are off.
    EXPECT_TRUE(DataManager::Vibration());
    EXPECT_EQ(DataManager::PlayerFigureInventory(), "");
    EXPECT_FALSE(DataManager::LoadInventoryForRepair());
    EXPECT_FALSE(DataManager::IsRepairTutorialCompleted());
    EXPECT_EQ(DataManager::PlayerPlayCount(), 0);
    EXPECT_EQ(DataManager::CurrentFigureIDNo(), 0);
}

// Writes go through the accessor and reads through the literal key. A key renamed in both setter
// and getter would still round-trip, but existing saves would lose the value; this test notices
// that.
TEST_F(DataManagerTest, ValuesLiveUnderTheirExactKeys) {
    DataManager::SetCurrentLevel(7);
    DataManager::SetCurrency(42);
    DataManager::SetLoadInventoryForRepair(true);
    DataManager::SetPlayerName("Ada");
    // The level's accessor is CurrentLevel but its key is "PlayerLevel".
    EXPECT_EQ(Settings::GetInt("PlayerLevel", -1), 7);
    EXPECT_FALSE(Settings::HasKey("CurrentLevel"));
    // The fallback -1 differs from the values written, so a missing key fails here instead of
    // passing by chance.
    EXPECT_EQ(Settings::GetInt("Currency", -1), 42);
    EXPECT_EQ(Settings::GetInt("LoadInventoryForRepair", -1), 1);
    EXPECT_EQ(Settings::GetString("PlayerName", ""), "Ada");
}

// A flag means "equals 1", not "is non-zero": 2 and -1 both read false.
TEST_F(DataManagerTest, FlagsReadTrueOnlyForOne) {
    struct Case {
        int stored;
        bool expected;
    };
    for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        // The two keys have opposite defaults. A stored 2 must read false even for vibration,
        // which shows that an odd value does not fall back to the default true.
        Settings::SetInt(PlayerPrefKeys::Vibration, c.stored);
        Settings::SetInt(PlayerPrefKeys::LoadInventoryForRepair, c.stored);
        EXPECT_EQ(DataManager::Vibration(), c.expected) << c.stored;
        EXPECT_EQ(DataManager::LoadInventoryForRepair(), c.expected) << c.stored;
    }
    // Switching off has to store a 0. Removing the key instead would bring the default true back
    // at the next read.
    DataManager::SetVibration(false);
    EXPECT_EQ(Settings::GetInt(PlayerPrefKeys::Vibration, -1), 0);
}

// Stored numbers a damaged or edited store may hold read within what each key can honestly
// hold, so the sums made from them (a level raise, a counted play, a new serial, a fight's
// score, a rank step) cannot overflow.
TEST_F(DataManagerTest, NumbersAtTheIntLimitsReadWithinTheirHonestRange) {
    // Each row pairs a raw key with the accessor that reads it; the stored number bypasses the
    // setters, as a damaged store would.
    struct Case {
        const char* key;
        int (*read)();
        int stored, expected;
    };
    // The lower bounds differ by key: level, play count and tutorial step stop at 0, rank at 1,
    // and the two scores at the negative of their upper limit. The last row, 41, shows that a
    // number inside the range comes back unchanged.
    const Case cases[] = {
        {"PlayerLevel", DataManager::CurrentLevel, INT32_MAX, DataManager::MostLevel},
        {"PlayerLevel", DataManager::CurrentLevel, INT32_MIN, 0},
        {"PlayerPlayCount", DataManager::PlayerPlayCount, INT32_MAX, DataManager::MostPlayCount},
        {"PlayerPlayCount", DataManager::PlayerPlayCount, -7, 0},
        {"CurrentFigureIDNo", DataManager::CurrentFigureIDNo, INT32_MAX,
         DataManager::MostFigureSerial},
        {"WorldWideRank", DataManager::WorldWideRank, INT32_MAX, DataManager::MostRank},
        {"WorldWideRank", DataManager::WorldWideRank, 0, 1},
        {"BattleScoreOfLastFight", DataManager::BattleScoreOfLastFight, INT32_MAX,
         DataManager::MostFightScore},
        {"BattleScoreOfLastFight", DataManager::BattleScoreOfLastFight, INT32_MIN,
         -DataManager::MostFightScore},
        {"BattleScoreTotal", DataManager::BattleScoreTotal, INT32_MIN,
         -DataManager::MostScoreTotal},
        {"TutorialStepNo", DataManager::TutorialStepNo, -3, 0},
        {"PlayerLevel", DataManager::CurrentLevel, 41, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        Settings::SetInt(c.key, c.stored);
        EXPECT_EQ(c.read(), c.expected);
    }
    // Each range leaves room for the sums made from it.
    EXPECT_LT(int64_t{DataManager::MostFightScore} + 100LL * 10000000, INT32_MAX);
    EXPECT_EQ(DataManager::ClampedSum(INT32_MAX - 1, 5, 0, INT32_MAX), INT32_MAX);
    EXPECT_EQ(DataManager::ClampedSum(3, -10, 1, 9), 1);
}

TEST_F(DataManagerTest, CurrencyAndLevelWritesNotifyEvenWithoutChange) {
    int currencyUpdates = 0, levelUpdates = 0;
    int seenCurrency = -1;
    auto c1 = DataManager::OnCurrencyUpdate().Subscribe([&] {
        ++currencyUpdates;
        seenCurrency = DataManager::Currency();  // the write is visible to the listener
    });
    auto c2 = DataManager::OnLevelUpdate().Subscribe([&] { ++levelUpdates; });
    // A new store already reads 150 and level 0, so none of these three writes changes a value,
    // yet each one notifies.
    DataManager::SetCurrency(150);
    DataManager::SetCurrency(150);
    DataManager::SetCurrentLevel(0);
    DataManager::SetPlayerPlayCount(3);  // other writes notify nobody
    DataManager::SetWorldWideRank(5);
    EXPECT_EQ(currencyUpdates, 2);
    EXPECT_EQ(seenCurrency, 150);
    EXPECT_EQ(levelUpdates, 1);
}

// A listener that redraws on the notification must see the restored value after a rollback.
TEST_F(DataManagerTest, RollbackRestoresValuesAndRepeatsTheirNotifications) {
    // Written before the subscription, so 90 first appears in the recorded list through the
    // rollback.
    DataManager::SetCurrency(90);
    std::vector<int> seenCurrency;
    int levelUpdates = 0;
    auto c1 = DataManager::OnCurrencyUpdate().Subscribe(
        [&] { seenCurrency.push_back(DataManager::Currency()); });
    auto c2 = DataManager::OnLevelUpdate().Subscribe([&] { ++levelUpdates; });
    {
        // The inner transaction fails while the outer one goes on: undoing the purchase must not
        // undo, or close, what surrounds it.
        DataManager::Transaction outer;
        {
            DataManager::Transaction purchase;
            DataManager::SetCurrency(40);
            DataManager::SetCurrentFigureIDNo(1);
        }  // left without Commit
        // Still inside the outer transaction, the inner values are already back: currency at 90,
        // and the figure number at the 0 it read before it was first stored.
        EXPECT_EQ(DataManager::Currency(), 90);
        EXPECT_EQ(DataManager::CurrentFigureIDNo(), 0);
        DataManager::SetCurrentLevel(2);
        outer.Commit();
    }
    // The write of 40 notified at once, without waiting for a commit; leaving the scope then
    // notified again with 90.
    EXPECT_EQ(seenCurrency, (std::vector<int>{40, 90}));
    EXPECT_EQ(levelUpdates, 1);  // committed: notified once, not again
    EXPECT_EQ(DataManager::CurrentLevel(), 2);

    {
        DataManager::Transaction fight;
        DataManager::SetCurrentLevel(3);
        fight.Rollback();
    }
    // One from the committed level, one from writing 3, one from the rollback to 2. The scope ends
    // after the explicit Rollback, and must not repeat the notification a second time.
    EXPECT_EQ(levelUpdates, 3);
    EXPECT_EQ(DataManager::CurrentLevel(), 2);
    EXPECT_EQ(seenCurrency.size(), 2u);  // the currency was not touched
}

// Each id is followed by "#", so a normal inventory ends in an empty piece. Taking that piece as
// an id would add a nameless figure.
TEST_F(DataManagerTest, InventorySplitSkipsEmptyPieces) {
    using Ids = std::vector<std::string>;
    EXPECT_EQ(DataManager::SplitInventory("A_1#B_2#"), (Ids{"A_1", "B_2"}));
    EXPECT_EQ(DataManager::SplitInventory(""), Ids{});
    EXPECT_EQ(DataManager::SplitInventory("#"), Ids{});
    EXPECT_EQ(DataManager::SplitInventory("A_1##B_2"), (Ids{"A_1", "B_2"}));
}

// Figure keys are built from the ids in the inventory. As the serial goes back to 0, a later
// figure can get an id such as Bear_1 again, and a leftover "?IsDead" would make it start out
// dead.
TEST_F(DataManagerTest, ResetRemovesOldFiguresKeysAndRestartsTheSerial) {
    DataManager::SetPlayerFigureInventory("Bear_1#Fox_2#");
    DataManager::SetCurrentFigureIDNo(2);
    for (const char* id : {"Bear_1", "Fox_2"}) {
        Settings::SetInt(std::string(id) + "?IsDead", 1);
        Settings::SetInt(std::string(id) + "?Power", 30);
        Settings::SetString(std::string(id) + "_PaintingJsonSave", "{}");
    }
    DataManager::SetCurrency(9);
    DataManager::SetCurrentLevel(4);
    DataManager::SetPlayerName("Ada");
    DataManager::SetVibration(false);
    DataManager::SetTutorialStepNo(3);
    DataManager::SetPlayerPlayCount(8);
    DataManager::SetIsRepairTutorialCompleted(true);
    DataManager::SetLoadInventoryForRepair(true);
    Settings::SetInt("VELKIT_SessionCount", 5);  // the kit's keys are not player data

    int currencyUpdates = 0;
    auto c = DataManager::OnCurrencyUpdate().Subscribe([&] { ++currencyUpdates; });
    // Views refresh on the reset event, so it must come after every starting value is written.
    std::vector<std::string> seenAtReset;
    auto r = DataManager::OnPlayerDataReset().Subscribe([&] {
        seenAtReset.push_back(std::to_string(DataManager::Currency()) + "/" +
                              DataManager::PlayerFigureInventory());
    });
    DataManager::ResetPlayerData();
    // One entry means one reset event; "150/" is the starting currency followed by an empty
    // inventory.
    EXPECT_EQ(seenAtReset, std::vector<std::string>{"150/"});

    for (const char* key : {"Bear_1?IsDead", "Bear_1?Power", "Bear_1_PaintingJsonSave",
                            "Fox_2?IsDead", "Fox_2?Power", "Fox_2_PaintingJsonSave"})
        EXPECT_FALSE(Settings::HasKey(key)) << key;
    EXPECT_EQ(DataManager::Currency(), 150);
    EXPECT_EQ(DataManager::CurrentLevel(), 0);
    EXPECT_EQ(DataManager::WorldWideRank(), 103548);
    EXPECT_EQ(DataManager::PlayerName(), "YOU");
    EXPECT_TRUE(DataManager::Vibration());
    EXPECT_EQ(DataManager::TutorialStepNo(), 0);
    EXPECT_EQ(DataManager::PlayerPlayCount(), 0);
    EXPECT_EQ(DataManager::CurrentFigureIDNo(), 0);
    EXPECT_FALSE(DataManager::IsRepairTutorialCompleted());
    EXPECT_FALSE(DataManager::LoadInventoryForRepair());
    // The inventory key is written as an empty text, not removed, which the accessor alone could
    // not tell apart.
    EXPECT_TRUE(Settings::HasKey(PlayerPrefKeys::PlayerFigureInventory));
    EXPECT_EQ(DataManager::PlayerFigureInventory(), "");
    EXPECT_EQ(Settings::GetInt("VELKIT_SessionCount", 0), 5);
    // SetCurrency(9) came before the subscription, so the single update is the reset's own write.
    EXPECT_EQ(currencyUpdates, 1);
}

}  // namespace
