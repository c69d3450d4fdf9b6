#pragma once
// The framework's consent service: one status per consent type, asked through the consent
// views the "consent" node names, stored per type, and reported to listeners on the main
// thread.
//
// Asks run one at a time, in the order they were made: a view never shows twice at once, and
// the automatic ask at start-up, which runs after the stores are ready, asks only for the types
// still Unknown when its turn comes. Every ask finishes: with the applied states, or with an
// error (configuration, a failing view, the service stopping), in which case no status
// changes.
//
// Threads: everything on the main thread; subscribing is safe from any thread.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Consent/ConsentConfigNode.h"
#include "Consent/ConsentListeners.h"
#include "Consent/ConsentStatusController.h"
#include "Consent/IConsentService.h"
#include "Core/CoreService.h"

namespace Orvane {

class ConsentService final : public CoreService,
                             public IConsentService,
                             public std::enable_shared_from_this<ConsentService> {
  public:
    // Views are shown in the order of the first of these types their mask contains.
    static constexpr ConsentType ConsentPriority[] = {
        ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling,
        ConsentType::Over16YearsOld, ConsentType::AdvertisingIdentifier};

    struct ConsentViewInfo {
        std::string viewTypeName;
        ConsentType mask = ConsentType::None;
    };
    using ControllerFactory =
        std::function<std::unique_ptr<ConsentStatusController>(const std::string& typeName)>;

    ConsentService();
    // Tests make the controller with stores of their own.
    explicit ConsentService(ControllerFactory makeController);

    ff::Connection SubscribeConsentStatusChanged(StatusChangedListener listener) override;
    ConsentStatus GetConsentStatus(ConsentType consentType) override;
    void SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus) override;
    ff::Task<ConsentViewResult> AskForConsentAsync(ConsentType consentType) override;
    ff::Task<ConsentViewResult> OpenConsentManagementAsync() override;

    // Valid after Initialize.
    [[nodiscard]] const std::vector<ConsentViewInfo>& consentViewsInfo() const { return views_; }
    [[nodiscard]] ConsentType supportedConsentTypes() const { return supported_; }
    [[nodiscard]] ConsentStatusController* consentStatusController() const {
        return controller_.get();
    }

  protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

  private:
    enum class AskKind { Requested, Automatic, Management };
    struct Ask {
        AskKind kind;
        ConsentType mask;
        ff::TaskSource<ConsentViewResult> done;
    };
    struct Run;  // the ask being worked on

    ff::Task<ConsentViewResult> Enqueue(AskKind kind, ConsentType mask);
    void StartNext();
    void Begin(const std::shared_ptr<Run>& run);
    void ShowNextView(const std::shared_ptr<Run>& run);
    void ShowManagementView(const std::shared_ptr<Run>& run);
    void Finish(const std::shared_ptr<Run>& run, ConsentViewResult result);
    std::vector<ConsentState> ApplyStates(const std::vector<ConsentState>& states,
                                          const std::vector<ConsentState>& snapshot);

    void BuildViewList();
    ConsentViewInfo* FindOrAddView(const std::string& typeName);
    [[nodiscard]] std::vector<ConsentState> Snapshot(ConsentType mask);
    [[nodiscard]] ConsentType AutomaticMask() const;

    ControllerFactory makeController_;
    std::optional<ConsentConfigNode> configNode_;
    std::unique_ptr<ConsentStatusController> controller_;
    std::vector<ConsentViewInfo> views_;
    std::optional<ConsentViewInfo> managementView_;
    ConsentType supported_ = ConsentType::None;

    ConsentListeners<ConsentType, ConsentStatus> changed_;
    ff::Connection controllerChanged_;
    std::deque<Ask> queue_;
    std::shared_ptr<Run> running_;
    uint64_t generation_ = 0;  // moves on at every stop, so that late steps of a run end
};

}  // namespace Orvane
