// Behaviour shared by both backends, and the static facade.

#include <gtest/gtest.h>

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

enum class Backend { Memory, Sqlite };

// Gives each test a fresh store; `Reopen` closes and reopens a file store so that a test can
// check what really reached the file.
class BackendTest : public testing::TestWithParam<Backend> {
  protected:
    void SetUp() override { Reopen(); }

    void Reopen() {
        if (GetParam() == Backend::Memory) {
            if (!store_) store_ = MakeMemorySettings();
            return;
        }
        store_.reset();
        std::string error;
        store_ = OpenSqliteSettings(dir_ / "settings.db", &error);
        ASSERT_TRUE(store_) << error;
    }

    ISettingsBackend& store() { return *store_; }

  private:
    TempDir dir_;
    std::unique_ptr<ISettingsBackend> store_;
};

INSTANTIATE_TEST_SUITE_P(Backends, BackendTest, testing::Values(Backend::Memory, Backend::Sqlite),
                         [](const auto& info) {
                             return info.param == Backend::Memory ? "Memory" : "Sqlite";
                         });

TEST_P(BackendTest, ValuesSurviveExactlyAcrossReopen) {
    const std::vector<int> ints = {0, -1, 1, std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max()};
    const std::vector<float> floats = {0.0f,
                                       -0.0f,
                                       0.1f,
                                       -3.4e38f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::infinity()};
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
        EXPECT_EQ(std::signbit(read), std::signbit(floats[i])) << i;
    }
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(store().GetString("text" + std::to_string(i), "default"), texts[i]) << i;
}

TEST_P(BackendTest, NanFloatReadsBackAsNan) {
    store().SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    Reopen();
    EXPECT_TRUE(std::isnan(store().GetFloat("nan", 1.0f)));
    EXPECT_EQ(store().GetInt("nan", 4), 4);
}

TEST_P(BackendTest, ReadingAnotherTypeOrAnAbsentKeyGivesTheDefault) {
    store().SetInt("int", 5);
    store().SetFloat("float", 1.5f);
    store().SetString("text", "5");
    store().SetString("emptyText", "");
    Reopen();

    struct Case {
        const char* key;
        bool present;
    };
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
    EXPECT_EQ(store().GetString("emptyText", "dflt"), "");
}

TEST_P(BackendTest, WritingAnotherTypeReplacesTheValueAndItsType) {
    store().SetInt("key", 3);
    store().SetString("key", "three");
    store().SetInt("key2", 3);
    store().SetFloat("key2", 3.0f);
    Reopen();
    EXPECT_EQ(store().GetInt("key", -1), -1);
    EXPECT_EQ(store().GetString("key", ""), "three");
    EXPECT_EQ(store().GetInt("key2", -1), -1);
    EXPECT_EQ(store().GetFloat("key2", -1.0f), 3.0f);
}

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
    store().DeleteKey("never-written");
    Reopen();
    EXPECT_FALSE(store().HasKey("A_1?Power"));
    EXPECT_EQ(store().GetInt("A_1?Power", 0), 0);
    EXPECT_EQ(store().GetString("A_1_PaintingJsonSave", ""), "{}");

    store().DeleteAll();
    Reopen();
    EXPECT_FALSE(store().HasKey("A_1_PaintingJsonSave"));
    EXPECT_FALSE(store().HasKey("volume"));
    store().SetInt("after", 1);  // the store still works after being emptied
    Reopen();
    EXPECT_EQ(store().GetInt("after", 0), 1);
}

// ---------------------------------------------------------------------------------------------
// The facade

class SettingsFacadeTest : public testing::Test {
  protected:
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
    EXPECT_FALSE(Settings::HasKey("PlayerLevel"));  // a fresh memory store

    ASSERT_TRUE(Settings::OpenDefault());
    EXPECT_EQ(Settings::GetInt("PlayerLevel"), 4);
    EXPECT_EQ(Settings::GetString("PlayerName", "YOU"), "Ada");
    EXPECT_EQ(Settings::GetInt("Currency", 150), 150);
}

TEST_F(SettingsFacadeTest, UnusableFileIsLoggedAndLeftAloneWhileTheGameGoesOnInMemory) {
    std::string path = Settings::SettingsFilePath();
    std::string garbage(8192, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 131 + 7);
    WriteFile(path, garbage);

    LogCapture log;
    EXPECT_FALSE(Settings::OpenDefault());
    Settings::SetInt("Currency", 90);
    EXPECT_EQ(Settings::GetInt("Currency", 150), 90);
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
                std::string key = "t" + std::to_string(t) + "_" + std::to_string(i % 10);
                Settings::SetInt(key, i);
                Settings::SetString("shared", "thread " + std::to_string(t));
                EXPECT_EQ(Settings::GetInt(key, -1), i);
                EXPECT_TRUE(Settings::HasKey("shared"));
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
        for (int k = 1; k < 10; ++k)
            EXPECT_EQ(Settings::GetInt(prefix + std::to_string(k), -1), 140 + k);
    }
    EXPECT_EQ(Settings::GetString("shared").rfind("thread ", 0), 0u);
}

}  // namespace
}  // namespace ff
