// Behaviour shared by both backends, and the static facade.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Storage/Settings.h"
#include "Platform/Storage/StorageTestUtil.h"

namespace ff {
namespace {

using test::LogCapture;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The test parameter: it picks which kind of store BackendTest builds, so every TEST_P below runs
// once per value and both kinds must give the same results.
enum class Backend { Memory, Sqlite };

// Gives each test a fresh store; `Reopen` closes and reopens a file store so that a test can
// check what really reached the file.
class BackendTest : public testing::TestWithParam<Backend> {
  protected:
    // The first open takes the same path as a later Reopen. A fatal failure in here makes gtest
    // skip the test body, so a test does not start without a store.
    void SetUp() override { Reopen(); }

    // For a memory store this is a no-op after the first call: its values exist nowhere else, so a
    // new one would come up empty. The checks that follow a Reopen then look at the same object,
    // while for SQLite they look at what was read back from the file.
    void Reopen() {
        if (GetParam() == Backend::Memory) {
            if (!store_) store_ = MakeMemorySettings();
            return;
        }
        // The old store must be gone before the file is opened again. Assigning the new one
        // directly would open it while the old one was still alive, and the test would no longer
        // show what a closed file holds.
        store_.reset();
        std::string error;
        store_ = OpenSqliteSettings(dir_ / "settings.db", &error);
        ASSERT_TRUE(store_) << error;
    }

    ISettingsBackend& store() { return *store_; }

  private:
    // Declared before store_ and therefore destroyed after it, so the store is closed while its
    // folder still exists.
    TempDir dir_;
    std::unique_ptr<ISettingsBackend> store_;
};

// The lambda gives the instances readable names, so a failure is reported under /Memory or /Sqlite
// instead of /0 or /1.
INSTANTIATE_TEST_SUITE_P(Backends, BackendTest, testing::Values(Backend::Memory, Backend::Sqlite),
                         [](const auto& tested) {
                             return tested.param == Backend::Memory ? "Memory" : "Sqlite";
                         });

// The defaults passed to the getters (7, 7.0f, "default") are not among the stored values, so a
// lost key cannot pass for a saved one.
TEST_P(BackendTest, ValuesSurviveExactlyAcrossReopen) {
    const std::vector<int> ints = {0, -1, 1, std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max()};
    // The edge cases of a float: a negative zero, a value close to the lowest finite one, the
    // smallest denormal, which would turn into 0 if it were flushed, and infinity.
    const std::vector<float> floats = {0.0f,
                                       -0.0f,
                                       0.1f,
                                       -3.4e38f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::infinity()};
    // The explicit length of 10 keeps the part after the NUL; built from the literal alone, the
    // string would end at "nul". The 200000 bytes exceed SQLite's largest page size of 65536, so
    // that value has to span several pages.
    const std::vector<std::string> texts = {"",
                                            "YOU",
                                            "A_1#B_2#",
                                            "caf\xC3\xA9 \xF0\x9F\x8E\xA8",
                                            std::string("nul\0inside", 10),
                                            std::string(200000, 'x')};
    for (size_t i = 0; i < ints.size(); ++i) store().SetInt("int" + std::to_string(i), ints[i]);
    for (size_t i = 0; i < floats.size(); ++i)
        store().SetFloat("float" + std::to_string(i), floats[i]);
    for (size_t i = 0; i < texts.size(); ++i)
        store().SetString("text" + std::to_string(i), texts[i]);
    Reopen();

    for (size_t i = 0; i < ints.size(); ++i)
        EXPECT_EQ(store().GetInt("int" + std::to_string(i), 7), ints[i]) << i;
    for (size_t i = 0; i < floats.size(); ++i) {
        float read = store().GetFloat("float" + std::to_string(i), 7.0f);
        EXPECT_EQ(read, floats[i]) << i;
        // -0.0f == 0.0f is true, so the comparison above cannot notice a lost sign; the sign bit
        // can.
        EXPECT_EQ(std::signbit(read), std::signbit(floats[i])) << i;
    }
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(store().GetString("text" + std::to_string(i), "default"), texts[i]) << i;
}

// NaN compares unequal even to itself, hence isnan instead of EXPECT_EQ. SQLite stores a NaN bound
// as a double as NULL, so this value can get lost on the way to the file where ordinary floats do
// not. The key must also still count as a float, so reading it as an int gives the default.
TEST_P(BackendTest, NanFloatReadsBackAsNan) {
    store().SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    Reopen();
    EXPECT_TRUE(std::isnan(store().GetFloat("nan", 1.0f)));
    EXPECT_EQ(store().GetInt("nan", 4), 4);
}

TEST_P(BackendTest, ReadingAnotherTypeOrAnAbsentKeyGivesTheDefault) {
    store().SetInt("int", 5);
    store().SetFloat("float", 1.5f);
    // Text that looks like a number: GetInt must still give its default and not convert it to 5.
    store().SetString("text", "5");
    store().SetString("emptyText", "");
    Reopen();

    struct Case {
        const char* key;
        bool present;
    };
    // Each getter is tried on every key that does not hold its type. For "int" that means GetFloat
    // and GetString, for "absent" all three.
    for (Case c : {Case{"int", true}, Case{"float", true}, Case{"text", true},
                   Case{"emptyText", true}, Case{"absent", false}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store().HasKey(c.key), c.present);
        std::string key = c.key;
        if (key != "int") {
            EXPECT_EQ(store().GetInt(key, -9), -9);
        }
        if (key != "float") {
            EXPECT_EQ(store().GetFloat(key, -9.5f), -9.5f);
        }
        if (key != "text" && key != "emptyText") {
            EXPECT_EQ(store().GetString(key, "dflt"), "dflt");
        }
    }
    // An empty text is a stored value, not a missing one, so the default must not replace it.
    EXPECT_EQ(store().GetString("emptyText", "dflt"), "");
}

TEST_P(BackendTest, WritingAnotherTypeReplacesTheValueAndItsType) {
    store().SetInt("key", 3);
    store().SetString("key", "three");
    // 3 and 3.0f are numerically equal, so this pair shows that the type is replaced even when the
    // number stays the same: afterwards GetInt gives -1 and GetFloat gives 3.0f.
    store().SetInt("key2", 3);
    store().SetFloat("key2", 3.0f);
    Reopen();
    EXPECT_EQ(store().GetInt("key", -1), -1);
    EXPECT_EQ(store().GetString("key", ""), "three");
    EXPECT_EQ(store().GetInt("key2", -1), -1);
    EXPECT_EQ(store().GetFloat("key2", -1.0f), 3.0f);
}

// Keys that differ only in case or in a trailing space stay apart, and the empty string is a key
// like the others. "A_1" is merely the beginning of a stored key, so it must not be found.
TEST_P(BackendTest, KeysAreExactByteStrings) {
    store().SetInt("Currency", 1);
    store().SetInt("currency", 2);
    store().SetInt("Currency ", 3);
    store().SetInt("", 4);
    store().SetInt("A_1?IsDead", 5);
    Reopen();
    EXPECT_EQ(store().GetInt("Currency", 0), 1);
    EXPECT_EQ(store().GetInt("currency", 0), 2);
    EXPECT_EQ(store().GetInt("Currency ", 0), 3);
    EXPECT_EQ(store().GetInt("", 0), 4);
    EXPECT_EQ(store().GetInt("A_1?IsDead", 0), 5);
    EXPECT_FALSE(store().HasKey("A_1"));
}

TEST_P(BackendTest, DeleteKeyRemovesOnlyThatKeyAndDeleteAllRemovesEverything) {
    store().SetInt("A_1?Power", 10);
    store().SetString("A_1_PaintingJsonSave", "{}");
    store().SetFloat("volume", 0.5f);
    store().DeleteKey("A_1?Power");
    // Deleting a key that does not exist must be harmless and leave the others alone.
    store().DeleteKey("never-written");
    Reopen();
    EXPECT_FALSE(store().HasKey("A_1?Power"));
    EXPECT_EQ(store().GetInt("A_1?Power", 0), 0);
    EXPECT_EQ(store().GetString("A_1_PaintingJsonSave", ""), "{}");
    // Comparing whole vectors also checks the order, and it would reveal an entry left behind by
    // either deletion.
    EXPECT_EQ(store().Keys(), (std::vector<std::string>{"A_1_PaintingJsonSave", "volume"}));

    store().DeleteAll();
    Reopen();
    EXPECT_TRUE(store().Keys().empty());
    EXPECT_FALSE(store().HasKey("A_1_PaintingJsonSave"));
    EXPECT_FALSE(store().HasKey("volume"));
    store().SetInt("after", 1);  // the store still works after being emptied
    Reopen();
    EXPECT_EQ(store().GetInt("after", 0), 1);
}

// ---------------------------------------------------------------------------------------------
// Scopes

// Writes of every kind over a prepared store: a changed value, a changed type, a deletion, a
// new key; then checks that the scope's reads see them.
void ChangeEverything(ISettingsBackend& store) {
    // Expects the values that Prepare sets. Each write changes one of them in a different way, so
    // a rollback has to restore an old value, an old type and a deleted key, and remove a new one.
    store.SetInt("Currency", 40);
    store.SetString("Serial", "seven");
    store.DeleteKey("Power");
    store.SetString("PlayerFigureInventory", "A_1#");
    // With two writes to one key, a rollback must go back to the value from before the scope, 150,
    // and not to the 40 in between.
    store.SetInt("Currency", 30);  // twice in one scope
    EXPECT_EQ(store.GetInt("Currency", -1), 30);
    EXPECT_EQ(store.GetInt("Serial", -1), -1);
    EXPECT_EQ(store.GetString("Serial", ""), "seven");
    EXPECT_FALSE(store.HasKey("Power"));
    EXPECT_EQ(store.GetString("PlayerFigureInventory", ""), "A_1#");
}

// PlayerFigureInventory is left out on purpose: ChangeEverything adds it as the new key, and
// ExpectPrepared checks that it is absent.
void Prepare(ISettingsBackend& store) {
    store.SetInt("Currency", 150);
    store.SetInt("Serial", 6);
    store.SetFloat("Power", 2.5f);
}

void ExpectPrepared(ISettingsBackend& store) {
    EXPECT_EQ(store.GetInt("Currency", -1), 150);
    EXPECT_EQ(store.GetInt("Serial", -1), 6);
    // Serial must be an int again and not just hold some value: had the text "seven" survived,
    // this read would return it.
    EXPECT_EQ(store.GetString("Serial", "absent"), "absent");
    EXPECT_EQ(store.GetFloat("Power", -1.0f), 2.5f);
    EXPECT_FALSE(store.HasKey("PlayerFigureInventory"));
}

TEST_P(BackendTest, ScopeCommitsAllItsWritesOrRollsAllOfThemBack) {
    Prepare(store());
    store().BeginScope();
    ChangeEverything(store());
    store().EndScope(false);
    // Checked twice, because the live store and the file could disagree: first the values right
    // after the rollback, then what a reopened store reads.
    ExpectPrepared(store());
    Reopen();
    ExpectPrepared(store());

    store().BeginScope();
    ChangeEverything(store());
    store().EndScope(true);
    Reopen();
    EXPECT_EQ(store().GetInt("Currency", -1), 30);
    EXPECT_EQ(store().GetString("Serial", ""), "seven");
    EXPECT_FALSE(store().HasKey("Power"));
    EXPECT_EQ(store().GetString("PlayerFigureInventory", ""), "A_1#");
}

TEST_P(BackendTest, RolledBackDeleteAllBringsEveryValueBack) {
    Prepare(store());
    store().BeginScope();
    store().DeleteAll();
    // A write after DeleteAll in the same scope must be undone as well, so Currency ends at 150,
    // neither 1 nor absent.
    store().SetInt("Currency", 1);
    EXPECT_FALSE(store().HasKey("Serial"));
    store().EndScope(false);
    ExpectPrepared(store());
    Reopen();
    ExpectPrepared(store());
}

// An inner scope hands its writes to the outer one on commit and undoes only its own on
// rollback; nothing reaches the file before the outermost commit.
TEST_P(BackendTest, NestedScopesFoldIntoTheOuterOne) {
    struct Case {
        const char* name;
        bool innerCommits, outerCommits;
        int currency;        // expected after reopening
        bool inventoryKept;  // the inner scope's write
    };
    // Currency goes from 150 to 40 in the outer scope and to 30 in the inner one. If only the
    // inner scope rolls back, the outer one's 40 is saved; if the outer one rolls back, 150
    // returns even though the inner scope had committed its 30.
    for (Case c : {Case{"both commit", true, true, 30, true},
                   Case{"inner rolls back", false, true, 40, false},
                   Case{"outer rolls back", true, false, 150, false},
                   Case{"both roll back", false, false, 150, false}}) {
        SCOPED_TRACE(c.name);
        // The cases share one store. Without this, the inventory key saved by "both commit" would
        // still be there in the later cases, since Prepare does not touch it.
        store().DeleteAll();
        Prepare(store());
        store().BeginScope();
        store().SetInt("Currency", 40);
        store().BeginScope();
        store().SetInt("Currency", 30);
        store().SetString("PlayerFigureInventory", "A_1#");
        store().EndScope(c.innerCommits);
        // Read while the outer scope is still open: undoing the inner scope must return to the
        // outer scope's 40, not to the 150 from before both.
        EXPECT_EQ(store().GetInt("Currency", -1), c.innerCommits ? 30 : 40);
        store().EndScope(c.outerCommits);
        Reopen();
        EXPECT_EQ(store().GetInt("Currency", -1), c.currency);
        EXPECT_EQ(store().HasKey("PlayerFigureInventory"), c.inventoryKept);
        EXPECT_EQ(store().GetInt("Serial", -1), 6);
    }
}

// Closing the file with a scope still open is what a crash does: none of it is kept.
TEST(SqliteScopeTest, StoreClosedInsideAScopeKeepsNoneOfIt) {
    TempDir dir;
    const std::string path = dir / "settings.db";
    {
        auto store = OpenSqliteSettings(path, nullptr);
        ASSERT_TRUE(store);
        Prepare(*store);
        store->BeginScope();
        store->BeginScope();
        ChangeEverything(*store);
        // Ends the inner of the two scopes. The outer one is still open when the block destroys
        // the store, so even these committed inner writes must not be in the file.
        store->EndScope(true);
    }
    auto store = OpenSqliteSettings(path, nullptr);
    ASSERT_TRUE(store);
    ExpectPrepared(*store);
    store->SetInt("after", 1);  // and the file still takes writes
    store.reset();
    store = OpenSqliteSettings(path, nullptr);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("after", 0), 1);
}

// ---------------------------------------------------------------------------------------------
// The facade

class SettingsFacadeTest : public testing::Test {
  protected:
    // The facade is static and finds its file through Directories, so pointing that at a fresh
    // folder keeps the tests from sharing a file.
    void SetUp() override { Directories::Configure(dir_.path()); }
    void TearDown() override {
        Settings::UseBackend(nullptr);  // closes the file before the folder goes
        Directories::Configure("");
    }
    TempDir dir_;
};

TEST_F(SettingsFacadeTest, OpenDefaultKeepsValuesInThePersistentDataFolder) {
    ASSERT_TRUE(Settings::OpenDefault());
    EXPECT_EQ(Settings::SettingsFilePath(), dir_.path() + "/persistent/settings.db");
    Settings::SetInt("PlayerLevel", 4);
    Settings::SetString("PlayerName", "Ada");

    ASSERT_TRUE(Settings::OpenDefault());  // again: closes the open store first
    EXPECT_EQ(Settings::GetInt("PlayerLevel"), 4);

    Settings::UseBackend(nullptr);
    // With the file store replaced, the level saved above must not be visible; opening the file
    // again below brings it back.
    EXPECT_FALSE(Settings::HasKey("PlayerLevel"));  // a fresh memory store

    ASSERT_TRUE(Settings::OpenDefault());
    EXPECT_EQ(Settings::GetInt("PlayerLevel"), 4);
    EXPECT_EQ(Settings::GetString("PlayerName", "YOU"), "Ada");
    EXPECT_EQ(Settings::GetInt("Currency", 150), 150);
}

TEST_F(SettingsFacadeTest, UnusableFileIsLoggedAndLeftAloneWhileTheGameGoesOnInMemory) {
    std::string path = Settings::SettingsFilePath();
    std::string garbage(8192, '\0');
    // Gives a repeatable pattern that cannot pass for a database: its first bytes are 7, 138 and
    // 13 (2 * 131 + 7 = 269, less 256), while a SQLite file begins with the text "SQLite format
    // 3".
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 131 + 7);
    WriteFile(path, garbage);

    LogCapture log;
    EXPECT_FALSE(Settings::OpenDefault());
    Settings::SetInt("Currency", 90);
    EXPECT_EQ(Settings::GetInt("Currency", 150), 90);
    // Drops the store before the file is compared, so that a write made on closing would show up
    // in the comparison too.
    Settings::UseBackend(nullptr);

    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find(path), std::string::npos) << log.Errors()[0];
    EXPECT_NE(log.Errors()[0].find("move it aside"), std::string::npos) << log.Errors()[0];
    EXPECT_EQ(ReadFile(path), garbage);
}

// Every thread owns some keys and also fights over one shared key; all of it must land in the
// file with no torn or lost write.
TEST_F(SettingsFacadeTest, ConcurrentCallersLoseNothing) {
    ASSERT_TRUE(Settings::OpenDefault());
    constexpr int kThreads = 8, kWrites = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kWrites; ++i) {
                // Ten keys per thread, each written 15 times in the 150 rounds.
                std::string key = "t" + std::to_string(t) + "_" + std::to_string(i % 10);
                Settings::SetInt(key, i);
                Settings::SetString("shared", "thread " + std::to_string(t));
                // No other thread writes this key, so the exact value can be expected. For
                // "shared" just its presence is certain, as any thread may have written it last.
                EXPECT_EQ(Settings::GetInt(key, -1), i);
                EXPECT_TRUE(Settings::HasKey("shared"));
                // Runs at i = 49, 99 and 149. Key 0 is last written at i = 140, so the deletion at
                // 149 is final and the key must be absent at the end.
                if (i % 50 == 49) Settings::DeleteKey("t" + std::to_string(t) + "_0");
            }
        });
    }
    for (auto& thread : threads) thread.join();

    Settings::UseBackend(nullptr);
    ASSERT_TRUE(Settings::OpenDefault());
    for (int t = 0; t < kThreads; ++t) {
        std::string prefix = "t" + std::to_string(t) + "_";
        EXPECT_FALSE(Settings::HasKey(prefix + "0"));
        // The last round that writes key k is i = 140 + k, for example 143 for key 3.
        for (int k = 1; k < 10; ++k)
            EXPECT_EQ(Settings::GetInt(prefix + std::to_string(k), -1), 140 + k);
    }
    // Which thread wrote last is open, so only the beginning of the text is checked.
    EXPECT_EQ(Settings::GetString("shared").rfind("thread ", 0), 0u);
}

// Returns from inside the scope before Commit(), as a failed check would.
bool BuyWithEarlyReturn(bool priceAccepted) {
    Settings::Transaction purchase;
    Settings::SetInt("Currency", 50);
    // Leaving here destroys `purchase` without a Commit, which must undo the 50 written above.
    if (!priceAccepted) return false;
    Settings::SetString("PlayerFigureInventory", "A_1#");
    purchase.Commit();
    return true;
}

TEST_F(SettingsFacadeTest, TransactionCommitsOrIsUndoneWhenLeftEarly) {
    ASSERT_TRUE(Settings::OpenDefault());
    Settings::SetInt("Currency", 150);
    EXPECT_FALSE(BuyWithEarlyReturn(false));
    // Reopening here, and again after the purchase that goes through, makes the checks read the
    // file instead of values held by the open store.
    ASSERT_TRUE(Settings::OpenDefault());
    EXPECT_EQ(Settings::GetInt("Currency"), 150);
    EXPECT_FALSE(Settings::HasKey("PlayerFigureInventory"));

    EXPECT_TRUE(BuyWithEarlyReturn(true));
    ASSERT_TRUE(Settings::OpenDefault());
    EXPECT_EQ(Settings::GetInt("Currency"), 50);
    EXPECT_EQ(Settings::GetString("PlayerFigureInventory"), "A_1#");

    {
        Settings::Transaction outer;
        Settings::SetInt("Currency", 20);
        {
            Settings::Transaction inner;
            Settings::SetInt("Serial", 2);
            inner.Commit();
        }
        // The inner transaction has committed, but only into this one, so Serial must vanish
        // together with the 20. The destructor then runs on a transaction that has already ended.
        outer.Rollback();
        EXPECT_FALSE(outer.IsOpen());
    }
    EXPECT_EQ(Settings::GetInt("Currency"), 50);
    EXPECT_FALSE(Settings::HasKey("Serial"));
}

// Another thread's call during a scope waits for it, so it neither sees the scope's writes
// half done nor is undone by the scope's rollback.
TEST_F(SettingsFacadeTest, OtherThreadsWaitForATransactionAndKeepTheirWrites) {
    ASSERT_TRUE(Settings::OpenDefault());
    Settings::SetInt("Currency", 150);
    std::atomic<int> seenCurrency{-1};
    // Declared outside the block because it can be joined only after `purchase` has ended: the
    // thread waits for the transaction, so a join inside the block would never return.
    std::thread other;
    {
        Settings::Transaction purchase;
        Settings::SetInt("Currency", 50);
        other = std::thread([&] {
            seenCurrency = Settings::GetInt("Currency", -1);
            Settings::SetInt("Volume", 7);
        });
        // Gives the other thread time to reach its call. If it is slower than that, seenCurrency
        // is still -1 and the check below passes anyway, so a loaded machine causes no false
        // failure.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(seenCurrency, -1);  // still waiting
        // This thread holds the transaction, so its own calls go through without waiting.
        EXPECT_FALSE(Settings::HasKey("Volume"));
    }  // rolled back
    other.join();
    // The thread must see the value from after the rollback; 50 would mean that it had read inside
    // the transaction.
    EXPECT_EQ(seenCurrency, 150);
    ASSERT_TRUE(Settings::OpenDefault());
    EXPECT_EQ(Settings::GetInt("Currency"), 150);
    EXPECT_EQ(Settings::GetInt("Volume"), 7);
}

TEST_F(SettingsFacadeTest, StoreIsNotSwappedUnderAnOpenTransaction) {
    ASSERT_TRUE(Settings::OpenDefault());
    LogCapture log;
    {
        Settings::Transaction save;
        Settings::SetInt("Currency", 5);
        // Both this call and OpenDefault below must be refused while `save` is open. Each logs one
        // error, which makes the two counted at the end, and the 5 must stay readable in the store
        // the transaction began on.
        Settings::UseBackend(nullptr);
        EXPECT_FALSE(Settings::OpenDefault());
        EXPECT_EQ(Settings::GetInt("Currency"), 5);
        save.Commit();
    }
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_NE(log.Errors()[0].find("end the transaction first"), std::string::npos);
    // Once the transaction has ended, the swap is allowed again, and the reopened file shows that
    // the commit went to the original store.
    ASSERT_TRUE(Settings::OpenDefault());
    EXPECT_EQ(Settings::GetInt("Currency"), 5);
}

}  // namespace
}  // namespace ff
