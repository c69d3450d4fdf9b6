/*
 * Checks the seeded random generator and the loading of text resources by name. Both are used
 * through static calls and keep their state between them, so a test sets the seed or the content
 * root before it relies on it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "Platform/Engine/Random.h"
#include "Platform/Engine/Resources.h"

namespace ff {
namespace {

TEST(RandomTest, SameSeedSameSequence) {
    Random::InitState(123);
    std::vector<uint64_t> first;
    for (int i = 0; i < 5; ++i) first.push_back(Random::NextU64());
    Random::InitState(123);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Random::NextU64(), first[i]);
}

TEST(RandomTest, IntegerUpperBoundExcludedFloatBoundsIncluded) {
    Random::InitState(1);
    std::set<int> seen;
    // With 2000 draws over the five values -2 to 2, missing one is next to impossible, and the
    // fixed seed makes the outcome repeatable.
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
        float f = Random::Range(0.25f, 0.75f);
        ASSERT_GE(f, 0.25f);
        ASSERT_LE(f, 0.75f);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(Random::Range(4, 4), 4) << "an empty range gives its lower bound";
    // A reversed range also gives its first argument.
    EXPECT_EQ(Random::Range(5, 1), 5);
}

TEST(RandomTest, GuidsAreVersionFourAndDistinct) {
    // The third group starts with the version, 4, and the fourth with the variant, one of 8, 9, a
    // or b.
    std::regex shape("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string g = Random::NewGuid();
        EXPECT_TRUE(std::regex_match(g, shape)) << g;
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(ResourcesTest, LoadsByNameWithKnownExtensionsAndRefusesPaths) {
    std::string dir = ::testing::TempDir() + "/content_res";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/FakeUsernames.txt") << "ann\nbob\n";
    std::ofstream(dir + "/Table.json") << "{}";
    Resources::SetContentRoot(dir);
    EXPECT_EQ(Resources::LoadText("FakeUsernames").value_or(""), "ann\nbob\n");
    EXPECT_EQ(Resources::LoadText("Table").value_or(""), "{}");
    EXPECT_FALSE(Resources::LoadText("Missing").has_value());
    // This path leads to a file that exists, so the refusal comes from its form and not from a
    // missing file.
    EXPECT_FALSE(Resources::LoadText("../content_res/Table.json").has_value());
    EXPECT_FALSE(Resources::LoadText("/etc/hostname").has_value());
    Resources::SetContentRoot("");
}

}  // namespace
}  // namespace ff
