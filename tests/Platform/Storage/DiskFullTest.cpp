// The settings file on a file system that fills up and then gets room again: what is set while
// the disk is full stays in memory, and the first write after space returns puts all of it in
// the file.
//
// The test runs in a child process with a mount namespace of its own, on a tmpfs of a few
// hundred KB that the child mounts and that disappears with it. Without the right to mount
// (no root and no user namespaces) it is skipped.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/Storage/Settings.h"
#include "Platform/Storage/StorageTestUtil.h"

namespace ff {
namespace {

using test::LogCapture;
using test::TempDir;

constexpr const char* kCannotMount = "cannot mount";

bool WriteProcFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out.flush());
}

// Gives the calling process a mount namespace of its own (as root, or through a user
// namespace) and a tmpfs of `size` at `at`; false when the system allows neither.
bool MountSmallFileSystem(const std::string& at, const char* size) {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWNS) != 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        WriteProcFile("/proc/self/setgroups", "deny");
        if (!WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    // Nothing mounted here may reach the rest of the system.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    const std::string options = std::string("size=") + size;
    return mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// Writes zeros into `path` until the file system has no room left.
void FillUp(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    std::vector<char> block(4096, 0);
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
}

std::string Value(int i) {
    return std::string(1500, static_cast<char>('a' + i % 26));
}

TEST(DiskFullTest, WritesMadeWhileTheDiskIsFullAreSavedOnceItHasRoomAgain) {
    TempDir dir;
    const std::string folder = dir / "small";
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/settings.db";
    const std::string filler = folder + "/filler";
    constexpr int kWhileFull = 40;

    auto result = test::RunInChild(
        [&]() -> std::string {
            if (!MountSmallFileSystem(folder, "384k")) return kCannotMount;
            LogCapture log;
            std::string error;
            auto store = OpenSqliteSettings(path, &error);
            if (!store) return "not opened: " + error;
            store->SetInt("PlayerLevel", 10);
            FillUp(filler);

            // Levels and new records go on while nothing reaches the disk; a purchase's four
            // keys come as one transaction.
            for (int i = 0; i < kWhileFull; ++i) {
                store->SetInt("PlayerLevel", 11 + i);
                store->SetString("Record" + std::to_string(i), Value(i));
            }
            store->BeginScope();
            store->SetInt("Currency", 75);
            store->SetString("PlayerFigureInventory", "Knight_1#");
            store->SetInt("Knight_1?Power", 12);
            store->DeleteKey("Record0");
            store->EndScope(true);
            if (!store->HasUnsavedChanges()) return std::string("the disk never filled");
            const size_t errorsWhileFull = log.Errors().size();

            std::remove(filler.c_str());
            store->SetInt("PlayerLevel", 100);
            if (store->HasUnsavedChanges())
                return std::string("still unsaved after space came back");
            store.reset();

            // What the file holds now, read by a fresh store.
            auto reopened = OpenSqliteSettings(path, &error);
            if (!reopened) return "not reopened: " + error;
            int records = 0;
            for (int i = 1; i < kWhileFull; ++i)
                records += reopened->GetString("Record" + std::to_string(i), "") == Value(i);
            return std::to_string(reopened->GetInt("PlayerLevel", 0)) + "|" +
                   std::to_string(records) + "|" + std::to_string(reopened->HasKey("Record0")) +
                   "|" + std::to_string(reopened->GetInt("Currency", 0)) + "|" +
                   reopened->GetString("PlayerFigureInventory", "") + "|" +
                   std::to_string(reopened->GetInt("Knight_1?Power", 0)) + "|" +
                   std::to_string(errorsWhileFull) + "|" +
                   (log.Errors().empty() ? "" : log.Errors()[0]);
        },
        /*unprivileged=*/false);
    ASSERT_TRUE(result);
    if (*result == kCannotMount)
        GTEST_SKIP() << "no small file system could be mounted here (needs root or user "
                        "namespaces)";
    // One error for the whole time the disk was full, naming the cause.
    EXPECT_TRUE(result->starts_with("100|39|0|75|Knight_1#|12|1|")) << *result;
    EXPECT_NE(result->find("disk is full"), std::string::npos) << *result;
}

}  // namespace
}  // namespace ff
