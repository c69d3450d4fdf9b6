#pragma once
// Reports displays of house ads without an impression tracking link to the cross-promotion
// server ("api/event"), once, when analytics consent is not denied.

#include <memory>
#include <string>

#include "CrossPromotion/Targets.h"
#include "Platform/Engine/Event.h"

namespace Orvane::QuilloConnector {

class QuilloImpressionTarget final : public CrossPromotion::IImpressionTarget {
  public:
    [[nodiscard]] int Priority() const override { return -10; }
    void Initialize() override;
    void Deinitialize() override;
    ff::Task<bool> ExecuteImpression(CrossPromotion::AdUnit unit,
                                     const CrossPromotion::DisplayedAdInfo& info) override;

  private:
    void FetchIdentifier();

    std::shared_ptr<std::string> idfa_ = std::make_shared<std::string>();
    std::string appId_;
    ff::Connection consentConnection_;
};

}  // namespace Orvane::QuilloConnector
