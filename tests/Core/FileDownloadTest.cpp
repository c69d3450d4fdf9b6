/*
 * Downloads files from a test server inside the process and checks the bytes on disk, the final
 * status and the events raised. A request is built, watched through a Journal, started and then
 * waited for, because transfers finish on other threads while some refusals come back before
 * StartDownload returns. The tests share one HTTP client and the global configuration, so the
 * fixture clears its download settings before and after each test and closes idle connections at
 * the end. One long run compares descriptors and threads with a baseline, and the last tests check
 * the path rules without any network.
 */
#include "Core/FileDownloadRequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "Core/DownloadSettings.h"
#include "Core/FrameworkConfig.h"
#include "Logger/LoggerTestSupport.h"
#include "Platform/Engine/MainThread.h"
#include "Platform/Net/NetTestSupport.h"
#include "Platform/Storage/Directories.h"

namespace Orvane {
namespace {

using ff::testing::FilesUnder;
using ff::testing::ReadBytes;
using ff::testing::ScratchDir;
using ff::testing::ServedFolder;
using ff::testing::WaitFor;
using ff::testing::WriteBytes;
using testing::EngineLogCapture;

// What one request reported, in order.
struct Journal {
    // Guards events and progress, which other threads fill during a transfer. The executed counter
    // is atomic instead, so a test can poll it without the lock.
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<float> progress;
    std::atomic<int> executed{0};
    void Add(std::string e) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
    }
};

// Gives each test its own server, its own scratch folder and a clean download configuration.
class FileDownloadTest : public ::testing::Test {
  protected:
    // If the server did not start, the fatal assertion ends SetUp and the test body is not run.
    void SetUp() override {
        ASSERT_TRUE(served.started);
        ff::Directories::Configure(data.path());
        // The test's own thread plays the main thread, so queued events run only when the test
        // calls Pump.
        ff::MainThread::BindToCurrentThread();
        FrameworkConfig::SetNode(DownloadSettings::ConfigKey, nullptr);
    }
    // The configuration outlives the fixture, so limits set by one test would otherwise reach the
    // next.
    void TearDown() override {
        FrameworkConfig::SetNode(DownloadSettings::ConfigKey, nullptr);
        // Lets the server stop without waiting for the shared client's idle connections.
        FileDownloadRequest::SharedClient().CloseIdleConnections();
    }

    // Call this before StartDownload, since a refused request raises its events inside that call.
    // The handlers share ownership of the journal, so a late event still writes to live memory.
    std::shared_ptr<Journal> Watch(FileDownloadRequest& request) {
        auto journal = std::make_shared<Journal>();
        connections.push_back(request.Succeded.Subscribe([journal] { journal->Add("Succeded"); }));
        connections.push_back(request.Failed.Subscribe([journal] { journal->Add("Failed"); }));
        connections.push_back(request.Executed.Subscribe([journal] {
            journal->Add("Executed");
            // Counted after the event is written down, so a test that sees 1 here also finds
            // "Executed" in the list.
            ++journal->executed;
        }));
        // Progress bypasses Add, so it has to take the lock itself.
        connections.push_back(request.DownloadProgressChangedTo.Subscribe([journal](float p) {
            std::lock_guard lock(journal->mutex);
            journal->progress.push_back(p);
        }));
        return journal;
    }

    std::string Persistent() const { return ff::Directories::PersistentData(); }

    ServedFolder served;
    ScratchDir data;
    std::vector<ff::Connection> connections;
};

TEST_F(FileDownloadTest, DownloadsIntoTheTargetDirectoryWithProgressThenSuccess) {
    auto request = std::make_shared<FileDownloadRequest>(
        served.Url("/files/big.bin"), "Downloads/big.bin", TargetDirectory::PersistentDataPath);
    auto journal = Watch(*request);
    request->StartDownload();
    // Waits for the last event and not for Completed, because the journal must hold both names
    // before it is compared.
    ASSERT_TRUE(WaitFor([&] { return journal->executed.load() == 1; }));
    EXPECT_EQ(request->StatusCode(), FileDownloaderStatusCode::Success) << request->Error();
    EXPECT_TRUE(request->Completed());
    EXPECT_FLOAT_EQ(request->DownloadProgress(), 1.0f);
    EXPECT_EQ(ReadBytes(Persistent() + "/Downloads/big.bin"), ReadBytes(served.root / "big.bin"));
    std::lock_guard lock(journal->mutex);
    EXPECT_EQ(journal->events, (std::vector<std::string>{"Succeded", "Executed"}));
    // How many progress reports arrive is left open; only the last one has to be 1.
    ASSERT_FALSE(journal->progress.empty());
    EXPECT_FLOAT_EQ(journal->progress.back(), 1.0f);
}

TEST_F(FileDownloadTest, EventsWaitForTheMainThreadWhenAsked) {
    auto request = std::make_shared<FileDownloadRequest>(served.Url("/files/small.bin"),
                                                         "small.bin", TargetDirectory::Cache);
    request->DispatchEventsInMainThread = true;
    // A default thread id belongs to no thread, so it stands for "not fired yet".
    std::thread::id firedOn;
    connections.push_back(
        request->Executed.Subscribe([&] { firedOn = std::this_thread::get_id(); }));
    request->StartDownload();
    ASSERT_TRUE(WaitFor([&] { return request->Completed(); }));
    // Gives an event raised on the wrong thread time to show up; without the pause the next check
    // could pass too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(firedOn, std::thread::id()) << "fired before the main thread pumped";
    ff::MainThread::Pump();
    EXPECT_EQ(firedOn, std::this_thread::get_id());
}

// The executed count is read straight after StartDownload with no wait, so the refusal has to
// happen inside the call, and the request count of 0 shows the file check comes before any
// connection.
TEST_F(FileDownloadTest, ExistingDestinationFailsAtOnceWithoutTraffic) {
    WriteBytes(Persistent() + "/taken.bin", "mine");
    auto request = std::make_shared<FileDownloadRequest>(
        served.Url("/files/small.bin"), "taken.bin", TargetDirectory::PersistentDataPath);
    auto journal = Watch(*request);
    request->StartDownload();
    EXPECT_EQ(journal->executed.load(), 1);
    EXPECT_EQ(request->StatusCode(), FileDownloaderStatusCode::FileAlreadyExist);
    EXPECT_NE(request->Error().find("Set OverwriteIfExists to true"), std::string::npos);
    EXPECT_EQ(ReadBytes(Persistent() + "/taken.bin"), "mine");
    EXPECT_EQ(served.server.RequestCount(), 0u);
}

// One row of the fault table: the server path that provokes the fault and the status it must end
// with.
struct StatusCase {
    const char* name;
    std::string path;
    FileDownloaderStatusCode status;
    int timeout = 5000;  // milliseconds; short only where the fault is the wait itself
};

class FileDownloadStatusTest : public FileDownloadTest,
                               public ::testing::WithParamInterface<StatusCase> {};

// Each fault: Failed then Executed once, its status, a log line naming it, the old file kept
// and nothing else left behind.
TEST_P(FileDownloadStatusTest, FailsWithItsStatusAndLeavesTheOldFile) {
    const StatusCase& c = GetParam();
    ff::data::Error parseError;
    // Sets small limits: 1024 * 1024 = 1048576 bytes for a file, and three redirects. TearDown
    // removes them again.
    auto node =
        ff::data::Parse(R"({"maxFileBytes": 1048576, "maxRedirects": 3})", "test", parseError);
    ASSERT_TRUE(node);
    FrameworkConfig::SetNode(DownloadSettings::ConfigKey,
                             std::make_shared<const ff::data::Document>(std::move(*node)));
    WriteBytes(Persistent() + "/dir/file.bin", "old");
    EngineLogCapture log;
    auto request = std::make_shared<FileDownloadRequest>(
        served.Url(c.path), "dir/file.bin", TargetDirectory::PersistentDataPath, c.timeout);
    // Needed because the old file is in the way: without it the request would end with
    // FileAlreadyExist and never reach the fault.
    request->OverwriteIfExists = true;
    auto journal = Watch(*request);
    request->StartDownload();
    ASSERT_TRUE(WaitFor([&] { return journal->executed.load() == 1; }));
    // Leaves room for a second Failed or Executed, which would then break the exact list below.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Compares names and not numbers, so a mismatch prints readably.
    EXPECT_EQ(GetName(request->StatusCode()), GetName(c.status)) << request->Error();
    EXPECT_FALSE(request->Error().empty());
    {
        std::lock_guard lock(journal->mutex);
        EXPECT_EQ(journal->events, (std::vector<std::string>{"Failed", "Executed"}));
    }
    std::string code = std::to_string(static_cast<int>(c.status));
    EXPECT_EQ(log.CountContaining("failed: " + GetName(c.status) + " (" + code + ")"), 1u);
    EXPECT_EQ(ReadBytes(Persistent() + "/dir/file.bin"), "old");
    // The exact listing also rules out a partial file left next to the old one.
    EXPECT_EQ(FilesUnder(Persistent()), std::vector<std::string>{"dir/file.bin"});
}

// 404, too large a file and bad redirects all end as BadWebRequest, while 503 is a ServerError.
// The two cases that never finish cut the timeout from 5000 to 300 milliseconds, so they cost
// little time.
INSTANTIATE_TEST_SUITE_P(
    Faults, FileDownloadStatusTest,
    ::testing::Values(
        StatusCase{"NotFound", "/status/404", FileDownloaderStatusCode::BadWebRequest},
        StatusCase{"Unavailable", "/status/503", FileDownloaderStatusCode::ServerError},
        StatusCase{"Stall", "/stall?after=100", FileDownloaderStatusCode::Timeout, 300},
        StatusCase{"NoAnswer", "/silent", FileDownloaderStatusCode::Timeout, 300},
        StatusCase{"Truncated", "/truncated", FileDownloaderStatusCode::UnknownError},
        StatusCase{"Huge", "/huge", FileDownloaderStatusCode::BadWebRequest},
        StatusCase{"RedirectLoop", "/redirect-loop", FileDownloaderStatusCode::BadWebRequest},
        StatusCase{"RedirectToFtp", "/redirect-scheme", FileDownloaderStatusCode::BadWebRequest}),
    [](const auto& tested) { return std::string(tested.param.name); });

// The server sends the file in small pieces, so the cancel lands in the middle of a transfer.
TEST_F(FileDownloadTest, CancelIsReportedAsCancelledEvenWhenTheTransferBrokeToo) {
    auto request =
        std::make_shared<FileDownloadRequest>(served.Url("/drip/small.bin?chunk=64&every=40"),
                                              "slow.bin", TargetDirectory::PersistentDataPath);
    auto journal = Watch(*request);
    request->StartDownload();
    // Progress above zero proves data is flowing; an earlier cancel would test the start and not
    // the transfer.
    ASSERT_TRUE(WaitFor([&] { return request->DownloadProgress() > 0.0f; }));
    request->CancelDownload();
    // A repeated cancel must not raise Executed again, which the pause and the second count below
    // check.
    request->CancelDownload();
    ASSERT_TRUE(WaitFor([&] { return journal->executed.load() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(journal->executed.load(), 1);
    EXPECT_EQ(request->StatusCode(), FileDownloaderStatusCode::WebRequestCanceled);
    EXPECT_EQ(request->Error(), "Request has been cancelled.");
    // An empty folder means that neither the target nor a partial file survived the cancel.
    EXPECT_TRUE(FilesUnder(Persistent()).empty());
}

TEST_F(FileDownloadTest, CancelBeforeStartMakesTheStartFail) {
    auto request = std::make_shared<FileDownloadRequest>(served.Url("/files/small.bin"),
                                                         TargetDirectory::PersistentDataPath);
    // The request remembers the cancel, so the later start ends at once and sends nothing.
    request->CancelDownload();
    request->StartDownload();
    EXPECT_EQ(request->StatusCode(), FileDownloaderStatusCode::WebRequestCanceled);
    EXPECT_EQ(served.server.RequestCount(), 0u);
}

// The path climbs out of the persistent folder. It is already refused on construction, which
// leaves DestinationPath empty, and the start then reports BadWebRequest.
TEST_F(FileDownloadTest, DestinationOutsideTheDirectoryIsRefused) {
    EngineLogCapture log;
    auto request = std::make_shared<FileDownloadRequest>(
        served.Url("/files/small.bin"), "../../escape.bin", TargetDirectory::PersistentDataPath);
    EXPECT_TRUE(request->DestinationPath().empty());
    request->StartDownload();
    EXPECT_EQ(request->StatusCode(), FileDownloaderStatusCode::BadWebRequest);
    EXPECT_EQ(served.server.RequestCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(data / "escape.bin"));
}

TEST_F(FileDownloadTest, UnwritableDestinationFailsAsASaveFailure) {
    // A file named "plain" takes the place of the folder that "plain/inside.bin" needs, so the
    // target cannot be created.
    WriteBytes(Persistent() + "/plain", "a file where a folder should be");
    auto request = std::make_shared<FileDownloadRequest>(
        served.Url("/files/small.bin"), "plain/inside.bin", TargetDirectory::PersistentDataPath);
    request->StartDownload();
    ASSERT_TRUE(WaitFor([&] { return request->Completed(); }));
    EXPECT_EQ(request->StatusCode(), FileDownloaderStatusCode::FileSaveFailed);
    // Searching backwards from position 0 can match only at the start, so this fixes the first
    // line of the error and leaves the system's own text after it open.
    EXPECT_EQ(request->Error().rfind("Unhandled IO exception during file download.\n", 0), 0u)
        << request->Error();
    // The save problem is found before the server is contacted.
    EXPECT_EQ(served.server.RequestCount(), 0u);
}

// Many downloads with faults mixed in leave no descriptor, thread or file behind.
TEST_F(FileDownloadTest, AThousandDownloadsLeaveNothingBehind) {
    // A first download brings up the server's workers and the shared client's thread.
    auto warmUp = std::make_shared<FileDownloadRequest>(served.Url("/files/small.bin"),
                                                        TargetDirectory::Cache);
    warmUp->StartDownload();
    ASSERT_TRUE(WaitFor([&] { return warmUp->Completed(); }));
    FileDownloadRequest::SharedClient().CloseIdleConnections();
    // The baseline is taken after the warm-up and with idle connections closed, so threads and
    // descriptors that stay for good are not counted as leaks.
    int fdsBefore = ff::testing::OpenFileDescriptors();
    int threadsBefore = ff::testing::ThreadCount();
    std::atomic<int> executed{0}, succeeded{0};
    std::vector<std::shared_ptr<FileDownloadRequest>> running;
    // No index matches two rules, so the faults add up: 10 stalls, 50 answers of 404, 50 of 500
    // and 40 truncated files make 150 in 1000.
    auto pathFor = [](int i) -> std::string {
        if (i % 100 == 99) return "/stall?after=10";
        if (i % 20 == 7) return "/status/404";
        if (i % 20 == 11) return "/status/500";
        if (i % 25 == 3) return "/truncated?length=4000";
        return "/files/small.bin";
    };
    // With i at 7 and nothing finished, 7 + 1 - 0 = 8 is not below 8, so the loop waits for one
    // download to end before it starts the ninth.
    for (int i = 0; i < 1000; ++i) {
        auto request = std::make_shared<FileDownloadRequest>(
            served.Url(pathFor(i)), "many/" + std::to_string(i % 8) + ".bin",
            TargetDirectory::PersistentDataPath, 200);
        // The thousand downloads share eight names, from 0.bin to 7.bin, so later ones find a file
        // already there.
        request->OverwriteIfExists = true;
        // Captures a plain pointer because a shared one would make the request own itself through
        // its own event. The counters are captured by reference.
        connections.push_back(
            request->Executed.Subscribe([&executed, &succeeded, r = request.get()] {
                // Counted before executed, so once executed reaches 1000 no success is still
                // missing.
                succeeded += r->StatusCode() == FileDownloaderStatusCode::Success;
                ++executed;
            }));
        request->StartDownload();
        // Hits 25, 75, 125 and so on, 20 requests in all, and none of them is a fault index.
        if (i % 50 == 25) request->CancelDownload();
        // Eight in flight at most.
        ASSERT_TRUE(WaitFor([&] { return i + 1 - executed.load() < 8; }));
    }
    ASSERT_TRUE(WaitFor([&] { return executed.load() == 1000; }, std::chrono::seconds(120)));
    // 1000 less 150 faults and 20 cancels gives 830, so the bound leaves some slack.
    EXPECT_GT(succeeded.load(), 800);
    // The handlers point at counters local to this test, so they are dropped while those still
    // exist.
    connections.clear();
    FileDownloadRequest::SharedClient().CloseIdleConnections();
    // The server closes its side of the connections once it sees them go.
    EXPECT_TRUE(WaitFor([&] { return ff::testing::OpenFileDescriptors() <= fdsBefore; },
                        std::chrono::seconds(5)))
        << ff::testing::OpenFileDescriptors() << " descriptors open, " << fdsBefore << " before";
    // Threads must match the baseline exactly, while descriptors may also fall below it.
    EXPECT_EQ(ff::testing::ThreadCount(), threadsBefore);
    // The finished files are meant to stay; only names with ".part" count as leftovers.
    for (const auto& file : FilesUnder(Persistent()))
        EXPECT_EQ(file.find(".part"), std::string::npos) << file;
}

struct PathCase {
    const char* url;
    const char* name;
};

// Escapes are decoded before the last segment is taken, so "a%2F..%2F..%2Fetc%2Fpasswd" gives
// "passwd", and a backslash separates like a slash. An empty name or ".." falls back to
// "download", a leading dot is dropped, and the zero byte and line break in "a%00b%0Ac" become
// underscores.
TEST(FileUtilityTest, FileNamesFromAddressesStayOneSafeName) {
    const PathCase cases[] = {
        {"http://h/a/b/x.png?size=2#top", "x.png"},
        {"http://h/a/%2e%2e", "download"},
        {"http://h/a%2F..%2F..%2Fetc%2Fpasswd", "passwd"},
        {"http://h/..%5C..%5Cwin.ini", "win.ini"},
        {"http://h/", "download"},
        {"http://h", "download"},
        {"http://h/.hidden", "hidden"},
        {"http://h/a%00b%0Ac", "a_b_c"},
        {"http://h/%2Fetc%2Fshadow", "shadow"},
    };
    for (const auto& c : cases) EXPECT_EQ(FileUtility::SafeFileNameFromUrl(c.url), c.name) << c.url;
}

// Dots are resolved before the check: "b/../c.txt" stays inside, while "b/../../a2/x" becomes
// /root/a2/x, which starts with the same letters as /root/a but is not below it.
TEST(FileUtilityTest, JoinedPathsMustStayUnderTheirRoot) {
    EXPECT_EQ(FileUtility::JoinUnder("/root/a", "b/c.txt").value_or("?"), "/root/a/b/c.txt");
    EXPECT_EQ(FileUtility::JoinUnder("/root/a", "b/../c.txt").value_or("?"), "/root/a/c.txt");
    for (const char* bad : {"../b", "b/../../c", "/etc/passwd", "..", "b/../../a2/x"})
        EXPECT_FALSE(FileUtility::JoinUnder("/root/a", bad).has_value()) << bad;
    // The comparison goes by whole path parts, so a plain text prefix is not enough.
    EXPECT_FALSE(FileUtility::IsUnder("/root/a", "/root/ab"));
    EXPECT_EQ(FileUtility::GetGlobalPathToFile("/any/where", TargetDirectory::Global),
              "/any/where");
    EngineLogCapture log;
    // A directory value outside the known ones yields an empty path and one log line, not an
    // exception.
    EXPECT_EQ(FileUtility::GetGlobalPathToFile("x", static_cast<TargetDirectory>(9)), "");
    EXPECT_EQ(log.CountContaining("targetDirectory"), 1u);
}

}  // namespace
}  // namespace Orvane
