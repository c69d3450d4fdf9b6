#include "CrossPromotion/AdFilter.h"

#include <exception>

#include <stdexcept>

#include "Platform/Android/JavaBridge.h"
#include "Platform/Android/PrivacyJavaNames.h"

namespace Orvane::CrossPromotion {

namespace {

// Throws when the package manager cannot be reached: the filter then lets the ad through.
bool DeviceHasLaunchIntent(const std::string& packageName) {
    namespace android = ff::android;
    auto bridge = android::Java::Bridge();
    auto appClass = bridge->FindClass(android::JavaNames::ApplicationInfoClass);
    auto manager = appClass ? android::JavaAsObject(bridge->CallStatic(
                                  appClass, android::JavaNames::GetPackageManager))
                            : nullptr;
    if (!manager) throw std::runtime_error("the package manager is not available");
    return android::JavaAsObject(bridge->Call(
               manager, android::JavaNames::GetLaunchIntentForPackage, {packageName})) != nullptr;
}

}  // namespace

LocalAdFilter::LocalAdFilter(InstalledQuery query) : query_(std::move(query)) {
    if (!query_) query_ = DeviceHasLaunchIntent;
}

bool LocalAdFilter::CanShowAd(const AdFilterArgs& args) {
    try {
        return !query_(args.bundleId);
    } catch (const std::exception&) {
        // Unknown is not installed: showing an ad beats hiding every ad on a flaky device.
        return true;
    }
}

}  // namespace Orvane::CrossPromotion
