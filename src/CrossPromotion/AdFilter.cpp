#include "CrossPromotion/AdFilter.h"

#include <exception>

#include "Platform/Android/DesktopDevice.h"

namespace Orvane::CrossPromotion {

namespace {

bool DeviceHasLaunchIntent(const std::string& packageName) {
    auto installed = ff::android::DesktopDevice::Read().installedPackages;
    for (const auto& name : installed)
        if (name == packageName) return true;
    return false;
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
