/*
 * Chooses the provider from the type registry by running platform and forwards identifier requests
 * to it. The default constructor reads that registry, so RegisterTypes has to run first or no
 * implementation is found. A service left without a provider stays usable: it logs and answers
 * with null.
 */
#include "Advertisements/AdvertisementsService.h"

#include "Advertisements/AndroidAdvertisingIdentifierStatusProvider.h"
#include "Core/ReflectionUtility.h"
#include "Logger/Log.h"

namespace Orvane {

AdvertisementsService::AdvertisementsService() {
    auto names = ReflectionUtility::ImplementationsOf<AdvertisingIdentifierStatusProvider>(
        ReflectionUtility::CurrentPlatform());
    if (names.empty()) {
        Log::Error(
            "Unable to create AdvertisingIdentifierStatusProvider. Implementation not found.");
        return;
    }
    // With several implementations registered for the platform, the first one listed wins.
    provider_ =
        ReflectionUtility::CreateInstance<AdvertisingIdentifierStatusProvider>(names.front());
    if (!provider_)
        Log::ErrorFormat(
            "Failed to create AdvertisingIdentifierStatusProvider. Could not create instance of "
            "type {0}.",
            names.front());
}

AdvertisementsService::AdvertisementsService(
    std::shared_ptr<AdvertisingIdentifierStatusProvider> provider)
    : provider_(std::move(provider)) {}

ff::Task<AdvertisingIdentifierStatusPtr>
AdvertisementsService::GetAdvertisingIdentifierStatusAsync() {
    if (!provider_) {
        Log::Error(
            "Cannot perform GetAdvertisingIdentifierStatusAsync. Advertising identifier status "
            "provider does not exist.");
        // The task already carries its result, so a caller waiting on it goes on with null and has
        // to check for that.
        return ff::Task<AdvertisingIdentifierStatusPtr>::FromResult(nullptr);
    }
    return provider_->GetAdvertisingIdentifierStatus();
}

namespace AdvertisementsModule {

void RegisterTypes() {
    // An empty result means the name is not registered yet; this check keeps a second call from
    // registering the type twice.
    if (ReflectionUtility::ResolveTypeName(AndroidAdvertisingIdentifierStatusProvider::TypeName)
            .empty())
        ReflectionUtility::Register<AdvertisingIdentifierStatusProvider,
                                    AndroidAdvertisingIdentifierStatusProvider>(
            {.fullName = AndroidAdvertisingIdentifierStatusProvider::TypeName, .formerNames = {}});
}

}  // namespace AdvertisementsModule
}  // namespace Orvane
