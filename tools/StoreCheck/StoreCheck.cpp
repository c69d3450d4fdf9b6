/*
 * Checks a game's saved player data and collects what is inconsistent as text messages, going on
 * after a fault so that one run can report several. CheckDataFolder copies the store's files into
 * a temporary folder, opens the copy and hands it to CheckStore. That reads the fixed keys into
 * StoreFigures, walks the inventory's figures, looks for keys left without a figure and, when
 * earlier figures are given, compares the two states. FormatFigures and ParseFigures turn the
 * figures into text and back, so the result of one check can be the `previous` of a later one.
 */
#include "StoreCheck/StoreCheck.h"

#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <set>
#include <sstream>

#include "Game/Crafting/FigureIdentity.h"
#include "Game/Crafting/PaintingFigureColorSave.h"
#include "Game/Flow/DataManager.h"
#include "Game/Flow/PlayerPrefKeys.h"

namespace ff::tools {
namespace {

namespace fs = std::filesystem;

// Where the game keeps its store inside a data folder (see Directories and
// Settings::SettingsFilePath), and the side files that hold its not yet folded-in commits or
// the undo of an unfinished transaction.
constexpr const char* kStoreFile = "persistent/settings.db";
constexpr const char* kSideSuffixes[] = {"-wal", "-journal"};

// Each entry is the tail of a key that starts with a figure's id. CheckOrphanKeys strips these
// tails to get back to the id, so a new kind of per-figure key goes unnoticed there until its
// suffix is listed here.
constexpr const char* kFigureSuffixes[] = {
    PlayerPrefKeys::PowerSuffix, PlayerPrefKeys::IsDeadSuffix, PlayerPrefKeys::PaintingJsonSave};

// A key of another type reads as the caller's default, so two different defaults tell.
bool HoldsInt(ISettingsBackend& store, const std::string& key) {
    // A stored 7 reads as 7 both times and passes; a text value reads as 0 and then 1 and fails. A
    // stored 0 passes too, which a single read with the default 0 could not tell from a wrong
    // type.
    return store.HasKey(key) && store.GetInt(key, 0) == store.GetInt(key, 1);
}
bool HoldsText(ISettingsBackend& store, const std::string& key) {
    return store.HasKey(key) && store.GetString(key, "a") == store.GetString(key, "b");
}

// Takes the number after the first underscore and accepts it only when it fills the rest of the
// id: "A_12" gives 12, while "A", "A_", "A_1x", "A_B_2" and a number too large for an int give
// nothing. "A_-3" does give -3, so the caller has to check the range.
std::optional<int> SerialOf(const std::string& id) {
    const size_t cut = id.find('_');
    if (cut == std::string::npos || cut + 1 >= id.size()) return std::nullopt;
    int serial = 0;
    const char* begin = id.data() + cut + 1;
    const char* end = id.data() + id.size();
    auto [stop, error] = std::from_chars(begin, end, serial);
    if (error != std::errc() || stop != end) return std::nullopt;
    return serial;
}

// A fixed key that must hold an int when present; reads as `defaultValue` when absent.
int ReadInt(ISettingsBackend& store, const char* key, int defaultValue,
            std::vector<std::string>& faults) {
    // Absence is no fault here, since a fresh store has none of these keys. A value of the wrong
    // type is one, and the default then stands in so that the remaining checks can go on.
    if (!store.HasKey(key)) return defaultValue;
    if (HoldsInt(store, key)) return store.GetInt(key, defaultValue);
    faults.push_back(std::string("\"") + key + "\" holds a value that is not a whole number");
    return defaultValue;
}

void CheckColourRecord(ISettingsBackend& store, const std::string& id,
                       std::vector<std::string>& faults) {
    const std::string key = FigurePaint::RecordKey(id);
    // A missing key, a value that is not text and an empty text all end in the same fault.
    // Returning here keeps the parser from adding a second message for the same cause.
    if (!HoldsText(store, key) || store.GetString(key, "").empty()) {
        faults.push_back("figure " + id + " has no colour record (\"" + key + "\")");
        return;
    }
    std::string error;
    const auto record = PaintingFigureColorSave::FromJson(store.GetString(key, ""), error);
    if (!record) {
        faults.push_back("figure " + id + ": its colour record is unreadable: " + error);
        return;
    }
    if (record->PaintingPartColorSaves.empty())
        faults.push_back("figure " + id + ": its colour record names no part");
    // The underscore after the id matters: for figure A_1 the part "A_1_x" passes but "A_12_x"
    // does not, though both begin with "A_1". Searching backwards from position 0 can match only
    // at the start of the text.
    for (const PaintingPartColorSave& entry : record->PaintingPartColorSaves)
        if (entry.ID.rfind(id + "_", 0) != 0) {
            faults.push_back("figure " + id + ": its colour record holds part " + entry.ID +
                             " of another figure");
            // One foreign part is enough to show that the record is wrong, so the others are not
            // listed.
            break;
        }
}

void CheckFigures(ISettingsBackend& store, const std::vector<std::string>& ids,
                  std::vector<std::string>& faults) {
    // An absent counter reads as 0, which makes every serial too high. With the counter at 5,
    // serials 1 to 5 pass and 6 is a fault.
    const int counter = ReadInt(store, "CurrentFigureIDNo", 0, faults);
    std::set<std::string> seen;
    for (const std::string& id : ids) {
        // Only the first occurrence goes through the checks below; a repeat would report the same
        // missing records again.
        if (!seen.insert(id).second) {
            faults.push_back("figure " + id + " occurs more than once in the inventory");
            continue;
        }
        const std::optional<int> serial = SerialOf(id);
        if (!serial)
            faults.push_back("figure " + id + " has no serial number after its kind");
        else if (*serial < 1 || *serial > counter)
            faults.push_back("figure " + id + " has serial " + std::to_string(*serial) +
                             " but the serial counter stands at " + std::to_string(counter) +
                             ": the serial would be handed out again");
        const std::string power = id + PlayerPrefKeys::PowerSuffix;
        // Unlike the keys read with ReadInt, the power must be there: an absent key and one of
        // another type are both faults.
        if (!HoldsInt(store, power))
            faults.push_back("figure " + id + " has no power record (\"" + power + "\")");
        CheckColourRecord(store, id, faults);
    }
}

// The reverse of CheckFigures: it starts from the keys in the store and asks whether their figure
// exists. With the inventory "A_1#A_2#", a power key that starts with A_3 is reported.
void CheckOrphanKeys(ISettingsBackend& store, const std::vector<std::string>& ids,
                     std::vector<std::string>& faults) {
    const std::set<std::string> owned(ids.begin(), ids.end());
    for (const std::string& key : store.Keys())
        for (const char* suffix : kFigureSuffixes) {
            const std::string_view s(suffix);
            // A key no longer than the suffix has no room for an id in front of it, so it is not
            // taken for a figure's key. The length test must come first, as the subtraction after
            // it would wrap around for a shorter key.
            if (key.size() <= s.size() || key.compare(key.size() - s.size(), s.size(), s) != 0)
                continue;
            const std::string id = key.substr(0, key.size() - s.size());
            if (!owned.contains(id))
                faults.push_back("key \"" + key + "\" belongs to figure " + id +
                                 ", which is not in the inventory");
            break;
        }
}

// The rank step and the fight's score are saved with the win that makes them, so they move
// with the level and only with it.
void CompareRankAndScore(const StoreFigures& now, const StoreFigures& before,
                         std::vector<std::string>& faults) {
    const std::string rankMove =
        "the rank went from " + std::to_string(before.rank) + " to " + std::to_string(now.rank);
    const std::string scoreMove = "the score total went from " + std::to_string(before.scoreTotal) +
                                  " to " + std::to_string(now.scoreTotal);
    // With no level won, neither value may move in either direction. Both are tested, so a lost
    // win can give two faults.
    if (now.level == before.level) {
        if (now.rank != before.rank)
            faults.push_back(rankMove + " while the level stayed at " + std::to_string(now.level) +
                             ": a rank step without its win");
        if (now.scoreTotal != before.scoreTotal)
            faults.push_back(scoreMove + " while the level stayed at " + std::to_string(now.level) +
                             ": a score without its win");
        return;
    }
    // A level that went back also leaves here; CompareWithPrevious has already reported it.
    if (now.level != before.level + 1) return;  // several wins: each may have gone either way
    // A smaller rank number is a higher place. Say the rank was 500, at neither end of the board,
    // and one level was won: if the score total rose from 100 to 130, a rank still at 500 is a
    // fault, as it should have dropped below 500. If the total stayed at 100, the rank must have
    // grown beyond 500.
    const bool scoreRose = now.scoreTotal > before.scoreTotal;
    const bool rankRose = now.rank < before.rank;
    const bool rankFell = now.rank > before.rank;
    // At the top of the board there is no higher place to move to, so a rank that stands still
    // there proves nothing. The test below makes the same exception for the bottom.
    if (scoreRose && !rankRose && before.rank != DataManager::LowestRank)
        faults.push_back(rankMove + " while one won level raised the score (" + scoreMove +
                         "): the win's rank step was lost");
    if (!scoreRose && !rankFell && before.rank != DataManager::MostRank)
        faults.push_back(rankMove + " while one won level left the score total at or below " +
                         std::to_string(before.scoreTotal) + " (" + scoreMove +
                         "): the win's rank step or score was lost");
}

void CompareWithPrevious(const StoreFigures& now, const StoreFigures& before,
                         const std::vector<std::string>& ids, std::vector<std::string>& faults) {
    // Level and play count come before the tutorial exit below, because they may not go back even
    // when the player data starts afresh. Currency, rank, score and inventory are compared only
    // after it.
    if (now.level < before.level)
        faults.push_back("the level went back from " + std::to_string(before.level) + " to " +
                         std::to_string(now.level));
    if (now.playCount < before.playCount)
        faults.push_back("the play count went back from " + std::to_string(before.playCount) +
                         " to " + std::to_string(now.playCount));
    // The tutorial resets the player data at every start until its first step is saved.
    if (before.tutorialStep == 0 && before.level == 0) return;
    // Every gold income is saved with a level's end, which counts the play, or follows it in the
    // same run (a multiplied prize): gold beside a standing count was kept from a level that is
    // to be played again.
    if (now.currency > before.currency && now.playCount == before.playCount)
        faults.push_back("the currency rose from " + std::to_string(before.currency) + " to " +
                         std::to_string(now.currency) + " while the play count stayed at " +
                         std::to_string(now.playCount) +
                         ": a prize was kept without its level end");
    CompareRankAndScore(now, before, faults);
    // The old list must be the beginning of the new one, in the same order. "A_1#B_2#" followed by
    // "A_1#B_2#A_3#" passes; "B_2#A_3#" fails at the first place. Figures may therefore be
    // appended, but removing or reordering old ones counts as a loss.
    const std::vector<std::string> old = DataManager::SplitInventory(before.inventory);
    for (size_t i = 0; i < old.size(); ++i)
        if (i >= ids.size() || ids[i] != old[i]) {
            faults.push_back("figure " + old[i] + " of the last check is lost from the inventory");
            // After one removal the later figures have all moved up a place and would differ too,
            // so only the first mismatch is named.
            break;
        }
}

// A private copy of the store's files; removed with the object.
class StoreCopy {
  public:
    // Failures while making the folder or copying end up in error_, so the caller must look at
    // error() before it relies on found() or path().
    explicit StoreCopy(const std::string& dataDir) {
        std::string pattern = (fs::temp_directory_path() / "ffcheckstore-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters, which is why the pattern is a
        // modifiable string. dir_ is set only after it succeeds, so the destructor never removes a
        // folder that was not made here.
        if (!mkdtemp(pattern.data())) {
            error_ = "cannot make a folder for a copy of the store in " +
                     fs::temp_directory_path().string();
            return;
        }
        dir_ = pattern;
        const fs::path source = fs::path(dataDir) / kStoreFile;
        std::error_code error;
        found_ = fs::exists(source, error);
        // The empty suffix stands for the main file. The side files keep their suffixes beside the
        // copy because SQLite finds them by the main file's name; without them the copy would lack
        // commits or the undo that belongs to it.
        for (std::string suffix :
             {std::string(), std::string(kSideSuffixes[0]), std::string(kSideSuffixes[1])}) {
            const fs::path from = source.string() + suffix;
            if (!fs::exists(from, error)) continue;
            // A side file without its main file also counts as a store that was found.
            found_ = true;
            if (!fs::copy_file(from, path() + suffix, error)) {
                error_ = "cannot copy " + from.string() + ": " + error.message();
                return;
            }
        }
    }
    ~StoreCopy() {
        // The overload with an error code does not throw on a failed removal, which matters in a
        // destructor.
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }
    // Two objects holding the same dir_ would each remove it, the first while the other still
    // needs it.
    StoreCopy(const StoreCopy&) = delete;
    StoreCopy& operator=(const StoreCopy&) = delete;

    const std::string& error() const { return error_; }
    bool found() const { return found_; }
    std::string path() const { return dir_ + "/settings.db"; }

  private:
    std::string dir_;
    std::string error_;
    bool found_ = false;
};

}  // namespace

// Fills report.figures before judging them, so the caller gets the values even when there are
// faults. `faults` and `now` are references into the report, and the helpers append to the same
// list.
StoreReport CheckStore(ISettingsBackend& store, const std::optional<StoreFigures>& previous) {
    StoreReport report;
    std::vector<std::string>& faults = report.faults;
    StoreFigures& now = report.figures;
    now.currency =
        ReadInt(store, PlayerPrefKeys::Currency, DataManager::DefaultCurrencyAmount, faults);
    now.level = ReadInt(store, PlayerPrefKeys::PlayerLevel, 0, faults);
    now.playCount = ReadInt(store, PlayerPrefKeys::PlayerPlayCount, 0, faults);
    now.tutorialStep = ReadInt(store, PlayerPrefKeys::TutorialStepNo, 0, faults);
    now.rank =
        ReadInt(store, PlayerPrefKeys::WorldWideRank, DataManager::DefaultWorldWideRank, faults);
    now.scoreTotal = ReadInt(store, PlayerPrefKeys::BattleScoreTotal, 0, faults);
    // A value of another type reads as an empty inventory. The type fault below is then joined by
    // an orphan fault for each per-figure key, since no figure owns them any more.
    now.inventory = store.GetString(PlayerPrefKeys::PlayerFigureInventory, "");
    if (store.HasKey(PlayerPrefKeys::PlayerFigureInventory) &&
        !HoldsText(store, PlayerPrefKeys::PlayerFigureInventory))
        faults.push_back("\"PlayerFigureInventory\" holds a value that is not text");

    if (now.currency < 0)
        faults.push_back("the currency is negative: " + std::to_string(now.currency));
    if (now.level < 0) faults.push_back("the level is negative: " + std::to_string(now.level));
    if (now.playCount < 0)
        faults.push_back("the play count is negative: " + std::to_string(now.playCount));
    if (now.rank < DataManager::LowestRank)
        faults.push_back("the world rank is above the top of the board: " +
                         std::to_string(now.rank));

    // The order of the list is kept for CompareWithPrevious, which matches figures by their place
    // in it.
    const std::vector<std::string> ids = DataManager::SplitInventory(now.inventory);
    report.figureCount = ids.size();
    CheckFigures(store, ids, faults);
    CheckOrphanKeys(store, ids, faults);
    if (previous) CompareWithPrevious(now, *previous, ids, faults);
    return report;
}

namespace {

// "40 values in the table (1 KB pages), 3 commits in the change log (7 changes) to fold in".
std::string DescribeStoreFile(const std::string& path) {
    // The reason is dropped on purpose of the empty result: this text is only a description, and a
    // store that cannot be opened is reported by CheckDataFolder.
    std::string why;
    const std::optional<SettingsFileLayout> layout = DescribeSettingsFile(path, &why);
    if (!layout) return "";
    std::string text = std::to_string(layout->tableValues) + " values in the table (" +
                       std::to_string(layout->pageSize / 1024) + " KB pages), ";
    if (!layout->hasLog) return text + "no change log (a file from before it)";
    return text + std::to_string(layout->logCommits) + " commits in the change log (" +
           std::to_string(layout->logChanges) + " changes) to fold in";
}

}  // namespace

StoreReport CheckDataFolder(const std::string& dataDir,
                            const std::optional<StoreFigures>& previous) {
    std::error_code error;
    // A path that does not exist passes on, since an absent folder counts as an empty store. Only
    // an existing path of another kind is refused.
    if (fs::exists(dataDir, error) && !fs::is_directory(dataDir, error))
        return {{"data folder " + dataDir + " is not a folder"}, {}};
    StoreCopy copy(dataDir);
    if (!copy.error().empty()) return {{copy.error()}, {}};
    if (!copy.found()) {
        // Killed before the store (or the folder) was made: the next start begins afresh.
        auto empty = MakeMemorySettings();
        // The comparison still applies: if the last check saw level 3, the empty store reads as
        // level 0 and the level is reported as gone back.
        return CheckStore(*empty, previous);
    }
    std::string why;
    // Before the store opens the copy: closing it folds the log into the table.
    const std::string storeFile = DescribeStoreFile(copy.path());
    // `store` is declared after `copy` and so is destroyed first: the database is closed before
    // its folder is removed.
    auto store = OpenSqliteSettings(copy.path(), &why);
    if (!store) return {{"the store cannot be opened: " + why}, {}};
    StoreReport report = CheckStore(*store, previous);
    report.storeFile = storeFile;
    return report;
}

// Writes one "name value" line per field, in the form ParseFigures accepts; a field added here
// needs its branch and the count there too. An empty inventory leaves "inventory " with nothing
// after the space, which reads back as empty.
std::string FormatFigures(const StoreFigures& figures) {
    return "level " + std::to_string(figures.level) + "\nplays " +
           std::to_string(figures.playCount) + "\ncurrency " + std::to_string(figures.currency) +
           "\nrank " + std::to_string(figures.rank) + "\nscore " +
           std::to_string(figures.scoreTotal) + "\ntutorial " +
           std::to_string(figures.tutorialStep) + "\ninventory " + figures.inventory + "\n";
}

// Lines may come in any order, but an unknown name, a repeated one, a bad number or a blank line
// ends the parse with `error` naming the line.
std::optional<StoreFigures> ParseFigures(const std::string& text, std::string& error) {
    StoreFigures figures;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    std::set<std::string> names;
    while (std::getline(in, line)) {
        ++lineNo;
        // Only the first space separates, so an inventory text may itself hold spaces. A line
        // without a space is all name with an empty value: "inventory" alone is accepted, "level"
        // alone is not.
        const size_t space = line.find(' ');
        const std::string name = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        // The number must fill the whole value: "12" passes, while "12x", "+12", " 12" and an
        // empty value fail.
        auto number = [&](int& into) {
            auto [stop, e] = std::from_chars(value.data(), value.data() + value.size(), into);
            return e == std::errc() && stop == value.data() + value.size() && !value.empty();
        };
        bool ok = true;
        if (name == "level")
            ok = number(figures.level);
        else if (name == "plays")
            ok = number(figures.playCount);
        else if (name == "currency")
            ok = number(figures.currency);
        else if (name == "rank")
            ok = number(figures.rank);
        else if (name == "score")
            ok = number(figures.scoreTotal);
        else if (name == "tutorial")
            ok = number(figures.tutorialStep);
        else if (name == "inventory")
            figures.inventory = value;
        else
            ok = false;
        if (!ok || !names.insert(name).second) {
            error = "line " + std::to_string(lineNo) +
                    " is not \"level N\", \"plays N\", \"currency N\", \"rank N\", "
                    "\"score N\", \"tutorial N\" or \"inventory TEXT\" (each once): " +
                    line;
            return std::nullopt;
        }
    }
    // Only seven names are accepted and each just once, so seven in the set means that none is
    // missing.
    if (names.size() != 7) {
        error =
            "it lacks one of the lines level, plays, currency, rank, score, tutorial and "
            "inventory";
        return std::nullopt;
    }
    return figures;
}

}  // namespace ff::tools
