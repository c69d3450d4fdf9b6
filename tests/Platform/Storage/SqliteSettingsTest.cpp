// The SQLite backend with files it must refuse or that fail under it. The player's file must
// come out of every case byte for byte as it went in.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Storage/Settings.h"
#include "Platform/Storage/SqliteSettings.h"
#include "Platform/Storage/StorageTestUtil.h"

namespace ff {
namespace {

using test::LogCapture;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A raw connection for building fixtures and holding locks.
class RawDb {
  public:
    explicit RawDb(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void Exec(const std::string& sql) {
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << sql << ": " << (message ? message : "");
        sqlite3_free(message);
    }

  private:
    sqlite3* db_ = nullptr;
};

void WriteOwnSettings(const std::string& path, int count) {
    auto store = OpenSqliteSettings(path, nullptr);
    ASSERT_TRUE(store);
    for (int i = 0; i < count; ++i)
        store->SetString("key" + std::to_string(i),
                         std::string(100, static_cast<char>('a' + i % 26)));
    store->SetInt("Currency", 321);
}

struct RefusedFile {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* advice;  // part of the logged message that tells the player what to do
};

class RefusedFileTest : public testing::TestWithParam<RefusedFile> {};

TEST_P(RefusedFileTest, IsReportedAndLeftByteForByte) {
    TempDir dir;
    std::string path = dir / "settings.db";
    GetParam().make(path);
    const std::string before = ReadFile(path);

    std::string error;
    EXPECT_FALSE(OpenSqliteSettings(path, &error));
    EXPECT_TRUE(Contains(error, "'" + path + "'")) << error;
    EXPECT_TRUE(Contains(error, GetParam().advice)) << error;
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFileTest,
    testing::Values(RefusedFile{"GarbageBytes",
                                [](const std::string& path) {
                                    std::string bytes;
                                    for (int i = 0; i < 5000; ++i)
                                        bytes += static_cast<char>(i * 37 % 251);
                                    WriteFile(path, bytes);
                                },
                                "move it aside"},
                    RefusedFile{"GarbageAfterAValidHeader",
                                [](const std::string& path) {
                                    WriteFile(path, std::string("SQLite format 3\0", 16) +
                                                        std::string(4080, '\x5a'));
                                },
                                "move it aside"},
                    RefusedFile{"DamagedPages",
                                [](const std::string& path) {
                                    WriteOwnSettings(path, 300);
                                    std::string bytes = ReadFile(path);
                                    ASSERT_GT(bytes.size(), 3 * 4096u);
                                    for (size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = '\x7f';
                                    WriteFile(path, bytes);
                                },
                                "move it aside"},
                    RefusedFile{"AnotherProgramsDatabase",
                                [](const std::string& path) {
                                    RawDb db(path);
                                    db.Exec(
                                        "CREATE TABLE scores (name TEXT, points INT);"
                                        "INSERT INTO scores VALUES ('ada', 3);");
                                },
                                "not a settings database"},
                    RefusedFile{"ForeignDatabaseWithASettingsTable",
                                [](const std::string& path) {
                                    RawDb db(path);
                                    db.Exec(
                                        "PRAGMA journal_mode = WAL;"
                                        "CREATE TABLE settings (key TEXT PRIMARY KEY, value);"
                                        "INSERT INTO settings VALUES ('theme', 'dark');");
                                },
                                "not a settings database"},
                    RefusedFile{"OwnFileWithAnExtraTable",
                                [](const std::string& path) {
                                    WriteOwnSettings(path, 1);
                                    RawDb db(path);
                                    db.Exec("CREATE TABLE extra (x);");
                                },
                                "not a settings database"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteSettingsTest, MissingFolderIsReported) {
    TempDir dir;
    std::string path = dir / "no-such-folder/settings.db";
    std::string error;
    EXPECT_FALSE(OpenSqliteSettings(path, &error));
    EXPECT_TRUE(Contains(error, path)) << error;
    EXPECT_TRUE(Contains(error, "folder exists")) << error;
}

// Another program holding the lock: plain write lock (WAL readers still get through, so the
// values stay readable) and exclusive locking mode (nothing gets through).
struct LockCase {
    const char* name;
    const char* sql;
    bool snapshotReadable;
};

class LockedFileTest : public testing::TestWithParam<LockCase> {};

TEST_P(LockedFileTest, IsReportedAndReadableUntilReleased) {
    TempDir dir;
    std::string path = dir / "settings.db";
    WriteOwnSettings(path, 5);
    const std::string before = ReadFile(path);
    {
        RawDb holder(path);
        holder.Exec(GetParam().sql);

        std::string error;
        EXPECT_FALSE(OpenSqliteSettings(path, &error));
        EXPECT_TRUE(Contains(error, path)) << error;
        EXPECT_TRUE(Contains(error, "locked by another program")) << error;
        auto snapshot = ReadSettingsSnapshot(path);
        EXPECT_EQ(snapshot->GetInt("Currency", 0), GetParam().snapshotReadable ? 321 : 0);
        EXPECT_EQ(ReadFile(path), before);
        holder.Exec("ROLLBACK");
    }
    auto store = OpenSqliteSettings(path, nullptr);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("Currency", 0), 321);
}

INSTANTIATE_TEST_SUITE_P(Locks, LockedFileTest,
                         testing::Values(LockCase{"WriteLock", "BEGIN IMMEDIATE", true},
                                         LockCase{
                                             "ExclusiveMode",
                                             "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;"
                                             "SELECT count(*) FROM settings",
                                             false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Root writes through permission bits, so the store runs in a child that dropped them.
TEST(SqliteSettingsTest, ReadOnlyFileIsReportedAndStillReadable) {
    TempDir dir;
    std::string path = dir / "settings.db";
    WriteOwnSettings(path, 5);
    const std::string before = ReadFile(path);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);

    auto result = test::RunInChild(
        [&] {
            std::string error;
            if (OpenSqliteSettings(path, &error)) return std::string("opened");
            return error + "|" + std::to_string(ReadSettingsSnapshot(path)->GetInt("Currency", 0));
        },
        /*unprivileged=*/true);
    if (!result) GTEST_SKIP() << "cannot drop root's privileges here";

    EXPECT_TRUE(Contains(*result, path)) << *result;
    EXPECT_TRUE(Contains(*result, "read-only")) << *result;
    EXPECT_TRUE(result->ends_with("|321")) << *result;
    EXPECT_EQ(ReadFile(path), before);
}

// A file that stops taking writes mid-session (here another program takes the lock): the
// session keeps every value, logs once, and the file keeps its last committed state.
TEST(SqliteSettingsTest, WriteRefusedMidSessionKeepsTheSessionGoing) {
    TempDir dir;
    std::string path = dir / "settings.db";
    auto store = OpenSqliteSettings(path, nullptr);
    ASSERT_TRUE(store);
    store->SetInt("Currency", 100);
    store->SetString("PlayerName", "Ada");
    {
        LogCapture log;
        RawDb holder(path);
        holder.Exec("BEGIN IMMEDIATE");
        store->SetInt("Currency", 200);
        store->SetInt("PlayerLevel", 3);
        store->DeleteKey("PlayerName");
        holder.Exec("ROLLBACK");

        EXPECT_EQ(store->GetInt("Currency", 0), 200);
        EXPECT_EQ(store->GetInt("PlayerLevel", 0), 3);
        EXPECT_FALSE(store->HasKey("PlayerName"));
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_TRUE(Contains(log.Errors()[0], path)) << log.Errors()[0];
        EXPECT_TRUE(Contains(log.Errors()[0], "kept in memory only")) << log.Errors()[0];
    }
    store.reset();
    store = OpenSqliteSettings(path, nullptr);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("Currency", 0), 100);
    EXPECT_EQ(store->GetString("PlayerName", ""), "Ada");
}

TEST(SqliteSettingsTest, WritesAreVisibleToAnotherConnectionAtOnce) {
    TempDir dir;
    std::string path = dir / "settings.db";
    auto store = OpenSqliteSettings(path, nullptr);
    ASSERT_TRUE(store);
    store->SetInt("Currency", 42);
    store->SetString("PlayerFigureInventory", "A_1#");
    auto other = ReadSettingsSnapshot(path);  // separate connection, store still open
    EXPECT_EQ(other->GetInt("Currency", 0), 42);
    EXPECT_EQ(other->GetString("PlayerFigureInventory", ""), "A_1#");
}

}  // namespace
}  // namespace ff
