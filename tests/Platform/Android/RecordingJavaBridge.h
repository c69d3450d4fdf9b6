#pragma once
// A recording fake of the Java side: every call is kept with its class, operation and
// arguments; answers are scripted per (class, operation). Thread-safe, since the code under
// test calls from the main thread while listeners are driven from others.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Android/JavaBridge.h"

namespace ff::test {

using android::JavaArgs;
using android::JavaObjectRef;
using android::JavaValue;

// An object of the fake: text fields, and items when it stands for a java.util.List.
class FakeJavaObject final : public android::JavaObject {
  public:
    using JavaObject::JavaObject;
    std::map<std::string, JavaValue> fields;
    std::vector<JavaObjectRef> items;  // answered to "size" and "get" when `isList`
    bool isList = false;
};

struct RecordedCall {
    std::string kind;       // "static", "call", "new", "field", "staticField"
    std::string className;  // the class, or the class of the object called
    std::string member;     // operation or field name ("<init>" for "new")
    JavaArgs args;
    JavaObjectRef object;  // the object called ("call", "field")
};

class RecordingJavaBridge final : public android::JavaBridge {
  public:
    using Responder = std::function<JavaValue(const JavaArgs&)>;

    // Scripts the answer of a static or instance operation (instance: by the object's class).
    void Script(std::string className, std::string member, Responder answer) {
        std::lock_guard lock(mutex_);
        answers_[{std::move(className), std::move(member)}] = std::move(answer);
    }
    void AnswerValue(std::string className, std::string member, JavaValue value) {
        Script(std::move(className), std::move(member), [value](const JavaArgs&) { return value; });
    }
    void SetMissingClass(std::string className) {
        std::lock_guard lock(mutex_);
        missing_.push_back(std::move(className));
    }

    static std::shared_ptr<FakeJavaObject> Object(std::string className) {
        return std::make_shared<FakeJavaObject>(std::move(className));
    }
    static std::shared_ptr<FakeJavaObject> List(std::vector<JavaObjectRef> items) {
        auto list = Object("java.util.ArrayList");
        list->isList = true;
        list->items = std::move(items);
        return list;
    }
    static std::shared_ptr<FakeJavaObject> Record(std::string className,
                                                  std::map<std::string, JavaValue> fields) {
        auto object = Object(std::move(className));
        object->fields = std::move(fields);
        return object;
    }

    std::vector<RecordedCall> Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // The recorded calls of one operation or field name, in order.
    std::vector<RecordedCall> CallsOf(std::string_view member) const {
        std::vector<RecordedCall> out;
        for (auto& call : Calls())
            if (call.member == member) out.push_back(call);
        return out;
    }
    void ClearCalls() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

    android::JavaClassRef FindClass(std::string_view className) override {
        std::lock_guard lock(mutex_);
        for (auto& name : missing_)
            if (name == className) return nullptr;
        return std::make_shared<const android::JavaClass>(
            android::JavaClass{std::string(className)});
    }
    JavaObjectRef NewObject(std::string_view className, const JavaArgs& args = {}) override {
        Record({"new", std::string(className), "<init>", args, nullptr});
        return Object(std::string(className));
    }
    JavaValue CallStatic(const android::JavaClassRef& javaClass, std::string_view method,
                         const JavaArgs& args = {}) override {
        std::string name = javaClass ? javaClass->name : "<null>";
        Record({"static", name, std::string(method), args, nullptr});
        return Reply(name, method, args);
    }
    JavaValue Call(const JavaObjectRef& object, std::string_view method,
                   const JavaArgs& args = {}) override {
        std::string name = object ? object->ClassName() : "<null>";
        Record({"call", name, std::string(method), args, object});
        if (auto* fake = dynamic_cast<FakeJavaObject*>(object.get()); fake && fake->isList) {
            if (method == "size") return static_cast<int32_t>(fake->items.size());
            if (method == "get" && args.size() == 1)
                if (auto* index = std::get_if<int32_t>(&args[0]))
                    if (*index >= 0 && static_cast<size_t>(*index) < fake->items.size())
                        return fake->items[*index];
        }
        return Reply(name, method, args);
    }
    JavaValue GetStaticField(const android::JavaClassRef& javaClass,
                             std::string_view field) override {
        std::string name = javaClass ? javaClass->name : "<null>";
        Record({"staticField", name, std::string(field), {}, nullptr});
        return Reply(name, field, {});
    }
    JavaValue GetField(const JavaObjectRef& object, std::string_view field) override {
        std::string name = object ? object->ClassName() : "<null>";
        Record({"field", name, std::string(field), {}, object});
        if (auto* fake = dynamic_cast<FakeJavaObject*>(object.get())) {
            auto it = fake->fields.find(std::string(field));
            if (it != fake->fields.end()) return it->second;
        }
        return {};
    }

  private:
    void Record(RecordedCall call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    JavaValue Reply(const std::string& className, std::string_view member, const JavaArgs& args) {
        Responder answer;
        {
            std::lock_guard lock(mutex_);
            auto it = answers_.find({className, std::string(member)});
            if (it == answers_.end()) return {};
            answer = it->second;
        }
        return answer(args);
    }

    mutable std::mutex mutex_;
    std::vector<RecordedCall> calls_;
    std::map<std::pair<std::string, std::string>, Responder> answers_;
    std::vector<std::string> missing_;
};

// Installs a fake bridge for the lifetime of a test and restores the desktop bridge after.
class ScopedFakeJava {
  public:
    ScopedFakeJava() : bridge(std::make_shared<RecordingJavaBridge>()) {
        android::Java::SetBridge(bridge);
    }
    ~ScopedFakeJava() { android::Java::SetBridge(nullptr); }
    std::shared_ptr<RecordingJavaBridge> bridge;
};

}  // namespace ff::test
