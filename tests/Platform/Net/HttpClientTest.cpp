/*
 * Runs transfers against a server that the fixture starts, and checks how each one ends: error,
 * status, files left in a scratch folder and the thread of the completion. Simple tests go through
 * a helper that starts a transfer and blocks until its completion has run. Tests that must act in
 * the middle of a transfer keep its state in a shared object behind a mutex, since the callbacks
 * come on other threads. To hold a download between its last byte and its finished file, a hook
 * blocks the client's file step until the test opens it. That step must be opened before the
 * client is destroyed, or by another thread meanwhile, because the destructor waits for it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "Platform/Engine/MainThread.h"
#include "Platform/Net/Http.h"
#include "Platform/Net/NetTestSupport.h"

namespace ff::net {
namespace {

using ff::testing::FilesUnder;
using ff::testing::ReadBytes;
using ff::testing::ScratchDir;
using ff::testing::ServedFolder;
using ff::testing::WriteBytes;

// What the callbacks of one transfer recorded; the test gets a copy once the completion has run.
struct Outcome {
    HttpResponse response;
    std::vector<float> progress;
    std::thread::id completedOn;
};

class HttpClientTest : public ::testing::Test {
  protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs without
    // its server.
    void SetUp() override { ASSERT_TRUE(served.started); }

    // Runs one transfer to its end; fails the test if it does not end within 10 s.
    Outcome Run(HttpRequestDef request, HttpHandle* handleOut = nullptr,
                std::function<void(HttpHandle&)> whileRunning = {}) {
        // The callbacks share ownership of the outcome and its mutex, so both stay valid for as
        // long as the client keeps the callbacks.
        auto outcome = std::make_shared<Outcome>();
        auto mutex = std::make_shared<std::mutex>();
        std::promise<void> done;
        auto finished = done.get_future();
        TransferCallbacks callbacks;
        callbacks.progress = [outcome, mutex](float p) {
            std::lock_guard lock(*mutex);
            outcome->progress.push_back(p);
        };
        callbacks.completed = [outcome, &done](const HttpResponse& r) {
            outcome->response = r;
            outcome->completedOn = std::this_thread::get_id();
            // Comes last, because it releases the waiting thread, which then reads the response
            // and thread id without a lock. A second completion would make set_value throw.
            done.set_value();
        };
        HttpHandle handle = client.Start(std::move(request), std::move(callbacks));
        if (handleOut) *handleOut = handle;
        if (whileRunning) whileRunning(handle);
        EXPECT_EQ(finished.wait_for(std::chrono::seconds(10)), std::future_status::ready)
            << "the transfer did not end";
        // The check above only records a failure and goes on. This wait has no limit, because the
        // completion refers to the local promise, which must not go away first.
        finished.wait();
        return *outcome;
    }

    // Both limits are well under the 10 s that Run allows, so a transfer that hangs ends with its
    // own time-out first.
    HttpRequestDef Download(const std::string& path) {
        HttpRequestDef def;
        def.url = served.Url(path);
        def.destinationFile = out / "file.bin";
        def.headersTimeout = 2.0f;
        def.stallTimeout = 2.0f;
        return def;
    }

    ServedFolder served;
    ScratchDir out;
    // Declared last and so destroyed first, while the server and the folder its transfers use
    // still exist.
    HttpClient client;
};

TEST_F(HttpClientTest, DownloadWritesTheWholeFileAndReportsProgressUpToOne) {
    Outcome o = Run(Download("/files/big.bin"));
    EXPECT_TRUE(o.response.Succeeded()) << o.response.errorMessage;
    EXPECT_TRUE(o.response.fileWritten);
    EXPECT_EQ(o.response.contentType, "application/octet-stream");
    EXPECT_EQ(ReadBytes(out / "file.bin"), ReadBytes(served.root / "big.bin"));
    ASSERT_FALSE(o.progress.empty());
    // Equal neighbours pass; only a step backwards fails.
    EXPECT_TRUE(std::is_sorted(o.progress.begin(), o.progress.end()));
    EXPECT_FLOAT_EQ(o.progress.back(), 1.0f);
    EXPECT_NE(o.completedOn, std::this_thread::get_id());
    // The exact list also proves that no temporary file stays beside the result.
    EXPECT_EQ(FilesUnder(out.path()), std::vector<std::string>{"file.bin"});
}

struct FaultCase {
    const char* name;
    std::string path;
    TransferError error;
    // 0 if no headers came, as in NoAnswer. A transfer that fails later keeps the status it had
    // received, such as 200 for a stalled body or 302 for a refused redirect.
    long status;
    float stallTimeout = 2.0f;
    float headersTimeout = 2.0f;
    // 0 is not a limit of zero bytes: the Truncated case runs with it and must not end as
    // TooLarge.
    int64_t maxBodyBytes = 0;
};

class HttpFaultTest : public HttpClientTest, public ::testing::WithParamInterface<FaultCase> {};

// Every fault ends (nothing hangs), says what went wrong, and leaves the folder empty: the
// old file at the destination stays as it was.
TEST_P(HttpFaultTest, EndsWithItsErrorAndKeepsTheOldFile) {
    const FaultCase& c = GetParam();
    // Known old content lets the checks below tell an untouched file from one that was deleted or
    // replaced.
    WriteBytes(out / "file.bin", "old");
    HttpRequestDef def = Download(c.path);
    def.stallTimeout = c.stallTimeout;
    def.headersTimeout = c.headersTimeout;
    def.maxBodyBytes = c.maxBodyBytes;
    Outcome o = Run(def);
    // Names are compared instead of enum values so that a failure prints readable text.
    EXPECT_EQ(TransferErrorName(o.response.error), std::string(TransferErrorName(c.error)))
        << o.response.errorMessage;
    EXPECT_EQ(o.response.status, c.status);
    EXPECT_FALSE(o.response.fileWritten);
    // An answer such as 404 or 500 is a completed transfer with error None, so it needs no
    // message, yet its body must not replace the file either.
    if (c.error != TransferError::None) {
        EXPECT_FALSE(o.response.errorMessage.empty());
    }
    EXPECT_EQ(ReadBytes(out / "file.bin"), "old");
    EXPECT_EQ(FilesUnder(out.path()), std::vector<std::string>{"file.bin"});
}

// Stall and NoAnswer each shorten just the limit they test to 0.3 s, so the other, at 2 s, cannot
// be what ends them. HugeStreamed sends 5,000,000 bytes against a limit of 4 << 20 = 4,194,304, so
// it goes over only near its end. The lambda turns the case names into test names, which must
// therefore be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, HttpFaultTest,
    ::testing::Values(
        FaultCase{"NotFound", "/status/404", TransferError::None, 404},
        FaultCase{"ServerError", "/status/500", TransferError::None, 500},
        FaultCase{"Stall", "/stall?after=1000&length=100000", TransferError::Timeout, 200, 0.3f},
        FaultCase{"NoAnswer", "/silent", TransferError::Timeout, 0, 2.0f, 0.3f},
        FaultCase{"Truncated", "/truncated?length=100000", TransferError::Truncated, 200},
        FaultCase{"HugeAnnounced", "/huge", TransferError::TooLarge, 200, 2.0f, 2.0f, 1 << 20},
        FaultCase{"HugeStreamed", "/huge?length=5000000", TransferError::TooLarge, 200, 2.0f, 2.0f,
                  4 << 20},
        FaultCase{"RedirectLoop", "/redirect-loop", TransferError::TooManyRedirects, 302},
        FaultCase{"RedirectToFtp", "/redirect-scheme", TransferError::ProtocolRefused, 302},
        FaultCase{"MissingFile", "/files/none.bin", TransferError::None, 404},
        FaultCase{"OutsideTheRoot", "/files/..%2F..%2Fetc%2Fpasswd", TransferError::None, 404}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A body that keeps coming, slower than the whole time-out but never pausing for the stall
// limit, finishes.
TEST_F(HttpClientTest, SlowSteadyDownloadIsNotCutByTheTimeOut) {
    // 16 pieces 150 ms apart: 2.4 s in all, past both limits, each gap a tenth of the stall
    // limit; the headers limit leaves room for a loaded machine to answer.
    HttpRequestDef def = Download("/drip/small.bin?chunk=128&every=150");
    def.headersTimeout = 1.0f;
    def.stallTimeout = 1.5f;
    Outcome o = Run(def);
    EXPECT_TRUE(o.response.Succeeded()) << o.response.errorMessage;
    // Every one of the 16 pieces of 128 bytes must be there: 16 * 128 = 2048.
    EXPECT_EQ(ReadBytes(out / "file.bin"), std::string(2048, 'a'));
}

TEST_F(HttpClientTest, RedirectWithinHttpIsFollowed) {
    Outcome o = Run(Download("/redirect/small.bin"));
    EXPECT_TRUE(o.response.Succeeded()) << o.response.errorMessage;
    EXPECT_NE(o.response.effectiveUrl.find("/files/small.bin"), std::string::npos);
}

TEST_F(HttpClientTest, CancelEndsARunningDownloadAsCanceledAndLeavesNoFile) {
    HttpRequestDef def = Download("/drip/small.bin?chunk=64&every=50");
    Outcome o = Run(def, nullptr, [](HttpHandle& h) {
        // The 2048 bytes come in 32 pieces 50 ms apart, about 1.6 s, so after 120 ms the download
        // is still under way.
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        h.Cancel();
    });
    EXPECT_EQ(o.response.error, TransferError::Canceled);
    EXPECT_TRUE(FilesUnder(out.path()).empty());
}

TEST_F(HttpClientTest, OtherSchemesAreRefusedBeforeAnyTraffic) {
    for (std::string url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"}) {
        HttpRequestDef def;
        def.url = url;
        // A refusal must come through the completion like any other end, or Run would block here.
        Outcome o = Run(def);
        EXPECT_EQ(o.response.error, TransferError::ProtocolRefused) << url;
    }
    EXPECT_EQ(served.server.RequestCount(), 0u);
}

TEST_F(HttpClientTest, SendAnswersOnTheMainThread) {
    // Makes the test's thread the main thread before the request starts; the last check compares
    // against it.
    ff::MainThread::BindToCurrentThread();
    HttpRequestDef def;
    def.url = served.Url("/echo");
    def.method = "POST";
    def.body = "{\"a\":1}";
    def.headers = {{"Content-Type", "application/json"}};
    Task<HttpResponse> task = client.Send(def);
    std::optional<HttpResponse> seen;
    std::thread::id ranOn;
    task.Then([&](const HttpResponse& r) {
        seen = r;
        ranOn = std::this_thread::get_id();
    });
    // No engine runs here, so the wait itself pumps the main thread until the continuation has
    // run. The check is fatal because the lines below dereference `seen`.
    ASSERT_TRUE(ff::testing::WaitFor([&] {
        ff::MainThread::Pump();
        return seen.has_value();
    }));
    EXPECT_EQ(seen->status, 200);
    EXPECT_EQ(seen->body, "{\"a\":1}");
    EXPECT_EQ(seen->contentType, "application/json");
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// Destroying the client cancels what still runs, and each completion still comes once.
TEST_F(HttpClientTest, ClientShutDownCompletesEveryTransferOnce) {
    // Atomic because completions run on the client's side, and declared outside the block so that
    // it outlives the client that still calls them.
    std::atomic<int> completions{0};
    {
        HttpClientDef twoAtOnce;
        // Six transfers for two slots, so the shutdown meets more transfers than may run at once.
        twoAtOnce.maxConcurrentTransfers = 2;
        HttpClient shortLived(twoAtOnce);
        for (int i = 0; i < 6; ++i) {
            HttpRequestDef def = Download("/drip/small.bin?chunk=64&every=50");
            def.destinationFile = out / ("f" + std::to_string(i));
            TransferCallbacks callbacks;
            callbacks.completed = [&](const HttpResponse& r) {
                EXPECT_EQ(r.error, TransferError::Canceled);
                ++completions;
            };
            shortLived.Start(def, callbacks);
        }
        // Each body needs about 1.6 s, so none has finished after 50 ms. The client is destroyed
        // at the closing brace, and all six completions must have run by then.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(completions.load(), 6);
    EXPECT_TRUE(FilesUnder(out.path()).empty());
}

// A file step that waits until it is let go, standing in for a slow disk.
class SlowFileStep {
  public:
    // The hook for the client: the step for `destination` waits, every other one goes on.
    std::function<void(const std::string&)> Hook(std::string destination) {
        // The hook keeps a pointer to this object, which must therefore outlive every client that
        // uses it.
        return [this, destination](const std::string& file) {
            // Other files return before taking the lock, so the hook itself never holds them up.
            if (file != destination) return;
            std::unique_lock lock(mutex_);
            entered_ = true;
            changed_.notify_all();
            // Waiting releases the mutex, which lets Open and WaitUntilEntered take it while the
            // step is held.
            changed_.wait(lock, [this] { return open_; });
        };
    }
    // `entered_` is never reset, so this also returns true when called late or from two threads.
    // It gives false after 10 s.
    bool WaitUntilEntered() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return entered_; });
    }
    // Stays open for good: a step that arrives later passes straight through, and a second call,
    // as from LetGoAtExit, changes nothing.
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false, open_ = false;
};

// Declared after the client: a failed check must not leave its destructor waiting on the step.
struct LetGoAtExit {
    SlowFileStep& step;
    ~LetGoAtExit() { step.Open(); }
};

// One transfer's outcome, filled by its callbacks.
struct Watched {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<HttpResponse> response;
    float progress = 0;
    // Set by the starting thread after Start returns, outside the mutex, so the callbacks must not
    // use it.
    HttpHandle handle;

    static std::shared_ptr<Watched> Start(HttpClient& client, HttpRequestDef def) {
        // Each callback holds a reference, so the object lives on even if the test drops its own
        // early.
        auto w = std::make_shared<Watched>();
        TransferCallbacks callbacks;
        callbacks.progress = [w](float p) {
            std::lock_guard lock(w->mutex);
            w->progress = p;
            w->changed.notify_all();
        };
        callbacks.completed = [w](const HttpResponse& r) {
            std::lock_guard lock(w->mutex);
            w->response = r;
            w->changed.notify_all();
        };
        w->handle = client.Start(std::move(def), std::move(callbacks));
        return w;
    }
    // The condition runs with the mutex held. It reads the fields directly and must not call
    // Ended, which would lock the same mutex again.
    template <class F>
    bool WaitUntil(F condition) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), condition);
    }
    // Full progress means that the body is in, not that the file is in place; the transfer may
    // still be waiting on its file step.
    bool WaitForBody() {
        return WaitUntil([this] { return progress >= 1.0f; });
    }
    bool WaitForEnd() {
        return WaitUntil([this] { return response.has_value(); });
    }
    bool Ended() {
        std::lock_guard lock(mutex);
        return response.has_value();
    }
};

class FileStepTest : public HttpClientTest {
  protected:
    HttpClientDef Slowed(const std::string& destination) {
        HttpClientDef def;
        def.beforeFileStep = slow.Hook(destination);
        return def;
    }
    HttpRequestDef DownloadTo(const std::string& path, const std::string& destination) {
        HttpRequestDef def = Download(path);
        def.destinationFile = destination;
        return def;
    }
    // The slowed clients are locals of the test bodies, so they are gone before this member is.
    SlowFileStep slow;
};

// While one finished download waits on its file, another download still receives its whole
// body and a memory request still completes; the held download then completes as usual.
TEST_F(FileStepTest, ASlowFileStepHoldsUpNoTransferOnTheNetwork) {
    HttpClient slowed(Slowed(out / "held.bin"));
    LetGoAtExit letGo{slow};
    auto held = Watched::Start(slowed, DownloadTo("/files/big.bin", out / "held.bin"));
    // Without this wait the other transfers could finish before the step is blocked, and the test
    // would prove nothing.
    ASSERT_TRUE(slow.WaitUntilEntered());

    auto other = Watched::Start(slowed, DownloadTo("/files/small.bin", out / "other.bin"));
    // Without a destination file the body stays in the response, so there is no file to wait for.
    HttpRequestDef memory;
    memory.url = served.Url("/files/small.bin");
    auto inMemory = Watched::Start(slowed, memory);
    ASSERT_TRUE(inMemory->WaitForEnd()) << "a memory request waited for a file step";
    // Only the body is asked for here; the end of this download is checked after the step has been
    // opened.
    EXPECT_TRUE(other->WaitForBody()) << "a download's body waited for a file step";
    // Shows that the step was still held while the checks above passed.
    EXPECT_FALSE(held->Ended());
    EXPECT_EQ(inMemory->response->body, std::string(2048, 'a'));

    slow.Open();
    ASSERT_TRUE(held->WaitForEnd());
    ASSERT_TRUE(other->WaitForEnd());
    EXPECT_TRUE(held->response->Succeeded()) << held->response->errorMessage;
    EXPECT_TRUE(other->response->Succeeded()) << other->response->errorMessage;
    EXPECT_EQ(ReadBytes(out / "held.bin"), ReadBytes(served.root / "big.bin"));
    EXPECT_EQ(ReadBytes(out / "other.bin"), std::string(2048, 'a'));
    EXPECT_EQ(FilesUnder(out.path()), (std::vector<std::string>{"held.bin", "other.bin"}));
}

// A cancel that comes while the file step waits still wins: the old file stays and the
// temporary one goes.
TEST_F(FileStepTest, ACancelDuringTheFileStepKeepsTheOldFile) {
    WriteBytes(out / "file.bin", "old");
    HttpClient slowed(Slowed(out / "file.bin"));
    LetGoAtExit letGo{slow};
    auto held = Watched::Start(slowed, Download("/files/small.bin"));
    ASSERT_TRUE(slow.WaitUntilEntered());
    // The step has been entered but not opened, so the cancel always lands after the body has
    // arrived and before the file is replaced.
    held->handle.Cancel();
    slow.Open();
    ASSERT_TRUE(held->WaitForEnd());
    EXPECT_EQ(held->response->error, TransferError::Canceled);
    EXPECT_FALSE(held->response->fileWritten);
    EXPECT_EQ(ReadBytes(out / "file.bin"), "old");
    EXPECT_EQ(FilesUnder(out.path()), std::vector<std::string>{"file.bin"});
}

// Destroying the client waits for the file steps of the downloads that already ended: each
// completes with its file in place, and the client's threads are gone.
TEST_F(FileStepTest, StoppingFinishesTheFileStepsAndJoinsTheThreads) {
    // Counted before the slowed client exists but after the fixture's own members, whose threads
    // thus belong to the baseline.
    int threadsBefore = ff::testing::ThreadCount();
    std::shared_ptr<Watched> held;
    std::thread opener;
    {
        HttpClient slowed(Slowed(out / "file.bin"));
        held = Watched::Start(slowed, Download("/files/small.bin"));
        // Lets go once the destructor below most likely waits on the step; either way the
        // completion must have run when it returns.
        opener = std::thread([this] {
            // The result is ignored on purpose: the step is opened even after a time-out, so the
            // destructor cannot wait forever.
            slow.WaitUntilEntered();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            slow.Open();
        });
        // Not a fatal check: returning here would destroy `opener` unjoined, which ends the whole
        // program.
        EXPECT_TRUE(slow.WaitUntilEntered());
    }
    // Checked before the join, at the moment the destructor has returned, so a completion that
    // came later would be caught.
    EXPECT_TRUE(held->Ended()) << "the completion ran before the client was gone";
    opener.join();
    ASSERT_TRUE(held->response.has_value());
    EXPECT_TRUE(held->response->Succeeded()) << held->response->errorMessage;
    EXPECT_EQ(ReadBytes(out / "file.bin"), std::string(2048, 'a'));
    EXPECT_EQ(FilesUnder(out.path()), std::vector<std::string>{"file.bin"});
    // `opener` is joined by now and does not count. The count is polled, as an ended thread may
    // take a moment to vanish from it.
    EXPECT_TRUE(ff::testing::WaitFor([&] { return ff::testing::ThreadCount() == threadsBefore; }))
        << ff::testing::ThreadCount() << " threads, " << threadsBefore << " before";
}

}  // namespace
}  // namespace ff::net
