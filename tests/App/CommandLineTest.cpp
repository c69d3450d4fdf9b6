// The bot's flags on the command line: the touch style and the frame rate of fixed steps, and
// the clear refusals of values that cannot be played.

#include <gtest/gtest.h>

#include "App/CommandLine.h"

namespace {

TEST(CommandLineTest, HumanAndFpsAreReadAndBadValuesRefused) {
    const auto human = ff::app::ParseCommandLine({"--autoplay", "--human", "--fps", "120"});
    ASSERT_TRUE(human.options) << human.error;
    EXPECT_TRUE(human.options->human);
    EXPECT_EQ(human.options->fps, 120);
    EXPECT_EQ(ff::app::ParseCommandLine({"--autoplay"}).options->fps, 60);

    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const char* fpsError = "--fps needs a number of frames a second from 10 to 1000";
    for (const Case& c : {Case{{"--human"}, "--human needs --autoplay"}, Case{{"--fps"}, fpsError},
                          Case{{"--fps", "0"}, fpsError}, Case{{"--fps", "9"}, fpsError},
                          Case{{"--fps", "1001"}, fpsError}, Case{{"--fps", "60.5"}, fpsError}}) {
        const auto parsed = ff::app::ParseCommandLine(c.args);
        EXPECT_FALSE(parsed.options) << c.args[0];
        EXPECT_EQ(parsed.error, c.error);
    }
}

}  // namespace
