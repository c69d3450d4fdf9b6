#include "Platform/Android/CommonStandIns.h"

#include "Platform/Android/JavaClassNames.h"

namespace ff::android {

BundleObject::BundleObject() : StandInObject(std::string(JavaNames::BundleClass)) {}

std::optional<JavaValue> BundleObject::Call(std::string_view method, const JavaArgs& args) {
    // Shared body of the put operations: T ties the value's type to the method name, so putInt
    // with a String value fails and stores nothing. The JavaValue is stored whole and keeps its
    // type for later readers.
    auto put = [&]<class T>() -> std::optional<JavaValue> {
        if (!ArgsAre<std::string, T>(args)) return std::nullopt;
        std::lock_guard lock(mutex_);
        // Assignment rather than insertion makes the last put win: putInt("a", 1) and then
        // putString("a", "x") leave one entry, "x".
        entries_[Arg<std::string>(args, 0)] = args[1];
        return JavaValue{};
    };
    if (method == "putBoolean") return put.operator()<bool>();
    if (method == "putInt") return put.operator()<int32_t>();
    if (method == "putLong") return put.operator()<int64_t>();
    if (method == "putFloat") return put.operator()<float>();
    if (method == "putDouble") return put.operator()<double>();
    if (method == "putString") return put.operator()<std::string>();
    if (method == "size" && args.empty()) {
        std::lock_guard lock(mutex_);
        return JavaValue{static_cast<int32_t>(entries_.size())};
    }
    return std::nullopt;
}

std::map<std::string, JavaValue> BundleObject::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

JavaObjectRef BundleStandIn::NewObject(const JavaArgs& args) {
    if (!args.empty()) return nullptr;
    return std::make_shared<BundleObject>();
}

ExceptionObject::ExceptionObject(std::string message)
    : StandInObject(std::string(JavaNames::ExceptionClass)), message_(std::move(message)) {}

std::optional<JavaValue> ExceptionObject::Call(std::string_view method, const JavaArgs& args) {
    if (method == "getMessage" && args.empty()) return JavaValue{message_};
    return std::nullopt;
}

JavaObjectRef ExceptionStandIn::NewObject(const JavaArgs& args) {
    if (args.empty()) return std::make_shared<ExceptionObject>("");
    if (ArgsAre<std::string>(args))
        return std::make_shared<ExceptionObject>(Arg<std::string>(args, 0));
    return nullptr;
}

ListObject::ListObject(std::vector<JavaObjectRef> items)
    : StandInObject(std::string(JavaNames::ArrayListClass)), items_(std::move(items)) {}

std::optional<JavaValue> ListObject::Call(std::string_view method, const JavaArgs& args) {
    if (method == "size" && args.empty()) return JavaValue{static_cast<int32_t>(items_.size())};
    if (method == "get" && ArgsAre<int32_t>(args)) {
        // Valid indexes run from 0 to size - 1: with 3 items, get(2) succeeds while get(3) and
        // get(-1) fail.
        int32_t index = Arg<int32_t>(args, 0);
        // Java would throw IndexOutOfBoundsException; the bridge reports it as a failed call.
        if (index < 0 || static_cast<size_t>(index) >= items_.size()) return std::nullopt;
        return JavaValue{items_[index]};
    }
    return std::nullopt;
}

RecordObject::RecordObject(std::string className, std::map<std::string, std::string> fields)
    : StandInObject(std::move(className)), fields_(fields.begin(), fields.end()) {}

std::optional<JavaValue> RecordObject::GetField(std::string_view field) {
    // The map's transparent comparison lets the string_view be looked up without building a
    // string. A field holding empty text is still found and differs from an absent one.
    auto it = fields_.find(field);
    if (it == fields_.end()) return std::nullopt;
    return JavaValue{it->second};
}

}  // namespace ff::android
