// The autoplay bot plays the real game headless from a fresh install through touches alone;
// two runs with the same seed give the same lines.

#include <unistd.h>

#include <filesystem>
#include <regex>

#include "App/Autoplay.h"
#include "ProgramRun.h"

namespace {

namespace fs = std::filesystem;

class AutoplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
        ff::Debug::SetStandardErrorEnabled(false);
    }
    void TearDown() override { ff::Debug::SetStandardErrorEnabled(true); }

    // A fresh data folder per run, as a first launch.
    std::vector<std::string> Play(int levels, std::string& stuck) {
        const std::string dataDir =
            (fs::temp_directory_path() / ("figforge-autoplay-" + std::to_string(::getpid())))
                .string();
        fs::remove_all(dataDir);
        std::vector<std::string> lines;
        {
            ProgramRun run(dataDir);
            stuck = ff::app::RunAutoplay(
                run.engine(),
                {.levels = levels, .line = [&](const std::string& l) { lines.push_back(l); }});
        }
        fs::remove_all(dataDir);
        return lines;
    }
};

TEST_F(AutoplayTest, PlaysLevelsThroughTouchesAndRepeatsWithTheSameSeed) {
    std::string stuck;
    const std::vector<std::string> first = Play(3, stuck);
    ASSERT_EQ(stuck, "");
    ASSERT_EQ(first.size(), 3u);
    const std::regex form(R"(autoplay: level (\d+) (win|loss) gold \d+ rank [1-9]\d*)");
    for (size_t i = 0; i < first.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(first[i], m, form)) << first[i];
        EXPECT_EQ(m[1], std::to_string(i + 1));
    }
    EXPECT_EQ(Play(3, stuck), first);
    EXPECT_EQ(stuck, "");
}

}  // namespace
