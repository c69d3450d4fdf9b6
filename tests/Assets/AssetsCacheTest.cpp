// The cache's lookups and listing against what is on disk at the moment of the call.

#include <gtest/gtest.h>

#include <filesystem>

#include "Assets/AssetMetadata.h"
#include "Assets/AssetsCache.h"
#include "Platform/Net/NetTestSupport.h"
#include "Platform/Storage/Directories.h"

namespace Orvane::Assets {
namespace {

namespace fs = std::filesystem;

// Exercises the cache's static functions on real files in a scratch folder, which the fixture
// makes the data directory before each test. Tests write a data file and a version record beside
// it, ask the cache, then change the disk and ask again, so an answer remembered from an earlier
// call would show up as a mismatch. Records are written through AssetMetadata, so they have the
// form the cache reads back.
class AssetsCacheTest : public ::testing::Test {
  protected:
    void SetUp() override { ff::Directories::Configure(data.path()); }
    // Where a cache path lives on disk.
    static std::string On(const std::string& relative) {
        return ff::Directories::PersistentData() + "/" + relative;
    }
    static void Record(const std::string& relative, uint32_t version,
                       const std::string& extension = "") {
        fs::create_directories(fs::path(On(relative)).parent_path());
        // The second pair of parentheses keeps the commas of the braced initializer from splitting
        // the macro's argument.
        ASSERT_TRUE((AssetMetadata{version, "image/png", extension}.Write(On(relative))));
    }
    ff::testing::ScratchDir data;
};

TEST_F(AssetsCacheTest, IsUpToDateReadsTheFileAndItsRecordAtEachCall) {
    const std::string file = "AssetBundles/hero/default";
    ff::testing::WriteBytes(On(file), "png bytes");
    Record(file + ".meta", 3);
    struct Step {
        const char* what;
        std::function<void()> change;
        uint32_t required;
        bool upToDate;
    };
    // The steps share one folder and build on each other, so their order matters. After the
    // rewrite the record says 5, which satisfies 4; the last step leaves that record in place and
    // removes just the data file, and even version 1 is then refused.
    const Step steps[] = {
        {"recorded version", [] {}, 3, true},
        {"an older one is enough", [] {}, 2, true},
        {"a newer one is not there", [] {}, 4, false},
        {"the record rewritten", [&] { Record(file + ".meta", 5); }, 4, true},
        {"the record unreadable", [&] { ff::testing::WriteBytes(On(file + ".meta"), "{"); }, 1,
         false},
        {"the record removed", [&] { fs::remove(On(file + ".meta")); }, 1, false},
        {"the record back", [&] { Record(file + ".meta", 5); }, 5, true},
        {"the file removed", [&] { fs::remove(On(file)); }, 1, false},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(Cache::IsUpToDate(file, step.required), step.upToDate) << step.what;
    }
    // Even version 0, the lowest that can be asked for, does not make a path that climbs out of
    // the data folder count as up to date.
    EXPECT_FALSE(Cache::IsUpToDate("../outside", 0));
}

TEST_F(AssetsCacheTest, ListingNamesTheDataFileOfEachRecordRelativeToTheRoot) {
    ff::testing::WriteBytes(On("AssetBundles/a/default"), "a");
    Record("AssetBundles/a/default.meta", 1);
    Record("AssetBundles/b/deep/variant.meta", 1, ".png");  // its file has the extension
    ff::testing::WriteBytes(On("AssetBundles/c/empty.meta"), "");
    ff::testing::WriteBytes(On("AssetBundles/c/notes.txt"), "not a record");
    // A data file that is a link is named by the file it leads to.
    fs::create_directories(On("AssetBundles/d"));
    fs::create_symlink(On("AssetBundles/a/default"), On("AssetBundles/d/linked"));
    Record("AssetBundles/d/linked.meta", 1);
    // The first name appears twice: once for its own record and once for the record of the link
    // that leads to it. The empty record and the text file add nothing.
    const std::vector<std::string> expected = {"AssetBundles/a/default", "AssetBundles/a/default",
                                               "AssetBundles/b/deep/variant.png"};
    EXPECT_EQ(Cache::ListCachedFiles("AssetBundles"), expected);
    EXPECT_EQ(Cache::ListCachedFiles("AssetBundles/b"),
              std::vector<std::string>{"AssetBundles/b/deep/variant.png"});

    // The same names when the data folder is reached through a link.
    ff::testing::ScratchDir other;
    fs::create_symlink(data.path(), other / "data");
    ff::Directories::Configure(other / "data");
    EXPECT_EQ(Cache::ListCachedFiles("AssetBundles"), expected);
    EXPECT_TRUE(Cache::ListCachedFiles("Missing").empty());
}

}  // namespace
}  // namespace Orvane::Assets
