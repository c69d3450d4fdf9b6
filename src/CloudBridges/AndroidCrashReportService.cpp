/*
 * Forwards custom keys, messages, user ids and exceptions to static methods of a Java class. The
 * public methods pack their arguments and go through CallStatic, which copies the handles under
 * mutex_ and enters Java after releasing it. Consent answers take the same path through
 * SetCollectionEnabled, so the handles are stored before the consent is followed, and it is
 * disconnected before they are cleared.
 */
#include "CloudBridges/AndroidCrashReportService.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "Logger/Log.h"
#include "Platform/Android/JavaClassNames.h"

namespace Orvane {

namespace android = ff::android;
namespace JavaNames = ff::android::JavaNames;

namespace {

std::string Demangled(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // A type that cannot be demangled keeps its raw name. The text is copied because the buffer
    // comes from malloc and is released below; std::free accepts the null of a failed call.
    std::string text = status == 0 && name ? name : type.name();
    std::free(name);
    return text;
}

}  // namespace

void AndroidCrashReportService::OnInitialize() {
    auto bridge = android::Java::Bridge();
    auto javaClass = bridge->FindClass(JavaNames::CrashReportsClass);
    // Initialization goes on without the class; the null handle then makes each call end in the
    // warning of CallStatic.
    if (!javaClass)
        Log::ErrorFormat("{0} could not find the Java crash-report class ({1}).", ServiceName(),
                         JavaNames::CrashReportsClass);
    {
        std::lock_guard lock(mutex_);
        bridge_ = bridge;
        javaClass_ = javaClass;
    }
    // A status known already calls SetCollectionEnabled at once; before the handles were stored,
    // that call would be dropped.
    consent_.Start(ServiceName(), [this](bool granted) { SetCollectionEnabled(granted); });
}

void AndroidCrashReportService::OnDeinitialize() {
    consent_.Stop();
    std::lock_guard lock(mutex_);
    bridge_.reset();
    javaClass_.reset();
}

void AndroidCrashReportService::CallStatic(std::string_view method, const android::JavaArgs& args) {
    // Local copies keep both handles alive through the Java call even if OnDeinitialize runs
    // meanwhile.
    std::shared_ptr<android::JavaBridge> bridge;
    android::JavaClassRef javaClass;
    {
        std::lock_guard lock(mutex_);
        bridge = bridge_;
        javaClass = javaClass_;
    }
    if (!javaClass) {
        Log::WarningFormat("{0} is not initialized; {1} was not sent.", ServiceName(), method);
        return;
    }
    bridge->CallStatic(javaClass, method, args);
}

void AndroidCrashReportService::SetCustomKey(std::string_view key, std::string_view value) {
    CallStatic("setCustomKey", {std::string(key), std::string(value)});
}
void AndroidCrashReportService::SetCustomKey(std::string_view key, int32_t value) {
    CallStatic("setCustomKey", {std::string(key), value});
}
void AndroidCrashReportService::SetCustomKey(std::string_view key, float value) {
    CallStatic("setCustomKey", {std::string(key), value});
}
void AndroidCrashReportService::SetCustomKey(std::string_view key, bool value) {
    CallStatic("setCustomKey", {std::string(key), value});
}

void AndroidCrashReportService::LogMessage(std::string_view message) {
    CallStatic("logMessage", {std::string(message)});
}

void AndroidCrashReportService::SetUserId(std::string_view identifier) {
    CallStatic("setUserId", {std::string(identifier)});
}

void AndroidCrashReportService::LogException(const std::exception& exception) {
    std::shared_ptr<android::JavaBridge> bridge;
    {
        std::lock_guard lock(mutex_);
        bridge = bridge_;
    }
    if (!bridge) {
        Log::WarningFormat("{0} is not initialized; logException was not sent.", ServiceName());
        return;
    }
    // typeid on the reference gives the type actually thrown, not the base: a std::runtime_error
    // with the text "disk full" becomes "std::runtime_error: disk full".
    std::string message = Demangled(typeid(exception)) + ": " + exception.what();
    android::JavaObjectRef javaException = bridge->NewObject(JavaNames::ExceptionClass, {message});
    CallStatic("logException", {javaException});
}

void AndroidCrashReportService::SetCollectionEnabled(bool enabled) {
    CallStatic("setCollectionEnabled", {enabled});
}

}  // namespace Orvane
