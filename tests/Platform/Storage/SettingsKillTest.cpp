// A child process writes settings as fast as it can and is killed with SIGKILL at a random
// moment, again and again on the same file. After each kill every write the child had
// acknowledged must be in the file, the write in flight may or may not be, and the file must
// pass SQLite's full integrity check. The files live in memory where the system allows: a
// kill leaves the page cache to the kernel either way, so on a disk the fsyncs would only add
// waiting, and most kills would land in those waits.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Platform/Storage/Settings.h"
#include "Platform/Storage/StorageTestUtil.h"

namespace ff {
namespace {

using test::TempDir;

constexpr int kKeys = 64;    // writes cycle over these keys
constexpr int kRounds = 40;  // kills

std::string KeyOf(int64_t write) {
    return "key" + std::to_string(write % kKeys);
}
// Even keys hold ints, odd keys texts of varying length so that pages split and fill.
bool IsTextKey(int64_t write) {
    return write % 2 == 1;
}
// Every tenth write deletes its key instead.
bool IsDelete(int64_t write) {
    return write % 10 == 9;
}
// What a key holds after write n, as the parent reads it back: n, or -1 for absent.
int64_t ValueAfter(int64_t write) {
    return IsDelete(write) ? -1 : write;
}
std::string TextOf(int64_t write) {
    return "v" + std::to_string(write) + std::string(static_cast<size_t>(write * 7 % 300), 'p');
}

// Sent before a checkpoint begins: a kill after it and before the next write's number landed
// in the checkpoint (the fold of the change log) or just after it.
constexpr int64_t kCheckpointBegins = -1;

// Child: opens the store, then writes (and deletes) forever; after each call returns it reports
// the write's number through the pipe. The value of write n encodes n, so the parent can tell which
// write a key holds. With `checkpointEvery`, a level end's checkpoint follows every that many
// writes.
[[noreturn]] void WriteUntilKilled(const std::string& path, int64_t firstWrite, int ackFd,
                                   int checkpointEvery) {
    auto store = OpenSqliteSettings(path, nullptr);
    if (!store) _exit(2);
    for (int64_t n = firstWrite;; ++n) {
        if (checkpointEvery > 0 && n % checkpointEvery == 0) {
            if (write(ackFd, &kCheckpointBegins, sizeof n) != sizeof n) _exit(3);
            store->Checkpoint();
        }
        if (IsDelete(n))
            store->DeleteKey(KeyOf(n));
        else if (IsTextKey(n))
            store->SetString(KeyOf(n), TextOf(n));
        else
            store->SetInt(KeyOf(n), static_cast<int>(n));
        if (write(ackFd, &n, sizeof n) != sizeof n) _exit(3);
    }
}

// Reads acknowledgements for `delay`, then kills the child and drains what is left. With
// `inCheckpoint` the kill waits past the delay for the child's next checkpoint mark and comes
// as soon as the mark is read, while the fold runs: left to timing alone, a kill lands in one
// rarely on a machine where writes are slow (a sanitizer, a loaded machine).
std::vector<int64_t> KillAfter(pid_t child, int ackFd, std::chrono::microseconds delay,
                               bool inCheckpoint = false) {
    std::vector<int64_t> acks;
    std::string pending;
    auto drain = [&](int timeoutMs) {
        pollfd pfd{ackFd, POLLIN, 0};
        if (poll(&pfd, 1, timeoutMs) <= 0) return false;
        char buffer[8192];
        ssize_t n = read(ackFd, buffer, sizeof buffer);
        if (n <= 0) return false;
        pending.append(buffer, static_cast<size_t>(n));
        return true;
    };
    auto lastIsCheckpointMark = [&] {
        const size_t whole = pending.size() / sizeof(int64_t) * sizeof(int64_t);
        int64_t last = 0;
        if (whole > 0) std::memcpy(&last, pending.data() + whole - sizeof last, sizeof last);
        return whole > 0 && last == kCheckpointBegins;
    };
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < start + delay) drain(1);
    // A child that stopped writing is not waited for past a while.
    while (inCheckpoint && !lastIsCheckpointMark() &&
           std::chrono::steady_clock::now() < start + delay + std::chrono::seconds(10))
        drain(1);
    kill(child, SIGKILL);
    while (drain(1000)) {
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    for (size_t i = 0; i + sizeof(int64_t) <= pending.size(); i += sizeof(int64_t)) {
        int64_t n;
        std::memcpy(&n, pending.data() + i, sizeof n);
        acks.push_back(n);
    }
    return acks;
}

std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            db, "PRAGMA integrity_check",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                return 0;
            },
            &result, nullptr);
    }
    sqlite3_close(db);
    return result;
}

// Plain writes, and writes with level-end checkpoints that fold the change log into the table
// while the kills land.
struct KillCase {
    const char* name;
    int checkpointEvery;  // writes; 0 for none
};

void PrintTo(const KillCase& kills, std::ostream* out) {
    *out << kills.name;
}

class WriteKillTest : public testing::TestWithParam<KillCase> {};

TEST_P(WriteKillTest, EveryAcknowledgedWriteSurvivesSigkill) {
    const int checkpointEvery = GetParam().checkpointEvery;
    TempDir dir(test::MemoryBackedTempBase());
    const std::string path = dir / "settings.db";
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delayUs(0, 40000);

    std::map<std::string, int64_t> expected;  // key -> number of the write it must hold
    int64_t nextWrite = 0;
    int64_t totalAcks = 0;
    int killedInCheckpoints = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            WriteUntilKilled(path, nextWrite, fds[1], checkpointEvery);
        }
        close(fds[1]);
        // The first rounds kill early, while the file is still being created; the others count
        // from the first write, so that a slow open (a loaded machine, a sanitizer) does not
        // eat the time meant for writes.
        const bool early = round < 4;
        if (!early) {
            pollfd pfd{fds[0], POLLIN, 0};
            ASSERT_EQ(poll(&pfd, 1, 10000), 1);
        }
        auto delay = std::chrono::microseconds(early ? round * 150 : delayUs(random));
        // Every other late round of the checkpoint case kills inside a fold.
        const bool inCheckpoint = checkpointEvery > 0 && !early && round % 2 == 1;
        std::vector<int64_t> acks = KillAfter(child, fds[0], delay, inCheckpoint);
        close(fds[0]);
        killedInCheckpoints += !acks.empty() && acks.back() == kCheckpointBegins;
        std::erase(acks, kCheckpointBegins);
        if (!early) {
            ASSERT_FALSE(acks.empty());
        }
        totalAcks += static_cast<int64_t>(acks.size());

        for (int64_t n : acks) expected[KeyOf(n)] = ValueAfter(n);
        const int64_t inFlight = nextWrite + static_cast<int64_t>(acks.size());

        if (!std::filesystem::exists(path)) {
            ASSERT_TRUE(acks.empty());  // killed before the file was created
        } else {
            ASSERT_EQ(IntegrityCheck(path), "ok");
        }
        std::string error;
        auto store = OpenSqliteSettings(path, &error);
        ASSERT_TRUE(store) << error;
        for (int k = 0; k < kKeys; ++k) {
            std::string key = "key" + std::to_string(k);
            auto it = expected.find(key);
            int64_t want = it == expected.end() ? -1 : it->second;
            // The unacknowledged write may have landed too.
            bool inFlightHere = KeyOf(inFlight) == key;
            int64_t got = -1;
            if (IsTextKey(k)) {
                std::string text = store->GetString(key, "");
                if (!text.empty()) got = std::stoll(text.substr(1));
                if (got >= 0) {
                    EXPECT_EQ(text, TextOf(got)) << key;
                }
            } else {
                got = store->GetInt(key, -1);
            }
            EXPECT_EQ(store->HasKey(key), got != -1) << key;
            if (inFlightHere && got == ValueAfter(inFlight)) {
                expected[key] = got;
            } else {
                EXPECT_EQ(got, want) << key << ", write in flight " << inFlight;
            }
        }
        store.reset();
        nextWrite = inFlight + 1;
    }
    // The kills must actually have landed in the middle of real work.
    EXPECT_GT(totalAcks, kRounds * 50);
    if (checkpointEvery > 0) {
        EXPECT_GT(killedInCheckpoints, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Kills, WriteKillTest,
                         testing::Values(KillCase{"Writes", 0}, KillCase{"WritesAndLevelEnds", 20}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// ---------------------------------------------------------------------------------------------
// Scopes

constexpr int kScopeKeys = 12;  // every scope writes all of them

// Child: scope n writes n to every group key (ints and texts, half of them in a nested scope),
// deletes or restores "odd", and undoes an inner scope of junk; each commit is reported.
[[noreturn]] void WriteScopesUntilKilled(const std::string& path, int64_t firstScope, int ackFd) {
    auto store = OpenSqliteSettings(path, nullptr);
    if (!store) _exit(2);
    for (int64_t n = firstScope;; ++n) {
        store->BeginScope();
        for (int k = 0; k < kScopeKeys; ++k) {
            if (k == kScopeKeys / 2) store->BeginScope();
            const std::string key = "group" + std::to_string(k);
            if (k % 2)
                store->SetString(key, TextOf(n));
            else
                store->SetInt(key, static_cast<int>(n));
        }
        store->EndScope(true);
        store->BeginScope();
        store->SetInt("group0", -7);
        store->DeleteKey("group1");
        store->EndScope(false);
        if (n % 2)
            store->DeleteKey("odd");
        else
            store->SetInt("odd", static_cast<int>(n));
        store->EndScope(true);
        if (write(ackFd, &n, sizeof n) != sizeof n) _exit(3);
    }
}

// The scope whose values the file holds, or a message when the group is not of one scope.
std::string ReadWholeScope(ISettingsBackend& store, int64_t* scope) {
    *scope = store.GetInt("group0", -1);
    for (int k = 0; k < kScopeKeys; ++k) {
        const std::string key = "group" + std::to_string(k);
        const bool same = k % 2 ? store.GetString(key, "") == (*scope < 0 ? "" : TextOf(*scope))
                                : store.GetInt(key, -1) == *scope;
        if (!same) return key + " is not from scope " + std::to_string(*scope);
    }
    const bool oddRight =
        *scope < 0 || (*scope % 2 ? !store.HasKey("odd") : store.GetInt("odd", -1) == *scope);
    return oddRight ? "" : "odd is not from scope " + std::to_string(*scope);
}

TEST(SettingsKillTest, KilledScopesAreWholeOrAbsent) {
    TempDir dir(test::MemoryBackedTempBase());
    const std::string path = dir / "settings.db";
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delayUs(0, 20000);
    int64_t saved = -1;  // the last scope found in the file
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            WriteScopesUntilKilled(path, saved + 1, fds[1]);
        }
        close(fds[1]);
        // Count from the first commit, so that every kill lands among scopes, not in the open.
        pollfd pfd{fds[0], POLLIN, 0};
        ASSERT_EQ(poll(&pfd, 1, 10000), 1);
        std::vector<int64_t> acks =
            KillAfter(child, fds[0], std::chrono::microseconds(delayUs(random)));
        close(fds[0]);
        ASSERT_FALSE(acks.empty());
        const int64_t acked = acks.empty() ? saved : acks.back();

        std::string error;
        auto store = OpenSqliteSettings(path, &error);
        ASSERT_TRUE(store) << error;
        int64_t scope = -1;
        ASSERT_EQ(ReadWholeScope(*store, &scope), "");
        // The scope in flight may have committed just before the kill.
        EXPECT_TRUE(scope == acked || scope == acked + 1)
            << "file holds scope " << scope << ", last acknowledged " << acked;
        saved = scope;
    }
}

// ---------------------------------------------------------------------------------------------
// Creation

// Child: creates the store in a fresh folder, saves one value and reports how long that took,
// then waits. With `killAfter` a timer of its own sends it SIGKILL that long after it began:
// counted in the child, a kill lands at the same point of the creation however late a loaded
// machine schedules the parent.
[[noreturn]] void CreateUntilKilled(const std::string& path, int ackFd,
                                    std::optional<std::chrono::microseconds> killAfter) {
    const auto start = std::chrono::steady_clock::now();
    if (killAfter) {
        sigevent event{};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGKILL;
        timer_t timer;
        if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) _exit(4);
        const int64_t ns = std::max<int64_t>(1, killAfter->count() * 1000);  // 0 would disarm
        itimerspec when{};
        when.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
        when.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
        if (timer_settime(timer, 0, &when, nullptr) != 0) _exit(4);
    }
    auto store = OpenSqliteSettings(path, nullptr);
    if (!store) _exit(2);
    store->SetInt("Currency", 90);
    const int64_t spanUs = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count();
    if (write(ackFd, &spanUs, sizeof spanUs) != sizeof spanUs) _exit(3);
    pause();
    _exit(0);
}

struct CreatorEnd {
    bool acked = false;  // it reported its value before it died
    int64_t spanUs = 0;  // how long the creation took, as the child measured it
};

// Forks a creator that is killed `delay` after it began (none: killed once it reported).
CreatorEnd KillCreatorAfter(const std::string& path,
                            std::optional<std::chrono::microseconds> delay) {
    CreatorEnd end;
    int fds[2];
    if (pipe(fds) != 0) return end;
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        CreateUntilKilled(path, fds[1], delay);
    }
    close(fds[1]);
    if (!delay) {
        pollfd pfd{fds[0], POLLIN, 0};
        poll(&pfd, 1, 10000);
        kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    end.acked = read(fds[0], &end.spanUs, sizeof end.spanUs) == sizeof end.spanUs;
    close(fds[0]);
    return end;
}

// Kills spread over the whole creation of a fresh store, each in a fresh folder: every time,
// the next open must work and take writes, and a reported value must be there.
TEST(SettingsKillTest, InterruptedCreationLeavesAStoreThatOpensAndWrites) {
    TempDir dir(test::MemoryBackedTempBase());
    // How long a creation takes. Load only ever lengthens it, so the fastest of several is the
    // creation itself; kills spread over it and a quarter more, so that some come after the
    // report too.
    int64_t fastestUs = std::numeric_limits<int64_t>::max();
    for (int i = 0; i < 9; ++i) {
        const std::string path = dir / ("calibrate" + std::to_string(i)) + ".db";
        CreatorEnd end = KillCreatorAfter(path, std::nullopt);
        ASSERT_TRUE(end.acked);
        fastestUs = std::min(fastestUs, end.spanUs);
    }
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int64_t> delayUs(0, fastestUs * 5 / 4);

    constexpr int kKills = 200;
    int killedMidway = 0;  // rounds that left a file without a report
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string folder = dir / std::to_string(round);
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        const std::string path = folder + "/settings.db";
        const bool acked = KillCreatorAfter(path, std::chrono::microseconds(delayUs(random))).acked;
        if (!acked && std::filesystem::exists(path)) ++killedMidway;

        std::string error;
        auto store = OpenSqliteSettings(path, &error);
        ASSERT_TRUE(store) << error;
        if (acked) {
            EXPECT_EQ(store->GetInt("Currency", 0), 90);
        }
        store->SetInt("after", round);
        store.reset();
        store = OpenSqliteSettings(path, &error);
        ASSERT_TRUE(store) << error;
        EXPECT_EQ(store->GetInt("after", -1), round);
    }
    // The kills must really have landed inside creations (about two in three do).
    EXPECT_GE(killedMidway, kKills / 4);
}

}  // namespace
}  // namespace ff
