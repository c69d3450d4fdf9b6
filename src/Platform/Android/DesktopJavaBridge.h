#pragma once
// The bridge on the desktop: each Java class is a C++ stand-in that does the class's job on
// this machine. Registered at construction:
//   remote configuration   reads remote_config.json in the data folder, else the published one
//   analytics              appends events and user properties to analytics.jsonl
//   crash reports          appends messages, keys and exceptions to crash_reports.jsonl
//   Bundle, Exception, ArrayList
//   privacy popup, advertisements, locale, application info (DesktopDevice, PrivacyPopupStandIn)
// Asynchronous answers come from the bridge's own thread ("java"), `answerDelay` after the
// request on the engine's real-time clock (see JavaThread.h): nothing answers until the frame
// loop (Java::FollowEngineClock) or a test moves the clock with AdvanceClock.

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/Android/JavaBridge.h"
#include "Platform/Android/JavaThread.h"
#include "Platform/Android/StandIn.h"

namespace ff::android {

struct DesktopJavaOptions {
    std::chrono::milliseconds answerDelay{200};  // engine real time before fetches and
                                                 // listener answers arrive
    std::string dataDir;                         // empty = Directories::Data(), read per call
    std::string publishedRemoteConfig;           // empty = remote_config.json in content/
};

// What the stand-ins share: the Java side's thread and the options.
struct StandInContext {
    std::shared_ptr<JavaThread> thread;  // stopped with the bridge; later posts are dropped
    DesktopJavaOptions options;
};

class DesktopJavaBridge final : public JavaBridge {
  public:
    explicit DesktopJavaBridge(DesktopJavaOptions options = {});
    ~DesktopJavaBridge() override;

    // Adds or replaces the stand-in of a class. Thread-safe.
    void Register(std::string className, std::shared_ptr<JavaClassStandIn> standIn);

    JavaClassRef FindClass(std::string_view className) override;
    JavaObjectRef NewObject(std::string_view className, const JavaArgs& args = {}) override;
    JavaValue CallStatic(const JavaClassRef& javaClass, std::string_view method,
                         const JavaArgs& args = {}) override;
    JavaValue Call(const JavaObjectRef& object, std::string_view method,
                   const JavaArgs& args = {}) override;
    JavaValue GetStaticField(const JavaClassRef& javaClass, std::string_view field) override;
    JavaValue GetField(const JavaObjectRef& object, std::string_view field) override;
    void AdvanceClock(double seconds) override { thread_->AdvanceClock(seconds); }

    JavaThread& thread() { return *thread_; }

  private:
    std::shared_ptr<JavaClassStandIn> Find(std::string_view className);

    DesktopJavaOptions options_;
    std::shared_ptr<JavaThread> thread_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<JavaClassStandIn>, std::less<>> classes_;
};

}  // namespace ff::android
