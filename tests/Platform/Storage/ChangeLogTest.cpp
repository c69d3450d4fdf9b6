// The settings file's change log: what a kill leaves (the log replayed on top of the table),
// the fold into the table at checkpoints and on close, files made before the log, and rows
// that are not ours.
//
// "What a kill leaves" is taken as a copy of the file and its WAL while the store is open: the
// store holds the only connection and every commit is in those files when it returns, so the
// copy is what the next start would find after a SIGKILL at that moment.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Storage/ChangeBatch.h"
#include "Platform/Storage/MemorySettings.h"
#include "Platform/Storage/Settings.h"
#include "Platform/Storage/SqliteSettings.h"
#include "Platform/Storage/StorageTestUtil.h"

namespace ff {
namespace {

using test::TempDir;

// The files as a kill at this moment would leave them, copied into `into`.
std::string CopyAsKilled(const std::string& path, const TempDir& into) {
    namespace fs = std::filesystem;
    const std::string copy = into / "copy.db";
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(copy + suffix);
    fs::copy_file(path, copy);
    if (fs::exists(path + "-wal")) fs::copy_file(path + "-wal", copy + "-wal");
    return copy;
}

// Runs SQL on the file directly; the first column of the first row, as text.
std::string Query(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string result = "<no row>";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return "<cannot open>";
    char* message = nullptr;
    bool first = true;
    struct Out {
        std::string* result;
        bool* first;
    } out{&result, &first};
    sqlite3_exec(
        db, sql.c_str(),
        [](void* to, int, char** values, char**) {
            Out* o = static_cast<Out*>(to);
            if (std::exchange(*o->first, false)) *o->result = values[0] ? values[0] : "NULL";
            return 0;
        },
        &out, &message);
    if (message) result = std::string("<error: ") + message + ">";
    sqlite3_free(message);
    sqlite3_close(db);
    return result;
}

// Every key with its type and value, e.g. "a=i:3 b=s:x"; the same text for equal stores.
std::string Contents(ISettingsBackend& store) {
    std::string out;
    for (const std::string& key : store.Keys()) {
        out += key + "=";
        // A default comes back for another type; two defaults tell it from a stored value.
        if (const int i = store.GetInt(key, 1); i == store.GetInt(key, 2))
            out += "i:" + std::to_string(i);
        else if (const std::string s = store.GetString(key, "1"); s == store.GetString(key, "2"))
            out += "s:" + s;
        else {
            const float f = store.GetFloat(key, 0.0f);
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            out += "f:" + (std::isnan(f) ? std::string("nan") : std::to_string(bits));
        }
        out += " ";
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Against a model

// A random run of every kind of write, scopes (nested, committed and rolled back) and
// checkpoints, some after bursts longer than one fold takes. After many steps the files as a
// kill would leave them, and the file after a clean close, must hold exactly what an in-memory
// store that saw the same calls holds.
TEST(ChangeLogTest, KilledAndClosedFilesHoldWhatWasCommitted) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TempDir dir, copies;
        const std::string path = dir / "settings.db";
        auto store = OpenSqliteSettings(path, nullptr);
        ASSERT_TRUE(store);
        MemorySettings model;
        std::mt19937 random(seed);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        int depth = 0;
        for (int step = 0; step < 3000; ++step) {
            const std::string key = "k" + std::to_string(pick(12));
            const int what = pick(100);
            auto both = [&](auto&& call) {
                call(*store);
                call(model);
            };
            if (what < 30) {
                const int value = pick(1000) - 500;
                both([&](ISettingsBackend& s) { s.SetInt(key, value); });
            } else if (what < 40) {
                const float value = pick(4) == 0 ? std::numeric_limits<float>::quiet_NaN()
                                                 : static_cast<float>(pick(1000)) / 7.0f;
                both([&](ISettingsBackend& s) { s.SetFloat(key, value); });
            } else if (what < 60) {
                const std::string value(static_cast<size_t>(pick(300)),
                                        static_cast<char>('a' + pick(26)));
                both([&](ISettingsBackend& s) { s.SetString(key, value); });
            } else if (what < 70) {
                both([&](ISettingsBackend& s) { s.DeleteKey(key); });
            } else if (what < 71) {
                both([](ISettingsBackend& s) { s.DeleteAll(); });
            } else if (what < 80 && depth < 3) {
                both([](ISettingsBackend& s) { s.BeginScope(); });
                ++depth;
            } else if (what < 90 && depth > 0) {
                const bool commit = pick(3) != 0;
                both([&](ISettingsBackend& s) { s.EndScope(commit); });
                --depth;
            } else if (what < 93) {
                store->Checkpoint();
            } else if (what < 95 && depth == 0) {
                // A burst: more rows than one piece of a fold.
                for (int i = 0; i < 300; ++i) {
                    const std::string burstKey = "burst" + std::to_string(i % 40);
                    both([&](ISettingsBackend& s) { s.SetInt(burstKey, step + i); });
                }
                store->Checkpoint();
            }
            if (depth == 0 && step % 97 == 0) {
                auto killed = OpenSqliteSettings(CopyAsKilled(path, copies), nullptr);
                ASSERT_TRUE(killed) << "step " << step;
                ASSERT_EQ(Contents(*killed), Contents(model)) << "step " << step;
            }
        }
        while (depth-- > 0) {
            store->EndScope(true);
            model.EndScope(true);
        }
        ASSERT_EQ(Contents(*store), Contents(model));
        store.reset();
        // A clean close leaves the values in the table alone, where a build from before the
        // log would find them.
        EXPECT_EQ(Query(path, "SELECT count(*) FROM changes"), "0");
        EXPECT_EQ(Query(path, "SELECT count(*) FROM settings"),
                  std::to_string(model.Keys().size()));
        auto reopened = OpenSqliteSettings(path, nullptr);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(Contents(*reopened), Contents(model));
    }
}

// ---------------------------------------------------------------------------------------------
// Folding

// Commits wait in the log until a checkpoint folds them into the table; the newest value of
// a key wins over older rows and over what the table held, also across a DeleteAll.
TEST(ChangeLogTest, CheckpointFoldsTheLogIntoTheTable) {
    TempDir dir, copies;
    const std::string path = dir / "settings.db";
    auto store = OpenSqliteSettings(path, nullptr);
    ASSERT_TRUE(store);
    store->SetInt("Currency", 5);
    store->SetString("Gone", "x");
    store->Checkpoint();
    const std::string copy = CopyAsKilled(path, copies);
    EXPECT_EQ(Query(copy, "SELECT count(*) FROM changes"), "0");
    EXPECT_EQ(Query(copy, "SELECT value FROM settings WHERE key = 'Currency'"), "5");

    store->SetInt("Currency", 6);
    store->BeginScope();
    store->SetInt("Currency", 7);
    store->DeleteKey("Gone");
    store->SetFloat("Speed", 1.5f);
    store->EndScope(true);
    {
        const std::string before = CopyAsKilled(path, copies);
        EXPECT_EQ(Query(before, "SELECT count(*) FROM changes"), "2");  // one row a commit
        EXPECT_EQ(Query(before, "SELECT value FROM settings WHERE key = 'Currency'"), "5");
        auto killed = OpenSqliteSettings(before, nullptr);
        ASSERT_TRUE(killed);
        EXPECT_EQ(Contents(*killed), "Currency=i:7 Speed=f:1069547520 ");
    }

    // A scope still open keeps the log as it is: its rows would be folded without it.
    store->BeginScope();
    store->SetInt("Currency", 8);
    store->Checkpoint();
    EXPECT_EQ(Query(CopyAsKilled(path, copies), "SELECT count(*) FROM changes"), "2");
    store->EndScope(true);

    store->DeleteAll();
    store->SetInt("Fresh", 1);
    store->Checkpoint();
    const std::string folded = CopyAsKilled(path, copies);
    EXPECT_EQ(Query(folded, "SELECT count(*) FROM changes"), "0");
    EXPECT_EQ(Query(folded, "SELECT group_concat(key || '=' || value) FROM settings"), "Fresh=1");
}

// ---------------------------------------------------------------------------------------------
// Files from before the log

// The table and header as earlier builds made them, with values of every type, some of them
// still in the WAL as a killed session left them. Such a file opens with all its values, takes
// new ones, and a kill after that leaves both.
TEST(ChangeLogTest, FileFromBeforeTheLogKeepsItsValues) {
    for (int pageSize : {4096, 1024}) {
        SCOPED_TRACE("page size " + std::to_string(pageSize));
        TempDir dir, copies;
        const std::string path = dir / "settings.db";
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
            const std::string sql =
                "PRAGMA page_size = " + std::to_string(pageSize) +
                "; BEGIN; CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT "
                "ROWID; PRAGMA application_id = " +
                std::to_string(kSettingsApplicationId) +
                "; COMMIT; PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                "INSERT INTO settings VALUES ('Currency', 120), ('Volume', 0.25), "
                "('Broken', NULL), ('PlayerFigureInventory', 'Knight_1#Mage_2#');";
            ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint", nullptr, nullptr, nullptr),
                      SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, "UPDATE settings SET value = 130 WHERE key = 'Currency'",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            // Keep the WAL unfolded, as a kill would have.
            std::filesystem::copy_file(path, path + ".keep");
            std::filesystem::copy_file(path + "-wal", path + "-wal.keep");
            sqlite3_close(db);
            std::filesystem::rename(path + ".keep", path);
            std::filesystem::rename(path + "-wal.keep", path + "-wal");
        }
        const std::string old =
            "Broken=f:nan Currency=i:130 PlayerFigureInventory=s:Knight_1#Mage_2# "
            "Volume=f:1048576000 ";
        EXPECT_EQ(Contents(*ReadSettingsSnapshot(path)), old);
        const auto layout = DescribeSettingsFile(path, nullptr);
        ASSERT_TRUE(layout);
        EXPECT_FALSE(layout->hasLog);
        EXPECT_EQ(layout->tableValues, 4);
        EXPECT_EQ(layout->pageSize, pageSize);

        std::string error;
        auto store = OpenSqliteSettings(path, &error);
        ASSERT_TRUE(store) << error;
        EXPECT_EQ(Contents(*store), old);
        store->BeginScope();
        store->SetInt("Currency", 30);
        store->SetString("PlayerFigureInventory", "Knight_1#Mage_2#Rogue_3#");
        store->EndScope(true);
        const std::string copy = CopyAsKilled(path, copies);
        const auto grown = DescribeSettingsFile(copy, nullptr);
        ASSERT_TRUE(grown);
        EXPECT_TRUE(grown->hasLog);
        EXPECT_EQ(grown->logCommits, 1);
        EXPECT_EQ(grown->logChanges, 2);
        auto killed = OpenSqliteSettings(copy, &error);
        ASSERT_TRUE(killed) << error;
        EXPECT_EQ(Contents(*killed),
                  "Broken=f:nan Currency=i:30 PlayerFigureInventory=s:Knight_1#Mage_2#Rogue_3# "
                  "Volume=f:1048576000 ");
    }
}

// ---------------------------------------------------------------------------------------------
// Rows that are not ours

// A log row cut short or with an unknown entry is a damaged file: refused at open, left as it
// is, and what can be read before the bad row is still offered read-only.
TEST(ChangeLogTest, DamagedLogRowRefusesTheFile) {
    struct Case {
        const char* name;
        std::string row;
    };
    std::string good;
    const MemorySettings::Value three = 3;
    AppendChange(good, "Later", &three);
    for (const Case& c : {Case{"CutShort", good.substr(0, good.size() - 2)},
                          Case{"UnknownEntry", "?" + good.substr(1)}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "settings.db";
        {
            auto store = OpenSqliteSettings(path, nullptr);
            ASSERT_TRUE(store);
            store->SetInt("Currency", 9);
        }
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
            sqlite3_stmt* stmt = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO changes (batch) VALUES (?1)", -1, &stmt,
                                         nullptr),
                      SQLITE_OK);
            sqlite3_bind_blob(stmt, 1, c.row.data(), static_cast<int>(c.row.size()),
                              SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
            sqlite3_finalize(stmt);
            sqlite3_close(db);
        }
        const std::string before = test::ReadFile(path);
        std::string error;
        EXPECT_FALSE(OpenSqliteSettings(path, &error));
        EXPECT_NE(error.find("is damaged"), std::string::npos) << error;
        EXPECT_EQ(test::ReadFile(path), before);
        EXPECT_EQ(ReadSettingsSnapshot(path)->GetInt("Currency", 0), 9);
    }
}

}  // namespace
}  // namespace ff
