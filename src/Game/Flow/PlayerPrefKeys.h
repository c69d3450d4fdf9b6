/*
 * Holds the text keys under which progress, settings and per-figure state are stored. A value is
 * what ties saved data to the code: changing one leaves whatever was saved under the old text
 * unread, while renaming a constant does no such harm.
 */
#pragma once
// Names of the game's keys in the settings store. Each value is its own name, except the
// per-figure paint suffix and the no-ads key.

namespace PlayerPrefKeys {
// Not a complete key: a figure with ID "7" would use "7_PaintingJsonSave".
inline constexpr const char* PaintingJsonSave = "_PaintingJsonSave";
// The game also has a WorldWideRank with booking functions; the namespace keeps the two apart, so
// write this one qualified.
inline constexpr const char* WorldWideRank = "WorldWideRank";
inline constexpr const char* BattleScoreTotal = "BattleScoreTotal";
inline constexpr const char* BattleScoreOfLastFight = "BattleScoreOfLastFight";
// GamePlayManager sets the flag of this name through DataManager after a lost level and reads it
// at the next scene start.
inline constexpr const char* LoadInventoryForRepair = "LoadInventoryForRepair";
inline constexpr const char* IsRepairTutorialCompleted = "IsRepairTutorialCompleted";
inline constexpr const char* IsSomePlayerSideFiguresDiedInLastFight =
    "IsSomePlayerSideFiguresDiedInLastFight";
inline constexpr const char* Version = "Version";
inline constexpr const char* Vibration = "Vibration";
inline constexpr const char* Sound = "Sound";
inline constexpr const char* Music = "Music";
inline constexpr const char* PlayerName = "PlayerName";
inline constexpr const char* Currency = "Currency";
inline constexpr const char* UnlockCost = "UnlockCost";
inline constexpr const char* SelectedGameMode = "SelectedGameMode";
// The stored text is "NoAds", without the constant's ending.
inline constexpr const char* NoAdsKey = "NoAds";
inline constexpr const char* Tutorial = "Tutorial";
inline constexpr const char* TutorialStepNo = "TutorialStepNo";
inline constexpr const char* PlayerLevel = "PlayerLevel";
inline constexpr const char* PlayerZone = "PlayerZone";
inline constexpr const char* PlayerPlayCount = "PlayerPlayCount";
inline constexpr const char* PlayerLeague = "PlayerLeague";
inline constexpr const char* PlayerDivision = "PlayerDivision";
inline constexpr const char* PlayerLeaguePoints = "PlayerLeaguePoints";
inline constexpr const char* FollowerNumber = "FollowerNumber";
inline constexpr const char* PlayerId = "PlayerId";
inline constexpr const char* HashtagTutorial = "HashtagTutorial";
inline constexpr const char* GiftBoxPopup = "GiftBoxPopup";
inline constexpr const char* NewEnviPopup = "NewEnviPopup";
inline constexpr const char* DayNo = "DayNo";
inline constexpr const char* Nexttime = "Nexttime";
inline constexpr const char* PlayerBadge = "PlayerBadge";
inline constexpr const char* CurrentFigureIDNo = "CurrentFigureIDNo";
inline constexpr const char* PlayerFigureInventory = "PlayerFigureInventory";

// Per-figure keys: the figure instance ID followed by one of these.
inline constexpr const char* IsDeadSuffix = "?IsDead";
// For the figure ID "7" this gives "7?Power", and the suffix above gives "7?IsDead".
inline constexpr const char* PowerSuffix = "?Power";
}  // namespace PlayerPrefKeys
