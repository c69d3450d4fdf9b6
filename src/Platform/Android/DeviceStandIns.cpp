/*
 * Answers questions about the device from the desktop settings, which are read again for each
 * request, so an edit to the file shows in the next answer. Static entry points hand out small
 * objects, and the calls on those objects do the work. The locale object is the exception to fresh
 * reading, as it keeps the codes it was made with. A wrong method name or argument list gives
 * nullopt, which the bridge logs as an error, whereas an empty JavaValue is a valid null answer.
 * The advertising request is the one asynchronous path: it gathers its data at once and posts the
 * listener's answer to the Java thread.
 */
#include "Platform/Android/DeviceStandIns.h"

#include <map>

#include "Platform/Android/CommonStandIns.h"
#include "Platform/Android/DesktopDevice.h"
#include "Platform/Android/IsoCountryCodes.h"
#include "Platform/Android/PrivacyJavaNames.h"

namespace ff::android {
namespace {

// A java.util.Locale fixed at the moment getDefault was called.
class LocaleObject final : public StandInObject {
  public:
    LocaleObject(std::string language, std::string country)
        : StandInObject(std::string(JavaNames::LocaleClass)),
          language_(std::move(language)),
          country_(std::move(country)) {}
    std::optional<JavaValue> Call(std::string_view method, const JavaArgs& args) override {
        if (!args.empty()) return std::nullopt;
        if (method == "getLanguage") return JavaValue{language_};
        if (method == "getCountry") return JavaValue{country_};
        return std::nullopt;
    }

  private:
    std::string language_, country_;
};

// android.content.pm.PackageManager: an installed package has a launch intent.
class PackageManagerObject final : public StandInObject {
  public:
    PackageManagerObject() : StandInObject(std::string(JavaNames::PackageManagerClass)) {}
    std::optional<JavaValue> Call(std::string_view method, const JavaArgs& args) override {
        if (method != JavaNames::GetLaunchIntentForPackage || !ArgsAre<std::string>(args))
            return std::nullopt;
        const std::string& package = Arg<std::string>(args, 0);
        // The loop binds a reference to a member of the temporary settings, which keeps the whole
        // temporary alive until the loop ends.
        for (const std::string& installed : DesktopDevice::Read().installedPackages)
            if (installed == package)
                return JavaValue{JavaObjectRef(std::make_shared<RecordObject>(
                    std::string(JavaNames::IntentClass),
                    std::map<std::string, std::string>{{"package", package}}))};
        // Null is the normal answer for a package that is not installed. Returning nullopt here
        // would log a missing method instead.
        return JavaValue{};
    }
};

// The country service's instance: the country of the device's locale, in alpha-3.
class CountryServiceObject final : public StandInObject {
  public:
    CountryServiceObject() : StandInObject(std::string(JavaNames::CountryServiceClass)) {}
    std::optional<JavaValue> Call(std::string_view method, const JavaArgs& args) override {
        if (method != JavaNames::GetIsoCountry || !args.empty()) return std::nullopt;
        std::string language, country;
        // For "de-DE" the country is "DE" and the answer "DEU". A locale without a country, such
        // as "de", gives an empty string, because the table lookup rejects codes of the wrong
        // length.
        DesktopDevice::SplitLocale(DesktopDevice::Read().locale, language, country);
        return JavaValue{IsoCountryCodes::Alpha3(country)};
    }
};

}  // namespace

std::optional<JavaValue> LocaleStandIn::CallStatic(std::string_view method, const JavaArgs& args) {
    if (method != "getDefault" || !args.empty()) return std::nullopt;
    std::string language, country;
    DesktopDevice::SplitLocale(DesktopDevice::Read().locale, language, country);
    if (language.empty()) return JavaValue{};  // no default locale on this machine
    // A locale without a country still gives an object, whose getCountry is then empty; only a
    // missing language makes the default locale null.
    return JavaValue{JavaObjectRef(std::make_shared<LocaleObject>(language, country))};
}

std::optional<JavaValue> ApplicationInfoStandIn::CallStatic(std::string_view method,
                                                            const JavaArgs& args) {
    if (!args.empty()) return std::nullopt;
    if (method == "getPackageName") return JavaValue{DesktopDevice::Read().packageName};
    // A new object per call is enough, as the package manager holds no state and reads the
    // settings itself.
    if (method == JavaNames::GetPackageManager)
        return JavaValue{JavaObjectRef(std::make_shared<PackageManagerObject>())};
    return std::nullopt;
}

std::optional<JavaValue> CountryServiceStandIn::GetStaticField(std::string_view field) {
    if (field != JavaNames::CountryServiceInstance) return std::nullopt;
    // Each read of the field makes a new object, so callers must not compare instances by
    // identity; the object has no state to lose.
    return JavaValue{JavaObjectRef(std::make_shared<CountryServiceObject>())};
}

class AdvertisementsStandIn::Instance final : public StandInObject,
                                              public std::enable_shared_from_this<Instance> {
  public:
    explicit Instance(StandInContext context)
        : StandInObject(std::string(JavaNames::AdvertisementsClass)),
          context_(std::move(context)) {}

    // Returns null to the caller at once in each accepted case; the outcome reaches the listener
    // later, or not at all if the settings say so. Every request posts its own job with its own
    // listener, so overlapping requests do not replace one another.
    std::optional<JavaValue> Call(std::string_view method, const JavaArgs& args) override {
        if (method != JavaNames::DetermineAdvertisingInfo || !ArgsAre<JavaProxyRef>(args))
            return std::nullopt;
        JavaProxyRef listener = Arg<JavaProxyRef>(args, 0);
        DesktopDeviceSettings settings = DesktopDevice::Read();
        // A null listener counts as a correct call with nobody to tell, so nothing is posted and
        // no error is logged.
        if (!listener || !settings.advertisingInfoAnswers) return JavaValue{};
        // Read now, on the caller's thread: the identifier may be made from the engine's
        // seeded random source, which belongs to the main thread.
        std::string error = settings.advertisingInfoError;
        // With an error configured the identifier stays empty, and none is made or stored as a
        // side effect.
        std::string id = error.empty() ? DesktopDevice::AdvertisingIdentifier(settings) : "";
        bool limit = settings.limitAdTracking;
        // Adding 0.5 rounds to the nearest millisecond, since the cast cuts off the fraction:
        // 0.0016 s becomes 2.1 and then 2 ms, not 1. This holds for values from zero up, which is
        // the minimum set where the delay is read.
        auto delay = std::chrono::milliseconds(
            static_cast<int64_t>(settings.answerDelaySeconds * 1000.0 + 0.5));
        // The job captures copies and not `this`, so it needs neither the instance nor the
        // settings when it runs, and later edits to the file do not change an answer already on
        // its way.
        context_.thread->Post(
            [listener, id, error, limit] {
                listener->Invoke(JavaNames::AdvertisingInfoReceived, {id, error, limit});
            },
            delay);
        return JavaValue{};
    }

  private:
    StandInContext context_;
};

AdvertisementsStandIn::AdvertisementsStandIn(StandInContext context)
    : instance_(std::make_shared<Instance>(std::move(context))) {}

std::optional<JavaValue> AdvertisementsStandIn::CallStatic(std::string_view method,
                                                           const JavaArgs& args) {
    if (method == "getInstance" && args.empty()) return JavaValue{JavaObjectRef(instance_)};
    return std::nullopt;
}

}  // namespace ff::android
