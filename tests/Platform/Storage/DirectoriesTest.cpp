#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "Platform/Storage/Directories.h"
#include "Platform/Storage/StorageTestUtil.h"

namespace ff {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;
using test::TempDir;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

class DirectoriesTest : public testing::Test {
  protected:
    void TearDown() override {
        Directories::SetStreamingAssets("");
        Directories::Configure("");
    }
    TempDir dir_;
    // Keeps the defaults inside the temporary folder instead of the real home.
    ScopedEnv home_{"HOME", dir_.path()};
    ScopedEnv dataHome_{"XDG_DATA_HOME", dir_ / "xdg-data"};
    ScopedEnv cacheHome_{"XDG_CACHE_HOME", dir_ / "xdg-cache"};
};

TEST_F(DirectoriesTest, DataDirHoldsEveryFolderAndCreatesThem) {
    for (std::string given : {dir_ / "root", dir_ / "root/", dir_ / "./root//"}) {
        SCOPED_TRACE(given);
        Directories::Configure(given);
        EXPECT_EQ(Directories::Data(), dir_ / "root");
        EXPECT_EQ(Directories::PersistentData(), dir_ / "root/persistent");
        EXPECT_EQ(Directories::Cache(), dir_ / "root/cache");
        EXPECT_TRUE(fs::is_directory(Directories::PersistentData()));
        EXPECT_TRUE(fs::is_directory(Directories::Cache()));
    }
}

TEST_F(DirectoriesTest, RelativeDataDirIsFixedAtConfigureTime) {
    fs::path previous = fs::current_path();
    fs::current_path(dir_.path());
    Directories::Configure("relative");
    fs::current_path(previous);
    EXPECT_EQ(Directories::Data(), dir_ / "relative");
    EXPECT_TRUE(fs::is_directory(dir_ / "relative/persistent"));
}

TEST_F(DirectoriesTest, DefaultsFollowTheXdgFoldersAndIgnoreRelativeOnes) {
    Directories::Configure("");
    EXPECT_EQ(Directories::Data(), dir_ / "xdg-data/figureforge");
    EXPECT_EQ(Directories::PersistentData(), dir_ / "xdg-data/figureforge/persistent");
    EXPECT_EQ(Directories::Cache(), dir_ / "xdg-cache/figureforge");

    ScopedEnv relative("XDG_DATA_HOME", "not/absolute");
    Directories::Configure("");
    EXPECT_EQ(Directories::Data(), dir_ / ".local/share/figureforge");
}

TEST_F(DirectoriesTest, StreamingAssetsAreTheContentFolderUnlessMovedElsewhere) {
    EXPECT_EQ(fs::weakly_canonical(Directories::StreamingAssets()),
              fs::weakly_canonical(FF_TEST_CONTENT_DIR));
    Directories::SetStreamingAssets(dir_ / "installed");
    EXPECT_EQ(Directories::StreamingAssets(), dir_ / "installed");
    Directories::SetStreamingAssets("");
    EXPECT_EQ(fs::weakly_canonical(Directories::StreamingAssets()),
              fs::weakly_canonical(FF_TEST_CONTENT_DIR));
}

TEST_F(DirectoriesTest, FolderThatCannotBeCreatedIsLoggedByName) {
    test::WriteFile(dir_ / "file", "not a folder");
    LogCapture log;
    Directories::Configure(dir_ / "file/root");
    EXPECT_EQ(Directories::PersistentData(), dir_ / "file/root/persistent");
    ASSERT_FALSE(log.Errors().empty());
    EXPECT_NE(log.Errors()[0].find(dir_ / "file/root"), std::string::npos) << log.Errors()[0];
    EXPECT_NE(log.Errors()[0].find("--data-dir"), std::string::npos) << log.Errors()[0];
}

}  // namespace
}  // namespace ff
