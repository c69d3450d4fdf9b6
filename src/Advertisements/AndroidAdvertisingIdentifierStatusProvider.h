#pragma once
// The advertising identifier from the advertisements bridge: each request registers its own
// listener, which turns the answer into a status (supported, the identifier, the error).

#include "Advertisements/AdvertisingIdentifierStatusProvider.h"

namespace Orvane {

class AndroidAdvertisingIdentifierStatusProvider final
    : public AdvertisingIdentifierStatusProvider {
  public:
    static constexpr const char* TypeName =
        "Orvane.Advertisements.AndroidAdvertisingIdentifierStatusProvider";

  protected:
    void RequestAdvertisingIdentifierStatus(uint64_t requestId) override;

  private:
    class Listener;
};

}  // namespace Orvane
