#pragma once
// Desktop stand-ins for the device's locale, the application's package name, the package
// manager (which apps are installed: "installedPackages"), the country service (the country of
// the device's locale) and the advertisements bridge; they read DesktopDevice
// (device_settings.json) on every call.
//
// The advertisements bridge answers each determineAdvertisingInfo(listener) once, to that
// listener, on the Java thread, `answerDelaySeconds` later on the Java side's clock (the
// engine's real-time clock); with
// "advertisingInfoAnswers": false it never answers.

#include "Platform/Android/DesktopJavaBridge.h"

namespace ff::android {

class LocaleStandIn final : public JavaClassStandIn {
  public:
    std::optional<JavaValue> CallStatic(std::string_view method, const JavaArgs& args) override;
};

class ApplicationInfoStandIn final : public JavaClassStandIn {
  public:
    std::optional<JavaValue> CallStatic(std::string_view method, const JavaArgs& args) override;
};

class CountryServiceStandIn final : public JavaClassStandIn {
  public:
    std::optional<JavaValue> GetStaticField(std::string_view field) override;
};

class AdvertisementsStandIn final : public JavaClassStandIn {
  public:
    explicit AdvertisementsStandIn(StandInContext context);
    std::optional<JavaValue> CallStatic(std::string_view method, const JavaArgs& args) override;

  private:
    class Instance;
    std::shared_ptr<Instance> instance_;
};

}  // namespace ff::android
