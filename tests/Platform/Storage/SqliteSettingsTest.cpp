// The SQLite backend with files it must refuse or that fail under it. The player's file must
// come out of every case byte for byte as it went in.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <algorithm>
#include <functional>
#include <map>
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

// An empty `part` is found in any text, so a case with an empty advice string would pass this
// check without testing anything.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A raw connection for building fixtures and holding locks.
class RawDb {
  public:
    // Uses EXPECT because gtest's fatal ASSERT macros return from the enclosing function and
    // cannot be used in a constructor. SQLite creates the database when the path does not exist
    // yet, which the fixtures below rely on.
    explicit RawDb(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    }
    // Closing rolls back an open transaction and drops the connection's locks. When this is the
    // last connection to a WAL database, it also writes the WAL back into the main file and
    // deletes it, so the scope of a RawDb decides what is left on disk.
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // Runs all the statements in `sql`, separated by semicolons, and throws away the rows they
    // return. A failing statement ends the run and fails the test, but the caller carries on.
    void Exec(const std::string& sql) {
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << sql << ": " << (message ? message : "");
        // SQLite allocates the message itself, so it has to be freed with its own function. On
        // success the pointer is still null and the call does nothing.
        sqlite3_free(message);
    }

  private:
    sqlite3* db_ = nullptr;
};

// Every file in the folder with its size and a hash of its bytes: refusing a file must neither
// change it nor leave journals or other files behind.
std::map<std::string, std::string> FolderContents(const std::string& dir) {
    // Keyed by name and sorted, so two listings compare equal whatever order the directory
    // iterator returns. std::hash is only stable within one run of a program, which is enough here
    // because both listings are taken in the same process.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string bytes = ReadFile(entry.path().string());
        files[entry.path().filename().string()] = std::to_string(bytes.size()) + " bytes, hash " +
                                                  std::to_string(std::hash<std::string>{}(bytes));
    }
    return files;
}

// Builds a valid settings file through the real backend. The store is a local, so it is closed
// before the caller reads, damages or locks the file.
void WriteOwnSettings(const std::string& path, int count) {
    auto store = OpenSqliteSettings(path, nullptr);
    ASSERT_TRUE(store);
    // The letters wrap after 26 keys: key0 and key26 both hold a hundred times 'a'.
    for (int i = 0; i < count; ++i)
        store->SetString("key" + std::to_string(i),
                         std::string(100, static_cast<char>('a' + i % 26)));
    // The marker value: later tests expect 321 when the file could be read and 0, their default,
    // when it could not.
    store->SetInt("Currency", 321);
}

struct RefusedFile {
    const char* name;
    // Creates the file at `path` and must close any connection it opened before returning, since
    // the test records the folder right afterwards.
    std::function<void(const std::string& path)> make;
    const char* advice;  // part of the logged message that tells the player what to do
};

// gtest finds this overload by argument-dependent lookup and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const RefusedFile& file, std::ostream* out) {
    *out << file.name;
}

class RefusedFileTest : public testing::TestWithParam<RefusedFile> {};

TEST_P(RefusedFileTest, IsReportedAndLeftByteForByte) {
    TempDir dir;
    std::string path = dir / "settings.db";
    GetParam().make(path);
    // Taken after the fixture is complete, so journals that belong to the case itself count as
    // part of what has to stay.
    const auto before = FolderContents(dir.path());

    std::string error;
    EXPECT_FALSE(OpenSqliteSettings(path, &error));
    // The quotes are part of the check: the message must name the whole path, not a longer one
    // that merely starts with it.
    EXPECT_TRUE(Contains(error, "'" + path + "'")) << error;
    EXPECT_TRUE(Contains(error, GetParam().advice)) << error;
    EXPECT_EQ(FolderContents(dir.path()), before);
    // A snapshot must exist even for a refused file, because callers dereference it without a
    // check.
    EXPECT_TRUE(ReadSettingsSnapshot(path));
    // Compared a second time because taking the snapshot is a separate access that could change
    // the file or leave something beside it.
    EXPECT_EQ(FolderContents(dir.path()), before);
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
                    // Closing a connection folds its WAL into the database; a refused file must
                    // keep its pending WAL as it is.
                    RefusedFile{
                        "ForeignDatabaseWithPendingWal",
                        [](const std::string& path) {
                            namespace fs = std::filesystem;
                            {
                                RawDb db(path);
                                db.Exec(
                                    "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                                    "CREATE TABLE scores (name TEXT, points INT);"
                                    "INSERT INTO scores VALUES ('ada', 3);");
                                fs::copy_file(path, path + ".keep");
                                fs::copy_file(path + "-wal", path + "-wal.keep");
                            }
                            fs::rename(path + ".keep", path);
                            fs::rename(path + "-wal.keep", path + "-wal");
                            ASSERT_GT(fs::file_size(path + "-wal"), 0u);
                        },
                        "not a settings database"},
                    // Empty, but marked as someone else's.
                    RefusedFile{"EmptyDatabaseOfAnotherProgram",
                                [](const std::string& path) {
                                    RawDb db(path);
                                    db.Exec("PRAGMA application_id = 7; PRAGMA user_version = 3;");
                                },
                                "not a settings database"},
                    // Readable, but SQLite refuses to write a file whose header names a
                    // newer format: refused at open, not at the first lost write.
                    RefusedFile{"OwnFileMarkedWithANewerFormat",
                                [](const std::string& path) {
                                    WriteOwnSettings(path, 3);
                                    std::string bytes = ReadFile(path);
                                    ASSERT_GT(bytes.size(), 100u);
                                    bytes[18] = 3;  // the write version
                                    WriteFile(path, bytes);
                                },
                                "move it aside"},
                    // Passes a quick check; a value written to it would not read back.
                    RefusedFile{"RowsOutOfKeyOrder",
                                [](const std::string& path) {
                                    WriteOwnSettings(path, 3);
                                    std::string bytes = ReadFile(path);
                                    const size_t key = bytes.find("key0");
                                    ASSERT_NE(key, std::string::npos);
                                    bytes[key + 2] = 'z';  // "kez0" sorts after "key2"
                                    WriteFile(path, bytes);
                                },
                                "move it aside"},
                    RefusedFile{"OwnFileWithAnExtraTable",
                                [](const std::string& path) {
                                    WriteOwnSettings(path, 1);
                                    RawDb db(path);
                                    db.Exec("CREATE TABLE extra (x);");
                                },
                                "not a settings database"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Earlier versions could be killed after writing the header of a new file but before its
// table: such a file holds no data and is taken over, not refused for ever.
TEST(SqliteSettingsTest, HeaderLeftByAnInterruptedCreationIsTakenOver) {
    // Two ways to get a header without a table: switching the journal mode, and an empty write
    // transaction.
    for (const char* sql : {"PRAGMA journal_mode = WAL", "BEGIN IMMEDIATE; COMMIT"}) {
        SCOPED_TRACE(sql);
        TempDir dir;
        std::string path = dir / "settings.db";
        // The temporary RawDb is destroyed at the end of this statement, so the connection is
        // closed before the size is checked.
        RawDb(path).Exec(sql);
        ASSERT_EQ(std::filesystem::file_size(path), 4096u);

        std::string error;
        auto store = OpenSqliteSettings(path, &error);
        ASSERT_TRUE(store) << error;
        store->SetInt("Currency", 80);
        // The first store has to go before the file is opened again, as a second store on the same
        // file is refused. Reading 80 back shows that the takeover produced a file that really
        // keeps values.
        store.reset();
        store = OpenSqliteSettings(path, &error);
        ASSERT_TRUE(store) << error;
        EXPECT_EQ(store->GetInt("Currency", 0), 80);
    }
}

// Paths that SQLite would hang on or that the file system cannot resolve: each is refused at
// once with a message, nothing is read from it and nothing in the folder changes. Runs in a
// child with an alarm, so that a hang fails the case instead of the whole suite.
struct BadPath {
    const char* name;
    // Makes the surroundings in `dir`; returns the path to open.
    std::function<std::string(const std::string& dir)> make;
    const char* advice;
    bool unprivileged = false;  // permissions only bind below root
};

void PrintTo(const BadPath& bad, std::ostream* out) {
    *out << bad.name;
}

class BadPathTest : public testing::TestWithParam<BadPath> {};

// Lists names and types without opening anything, since reading a FIFO as FolderContents does
// would block. symlink_status does not follow links, so a link loop is listed as two links, and
// the error_code overloads keep a folder that cannot be entered from throwing.
std::vector<std::string> EntryNames(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(
             dir, std::filesystem::directory_options::none, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        names.push_back(it->path().string() + " type " +
                        std::to_string(static_cast<int>(it->symlink_status(error).type())));
    std::sort(names.begin(), names.end());
    return names;
}

TEST_P(BadPathTest, IsRefusedAtOnceAndLeftAlone) {
    TempDir dir;
    const std::string path = GetParam().make(dir.path());
    const auto before = EntryNames(dir.path());
    auto result = test::RunInChild(
        [&] {
            // SIGALRM kills a hanging child after ten seconds. RunInChild then returns a "child
            // failed" text, which fails the checks on the message below.
            alarm(10);
            std::string error;
            if (OpenSqliteSettings(path, &error)) return std::string("opened");
            auto snapshot = ReadSettingsSnapshot(path);
            // Joins the message and the key check into the one string a child can return. Some of
            // the cases hold a real file with Currency in it, so the 0 at the end shows that it
            // was not read.
            return error + "|" + std::to_string(snapshot->HasKey("Currency"));
        },
        GetParam().unprivileged);
    if (!result) GTEST_SKIP() << "cannot drop root's privileges here";
    EXPECT_TRUE(Contains(*result, "Settings file '" + path + "'")) << *result;
    EXPECT_TRUE(Contains(*result, GetParam().advice)) << *result;
    EXPECT_TRUE(result->ends_with("|0")) << *result;
    EXPECT_EQ(EntryNames(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, BadPathTest,
    testing::Values(BadPath{"FifoInsteadOfTheFile",
                            [](const std::string& dir) {
                                EXPECT_EQ(mkfifo((dir + "/settings.db").c_str(), 0644), 0);
                                return dir + "/settings.db";
                            },
                            "is a FIFO, not a regular file"},
                    BadPath{"FifoInsteadOfTheWal",
                            [](const std::string& dir) {
                                WriteOwnSettings(dir + "/settings.db", 1);
                                EXPECT_EQ(mkfifo((dir + "/settings.db-wal").c_str(), 0644), 0);
                                return dir + "/settings.db";
                            },
                            "settings.db-wal' is a FIFO"},
                    BadPath{"FolderInsteadOfTheFile",
                            [](const std::string& dir) {
                                std::filesystem::create_directory(dir + "/settings.db");
                                return dir + "/settings.db";
                            },
                            "is a folder"},
                    BadPath{"LinkLoop",
                            [](const std::string& dir) {
                                std::filesystem::create_symlink("a", dir + "/b");
                                std::filesystem::create_symlink("b", dir + "/a");
                                return dir + "/a/settings.db";
                            },
                            "no link in the path loops"},
                    BadPath{"OverLongPath",
                            [](const std::string& dir) {
                                return dir + "/" + std::string(5000, 'd') + "/settings.db";
                            },
                            "not too long"},
                    BadPath{"FolderThatCannotBeSearched",
                            [](const std::string& dir) {
                                std::filesystem::create_directory(dir + "/persistent");
                                WriteOwnSettings(dir + "/persistent/settings.db", 1);
                                chmod((dir + "/persistent").c_str(), 0600);
                                return dir + "/persistent/settings.db";
                            },
                            "can be searched by this user", /*unprivileged=*/true}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A refused database of another program must not leak into the session either.
TEST(SqliteSettingsTest, ForeignSettingsTableIsNotRead) {
    // The second database also carries an application id, but its extra table must still get it
    // refused.
    for (const char* sql : {"CREATE TABLE settings (key TEXT PRIMARY KEY, value);",
                            "PRAGMA application_id = 1179022196; CREATE TABLE settings (key TEXT "
                            "PRIMARY KEY, value); CREATE TABLE extra (x);"}) {
        SCOPED_TRACE(sql);
        TempDir dir;
        const std::string path = dir / "settings.db";
        {
            // The scope closes the connection before the store tries the file, so the refusal is
            // not about a lock.
            RawDb db(path);
            db.Exec(sql);
            db.Exec("INSERT INTO settings VALUES ('Currency', 999999)");
        }
        EXPECT_FALSE(OpenSqliteSettings(path, nullptr));
        EXPECT_FALSE(ReadSettingsSnapshot(path)->HasKey("Currency"));
    }
}

TEST(SqliteSettingsTest, MissingFolderIsReported) {
    TempDir dir;
    // SQLite creates a missing file but not a missing folder.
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
        // Lives to the end of the block, so both the open and the snapshot below run against a
        // held lock.
        RawDb holder(path);
        holder.Exec(GetParam().sql);

        std::string error;
        EXPECT_FALSE(OpenSqliteSettings(path, &error));
        EXPECT_TRUE(Contains(error, path)) << error;
        EXPECT_TRUE(Contains(error, "locked by another program")) << error;
        auto snapshot = ReadSettingsSnapshot(path);
        EXPECT_EQ(snapshot->GetInt("Currency", 0), GetParam().snapshotReadable ? 321 : 0);
        // Only the main file is compared, because an open WAL connection keeps its own files
        // beside it.
        EXPECT_EQ(ReadFile(path), before);
        // Ends the transaction. In exclusive locking mode the lock outlasts it and goes only when
        // the holder is closed at the end of the block, so the store is reopened after that.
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
                         [](const auto& tested) { return std::string(tested.param.name); });

// A read-only file, and a writable file in a read-only folder (no room for the WAL). Root
// writes through permission bits, so the store runs in a child that dropped them.
TEST(SqliteSettingsTest, UnwritableFileIsReportedAndStillReadable) {
    struct Case {
        mode_t fileMode;
        const char* advice;
    };
    // The folder is read-only in both cases; the file mode decides which message is expected.
    for (Case c : {Case{0444, "is read-only"}, Case{0666, "writable by this user"}}) {
        SCOPED_TRACE(c.advice);
        TempDir dir;
        std::string path = dir / "settings.db";
        WriteOwnSettings(path, 5);
        const auto before = FolderContents(dir.path());
        ASSERT_EQ(chmod(path.c_str(), c.fileMode), 0);
        // mkdtemp creates the folder with mode 0700. Mode 0555 takes away writing and also lets
        // the unprivileged child in to read. TempDir gives the owner's rights back before
        // deleting.
        ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);

        auto result = test::RunInChild(
            [&] {
                std::string error;
                if (OpenSqliteSettings(path, &error)) return std::string("opened");
                int currency = ReadSettingsSnapshot(path)->GetInt("Currency", 0);
                return error + "|" + std::to_string(currency);
            },
            /*unprivileged=*/true);
        if (!result) GTEST_SKIP() << "cannot drop root's privileges here";

        EXPECT_TRUE(Contains(*result, path)) << *result;
        EXPECT_TRUE(Contains(*result, c.advice)) << *result;
        EXPECT_TRUE(result->ends_with("|321")) << *result;
        EXPECT_EQ(FolderContents(dir.path()), before);
    }
}

// A file that stops taking writes mid-session (here the file size limit stands in for a full
// disk): the session keeps every value, logs once, and the file stays sound with what was
// committed before.
TEST(SqliteSettingsTest, WriteFailingMidSessionKeepsTheSessionGoing) {
    TempDir dir;
    std::string path = dir / "settings.db";
    WriteOwnSettings(path, 5);
    constexpr int kWrites = 100;
    // The signal setting and the size limit belong to the child alone, so the test process can
    // still write afterwards.
    auto result = test::RunInChild(
        [&] {
            signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
            // The limit holds for each file: 262144 bytes against 100 values of 8000, or 800000
            // bytes, so the failure comes partway through the loop.
            rlimit limit{256 * 1024, 256 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
            LogCapture log;
            auto store = OpenSqliteSettings(path, nullptr);
            if (!store) return std::string("not opened");
            for (int i = 0; i < kWrites; ++i)
                store->SetString("big" + std::to_string(i), std::string(8000, 'a' + i % 26));
            store->SetInt("Currency", 999);
            // Counts the values that read back unchanged, including those set after writing had
            // failed. All 100 must match.
            int intact = 0;
            for (int i = 0; i < kWrites; ++i)
                intact += store->GetString("big" + std::to_string(i), "") ==
                          std::string(8000, 'a' + i % 26);
            std::string out = std::to_string(intact) + "|" +
                              std::to_string(store->GetInt("Currency", 0)) + "|" +
                              std::to_string(log.Errors().size());
            return out + "|" + (log.Errors().empty() ? "" : log.Errors()[0]);
        },
        /*unprivileged=*/false);
    ASSERT_TRUE(result);
    // 100 intact values, the new Currency, and a single logged error although many writes came
    // after the first failure.
    EXPECT_TRUE(result->starts_with("100|999|1|")) << *result;
    EXPECT_TRUE(Contains(*result, path)) << *result;
    EXPECT_TRUE(Contains(*result, "kept in memory only")) << *result;

    // The child has exited by now, so this store sees only what reached the file.
    auto store = OpenSqliteSettings(path, nullptr);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("Currency", 0), 321);  // written after the failure: not saved
    EXPECT_TRUE(store->HasKey("big0"));            // committed before it
    EXPECT_FALSE(store->HasKey("big" + std::to_string(kWrites - 1)));
}

// Writes leave the journal to grow during play; a checkpoint at a quiet moment folds it into
// the file and cuts it back, and every value written before and after is kept.
TEST(SqliteSettingsTest, CheckpointFoldsTheJournalInAndEveryWriteStays) {
    TempDir dir;
    const std::string path = dir / "settings.db";
    const std::string wal = path + "-wal";
    auto store = OpenSqliteSettings(path, nullptr);
    ASSERT_TRUE(store);
    constexpr int kWrites = 3000;  // more than SQLite's own mark of 1,000 pages
    for (int i = 0; i < kWrites; ++i) store->SetInt("Key" + std::to_string(i % 50), i);
    const auto grown = std::filesystem::file_size(wal);
    EXPECT_GT(grown, 2000u * 1024u);  // frames of at least a page: no checkpoint inside a write

    store->BeginScope();
    store->SetInt("InScope", 1);
    store->Checkpoint();  // inside a transaction: left for later, the transaction goes on
    store->EndScope(true);
    store->Checkpoint();
    store->SetInt("After", 7);  // the folded journal starts again from its beginning
    EXPECT_LE(std::filesystem::file_size(wal), 1024u * 1024u + 64u * 1024u);
    store.reset();

    auto reopened = OpenSqliteSettings(path, nullptr);
    ASSERT_TRUE(reopened);
    for (int k = 0; k < 50; ++k)
        EXPECT_EQ(reopened->GetInt("Key" + std::to_string(k), -1), kWrites - 50 + k);
    EXPECT_EQ(reopened->GetInt("InScope", 0), 1);
    EXPECT_EQ(reopened->GetInt("After", 0), 7);
}

TEST(SqliteSettingsTest, OneStorePerFileAtATime) {
    TempDir dir;
    std::string path = dir / "settings.db";
    auto first = OpenSqliteSettings(path, nullptr);
    ASSERT_TRUE(first);
    first->SetInt("Currency", 42);

    std::string error;
    EXPECT_FALSE(OpenSqliteSettings(path, &error));
    EXPECT_TRUE(Contains(error, "locked by another program")) << error;
    // The snapshot gives the default 0 even though 42 was set: while `first` holds the file, its
    // value cannot be read from outside.
    EXPECT_EQ(ReadSettingsSnapshot(path)->GetInt("Currency", 0), 0);

    // Destroying the store releases the file, and the 42 read below shows that its value was saved
    // by then.
    first.reset();
    auto second = OpenSqliteSettings(path, nullptr);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetInt("Currency", 0), 42);
}

}  // namespace
}  // namespace ff
