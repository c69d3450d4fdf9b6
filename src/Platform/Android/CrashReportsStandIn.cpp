/*
 * Records crash-report calls as JSON lines. CallStatic matches the method name and argument types,
 * and the records go through Record, which drops them while collection is off. The switch itself
 * bypasses Record and is written directly. Calls with unsuitable arguments return nullopt whether
 * or not collection is on.
 */
#include "Platform/Android/CrashReportsStandIn.h"

#include "Platform/Android/CommonStandIns.h"

namespace ff::android {

CrashReportsStandIn::CrashReportsStandIn(const StandInContext& context)
    : file_("crash_reports.jsonl", context.options.dataDir) {}

void CrashReportsStandIn::Record(nlohmann::json record) {
    // A dropped record is not an error: the Java call still succeeds.
    if (collecting_) file_.Append(std::move(record));
}

std::optional<JavaValue> CrashReportsStandIn::CallStatic(std::string_view method,
                                                         const JavaArgs& args) {
    if (method == "setCustomKey") {
        if (!SetCustomKey(args)) return std::nullopt;
        return JavaValue{};
    }
    if (method == "logMessage" && ArgsAre<std::string>(args)) {
        Record({{"type", "log"}, {"message", Arg<std::string>(args, 0)}});
        return JavaValue{};
    }
    if (method == "setUserId" && ArgsAre<std::string>(args)) {
        Record({{"type", "user_id"}, {"id", Arg<std::string>(args, 0)}});
        return JavaValue{};
    }
    if (method == "logException" && ArgsAre<JavaObjectRef>(args)) {
        // A null reference and an object of another class both make the cast null, so the call
        // fails before anything is recorded.
        auto* exception = dynamic_cast<const ExceptionObject*>(Arg<JavaObjectRef>(args, 0).get());
        if (!exception) return std::nullopt;
        Record({{"type", "exception"}, {"message", exception->Message()}});
        return JavaValue{};
    }
    if (method == "setCollectionEnabled" && ArgsAre<bool>(args)) {
        collecting_ = Arg<bool>(args, 0);
        // Going through Record would lose the line that says collection was switched off.
        file_.Append({{"type", "collection"}, {"enabled", Arg<bool>(args, 0)}});
        return JavaValue{};
    }
    return std::nullopt;
}

// Tries the accepted value types in turn, so the JSON value keeps its type: setCustomKey("level",
// 7) records the number 7, not "7". Another type, such as a long, returns false before anything is
// written.
bool CrashReportsStandIn::SetCustomKey(const JavaArgs& args) {
    // The size is tested first because args[0] and args[1] are read without further checks.
    if (args.size() != 2 || !std::holds_alternative<std::string>(args[0])) return false;
    nlohmann::json record = {{"type", "custom_key"}, {"key", Arg<std::string>(args, 0)}};
    if (auto* text = JavaAs<std::string>(args[1]))
        record["value"] = *text;
    else if (auto* number = JavaAs<int32_t>(args[1]))
        record["value"] = *number;
    else if (auto* real = JavaAs<float>(args[1]))
        record["value"] = *real;
    else if (auto* flag = JavaAs<bool>(args[1]))
        record["value"] = *flag;
    else
        return false;
    Record(std::move(record));
    return true;
}

}  // namespace ff::android
