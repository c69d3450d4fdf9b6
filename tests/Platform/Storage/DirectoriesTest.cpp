/*
 * Checks where the app's data, persistent, cache and content folders end up, and what is reported
 * when the data folder cannot be used. Directories keeps its settings in static state, so each
 * test calls Configure first, reads the paths after it, and the fixture resets them at the end.
 * Environment variables are redirected into a temporary folder for the length of a test, so the
 * defaults can be tried without touching the real home.
 */
#include <gtest/gtest.h>

#include <unistd.h>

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
    // Copies the old value before setenv, which may invalidate the pointer getenv returned. An
    // unset variable leaves old_ without a value, so the destructor can tell it from one that was
    // set but empty.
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
    // Only the pointer is kept, so the name must outlive this object; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

// Member order matters: dir_ comes first because the variables below are built from its path.
// Destruction runs in reverse, so the environment is restored before the folder goes, and TearDown
// still runs with the redirected variables.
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
    // Three spellings of one folder: plain, with a trailing slash, and with "./" and a double
    // slash. All must give the same clean path.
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
    // The working directory is the temporary folder only during this call and is put back before
    // the path is read, so a path resolved later would point elsewhere.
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

    // Nested on top of the fixture's own value, which comes back when the test ends. The XDG rules
    // call for absolute paths, so this one is passed over and the default under HOME is used.
    ScopedEnv relative("XDG_DATA_HOME", "not/absolute");
    Directories::Configure("");
    EXPECT_EQ(Directories::Data(), dir_ / ".local/share/figureforge");
}

TEST_F(DirectoriesTest, StreamingAssetsAreTheContentFolderUnlessMovedElsewhere) {
    // Both sides are made canonical, so two spellings of the same folder compare equal.
    EXPECT_EQ(fs::weakly_canonical(Directories::StreamingAssets()),
              fs::weakly_canonical(FF_TEST_CONTENT_DIR));
    Directories::SetStreamingAssets(dir_ / "installed");
    EXPECT_EQ(Directories::StreamingAssets(), dir_ / "installed");
    Directories::SetStreamingAssets("");
    EXPECT_EQ(fs::weakly_canonical(Directories::StreamingAssets()),
              fs::weakly_canonical(FF_TEST_CONTENT_DIR));
}

// Bad surroundings are one clear problem, never an exception out of the filesystem calls.
TEST_F(DirectoriesTest, AnUnusableDataFolderIsOneProblemNamingItAndTheFix) {
    test::WriteFile(dir_ / "file", "not a folder");
    // Each link points at the other, so following either never ends. A link may be created before
    // its target exists.
    fs::create_symlink(dir_ / "loop-b", dir_ / "loop-a");
    fs::create_symlink(dir_ / "loop-a", dir_ / "loop-b");
    fs::create_directories(dir_ / "locked");
    fs::permissions(dir_ / "locked", fs::perms::none);
    std::string longPath = dir_.path();
    // Each name has 250 characters, within the usual Linux limit of 255, but twenty of them with
    // their slashes add 5020, past the 4096 allowed for a whole path.
    for (int i = 0; i < 20; ++i) longPath += "/" + std::string(250, 'x');
    struct Case {
        const char* name;
        std::string dataDir;
        const char* reason;
    };
    const Case cases[] = {
        {"a file on the way", dir_ / "file/root", "Not a directory"},
        {"the folder is a file", dir_ / "file", "Not a directory"},
        {"a link loop", dir_ / "loop-a", "symbolic links"},
        {"a path too long", longPath, "too long"},
        {"cannot be searched", dir_ / "locked/root", "Permission denied"},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Root is not held back by permission bits, so this case would find a usable folder.
        if (std::string(c.name) == "cannot be searched" && geteuid() == 0) continue;  // root may
        Directories::Configure(c.dataDir);
        // The path is still returned for an unusable folder; the trouble is told separately by
        // DataFolderProblem.
        EXPECT_EQ(Directories::PersistentData(), c.dataDir + "/persistent");
        std::string problem = Directories::DataFolderProblem();
        EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
        EXPECT_NE(problem.find("--data-dir"), std::string::npos) << problem;
        EXPECT_LT(problem.size(), 600u) << "a long path is shortened in the message";
    }
    // Opened up again so that the temporary folder can be removed.
    fs::permissions(dir_ / "locked", fs::perms::owner_all);
    // The problem is handed back to the caller and not logged as an error as well.
    EXPECT_TRUE(log.Errors().empty());

    Directories::Configure(dir_ / "fine");
    EXPECT_EQ(Directories::DataFolderProblem(), "");
    // The two entries are the persistent and cache folders.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "fine"), fs::directory_iterator()), 2)
        << "the write check leaves nothing behind";
}

}  // namespace
}  // namespace ff
