/*
 * Runs the house-ad service from start-up to teardown and stands between callers and the four ad
 * unit controllers. OnInitialize reads the configuration, creates the waterfall source by its
 * configured name, and prepares targets, filter and controllers before the source may deliver to
 * them. Requests for ads are checked against ready_ and then go to the unit's controller. An
 * impression or click walks a copy of its target list, highest priority first and one target at a
 * time, until one answers true.
 */
#include "CrossPromotion/CrossPromoService.h"

#include <algorithm>
#include <exception>

#include "Core/ReflectionUtility.h"
#include "Logger/Log.h"

namespace Orvane::CrossPromotion {

void RegisterCrossPromotionTypes() {
    ReflectionUtility::Register<IImpressionTarget, DefaultImpressionTarget>(
        {.fullName = "Orvane.CrossPromotion.DefaultImpressionTarget", .formerNames = {}});
    // The order of these calls does not settle which click target goes first: MakeTargets sorts by
    // Priority(), so the redirecting target (80) is asked before the default one (-1000).
    ReflectionUtility::Register<IClickTarget, RedirectAndOpenStoreClickTarget>(
        {.fullName = "Orvane.CrossPromotion.RedirectAndOpenStoreClickTarget", .formerNames = {}});
    ReflectionUtility::Register<IClickTarget, DefaultClickTarget>(
        {.fullName = "Orvane.CrossPromotion.DefaultClickTarget", .formerNames = {}});
}

namespace {

// Builds the target list from the names the registry lists for Target; a name that yields no
// instance is skipped, so the offer loops never meet a null pointer.
template <class Target>
std::vector<std::shared_ptr<Target>> MakeTargets() {
    std::vector<std::shared_ptr<Target>> targets;
    for (const std::string& name : ReflectionUtility::ImplementationsOf<Target>())
        if (auto target = ReflectionUtility::CreateInstance<Target>(name))
            targets.push_back(target);
    for (auto& target : targets) target->Initialize();
    // Priorities are read after Initialize(), so a target may settle its own there. The sort is
    // stable: targets of equal priority stay in the order the registry listed them.
    std::stable_sort(targets.begin(), targets.end(),
                     [](const auto& a, const auto& b) { return a->Priority() > b->Priority(); });
    return targets;
}

}  // namespace

// A null filter is replaced by LocalAdFilter, so the rest of the service can call filter_ without
// a check.
CrossPromoService::CrossPromoService(std::shared_ptr<IAdFilter> filter,
                                     AssetsDownloadManager::ServiceLookup assets)
    : filter_(filter ? std::move(filter) : std::make_shared<LocalAdFilter>()),
      downloads_(std::make_shared<AssetsDownloadManager>(std::move(assets))) {}

void CrossPromoService::OnInitialize() {
    config_ = CrossPromoConfigNode::Current();
    downloads_->SetMaximumActiveDownloads(config_.maximumConcurrentDownloads);
    if (config_.waterfallsSource.empty()) {
        Log::Error(
            "Could not initialize Cross-Promotion service. The waterfall source is not set!");
        return;
    }
    source_ = ReflectionUtility::CreateInstance<IWaterfallsSource>(config_.waterfallsSource);
    if (!source_) {
        Log::Error(
            "Could not initialize Cross-Promotion service. The waterfall source instance type is "
            "not assignable to IWaterfallsSource!");
        return;
    }
    // Set only past both source checks. A service without a source therefore returns null or false
    // from GetAd and IsAdAvailable, and OnDeinitialize skips targets, filter and controllers that
    // were never initialized.
    ready_ = true;
    // The four units share one download manager and the listener ignores its argument, so a single
    // failed download is announced to each controller.
    downloads_->SetFailureListener([this](const std::string&) {
        for (AdUnit unit :
             {AdUnit::EmbeddedSquare, AdUnit::Banner, AdUnit::Interstitial, AdUnit::Rewarded})
            Controller(unit)->OnDownloadFailed();
    });
    impressionTargets_ = MakeTargets<IImpressionTarget>();
    clickTargets_ = MakeTargets<IClickTarget>();
    filter_->Initialize();
    for (AdUnit unit :
         {AdUnit::EmbeddedSquare, AdUnit::Banner, AdUnit::Interstitial, AdUnit::Rewarded}) {
        AdUnitControllerBase* controller = Controller(unit);
        controller->SetContext({filter_, downloads_, config_.For(unit)});
        controller->Initialize();
    }
    // Last on purpose: the source may look up controllers and deliver as soon as it starts, and by
    // now each has its context and has been initialized.
    source_->Initialize([this](AdUnit unit) -> IAdUnitController* { return Controller(unit); });
}

void CrossPromoService::OnDeinitialize() {
    // The source goes first, so that it is told to stop delivering before the controllers it feeds
    // are taken down.
    if (source_) source_->Deinitialize();
    source_.reset();
    if (ready_) {
        for (auto& t : impressionTargets_) t->Deinitialize();
        for (auto& t : clickTargets_) t->Deinitialize();
        impressionTargets_.clear();
        clickTargets_.clear();
        for (AdUnit unit :
             {AdUnit::EmbeddedSquare, AdUnit::Banner, AdUnit::Interstitial, AdUnit::Rewarded})
            Controller(unit)->Deinitialize();
        filter_->Deinitialize();
    }
    downloads_->StopAllDownloads();
    // The listener captures this, and the controllers were handed the same manager, so the
    // callback must not stay behind in it.
    downloads_->SetFailureListener({});
    config_ = {};
    ready_ = false;
}

// Null for a value outside the four units. The public getter checks IsKnownAdUnit before
// dereferencing; the loops in this class pass only known units.
AdUnitControllerBase* CrossPromoService::Controller(AdUnit unit) {
    switch (unit) {
        case AdUnit::EmbeddedSquare:
            return &embeddedSquare_;
        case AdUnit::Banner:
            return &banner_;
        case AdUnit::Interstitial:
            return &interstitial_;
        case AdUnit::Rewarded:
            return &rewarded_;
    }
    return nullptr;
}

IAdUnitController& CrossPromoService::GetAdUnitController(AdUnit unit) {
    if (!IsKnownAdUnit(unit)) throw std::out_of_range("adUnit");
    return *Controller(unit);
}

const AdUnitConfiguration& CrossPromoService::GetAdUnitConfiguration(AdUnit unit) const {
    if (!IsKnownAdUnit(unit)) throw std::out_of_range("adUnit");
    return config_.For(unit);
}

// The default placement is looked up first, so an unknown unit throws here even when the service
// is not ready. The overload with a placement returns null in that case, because it tests ready_
// before the unit.
std::shared_ptr<IAd> CrossPromoService::GetAd(AdUnit unit) {
    return GetAd(unit, GetAdUnitConfiguration(unit).defaultPlacementIdentifier);
}

std::shared_ptr<IAd> CrossPromoService::GetAd(AdUnit unit, const std::string& placement) {
    if (!ready_) return nullptr;
    return GetAdUnitController(unit).GetAdForPlacement(placement);
}

bool CrossPromoService::IsAdAvailable(AdUnit unit) {
    return IsAdAvailable(unit, GetAdUnitConfiguration(unit).defaultPlacementIdentifier);
}

bool CrossPromoService::IsAdAvailable(AdUnit unit, const std::string& placement) {
    // An empty placement is answered before the unit is looked at, so it gives false, not an
    // exception, even for an unknown unit.
    if (placement.empty() || !ready_) return false;
    return GetAdUnitController(unit).IsAdAvailableForPlacement(placement);
}

bool CrossPromoService::CanShowAd(const AdFilterArgs& args) {
    return filter_ && filter_->CanShowAd(args);
}

void CrossPromoService::ExecuteImpression(AdUnit unit, const DisplayedAdInfo& info) {
    try {
        // The queue moves on before any target is asked, so the rotation does not depend on an
        // impression being accepted. An unknown unit throws here and ends up in the log below.
        GetAdUnitController(unit).AdvanceQueue(info.placementIdentifier);
        // The copy keeps the targets alive and their indexes fixed while answers are pending, even
        // if OnDeinitialize clears the member list meanwhile.
        auto targets =
            std::make_shared<std::vector<std::shared_ptr<IImpressionTarget>>>(impressionTargets_);
        OfferImpression(targets, 0, unit, info);
    } catch (const std::exception& e) {
        Log::ErrorFormat("[cp] Unexpected error while processing impression.\n {0}.", e.what());
    }
}

// Offers to one target and returns; its answer decides whether the walk resumes. With two targets,
// if 0 throws, the loop goes straight to 1; if 1 later answers false, the call with index 2 skips
// the loop and logs the warning. The info is taken by value because the answer may come after the
// caller's record is gone.
void CrossPromoService::OfferImpression(
    std::shared_ptr<std::vector<std::shared_ptr<IImpressionTarget>>> targets, size_t index,
    AdUnit unit, DisplayedAdInfo info) {
    for (; index < targets->size(); ++index) {
        try {
            (*targets)[index]
                ->ExecuteImpression(unit, info)
                .Then([this, targets, index, unit, info](const bool& handled) {
                    if (!handled) OfferImpression(targets, index + 1, unit, info);
                });
            return;
        } catch (const std::exception& e) {
            Log::WarningFormat("[cp] Error when processing impression.\n{0}", e.what());
        }
    }
    Log::Warning("[cp] Could not find suitable target for impression!");
}

ff::Task<bool> CrossPromoService::ExecuteClickAsync(AdUnit unit, const DisplayedAdInfo& info) {
    ff::TaskSource<bool> done;
    try {
        // Unlike an impression, a click leaves the placement's queue where it is.
        auto targets = std::make_shared<std::vector<std::shared_ptr<IClickTarget>>>(clickTargets_);
        OfferClick(targets, 0, unit, info, done);
    } catch (const std::exception& e) {
        Log::ErrorFormat("[cp] Unexpected error while processing click.\n {0}.", e.what());
        // Without a result here, a caller waiting on the returned task would never hear back.
        done.SetResult(false);
    }
    return done.GetTask();
}

// Walks the targets as OfferImpression does, but carries the task source along so that whichever
// step ends the walk completes the caller's task: true from the target that handled the click,
// false once the index passes the last one.
void CrossPromoService::OfferClick(
    std::shared_ptr<std::vector<std::shared_ptr<IClickTarget>>> targets, size_t index, AdUnit unit,
    DisplayedAdInfo info, ff::TaskSource<bool> done) {
    for (; index < targets->size(); ++index) {
        try {
            (*targets)[index]
                ->ExecuteClick(unit, info)
                .Then([this, targets, index, unit, info, done](const bool& handled) {
                    if (handled)
                        done.SetResult(true);
                    else
                        OfferClick(targets, index + 1, unit, info, done);
                });
            return;
        } catch (const std::exception& e) {
            Log::WarningFormat("[cp] Error when processing click.\n{0}", e.what());
        }
    }
    Log::Warning("[cp] Could not find suitable target for invoking click!");
    done.SetResult(false);
}

}  // namespace Orvane::CrossPromotion
