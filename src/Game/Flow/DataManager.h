#pragma once
// The one gate to the game's persisted player data: a read and a write per value, each with
// its default for a key that was never written. Writes go straight to the settings store.
// Main thread only.
//
// The writes of one game action (a purchase, a fight result, a repair) go into one
// `DataManager::Transaction`, so that a crash or kill keeps all of them or none:
//
//     DataManager::Transaction save;
//     DataManager::SetCurrency(DataManager::Currency() - price);
//     inventory->IncreaseCurrentFigureIDNo();
//     inventory->SaveFigureToInventoryInfo(id);
//     inventory->SaveFigurePower(id, power);
//     save.Commit();  // without it, leaving the scope undoes all four writes

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/Event.h"
#include "Platform/Storage/Settings.h"

class DataManager {
  public:
    static constexpr int DefaultCurrencyAmount = 150;
    static constexpr int DefaultWorldWideRank = 103548;

    // The range each number can honestly hold. Reads clamp to it, so that a damaged or edited
    // store cannot overflow what is made from it: a level raise, a counted play, a new serial,
    // a fight's score, a rank step, a price from a power.
    static constexpr int MostLevel = 100000;
    static constexpr int MostPlayCount = 1000000000;
    static constexpr int MostFigureSerial = 1000000000;
    static constexpr int MostPower = 1000000;
    static constexpr int LowestRank = 1;  // the top of the board
    static constexpr int MostRank = 2000000000;
    static constexpr int MostFightScore = 1000000000;  // either way
    static constexpr int MostScoreTotal = 2000000000;  // either way

    // Fired after every write of the value, also when it did not change.
    static ff::Event<>& OnCurrencyUpdate();
    static ff::Event<>& OnLevelUpdate();
    // Fired at the end of ResetPlayerData, once every value holds its starting value; views of
    // player data (the currency counter) refresh themselves on it.
    static ff::Event<>& OnPlayerDataReset();

    static int Currency();
    static void SetCurrency(int value);
    static bool LoadInventoryForRepair();
    static void SetLoadInventoryForRepair(bool value);
    static bool IsSomePlayerSideFiguresDiedInLastFight();
    static void SetIsSomePlayerSideFiguresDiedInLastFight(bool value);
    static bool IsRepairTutorialCompleted();
    static void SetIsRepairTutorialCompleted(bool value);
    static bool Vibration();
    static void SetVibration(bool value);
    static bool Sound();  // the sound switch; kept by ResetPlayerData, as a device setting
    static void SetSound(bool value);
    static bool Music();  // the music switch, under the sound switch; kept like it
    static void SetMusic(bool value);
    static std::string PlayerName();
    static void SetPlayerName(std::string_view value);
    static int WorldWideRank();
    static void SetWorldWideRank(int value);
    static int BattleScoreTotal();
    static void SetBattleScoreTotal(int value);
    static int BattleScoreOfLastFight();
    static void SetBattleScoreOfLastFight(int value);
    static int CurrentLevel();  // stored under "PlayerLevel"
    static void SetCurrentLevel(int value);
    static int TutorialStepNo();
    static void SetTutorialStepNo(int value);
    static int PlayerPlayCount();
    static void SetPlayerPlayCount(int value);
    static int CurrentFigureIDNo();
    static void SetCurrentFigureIDNo(int value);
    static std::string PlayerFigureInventory();
    static void SetPlayerFigureInventory(std::string_view value);

    // Flags are ints that read true only when they hold exactly 1.
    static bool GetFlag(std::string_view key, bool defaultValue);
    static void SetFlag(std::string_view key, bool value);

    // `value` + `amount`, kept within [low, high] instead of overflowing.
    static int ClampedSum(int value, int64_t amount, int low, int high);

    // A player who has played: a level won or a counted play. The fresh-start reset is only
    // for a player without either.
    static bool HasProgress();

    // The figure IDs of an inventory text "A_1#B_2#", empty pieces skipped.
    static std::vector<std::string> SplitInventory(std::string_view inventory);

    // Fresh-start reset: removes every fixed key and the per-figure keys of every figure in
    // the current inventory, writes the starting values, all in one transaction, then fires
    // OnPlayerDataReset.
    static void ResetPlayerData();

    class Transaction;
};

// A settings transaction (see ff::Settings::Transaction for nesting and threads) that also
// keeps the change notifications right: a rollback that undoes a write of the currency or the
// level fires `OnCurrencyUpdate` or `OnLevelUpdate` again, so that what is shown matches what
// is stored.
class DataManager::Transaction {
  public:
    [[nodiscard]] Transaction();
    ~Transaction();  // rolls back unless Commit() or Rollback() ran
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();
    void Rollback();

  private:
    ff::Settings::Transaction settings_;
    uint64_t currencyWritesBefore_;
    uint64_t levelWritesBefore_;
};
