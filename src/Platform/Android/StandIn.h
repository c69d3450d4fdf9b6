#pragma once
// Bases of the desktop stand-ins for Java classes and their objects. An operation answers
// nullopt when the class has no operation of that name for those argument kinds; the bridge
// then logs the call's signature.
//
// Answering later, as the Java side does: post the answer to the context's thread,
//     context_.thread->Post([weak] { if (auto self = weak.lock()) self->Answer(); }, delay);
// and call the listener from that job. The delay counts on the engine's real-time clock
// (JavaThread.h), so seeded headless runs repeat: never sleep, never read the wall clock and
// never start a thread of your own to wait. A zero delay still answers in the next frame,
// never inside the call. Hold the stand-in weakly in the job: the bridge may go first.

#include <optional>
#include <string_view>

#include "Platform/Android/JavaValue.h"

namespace ff::android {

class JavaClassStandIn {
  public:
    virtual ~JavaClassStandIn() = default;
    virtual std::optional<JavaValue> CallStatic(std::string_view, const JavaArgs&) {
        return std::nullopt;
    }
    virtual std::optional<JavaValue> GetStaticField(std::string_view) { return std::nullopt; }
    // Null = the class has no constructor for these arguments.
    virtual JavaObjectRef NewObject(const JavaArgs&) { return nullptr; }
};

class StandInObject : public JavaObject {
  public:
    using JavaObject::JavaObject;
    virtual std::optional<JavaValue> Call(std::string_view, const JavaArgs&) {
        return std::nullopt;
    }
    virtual std::optional<JavaValue> GetField(std::string_view) { return std::nullopt; }
};

// Argument matching: `Args<std::string, int32_t>(args)` is true when the kinds match exactly.
template <class... Ts>
[[nodiscard]] bool ArgsAre(const JavaArgs& args) {
    if (args.size() != sizeof...(Ts)) return false;
    size_t i = 0;
    return (std::holds_alternative<Ts>(args[i++]) && ...);
}
template <class T>
[[nodiscard]] const T& Arg(const JavaArgs& args, size_t index) {
    return std::get<T>(args[index]);
}

}  // namespace ff::android
