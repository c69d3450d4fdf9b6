#pragma once
// The way to the Java side: classes and objects reached by name with typed arguments.
//
// Any thread may call. A call that the Java side cannot answer (no such class, operation or
// field, or arguments of the wrong kinds) is logged with its signature and answers null, as
// a caught Java exception would.

#include <memory>
#include <string_view>

#include "Platform/Android/JavaValue.h"
#include "Platform/Engine/Event.h"

namespace ff {
class Engine;
}

namespace ff::android {

class JavaBridge {
  public:
    virtual ~JavaBridge() = default;

    // Null (and a log line) when the class does not exist.
    virtual JavaClassRef FindClass(std::string_view className) = 0;
    // `new className(args...)`; null when it cannot be made.
    virtual JavaObjectRef NewObject(std::string_view className, const JavaArgs& args = {}) = 0;

    virtual JavaValue CallStatic(const JavaClassRef& javaClass, std::string_view method,
                                 const JavaArgs& args = {}) = 0;
    virtual JavaValue Call(const JavaObjectRef& object, std::string_view method,
                           const JavaArgs& args = {}) = 0;

    virtual JavaValue GetStaticField(const JavaClassRef& javaClass, std::string_view field) = 0;
    virtual JavaValue GetField(const JavaObjectRef& object, std::string_view field) = 0;

    // The engine's real-time clock moved on by `seconds`: a bridge whose Java side answers
    // after delays (the desktop stand-ins) answers what is due now. Main thread.
    virtual void AdvanceClock(double /*seconds*/) {}
};

// The bridge in use. The desktop bridge with its stand-ins serves until another is installed.
class Java {
  public:
    // Thread-safe; the returned bridge stays valid while the caller holds it.
    [[nodiscard]] static std::shared_ptr<JavaBridge> Bridge();
    // Installs `bridge` (tests install recording fakes); null restores the desktop bridge.
    static void SetBridge(std::shared_ptr<JavaBridge> bridge);

    // Moves the bridge in use on with `engine`'s real-time clock, once a frame at input
    // sampling; keep the connection while the engine runs.
    [[nodiscard]] static Connection FollowEngineClock(Engine& engine);
};

}  // namespace ff::android
