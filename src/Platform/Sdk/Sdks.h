#pragma once
// The outside SDKs in use, behind their interfaces: the kit and the game ask here and never
// see which ones are installed (the desktop's test SDKs, a test's recording fakes, or none).

#include <memory>

#include "Platform/Sdk/AttributionSdk.h"
#include "Platform/Sdk/MediationSdk.h"

namespace ff::sdk {

// Empty until installed. Main thread.
class Sdks {
  public:
    static std::shared_ptr<IMediationSdk> Mediation();
    static std::shared_ptr<IAttributionSdk> Attribution();
    static std::shared_ptr<ISocialSdk> Social();
    static void Install(std::shared_ptr<IMediationSdk> mediation,
                        std::shared_ptr<IAttributionSdk> attribution,
                        std::shared_ptr<ISocialSdk> social);
    static void Clear();
};

}  // namespace ff::sdk
