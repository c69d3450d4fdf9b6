#include "Platform/Android/DesktopJavaBridge.h"

#include "Platform/Android/AnalyticsStandIn.h"
#include "Platform/Android/CommonStandIns.h"
#include "Platform/Android/CrashReportsStandIn.h"
#include "Platform/Android/DeviceStandIns.h"
#include "Platform/Android/JavaClassNames.h"
#include "Platform/Android/PrivacyJavaNames.h"
#include "Platform/Android/PrivacyPopupStandIn.h"
#include "Platform/Android/RemoteConfigStandIn.h"
#include "Platform/Android/WebViewAdNames.h"
#include "Platform/Android/WebViewAdStandIn.h"
#include "Platform/Engine/Debug.h"

namespace ff::android {
namespace {

// `args` is null for fields, which are then logged by name alone; for calls the arguments are
// described too, since a wrong argument type is refused in the same way as an unknown name.
void LogNoSuch(std::string_view what, std::string_view className, std::string_view member,
               const JavaArgs* args) {
    std::string text = "Java call failed: no ";
    text += what;
    text += ' ';
    text += className;
    text += '.';
    text += args ? DescribeJavaCall(member, *args) : std::string(member);
    Debug::LogError(text);
}

}  // namespace

DesktopJavaBridge::DesktopJavaBridge(DesktopJavaOptions options)
    : options_(std::move(options)), thread_(std::make_shared<JavaThread>("java")) {
    // Built from the member `options_`, because the parameter `options` has already been moved
    // from at this point.
    StandInContext context{thread_, options_};
    Register(std::string(JavaNames::BundleClass), std::make_shared<BundleStandIn>());
    Register(std::string(JavaNames::ExceptionClass), std::make_shared<ExceptionStandIn>());
    Register(std::string(JavaNames::RemoteConfigClass),
             std::make_shared<RemoteConfigStandIn>(context));
    Register(std::string(JavaNames::AnalyticsClass), std::make_shared<AnalyticsStandIn>(context));
    Register(std::string(JavaNames::CrashReportsClass),
             std::make_shared<CrashReportsStandIn>(context));
    Register(std::string(JavaNames::PrivacyPopupClass),
             std::make_shared<PrivacyPopupStandIn>(context));
    Register(std::string(JavaNames::AdvertisementsClass),
             std::make_shared<AdvertisementsStandIn>(context));
    Register(std::string(JavaNames::LocaleClass), std::make_shared<LocaleStandIn>());
    Register(std::string(JavaNames::ApplicationInfoClass),
             std::make_shared<ApplicationInfoStandIn>());
    Register(std::string(JavaNames::CountryServiceClass),
             std::make_shared<CountryServiceStandIn>());
    for (auto [name, format] :
         {std::pair{WebViewAdNames::InterstitialClass, WebViewAdFormat::Interstitial},
          std::pair{WebViewAdNames::RewardedClass, WebViewAdFormat::Rewarded},
          std::pair{WebViewAdNames::BannerClass, WebViewAdFormat::Banner}})
        Register(std::string(name), std::make_shared<WebViewAdStandIn>(format, context));
}

// The thread stops first: no answer may run while the stand-ins are torn down.
DesktopJavaBridge::~DesktopJavaBridge() {
    thread_->Stop();
}

void DesktopJavaBridge::Register(std::string className, std::shared_ptr<JavaClassStandIn> standIn) {
    std::lock_guard lock(mutex_);
    classes_[std::move(className)] = std::move(standIn);
}

std::shared_ptr<JavaClassStandIn> DesktopJavaBridge::Find(std::string_view className) {
    std::lock_guard lock(mutex_);
    auto it = classes_.find(className);
    return it == classes_.end() ? nullptr : it->second;
}

JavaClassRef DesktopJavaBridge::FindClass(std::string_view className) {
    if (!Find(className)) {
        Debug::LogError("Java class not found: " + std::string(className));
        return nullptr;
    }
    return std::make_shared<const JavaClass>(JavaClass{std::string(className)});
}

JavaObjectRef DesktopJavaBridge::NewObject(std::string_view className, const JavaArgs& args) {
    auto standIn = Find(className);
    // An unknown class and a constructor that refuses the arguments both end as null and give the
    // same log line.
    JavaObjectRef object = standIn ? standIn->NewObject(args) : nullptr;
    if (!object) LogNoSuch("constructor", className, "<init>", &args);
    return object;
}

JavaValue DesktopJavaBridge::CallStatic(const JavaClassRef& javaClass, std::string_view method,
                                        const JavaArgs& args) {
    if (!javaClass) {
        Debug::LogError("Java static call " + DescribeJavaCall(method, args) + " on a null class");
        return {};
    }
    auto standIn = Find(javaClass->name);
    // An unregistered class becomes nullopt as well, so it shares the error path of an unknown
    // method.
    std::optional<JavaValue> result = standIn ? standIn->CallStatic(method, args) : std::nullopt;
    if (!result) {
        LogNoSuch("static operation", javaClass->name, method, &args);
        return {};
    }
    return *result;
}

JavaValue DesktopJavaBridge::Call(const JavaObjectRef& object, std::string_view method,
                                  const JavaArgs& args) {
    // The cast gives null both for a null object and for one that is not a StandInObject, so one
    // test covers the two and the message tells them apart. The registry is not asked: an object
    // keeps its behaviour even after its class has been replaced.
    auto* standIn = dynamic_cast<StandInObject*>(object.get());
    if (!standIn) {
        Debug::LogError("Java call " + DescribeJavaCall(method, args) +
                        (object ? " on an object of another bridge" : " on a null object"));
        return {};
    }
    std::optional<JavaValue> result = standIn->Call(method, args);
    if (!result) {
        LogNoSuch("operation", object->ClassName(), method, &args);
        return {};
    }
    return *result;
}

JavaValue DesktopJavaBridge::GetStaticField(const JavaClassRef& javaClass, std::string_view field) {
    // A null class, an unregistered class and an unknown field all fall through to one log line,
    // with "<null class>" in place of the name for the first.
    auto standIn = javaClass ? Find(javaClass->name) : nullptr;
    std::optional<JavaValue> result = standIn ? standIn->GetStaticField(field) : std::nullopt;
    if (!result) {
        LogNoSuch("static field", javaClass ? javaClass->name : "<null class>", field, nullptr);
        return {};
    }
    return *result;
}

JavaValue DesktopJavaBridge::GetField(const JavaObjectRef& object, std::string_view field) {
    auto* standIn = dynamic_cast<StandInObject*>(object.get());
    // Unlike Call, this has no separate message for an object of another bridge: it is reported as
    // lacking the field.
    std::optional<JavaValue> result = standIn ? standIn->GetField(field) : std::nullopt;
    if (!result) {
        LogNoSuch("field", object ? object->ClassName() : "<null object>", field, nullptr);
        return {};
    }
    return *result;
}

}  // namespace ff::android
