// The store checker: a consistent store passes, each kind of fault is named, and checking a
// data folder leaves its files exactly as they were.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Crafting/PaintingFigureColorSave.h"
#include "Platform/Storage/Settings.h"
#include "Platform/Storage/StorageTestUtil.h"
#include "StoreCheck/StoreCheck.h"

namespace ff::tools {
namespace {

namespace fs = std::filesystem;

// Names each part after its figure, which is how the checker tells whose colours a record holds:
// Robot_2 with 3 parts gives Robot_2_0, Robot_2_1 and Robot_2_2. Storing the result under another
// figure's key produces the fault about a foreign part.
std::string ColourRecord(const std::string& id, int parts) {
    PaintingFigureColorSave record;
    for (int k = 0; k < parts; ++k)
        record.PaintingPartColorSaves.push_back(
            {id + "_" + std::to_string(k), ff::Color{1, 0.5f, 0, 1}});
    return record.ToJson();
}

// Adds the figure to the inventory string, where each id is closed by a #, and writes the two
// records that a figure needs. After two calls the list reads Knight_1#Robot_2#. Leaving out
// either the power or the colours would be a fault.
void AddFigure(ISettingsBackend& store, const std::string& id, int power) {
    store.SetString("PlayerFigureInventory",
                    store.GetString("PlayerFigureInventory", "") + id + "#");
    store.SetInt(id + "?Power", power);
    store.SetString(id + "_PaintingJsonSave", ColourRecord(id, 3));
}

// Two figures, one of them dead, after a few levels.
void FillConsistent(ISettingsBackend& store) {
    store.SetInt("Currency", 40);
    store.SetInt("PlayerLevel", 3);
    store.SetInt("PlayerPlayCount", 5);
    // The counter may not be below the highest serial in the inventory. Robot_2 has serial 2, so 2
    // is just enough, and one of the fault cases sets it to 1.
    store.SetInt("CurrentFigureIDNo", 2);
    store.SetInt("TutorialStepNo", 19);
    AddFigure(store, "Knight_1", 10);
    AddFigure(store, "Robot_2", 12);
    // A dead figure stays in the inventory and keeps its power and colour records, so this mark is
    // no fault.
    store.SetInt("Robot_2?IsDead", 1);
    // A key from outside the game's own data, which the checker must pass over without a fault.
    store.SetString("VELKIT_session", "kit keys are not player data");
}

// Puts one fault on each line, both to explain a failed check and to let tests compare the
// complete list, in order, with one string.
std::string Joined(const std::vector<std::string>& faults) {
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    return all;
}

TEST(StoreCheckTest, ConsistentStorePassesAndReportsItsFigures) {
    auto store = MakeMemorySettings();
    FillConsistent(*store);
    // The earlier figures are level, play count, currency, tutorial step and inventory, optionally
    // followed by rank and score total. Here the currency fell from 90 to 40 and Robot_2 was added
    // while level and play count stood still, which is what a purchase looks like.
    const StoreReport report = CheckStore(*store, StoreFigures{3, 5, 90, 19, "Knight_1#"});
    EXPECT_TRUE(report.faults.empty()) << Joined(report.faults);
    EXPECT_EQ(report.figures.level, 3);
    EXPECT_EQ(report.figures.playCount, 5);
    EXPECT_EQ(report.figures.currency, 40);
    EXPECT_EQ(report.figures.inventory, "Knight_1#Robot_2#");
    // The dead figure is counted too.
    EXPECT_EQ(report.figureCount, 2u);
    // Gold won beside a counted play, the level raised with it, and the win's rank step: a
    // score of 0 moves the player down the board.
    EXPECT_TRUE(
        CheckStore(*store, StoreFigures{2, 4, 10, 19, "Knight_1#", 83548, 0}).faults.empty());

    auto fresh = MakeMemorySettings();  // a first start before anything was saved
    EXPECT_TRUE(CheckStore(*fresh, std::nullopt).faults.empty());
    // With nothing saved, the currency reads as the starting amount of 150 and not as zero.
    EXPECT_EQ(CheckStore(*fresh, std::nullopt).figures.currency, 150);
}

// One way to spoil the consistent store. The earlier figures are left empty where the store alone
// shows the fault, and set where it only shows against the last check.
struct FaultCase {
    const char* name;
    std::function<void(ISettingsBackend&)> spoil;
    std::optional<StoreFigures> previous;
    const char* expected;  // part of the one fault message
};

TEST(StoreCheckTest, EachKindOfFaultIsNamed) {
    // Matches what FillConsistent writes, with rank and score total left at their defaults of
    // 103548 and 0, so that only the spoiled value differs. Setting the rank to 83548, for
    // example, is then reported as a step without a won level.
    const StoreFigures before{3, 5, 40, 19, "Knight_1#Robot_2#"};
    const std::vector<FaultCase> cases = {
        {"figure without power",
         [](auto& s) { s.DeleteKey("Robot_2?Power"); },
         {},
         "figure Robot_2 has no power record"},
        {"power of another type",
         [](auto& s) { s.SetString("Robot_2?Power", "12"); },
         {},
         "figure Robot_2 has no power record"},
        {"figure without colours",
         [](auto& s) { s.DeleteKey("Knight_1_PaintingJsonSave"); },
         {},
         "figure Knight_1 has no colour record"},
        {"empty colour record",
         [](auto& s) { s.SetString("Knight_1_PaintingJsonSave", ""); },
         {},
         "figure Knight_1 has no colour record"},
        {"broken colour record",
         [](auto& s) { s.SetString("Knight_1_PaintingJsonSave", "{\"PaintingPartColorSaves\":["); },
         {},
         "figure Knight_1: its colour record is unreadable"},
        {"colours of another figure",
         [](auto& s) { s.SetString("Knight_1_PaintingJsonSave", ColourRecord("Robot_2", 3)); },
         {},
         "holds part Robot_2_0 of another figure"},
        {"dead mark without figure",
         [](auto& s) { s.SetInt("Cat_9?IsDead", 1); },
         {},
         "key \"Cat_9?IsDead\" belongs to figure Cat_9, which is not in the inventory"},
        {"power without figure",
         [](auto& s) { s.SetInt("Cat_9?Power", 7); },
         {},
         "key \"Cat_9?Power\" belongs to figure Cat_9"},
        {"colours without figure",
         [](auto& s) { s.SetString("Cat_9_PaintingJsonSave", ColourRecord("Cat_9", 1)); },
         {},
         "key \"Cat_9_PaintingJsonSave\" belongs to figure Cat_9"},
        {"negative currency",
         [](auto& s) { s.SetInt("Currency", -1); },
         {},
         "the currency is negative: -1"},
        {"currency of another type",
         [](auto& s) { s.SetFloat("Currency", 40.0f); },
         {},
         "\"Currency\" holds a value that is not a whole number"},
        {"figure twice",
         [](auto& s) { s.SetString("PlayerFigureInventory", "Knight_1#Robot_2#Knight_1#"); },
         {},
         "figure Knight_1 occurs more than once"},
        {"serial ahead of the counter",
         [](auto& s) { s.SetInt("CurrentFigureIDNo", 1); },
         {},
         "figure Robot_2 has serial 2 but the serial counter stands at 1"},
        {"level went back", [](auto& s) { s.SetInt("PlayerLevel", 2); }, before,
         "the level went back from 3 to 2"},
        {"play count went back", [](auto& s) { s.DeleteKey("PlayerPlayCount"); }, before,
         "the play count went back from 5 to 0"},
        {"gold without its level end", [](auto& s) { s.SetInt("Currency", 90); }, before,
         "the currency rose from 40 to 90 while the play count stayed at 5"},
        {"rank below the top of the board",
         [](auto& s) { s.SetInt("WorldWideRank", 0); },
         {},
         "the world rank is above the top of the board: 0"},
        {"rank step without its win", [](auto& s) { s.SetInt("WorldWideRank", 83548); }, before,
         "the rank went from 103548 to 83548 while the level stayed at 3"},
        {"score without its win", [](auto& s) { s.SetInt("BattleScoreTotal", 900); }, before,
         "the score total went from 0 to 900 while the level stayed at 3"},
        {"a win kept its score but lost its rank step",
         [](auto& s) { s.SetInt("BattleScoreTotal", 900); },
         StoreFigures{2, 4, 40, 19, "Knight_1#Robot_2#"}, "the win's rank step was lost"},
        {"a win lost its rank step and its score", [](auto&) {},
         StoreFigures{2, 4, 40, 19, "Knight_1#Robot_2#"},
         "the rank went from 103548 to 103548 while one won level left the score total at or "
         "below 0"},
        {"figure lost",
         [](auto& s) {
             // The power and colour records go together with the inventory entry. Left behind,
             // they would be reported as keys of a figure that is not in the inventory, and the
             // case would show more than one fault.
             s.SetString("PlayerFigureInventory", "Robot_2#");
             s.DeleteKey("Knight_1?Power");
             s.DeleteKey("Knight_1_PaintingJsonSave");
         },
         before, "figure Knight_1 of the last check is lost from the inventory"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = MakeMemorySettings();
        FillConsistent(*store);
        c.spoil(*store);
        const StoreReport report = CheckStore(*store, c.previous);
        // Exactly one fault is required, so a case also fails when its change sets off a second
        // check. It must stop here on a mismatch, because the next line reads the first element.
        ASSERT_EQ(report.faults.size(), 1u) << Joined(report.faults);
        EXPECT_NE(report.faults[0].find(c.expected), std::string::npos) << report.faults[0];
    }
}

TEST(StoreCheckTest, AStartInTheTutorialsFirstLevelMayDropItsFiguresButNoProgress) {
    // Stopped before the tutorial saved its first step: the next start resets the player data.
    auto reset = MakeMemorySettings();
    // The store as a reset leaves it: the starting currency and no figures. Against figures at
    // level 0, play count 0 and tutorial step 0, both the rise from 60 to 150 and the loss of
    // Wizard_1 are accepted.
    reset->SetInt("Currency", 150);
    EXPECT_TRUE(CheckStore(*reset, StoreFigures{0, 0, 60, 0, "Wizard_1#"}).faults.empty());
    // A won level before the step was saved must not be reset away, nor its figures.
    EXPECT_EQ(Joined(CheckStore(*reset, StoreFigures{1, 1, 60, 0, "Wizard_1#"}).faults),
              "the level went back from 1 to 0\nthe play count went back from 1 to 0\n"
              "figure Wizard_1 of the last check is lost from the inventory\n");
    // Past that step the tutorial no longer resets anything.
    EXPECT_EQ(Joined(CheckStore(*reset, StoreFigures{0, 0, 60, 16, "Wizard_1#"}).faults),
              "the currency rose from 60 to 150 while the play count stayed at 0: a prize was "
              "kept without its level end\n"
              "figure Wizard_1 of the last check is lost from the inventory\n");
}

// Every file of a folder with its bytes, to see that checking changed nothing.
std::map<std::string, std::string> FilesOf(const std::string& dir) {
    // Keyed by full path with the contents as value, so a file that was added, removed or changed
    // makes two maps differ. Folders themselves are not recorded.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            files[entry.path().string()] = test::ReadFile(entry.path().string());
    return files;
}

TEST(StoreCheckTest, DataFolderIsReadAsTheNextStartWouldAndLeftUntouched) {
    // The first folder belongs to the open store; the second receives a copy of its files and is
    // the one that gets checked.
    test::TempDir running, killed;
    fs::create_directories(running / "persistent");
    fs::create_directories(killed / "persistent");
    std::string error;
    auto store = OpenSqliteSettings(running / "persistent/settings.db", &error);
    ASSERT_TRUE(store) << error;
    FillConsistent(*store);
    // Half of a purchase in an open transaction, then the files as a kill leaves them: the
    // commits in the log beside the file, the transaction's writes nowhere.
    store->BeginScope();
    // These writes are made inside the open scope and must not show up in the report: the
    // inventory expected below has no Cat_3.
    store->SetString("PlayerFigureInventory", "Knight_1#Robot_2#Cat_3#");
    store->SetInt("CurrentFigureIDNo", 3);
    for (const auto& entry : fs::directory_iterator(running / "persistent"))
        fs::copy_file(entry.path(), killed / ("persistent/" + entry.path().filename().string()));
    // Rolled back only after the copy, since the files have to be taken while the transaction is
    // still open.
    store->EndScope(false);
    // Without the log file in the copy, the commits would have to be in the main file already, and
    // reading them from the log would not be tested.
    ASSERT_TRUE(fs::exists(killed / "persistent/settings.db-wal"));

    // Taken before the check, as opening a SQLite database in the usual way can fold its log into
    // the main file or remove it. The comparison below would show that.
    const auto filesBefore = FilesOf(killed.path());
    const StoreReport report = CheckDataFolder(killed.path(), std::nullopt);
    EXPECT_TRUE(report.faults.empty()) << Joined(report.faults);
    EXPECT_EQ(report.figures.inventory, "Knight_1#Robot_2#");
    EXPECT_EQ(report.figures.level, 3);
    EXPECT_EQ(FilesOf(killed.path()), filesBefore);
    // The commits are still in the change log, as the next start would find them.
    EXPECT_NE(report.storeFile.find(" commits in the change log"), std::string::npos)
        << report.storeFile;
    // The space before the zero matters: a count such as 10 commits also contains the text 0
    // commits, but not with a space in front.
    EXPECT_EQ(report.storeFile.find(" 0 commits"), std::string::npos) << report.storeFile;
}

TEST(StoreCheckTest, MissingOrUnreadableStore) {
    test::TempDir dir;
    // Killed before the store was made: an empty store, fine on a first start ...
    EXPECT_TRUE(CheckDataFolder(dir.path(), std::nullopt).faults.empty());
    // ... but everything lost after a check that saw progress.
    const StoreReport lost = CheckDataFolder(dir.path(), StoreFigures{2, 2, 0, 19, ""});
    EXPECT_EQ(Joined(lost.faults),
              "the level went back from 2 to 0\nthe play count went back from 2 to 0\n");

    fs::create_directories(dir / "persistent");
    // A file of the letter x has no SQLite header, so it must be reported as a store that cannot
    // be opened and not be taken for an empty one. It must also be left as it is, not replaced.
    test::WriteFile(dir / "persistent/settings.db", std::string(4096, 'x'));
    const auto filesBefore = FilesOf(dir.path());
    const StoreReport damaged = CheckDataFolder(dir.path(), std::nullopt);
    ASSERT_EQ(damaged.faults.size(), 1u);
    EXPECT_NE(damaged.faults[0].find("the store cannot be opened"), std::string::npos);
    EXPECT_EQ(FilesOf(dir.path()), filesBefore);

    // Killed before even the folder was made; a file where the folder should be.
    EXPECT_TRUE(CheckDataFolder(dir / "absent", std::nullopt).faults.empty());
    // A path that does not exist counts as a first start, but one that names a file is a fault.
    EXPECT_EQ(CheckDataFolder(dir / "persistent/settings.db", std::nullopt).faults.size(), 1u);
}

TEST(StoreCheckTest, FiguresRoundTripAndBadFilesAreRefused) {
    // Each number is different, so two fields swapped in writing or reading would be noticed. The
    // negative score checks that the sign survives.
    const StoreFigures figures{4, 9, 120, 16, "Knight_1#Robot_2#", 70000, -30};
    std::string error;
    const auto back = ParseFigures(FormatFigures(figures), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->level, 4);
    EXPECT_EQ(back->playCount, 9);
    EXPECT_EQ(back->currency, 120);
    EXPECT_EQ(back->tutorialStep, 16);
    EXPECT_EQ(back->inventory, figures.inventory);
    EXPECT_EQ(back->rank, 70000);
    EXPECT_EQ(back->scoreTotal, -30);
    // Has every line but the inventory. The line added below names no figures, and that is still a
    // complete file, since an empty inventory is valid.
    const std::string whole = "level 1\nplays 1\ncurrency 1\nrank 9\nscore 0\ntutorial 0\n";
    EXPECT_TRUE(ParseFigures(whole + "inventory \n", error)) << error;

    // In order: an empty file, no inventory line, no rank and score lines, a level that is not a
    // number, the level given twice, and an unknown key after an otherwise complete file.
    const std::vector<std::string> bads = {
        "",
        whole,
        "level 1\nplays 1\ncurrency 1\ntutorial 0\ninventory \n",
        "level x\nplays 1\ncurrency 1\nrank 9\nscore 0\ntutorial 0\ninventory \n",
        "level 2\n" + whole + "inventory \n",
        whole + "inventory \ncolour red\n"};
    for (const std::string& bad : bads) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseFigures(bad, error));
    }
}

}  // namespace
}  // namespace ff::tools
