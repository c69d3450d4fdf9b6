#include "Platform/Android/DesktopJavaBridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>

#include "Platform/Android/BridgeTestUtil.h"
#include "Platform/Android/JavaClassNames.h"
#include "Platform/Android/RemoteConfigStandIn.h"

namespace ff::android {
namespace {

using test::EngineLogCapture;
using test::ReadJsonLines;
using test::TempDataDir;

// Records what the Java side calls back, and on which thread.
class RecordingListener final : public JavaProxy {
  public:
    RecordingListener() : JavaProxy("test.Listener") {}
    // Runs on the bridge's thread while the test reads from its own, so the call is stored under
    // the lock and a waiting test is then woken.
    JavaValue Invoke(std::string_view method, const JavaArgs& args) override {
        std::lock_guard lock(mutex_);
        calls_.push_back({std::string(method), args, std::this_thread::get_id()});
        changed_.notify_all();
        return {};
    }
    struct Call {
        std::string method;
        JavaArgs args;
        std::thread::id thread;
    };
    // Waits up to two seconds for the call at a zero-based position among all calls so far; index
    // 1 needs two calls. Calls are not consumed, so later waits on the same listener need higher
    // indexes. A timeout returns a placeholder method name, which fails the caller's comparison
    // instead of hanging or reading past the end.
    Call WaitForCall(size_t index) {
        std::unique_lock lock(mutex_);
        // The predicate is checked before sleeping, so a call that arrived earlier is found at
        // once, and a spurious wake-up does not end the wait.
        bool arrived =
            changed_.wait_for(lock, std::chrono::seconds(2), [&] { return calls_.size() > index; });
        if (!arrived) return {"<none>", {}, {}};
        return calls_[index];
    }
    // Does not wait, so a test can also check that nothing has arrived yet.
    size_t Count() {
        std::lock_guard lock(mutex_);
        return calls_.size();
    }

  private:
    // Guards `calls_`, which two threads use.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Call> calls_;
};

// The order of the members matters. Both folders exist before the bridge is given their paths, and
// since members are destroyed in reverse, the bridge is gone before the log capture and the
// folders are.
class DesktopJavaBridgeTest : public ::testing::Test {
  protected:
    TempDataDir data;
    EngineLogCapture log;
    TempDataDir content;  // stands for content/ with the published values
    // The delay is 5 ms of bridge clock, the same as the 0.005 seconds that LetAnswersArrive
    // advances.
    DesktopJavaBridge bridge{{.answerDelay = std::chrono::milliseconds(5),
                              .dataDir = data.path(),
                              .publishedRemoteConfig = content.File("remote_config.json")}};

    // Moves the Java side's clock past the answer delay: what was asked is answered.
    void LetAnswersArrive() { bridge.AdvanceClock(0.005); }

    JavaObjectRef Instance(std::string_view className) {
        return JavaAsObject(bridge.CallStatic(bridge.FindClass(className), "getInstance"));
    }
    // Walks the Java list through its size and get calls and copies each item's two fields. A
    // vector of pairs keeps the order and any repeated key, which a map would lose. Values are
    // read as strings, whatever type they had in the file.
    std::vector<std::pair<std::string, std::string>> ReadConfigs(const JavaObjectRef& remote) {
        JavaObjectRef list = JavaAsObject(bridge.Call(remote, "getRemoteConfigs"));
        std::vector<std::pair<std::string, std::string>> out;
        int32_t size = *JavaAs<int32_t>(bridge.Call(list, "size"));
        for (int32_t i = 0; i < size; ++i) {
            JavaObjectRef item = JavaAsObject(bridge.Call(list, "get", {i}));
            out.emplace_back(*JavaAs<std::string>(bridge.GetField(item, "key")),
                             *JavaAs<std::string>(bridge.GetField(item, "value")));
        }
        return out;
    }
};

// Each bad call must give null and leave one log line that tells the maintainer which call it was.
TEST_F(DesktopJavaBridgeTest, CallsTheJavaSideCannotAnswerAreLoggedAndAnswerNull) {
    auto analytics = bridge.FindClass(JavaNames::AnalyticsClass);
    JavaObjectRef instance = Instance(JavaNames::AnalyticsClass);
    struct Case {
        const char* name;
        std::function<JavaValue()> call;
        const char* logged;
    };
    // The logged text spells out the argument kinds, since they are part of what selects a method:
    // setConsent takes a boolean elsewhere in these tests, and an int is not converted to one.
    const Case cases[] = {
        {"unknown static", [&] { return bridge.CallStatic(analytics, "nope", {1}); },
         "CloudvexAnalytics.nope(int)"},
        {"wrong argument kinds", [&] { return bridge.CallStatic(analytics, "setConsent", {1}); },
         "setConsent(int)"},
        {"null class", [&] { return bridge.CallStatic(nullptr, "logEvent", {"x"}); }, "null class"},
        {"unknown instance operation", [&] { return bridge.Call(instance, "explode"); },
         "explode()"},
        {"null object", [&] { return bridge.Call(nullptr, "size"); }, "null object"},
        {"unknown field", [&] { return bridge.GetField(instance, "secret"); }, "secret"},
        {"bad constructor",
         [&] { return JavaValue{bridge.NewObject(JavaNames::BundleClass, {1})}; }, "<init>(int)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JavaValue answer = c.call();
        // Null comes in two forms: an empty value, or an object reference that points to nothing,
        // as when NewObject's result is wrapped in the last constructor case.
        EXPECT_TRUE(IsJavaNull(answer) || !JavaAsObject(answer));
        // The log is not cleared between cases, so each expected text has to be one that no other
        // case logs.
        EXPECT_EQ(log.Count({c.logged}), 1);
    }
    EXPECT_EQ(bridge.FindClass("com.example.Missing"), nullptr);
    EXPECT_EQ(log.Count({"com.example.Missing"}), 1);
}

TEST_F(DesktopJavaBridgeTest, RemoteConfigAnswersFromTheDataFolderOnTheJavaThread) {
    // A boolean, a number and a string, to show that all three come back as text.
    data.Write("remote_config.json", R"({"ads_enabled": true, "interval": 30, "name": "x"})");
    JavaObjectRef remote = Instance(JavaNames::RemoteConfigClass);
    auto listener = std::make_shared<RecordingListener>();
    bridge.Call(remote, JavaNames::SetListener, {JavaProxyRef(listener)});

    bridge.Call(remote, "initialize", {3600});
    LetAnswersArrive();
    auto initialized = listener->WaitForCall(0);
    EXPECT_EQ(initialized.method, "OnInitializeSucceeded");
    // The callback must not run on the thread that made the request.
    EXPECT_NE(initialized.thread, std::this_thread::get_id());

    bridge.Call(remote, "fetch");
    LetAnswersArrive();
    // Index 1, because the answer to initialize was call 0.
    EXPECT_EQ(listener->WaitForCall(1).method, "OnFetchSucceeded");
    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(ReadConfigs(remote),
              (Entries{{"ads_enabled", "true"}, {"interval", "30"}, {"name", "x"}}));

    // Records keep their order and may repeat a key, as a backend's list can.
    data.Write("remote_config.json", R"([{"key": "a", "value": "1"}, {"key": "a", "value": "2"}])");
    // The file was rewritten since the last fetch, so this one passes only if each fetch reads it
    // again.
    bridge.Call(remote, "fetch");
    LetAnswersArrive();
    EXPECT_EQ(listener->WaitForCall(2).method, "OnFetchSucceeded");
    // The new list replaces the old one: none of the three earlier entries remains.
    EXPECT_EQ(ReadConfigs(remote), (Entries{{"a", "1"}, {"a", "2"}}));
}

// Answers wait on the engine's real-time clock, however much wall time passes, so that a
// seeded headless run sees them in the same frame on every machine.
TEST_F(DesktopJavaBridgeTest, AnswersComeWhenTheEngineClockReachesTheDelayNotBefore) {
    JavaObjectRef remote = Instance(JavaNames::RemoteConfigClass);
    auto listener = std::make_shared<RecordingListener>();
    bridge.Call(remote, JavaNames::SetListener, {JavaProxyRef(listener)});
    bridge.Call(remote, "initialize", {3600});
    // Six times the delay in wall time, with the bridge's clock standing still.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(listener->Count(), 0u);
    // 4 ms is one short of the delay; the next step brings the total to exactly 5 ms, which is
    // already enough.
    bridge.AdvanceClock(0.004);
    EXPECT_EQ(listener->Count(), 0u);
    bridge.AdvanceClock(0.001);
    EXPECT_EQ(listener->Count(), 1u);  // AdvanceClock returns once the due answers ran
}

TEST_F(DesktopJavaBridgeTest, WithoutALocalFileThePublishedValuesAreServed) {
    // Only the content folder gets a file; the data folder stays without one.
    content.Write("remote_config.json", R"({"INTERSTITIALS_ACTIVE": "true"})");
    JavaObjectRef remote = Instance(JavaNames::RemoteConfigClass);
    auto listener = std::make_shared<RecordingListener>();
    bridge.Call(remote, JavaNames::SetListener, {JavaProxyRef(listener)});
    bridge.Call(remote, "fetch");
    LetAnswersArrive();
    // Index 0, because this test fetches without calling initialize first.
    EXPECT_EQ(listener->WaitForCall(0).method, "OnFetchSucceeded");
    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(ReadConfigs(remote), (Entries{{"INTERSTITIALS_ACTIVE", "true"}}));
    // Falling back to the published file is normal and must not be logged as a failure.
    EXPECT_EQ(log.Count({"fetch failed"}), 0);
}

// A bad file is a failed request: one warning naming the file (and where the syntax breaks),
// never an error line, whichever of the two files is at fault.
TEST_F(DesktopJavaBridgeTest, MissingOrMalformedRemoteConfigIsAFailedFetchWithOneWarning) {
    // One listener and one log serve all cases, so positions and line counts are taken relative to
    // what came before.
    JavaObjectRef remote = Instance(JavaNames::RemoteConfigClass);
    auto listener = std::make_shared<RecordingListener>();
    bridge.Call(remote, JavaNames::SetListener, {JavaProxyRef(listener)});
    struct Case {
        const char* name;
        const char* local;      // remote_config.json in the data folder; null = none
        const char* published;  // the published file; null = none
        // The first entry names the folder at fault, "data" or "content"; the others are parts the
        // warning must contain.
        std::vector<std::string> logged;
    };
    // A file this deep once overflowed the stack of the thread that read it.
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    // Well-formed, but past the size any backend sends: refused before it is parsed.
    const std::string huge = "{\"a\": 1" + std::string(kMaxRemoteConfigBytes, ' ') + "}";
    const Case cases[] = {
        {"neither file", nullptr, nullptr, {"content", "cannot be opened"}},
        {"local not JSON",
         "{\"a\": 1,\n  \"b\" 2}",
         "{}",
         {"data", "remote_config.json:2:7: b: expected ':' after the key"}},
        {"published not JSON", nullptr, "{\"a\": ", {"content", ":1:7: a: expected a value"}},
        {"not an object", "42", nullptr, {"data", "expected an object of keys to values"}},
        {"record without key",
         R"([{"value": "1"}])",
         nullptr,
         {"data", ":1:2: [0].key: missing; expected a string"}},
        {"record without value",
         R"([{"key": "a"}])",
         nullptr,
         {"data", ":1:2: [0].value: missing; expected a value"}},
        {"repeated key", "{\"a\": 1,\n \"a\": 2}", nullptr, {"data", ":2:2: a: the key repeats"}},
        {"too large",
         R"({"a": 1e999})",
         nullptr,
         {"data", ":1:7: a: the number 1e999 is too large"}},
        {"too deep", deep.c_str(), nullptr, {"data", "nested deeper than 256 levels"}},
        {"too big", huge.c_str(), nullptr, {"data", "bytes, more than the 1048576"}},
    };
    // Counts callbacks across the cases, one per fetch.
    size_t index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Files from the previous case would otherwise answer this one. Removing a file that does
        // not exist is not an error.
        std::filesystem::remove(data.File("remote_config.json"));
        std::filesystem::remove(content.File("remote_config.json"));
        if (c.local) data.Write("remote_config.json", c.local);
        if (c.published) content.Write("remote_config.json", c.published);
        size_t before = log.Lines().size();
        bridge.Call(remote, "fetch");
        LetAnswersArrive();
        EXPECT_EQ(listener->WaitForCall(index++).method, "OnFetchFailed");
        auto lines = log.Lines();
        // Exactly one new line, so neither a second warning nor an additional error can slip by.
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_EQ(lines.back().type, LogType::Warning);
        // Both files have the same name, so only the folder shows which one the warning blames.
        std::string folder = c.logged[0] == "data" ? data.path() : content.path();
        EXPECT_NE(lines.back().message.find(folder + "/remote_config.json"), std::string::npos)
            << lines.back().message;
        // Starts at 1, since entry 0 is the folder word.
        for (size_t i = 1; i < c.logged.size(); ++i)
            EXPECT_NE(lines.back().message.find(c.logged[i]), std::string::npos)
                << lines.back().message;
    }
}

TEST_F(DesktopJavaBridgeTest, AnalyticsAppendsEventsAndPropertiesAndHonoursConsent) {
    auto analytics = bridge.FindClass(JavaNames::AnalyticsClass);
    JavaObjectRef bundle = bridge.NewObject(JavaNames::BundleClass);
    bridge.Call(bundle, "putInt", {"level_id", 3});
    bridge.Call(bundle, "putString", {"maker_name", "robot"});
    bridge.Call(bundle, "putBoolean", {"won", true});
    // 2 to the power of 40 does not fit in 32 bits, so a value cut short on the way would show.
    bridge.Call(bundle, "putLong", {"big", int64_t{1} << 40});
    bridge.Call(bundle, "putDouble", {"ratio", 0.5});

    bridge.CallStatic(analytics, "logEvent", {"level_start"});
    bridge.CallStatic(analytics, "logEvent", {"level_complete", bundle});
    bridge.CallStatic(analytics, "setUserProperty", {"cohort", "b"});
    // Consent changes are recorded themselves, even the one that denies it; the event and the
    // property that follow are dropped.
    bridge.CallStatic(analytics, "setConsent", {false});
    bridge.CallStatic(analytics, "logEvent", {"while_denied"});
    bridge.CallStatic(analytics, "setUserProperty", {"hidden", "x"});
    bridge.CallStatic(analytics, "setConsent", {true});
    bridge.CallStatic(analytics, "setUserId", {"player-7"});

    // No clock step is needed: the records are in the file once the calls have returned.
    auto records = ReadJsonLines(data.File("analytics.jsonl"));
    // Eight calls were made and the two under denied consent left nothing, which leaves six.
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0]["name"], "level_start");
    EXPECT_FALSE(records[0].contains("params"));
    // Compared as parsed JSON, so the order of the keys does not matter.
    EXPECT_EQ(records[1]["params"], nlohmann::json::parse(R"({"level_id": 3, "maker_name":
                  "robot", "won": true, "big": 1099511627776, "ratio": 0.5})"));
    EXPECT_EQ(records[2]["type"], "user_property");
    EXPECT_EQ(records[2]["value"], "b");
    EXPECT_EQ(records[3]["granted"], false);
    EXPECT_EQ(records[4]["granted"], true);
    EXPECT_EQ(records[5]["id"], "player-7");
    // The time differs from run to run, so only its type is checked.
    for (auto& record : records) EXPECT_TRUE(record["time"].is_string());
}

TEST_F(DesktopJavaBridgeTest, AnalyticsInstanceIdIsAnsweredLaterAndKeptAcrossRuns) {
    // Takes the bridge as a parameter so that the same steps run against the first bridge and the
    // restarted one. The id does not come from the call itself but through the listener.
    auto askId = [&](DesktopJavaBridge& b) {
        JavaObjectRef instance =
            JavaAsObject(b.CallStatic(b.FindClass(JavaNames::AnalyticsClass), "getInstance"));
        auto listener = std::make_shared<RecordingListener>();
        b.Call(instance, JavaNames::SetListener, {JavaProxyRef(listener)});
        b.Call(instance, "getAppInstanceId");
        // Enough for both bridges, whose delays are 5 ms and 1 ms.
        b.AdvanceClock(0.005);
        auto call = listener->WaitForCall(0);
        EXPECT_EQ(call.method, "AppInstanceIdReceived");
        EXPECT_NE(call.thread, std::this_thread::get_id());
        // A timed-out wait has no arguments, so the size is checked first; the empty text then
        // fails the length check below.
        return call.args.size() == 1 ? *JavaAs<std::string>(call.args[0]) : std::string();
    };
    std::string first = askId(bridge);
    EXPECT_EQ(first.size(), 32u);
    // A second bridge on the same data folder plays the next run. The folder is all the two are
    // given in common, so an equal id has to come by way of it.
    DesktopJavaBridge restarted({.answerDelay = std::chrono::milliseconds(1),
                                 .dataDir = data.path(),
                                 .publishedRemoteConfig = {}});
    EXPECT_EQ(askId(restarted), first);
}

TEST_F(DesktopJavaBridgeTest, CrashReportsAppendKeysMessagesAndExceptionsWhileCollecting) {
    auto crash = bridge.FindClass(JavaNames::CrashReportsClass);
    bridge.CallStatic(crash, "setCustomKey", {"text", "v"});
    bridge.CallStatic(crash, "setCustomKey", {"count", 4});
    // 0.25 is exact in both float and double, so the comparison below needs no tolerance.
    bridge.CallStatic(crash, "setCustomKey", {"ratio", 0.25f});
    bridge.CallStatic(crash, "setCustomKey", {"flag", true});
    bridge.CallStatic(crash, "logMessage", {"stack text"});
    bridge.CallStatic(crash, "logException",
                      {bridge.NewObject(JavaNames::ExceptionClass, {"std::runtime_error: boom"})});
    // As with consent, switching collection off is itself recorded, and the message after it is
    // not.
    bridge.CallStatic(crash, "setCollectionEnabled", {false});
    bridge.CallStatic(crash, "logMessage", {"not collected"});
    // No setCustomKey takes a double, so this is an unknown call. It is logged even though
    // collection is off.
    EXPECT_TRUE(IsJavaNull(bridge.CallStatic(crash, "setCustomKey", {"bad", 1.5})));

    auto records = ReadJsonLines(data.File("crash_reports.jsonl"));
    // Four keys, one message, one exception and the switch make seven.
    ASSERT_EQ(records.size(), 7u);
    EXPECT_EQ(records[0]["value"], "v");
    EXPECT_EQ(records[1]["value"], 4);
    EXPECT_EQ(records[2]["value"], 0.25);
    EXPECT_EQ(records[3]["value"], true);
    EXPECT_EQ(records[4]["message"], "stack text");
    EXPECT_EQ(records[5]["type"], "exception");
    EXPECT_EQ(records[5]["message"], "std::runtime_error: boom");
    EXPECT_EQ(records[6]["enabled"], false);
    EXPECT_EQ(log.Count({"setCustomKey(string, double)"}), 1);
}

}  // namespace
}  // namespace ff::android
