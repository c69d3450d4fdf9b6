#pragma once
// The device's advertising identifier for the rest of the framework: one request to the
// platform at a time, its answer shared by every caller that asked meanwhile.

#include <memory>

#include "Advertisements/AdvertisingIdentifierStatusProvider.h"
#include "Core/CoreService.h"

namespace Orvane {

class IAdvertisementsService {
  public:
    virtual ~IAdvertisementsService() = default;
    // Finishes on the main thread with the status; null when there is no provider (logged).
    virtual ff::Task<AdvertisingIdentifierStatusPtr> GetAdvertisingIdentifierStatusAsync() = 0;
};

class AdvertisementsService final : public CoreService, public IAdvertisementsService {
  public:
    // Takes the provider made for the running platform.
    AdvertisementsService();
    // Tests give one (null = none).
    explicit AdvertisementsService(std::shared_ptr<AdvertisingIdentifierStatusProvider> provider);

    ff::Task<AdvertisingIdentifierStatusPtr> GetAdvertisingIdentifierStatusAsync() override;

  protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {}

  private:
    std::shared_ptr<AdvertisingIdentifierStatusProvider> provider_;
};

namespace AdvertisementsModule {
// Registers the provider with the type registry; safe to call again.
void RegisterTypes();
}  // namespace AdvertisementsModule

}  // namespace Orvane
