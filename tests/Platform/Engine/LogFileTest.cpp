// The engine's log file: a time on every line, a mark where each run starts, and a bound on
// its size so that a long run (or many runs) cannot fill the disk.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "Platform/Engine/Debug.h"

namespace ff {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class LogFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        Debug::SetStandardErrorEnabled(false);
    }
    void TearDown() override {
        Debug::SetLogFile("");
        Debug::SetStandardErrorEnabled(true);
        fs::remove_all(dir);
    }
    std::string dir =
        (fs::temp_directory_path() / ("ff-logfile-" + std::to_string(::getpid()))).string();
    std::string path = dir + "/figforge.log";
};

TEST_F(LogFileTest, EachRunIsMarkedAndEachLineCarriesItsTime) {
    for (int run = 0; run < 2; ++run) {
        Debug::SetLogFile(path);
        Debug::Log("started " + std::to_string(run));
        Debug::LogWarning("careful");
    }
    Debug::SetLogFile("");
    auto lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 6u);
    const std::regex stamped(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z .+)");
    for (const auto& line : lines) EXPECT_TRUE(std::regex_match(line, stamped)) << line;
    EXPECT_NE(lines[0].find("---- run started"), std::string::npos);
    EXPECT_NE(lines[1].find("[Log] started 0"), std::string::npos);
    EXPECT_NE(lines[2].find("[Warning] careful"), std::string::npos);
    EXPECT_NE(lines[3].find("---- run started"), std::string::npos);
}

TEST_F(LogFileTest, AFullFileRotatesAndOnlyTheNewestFewAreKept) {
    Debug::SetLogFile(path, {.maxBytes = 1000, .keep = 2});
    const int messages = 200;  // about 10 KB: ten files' worth
    for (int i = 0; i < messages; ++i) Debug::Log("haptic pulse " + std::to_string(i));
    Debug::SetLogFile("");

    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(fs::exists(path + ".1"));
    EXPECT_TRUE(fs::exists(path + ".2"));
    EXPECT_FALSE(fs::exists(path + ".3"));
    std::vector<std::string> kept;  // oldest first
    for (const std::string& file : {path + ".2", path + ".1", path}) {
        EXPECT_LE(fs::file_size(file), 1000u + 80u) << file;  // at most one line past the bound
        for (auto& line : ReadLines(file)) kept.push_back(line);
    }
    ASSERT_FALSE(kept.empty());
    EXPECT_NE(kept.back().find("haptic pulse " + std::to_string(messages - 1)), std::string::npos);
    // Whole lines, newest kept, in order.
    int previous = -1;
    for (const auto& line : kept) {
        auto at = line.find("haptic pulse ");
        ASSERT_NE(at, std::string::npos) << line;
        int number = std::stoi(line.substr(at + 13));
        EXPECT_EQ(number, previous < 0 ? number : previous + 1);
        previous = number;
    }
}

}  // namespace
}  // namespace ff
