// The fight simulator: worker processes share the levels, and the CSV does not depend on how
// many there are.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "App/FightSimulator.h"
#include "Platform/Storage/Directories.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FightSimulatorTest, TheSameSeedGivesTheSameTableWhateverTheNumberOfWorkers) {
    ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
    const fs::path dir = fs::temp_directory_path() / ("ff-sim-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto run = [&](int jobs) {
        const std::string csv = (dir / ("jobs" + std::to_string(jobs) + ".csv")).string();
        EXPECT_EQ(ff::app::RunFightSimulation(
                      {.fightsPerLevel = 2, .seed = 9, .csvPath = csv, .jobs = jobs, .levels = 3}),
                  0);
        EXPECT_TRUE(fs::exists(dir / ("jobs" + std::to_string(jobs) + ".svg")));
        return ReadAll(csv);
    };
    const std::string one = run(1);
    EXPECT_EQ(run(3), one);
    std::istringstream lines(one);
    std::string header, row;
    std::getline(lines, header);
    EXPECT_EQ(header, "level,fights,win_rate,mean_prize,mean_fight_seconds,mean_tours");
    std::getline(lines, row);
    EXPECT_EQ(row.rfind("1,2,", 0), 0u) << row;  // level 1, two fights
    int rows = 1;
    while (std::getline(lines, row)) ++rows;
    EXPECT_EQ(rows, 3);
    fs::remove_all(dir);
}

// A worker that has played many fights reads its fight lengths off a game clock that has grown
// large; the table must still match a fresh worker's for the same level.
TEST(FightSimulatorTest, ALongWorkerRunMeasuresFightsLikeAFreshWorker) {
    ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
    const fs::path dir = fs::temp_directory_path() / ("ff-sim-long-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto run = [&](int jobs) {
        const std::string csv = (dir / ("jobs" + std::to_string(jobs) + ".csv")).string();
        EXPECT_EQ(ff::app::RunFightSimulation(
                      {.fightsPerLevel = 8, .seed = 1, .csvPath = csv, .jobs = jobs, .levels = 8}),
                  0);
        return ReadAll(csv);
    };
    const std::string table = run(1);
    EXPECT_EQ(table, run(8));
    // A level whose fights took no time had no fight at all: the player came with no figures.
    EXPECT_EQ(table.find(",0.00,0.00\n"), std::string::npos) << table;
    fs::remove_all(dir);
}

TEST(FightSimulatorTest, ABadRequestIsRefused) {
    EXPECT_EQ(ff::app::RunFightSimulation({.fightsPerLevel = 0, .csvPath = "x.csv"}), 1);
    EXPECT_EQ(ff::app::RunFightSimulation({.fightsPerLevel = 1, .csvPath = ""}), 1);
}

}  // namespace
