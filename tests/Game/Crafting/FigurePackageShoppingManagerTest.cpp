// The purchase saves price, serial number, inventory entry and power as one: a process killed
// at any moment of a run of purchases leaves a file in which every figure was paid for and
// every payment bought a figure.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "Game/Battle/Figure.h"
#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Crafting/FigurePackageShoppingManager.h"
#include "Game/Crafting/FigureSO.h"
#include "Game/Flow/DataManager.h"
#include "Game/GameTestFixture.h"
#include "Platform/Storage/Settings.h"

namespace {

using ff::Settings;

constexpr int kPrice = 100;
constexpr int kStartCurrency = 100000000;

class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ff-shop-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

class PurchaseTest : public game_test::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        bear_.ID = "Bear";
        bear_.Figure = std::make_shared<ff::Prefab>("Bear", [](ff::GameObject& root) {
            auto* fighter = root.AddComponent<Figure>();
            fighter->ID = "Bear";
            fighter->Power = 10;  // bought figures get 10 or 11
        });
        LoadScene();
        Frames(1);
    }
    FigureSO bear_;
};

// The whole purchase, as read back from the file; empty when the records disagree.
std::string CheckPurchases(const std::string& path, int* figures) {
    std::string error;
    auto store = ff::OpenSqliteSettings(path, &error);
    if (!store) return error;
    const int serial = store->GetInt("CurrentFigureIDNo", 0);
    std::string inventory;
    for (int n = 1; n <= serial; ++n) {
        const std::string id = "Bear_" + std::to_string(n);
        inventory += id + "#";
        if (const int power = store->GetInt(id + "?Power", 0); power != 10 && power != 11)
            return id + " has no power";
    }
    if (store->HasKey("Bear_" + std::to_string(serial + 1) + "?Power"))
        return "a power record without its figure";
    if (store->GetString("PlayerFigureInventory", "") != inventory)
        return "serial " + std::to_string(serial) + " but inventory '" +
               store->GetString("PlayerFigureInventory", "") + "'";
    if (store->GetInt("Currency", -1) != kStartCurrency - kPrice * serial)
        return "currency " + std::to_string(store->GetInt("Currency", -1)) + " after " +
               std::to_string(serial) + " purchases";
    *figures = serial;
    return "";
}

TEST_F(PurchaseTest, KilledPurchasesAreWholeOrAbsent) {
    ScratchFolder folder;
    const std::string path = folder.File("settings.db");
    {
        auto store = ff::OpenSqliteSettings(path, nullptr);
        ASSERT_TRUE(store);
        store->SetInt("Currency", kStartCurrency);
    }
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delayUs(2000, 15000);
    int figures = 0;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The forked child shares the scene built by the fixture; only the store differs.
            close(fds[0]);
            auto store = ff::OpenSqliteSettings(path, nullptr);
            if (!store) _exit(4);
            Settings::UseBackend(std::move(store));
            auto* inventory = FigureInventoryManager::Instance();
            for (;;) {
                if (FigurePackageShoppingManager::RecordPurchase(*inventory, bear_, kPrice).empty())
                    _exit(2);
                char ack = 1;
                if (write(fds[1], &ack, 1) != 1) _exit(3);
            }
        }
        close(fds[1]);
        // Wait for the first purchase, so that the kill lands among purchases, not at start.
        pollfd pfd{fds[0], POLLIN, 0};
        ASSERT_EQ(poll(&pfd, 1, 10000), 1);
        usleep(static_cast<useconds_t>(delayUs(random)));
        kill(child, SIGKILL);
        int acks = 0;
        char buffer[4096];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) acks += static_cast<int>(n);
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child status " << status;

        const int before = figures;
        ASSERT_EQ(CheckPurchases(path, &figures), "");
        EXPECT_GE(figures, before + acks);  // every acknowledged purchase was saved
        EXPECT_LE(figures, before + acks + 1);
    }
}

}  // namespace
