#pragma once
// The waterfall source backed by the cross-promotion server: once per run, as soon as the
// advertising-identifier consent allows, it asks the server for this application's queue
// (3 attempts, 3 seconds of engine time apart, none after a 400) and hands each unit's list to
// its controller on the main thread.

#include <memory>
#include <string>

#include "CrossPromotion/IWaterfallsSource.h"
#include "Platform/Engine/Event.h"
#include "QuilloConnector/QuilloConfig.h"

namespace Orvane::QuilloConnector {

class QuilloWaterfallSource final : public CrossPromotion::IWaterfallsSource {
  public:
    static constexpr int kAttempts = 3;
    static constexpr double kRetryDelaySeconds = 3.0;

    ~QuilloWaterfallSource() override;
    void Initialize(ControllerLookup getAdController) override;
    void Deinitialize() override;
    ff::Task<std::string> GetSkAdNetworkSignatureAsync(const std::string&, CrossPromotion::AdUnit,
                                                       const std::string&) override;

    // Registers this source and the server's impression target with the type registry.
    static void Register();

  private:
    struct State;
    void OnConsent(int status);
    void FetchIdentifierThenQuery();
    void QueryServiceForAds(const std::string& idfa);
    void Send(std::string body, std::string maskedBody, int attempt);
    void Process(const std::string& body);

    std::shared_ptr<State> state_;
    ff::Connection consentConnection_;
};

}  // namespace Orvane::QuilloConnector
