#include "Kit/HouseAdRotation.h"

#include "CloudBridges/IRemoteConfigService.h"
#include "Core/Core.h"

namespace kit {

void HouseAdRotation::SetHooks(ff::Component* owner, HouseAdHooks hooks) {
    owner_ = owner;
    hooks_ = std::move(hooks);
}

void HouseAdRotation::FollowInterval(const RemoteSwitch<int>& key) {
    auto remote = Orvane::Core::GetService<Orvane::IRemoteConfigService>();
    if (!remote) return;
    if (remote->IsRemoteConfigLoaded()) ReadInterval(key);
    configurationLoaded_ = remote->RemoteConfigLoadingSucceeded().Subscribe(
        [this, &key](const Orvane::RemoteConfigTable&) { ReadInterval(key); });
}

void HouseAdRotation::ReadInterval(const RemoteSwitch<int>& key) {
    interval_ = ReadSwitch(key, interval_);
    if (interval_ > 0 && !ad_) Load();
}

bool HouseAdRotation::IsReady(const std::function<bool()>& mediatedReady) {
    return mediatedReady() || Obtain();
}

HouseAdRotation::Pick HouseAdRotation::Choose(const std::function<bool()>& mediatedReady) {
    if (interval_ >= 1 && counter_ + 1 >= interval_ && Obtain()) return Pick::HouseAd;
    if (mediatedReady()) {
        ++counter_;
        return Pick::Mediated;
    }
    if (interval_ < 0) return Pick::Fail;
    return Obtain() ? Pick::HouseAd : Pick::Fail;
}

const char* HouseAdRotation::FailReason() const {
    return interval_ < 0 ? "house ads off" : "no house ad to be had";
}

void HouseAdRotation::ShowHouseAd() {
    counter_ = 0;
    ad_->Show();
}

bool HouseAdRotation::Load() {
    if (interval_ < 0) return false;
    auto ad = CrossPromoAds::GetAd(unit_);
    if (!ad) return false;
    ad_ = ad;
    auto call = [](const std::function<void()>& hook) {
        return [hook] {
            if (hook) hook();
        };
    };
    adConnections_.push_back(ad->Clicked.Subscribe(call(hooks_.clicked)));
    adConnections_.push_back(ad->Shown.Subscribe(call(hooks_.shown)));
    auto endLater = [owner = owner_, ended = hooks_.ended](bool closed) {
        auto* component = owner.Get();
        if (!component || !ended) return;
        component->StartRoutine([](std::function<void(bool)> hook, bool wasClosed) -> ff::Routine {
            co_await ff::WaitForEndOfFrame{};
            hook(wasClosed);
        }(ended, closed));
    };
    adConnections_.push_back(ad->Hidden.Subscribe([endLater] { endLater(true); }));
    adConnections_.push_back(ad->ShowFailed.Subscribe([endLater] { endLater(false); }));
    return true;
}

void HouseAdRotation::Release() {
    adConnections_.clear();
    if (auto ad = std::exchange(ad_, nullptr)) ad->Destroy();
}

std::string HouseAdRotation::Describe() const {
    return "house-ad interval " + std::to_string(interval_) + ", counter " +
           std::to_string(counter_);
}

}  // namespace kit
