/*
 * Maps player values to keys in the settings store, and keeps no copy of them, so a read reflects
 * the latest write. Numbers are bounded when read, not when written. Currency and level writes
 * also raise a counter and fire an event; a Transaction remembers both counters at its start and
 * compares them on rollback to learn which events must fire again. ResetPlayerData builds on all
 * of this: it deletes keys, writes starting values through the same setters, commits, and only
 * then announces the reset.
 */
#include "Game/Flow/DataManager.h"

#include <algorithm>

#include "Game/Flow/PlayerPrefKeys.h"
#include "Game/Meta/GameText.h"
#include "Platform/Storage/Settings.h"

namespace K = PlayerPrefKeys;
using ff::Settings;

namespace {
// Writes so far, so that a rolled-back transaction knows which notifications to repeat.
uint64_t currencyWrites = 0;
uint64_t levelWrites = 0;

// Bounds only the result and leaves the stored number as it is. With the level's range of 0 to
// 100000, a stored -3 reads as 0 and a stored 250000 as 100000.
int GetIntWithin(const char* key, int defaultValue, int low, int high) {
    return std::clamp(Settings::GetInt(key, defaultValue), low, high);
}
}  // namespace

// A static inside the function is built on first use, so code that subscribes during start-up
// cannot reach the event before it exists.
ff::Event<>& DataManager::OnCurrencyUpdate() {
    static ff::Event<> event;
    return event;
}

ff::Event<>& DataManager::OnLevelUpdate() {
    static ff::Event<> event;
    return event;
}

ff::Event<>& DataManager::OnPlayerDataReset() {
    static ff::Event<> event;
    return event;
}

bool DataManager::GetFlag(std::string_view key, bool defaultValue) {
    // The default counts only for an absent key: a stored 2 reads false even where the default is
    // true.
    return Settings::GetInt(key, defaultValue ? 1 : 0) == 1;
}

void DataManager::SetFlag(std::string_view key, bool value) {
    Settings::SetInt(key, value ? 1 : 0);
}

int DataManager::Currency() {
    return Settings::GetInt(K::Currency, DefaultCurrencyAmount);
}
void DataManager::SetCurrency(int value) {
    // Store first, then count, then notify: a listener that reads the currency back must get the
    // new value. Inside an open transaction listeners run before the commit, which is why a
    // rollback has to notify them again.
    Settings::SetInt(K::Currency, value);
    ++currencyWrites;
    OnCurrencyUpdate().Invoke();
}

bool DataManager::LoadInventoryForRepair() {
    return GetFlag(K::LoadInventoryForRepair, false);
}
void DataManager::SetLoadInventoryForRepair(bool value) {
    SetFlag(K::LoadInventoryForRepair, value);
}

bool DataManager::IsSomePlayerSideFiguresDiedInLastFight() {
    return GetFlag(K::IsSomePlayerSideFiguresDiedInLastFight, false);
}
void DataManager::SetIsSomePlayerSideFiguresDiedInLastFight(bool value) {
    SetFlag(K::IsSomePlayerSideFiguresDiedInLastFight, value);
}

bool DataManager::IsRepairTutorialCompleted() {
    return GetFlag(K::IsRepairTutorialCompleted, false);
}
void DataManager::SetIsRepairTutorialCompleted(bool value) {
    SetFlag(K::IsRepairTutorialCompleted, value);
}

bool DataManager::Vibration() {
    return GetFlag(K::Vibration, true);
}
void DataManager::SetVibration(bool value) {
    SetFlag(K::Vibration, value);
}

bool DataManager::Sound() {
    return GetFlag(K::Sound, true);
}
void DataManager::SetSound(bool value) {
    SetFlag(K::Sound, value);
}
bool DataManager::Music() {
    return GetFlag(K::Music, true);
}
void DataManager::SetMusic(bool value) {
    SetFlag(K::Music, value);
}

std::string DataManager::PlayerName() {
    // Until the player types a name, the board calls them "you" in their language.
    return Settings::GetString(K::PlayerName, GameText::Get("rank_default_name", "YOU"));
}
void DataManager::SetPlayerName(std::string_view value) {
    Settings::SetString(K::PlayerName, value);
}

int DataManager::WorldWideRank() {
    return GetIntWithin(K::WorldWideRank, DefaultWorldWideRank, LowestRank, MostRank);
}
void DataManager::SetWorldWideRank(int value) {
    Settings::SetInt(K::WorldWideRank, value);
}

int DataManager::BattleScoreTotal() {
    return GetIntWithin(K::BattleScoreTotal, 0, -MostScoreTotal, MostScoreTotal);
}
void DataManager::SetBattleScoreTotal(int value) {
    Settings::SetInt(K::BattleScoreTotal, value);
}

int DataManager::BattleScoreOfLastFight() {
    return GetIntWithin(K::BattleScoreOfLastFight, 0, -MostFightScore, MostFightScore);
}
void DataManager::SetBattleScoreOfLastFight(int value) {
    Settings::SetInt(K::BattleScoreOfLastFight, value);
}

int DataManager::CurrentLevel() {
    return GetIntWithin(K::PlayerLevel, 0, 0, MostLevel);
}
void DataManager::SetCurrentLevel(int value) {
    // Same order as for the currency: listeners read the level back, and the counter lets a
    // rollback see the write.
    Settings::SetInt(K::PlayerLevel, value);
    ++levelWrites;
    OnLevelUpdate().Invoke();
}

int DataManager::TutorialStepNo() {
    // Bounded only from below; a negative step reads as 0.
    return std::max(Settings::GetInt(K::TutorialStepNo, 0), 0);
}
void DataManager::SetTutorialStepNo(int value) {
    Settings::SetInt(K::TutorialStepNo, value);
}

int DataManager::PlayerPlayCount() {
    return GetIntWithin(K::PlayerPlayCount, 0, 0, MostPlayCount);
}
void DataManager::SetPlayerPlayCount(int value) {
    Settings::SetInt(K::PlayerPlayCount, value);
}

int DataManager::CurrentFigureIDNo() {
    return GetIntWithin(K::CurrentFigureIDNo, 0, 0, MostFigureSerial);
}
void DataManager::SetCurrentFigureIDNo(int value) {
    Settings::SetInt(K::CurrentFigureIDNo, value);
}

std::string DataManager::PlayerFigureInventory() {
    return Settings::GetString(K::PlayerFigureInventory, "");
}
void DataManager::SetPlayerFigureInventory(std::string_view value) {
    Settings::SetString(K::PlayerFigureInventory, value);
}

int DataManager::ClampedSum(int value, int64_t amount, int low, int high) {
    // Adds in 64 bits, because the sum may not fit an int before it is clamped: 2000000000 +
    // 500000000 with a high of 2000000000 gives 2000000000. `low` must not exceed `high`, as
    // std::clamp requires.
    return static_cast<int>(std::clamp<int64_t>(int64_t{value} + amount, low, high));
}

bool DataManager::HasProgress() {
    return CurrentLevel() > 0 || PlayerPlayCount() > 0;
}

// Returns owned strings, not views, because a caller may pass a temporary, as ResetPlayerData
// does. "A_1#B_2#" yields "A_1" from 0 to 3 and "B_2" from 4 to 7; the last pass starts at 8, the
// size, finds an empty piece and ends the loop. A last ID without its '#' is still taken, and an
// empty text gives an empty list.
std::vector<std::string> DataManager::SplitInventory(std::string_view inventory) {
    std::vector<std::string> ids;
    size_t start = 0;
    while (start <= inventory.size()) {
        size_t end = inventory.find('#', start);
        if (end == std::string_view::npos) end = inventory.size();
        if (end > start) ids.emplace_back(inventory.substr(start, end - start));
        start = end + 1;
    }
    return ids;
}

void DataManager::ResetPlayerData() {
    // Read the old figures first: once the list is gone their per-figure keys could never be
    // found again and would be picked up by new figures that get the same IDs.
    const std::vector<std::string> oldFigures = SplitInventory(PlayerFigureInventory());
    // From here to the commit the deletions and writes stand or fall together.
    Transaction reset;

    // Keys that are not written again below, such as the tutorial step and the vibration switch,
    // fall back to the defaults of their reads.
    for (const char* key :
         {K::Currency, K::LoadInventoryForRepair, K::IsSomePlayerSideFiguresDiedInLastFight,
          K::IsRepairTutorialCompleted, K::Vibration, K::PlayerName, K::WorldWideRank,
          K::BattleScoreTotal, K::BattleScoreOfLastFight, K::PlayerLevel, K::TutorialStepNo,
          K::PlayerPlayCount, K::CurrentFigureIDNo, K::PlayerFigureInventory})
        Settings::DeleteKey(key);
    for (const std::string& id : oldFigures)
        for (const char* suffix : {K::IsDeadSuffix, K::PowerSuffix, K::PaintingJsonSave})
            Settings::DeleteKey(id + suffix);

    SetBattleScoreTotal(0);
    SetBattleScoreOfLastFight(0);
    SetWorldWideRank(DefaultWorldWideRank);
    // Fires the currency event while the reset is still uncommitted; the level write below does
    // the same for its own event.
    SetCurrency(DefaultCurrencyAmount);
    SetCurrentLevel(0);
    SetIsRepairTutorialCompleted(false);
    SetLoadInventoryForRepair(false);
    SetIsSomePlayerSideFiguresDiedInLastFight(false);
    SetPlayerFigureInventory("");
    reset.Commit();

    // Fired after the commit, so that listeners see the final values and their own writes are not
    // part of the reset.
    OnPlayerDataReset().Invoke();
}

// The counters only grow, so a later difference means a write happened within this scope,
// including one in an inner transaction that has already committed.
DataManager::Transaction::Transaction()
    : currencyWritesBefore_(currencyWrites), levelWritesBefore_(levelWrites) {}

DataManager::Transaction::~Transaction() {
    // Covers early returns and exceptions; after an explicit Commit or Rollback the settings
    // transaction is no longer open and nothing is undone twice.
    if (settings_.IsOpen()) Rollback();
}

void DataManager::Transaction::Commit() {
    // Notifies nobody, since the setters already fired their events at the time of the writes.
    settings_.Commit();
}

void DataManager::Transaction::Rollback() {
    // Must come before the events, whose listeners read the restored values.
    settings_.Rollback();
    // One event is enough however many writes are undone. If an outer scope starts at 5 and an
    // inner write makes it 6, the inner rollback makes it 7, and the outer one still sees a
    // difference from 5.
    if (currencyWrites != currencyWritesBefore_) {
        ++currencyWrites;  // the value changed back: that is a write for an outer scope too
        OnCurrencyUpdate().Invoke();
    }
    // Checked apart from the currency, so undoing a purchase that left the level alone does not
    // refresh level views.
    if (levelWrites != levelWritesBefore_) {
        ++levelWrites;
        OnLevelUpdate().Invoke();
    }
}
