/*
 * Sends an ad request to one of three ends: the kit's ads, a local video, or the caller's own
 * callback run at once. KitAds makes that choice anew per request, so nothing here remembers
 * whether the SDKs were there earlier. The interstitial calls and the frame check share
 * interShowTime_, the moment after which the next timed request may go out.
 */
#include "Game/Fenmoor/InGameAdsManager.h"

#include <filesystem>
#include <memory>

#include "Game/Fenmoor/AdManager.h"
#include "Game/Flow/GamePhase.h"
#include "Game/Meta/TutorialManager.h"
#include "Platform/Data/Json.h"
#include "Platform/Sdk/Sdks.h"
#include "Platform/Storage/Directories.h"

namespace {

struct TestVideoSetting {
    bool fail = false;
};

// The kit's ads need the SDKs, which the framework installs.
Fenmoor::AdManager* KitAds() {
    // Null tells the caller to take its path without the kit.
    return ff::sdk::Sdks::Mediation() ? Fenmoor::AdManager::Ensure() : nullptr;
}

}  // namespace

void InGameAdsManager::Awake() {
    if (!RegisterInstance(this)) return;
    interShowTime_ = ff::Time::time() + InterInterval;
    KitAds();
}

void InGameAdsManager::Update() {
    // The tutorial and the blocked phases leave the due time as it is, so an overdue request goes
    // out on the first frame that allows it. With an interval of 5, a request at second 20 sets
    // 25, and a frame at exactly 25 still waits.
    if (ff::Time::time() <= interShowTime_ || TutorialManager::IsInTutorialNow()) return;
    // With no phase function set, the phase counts as Shop, which holds timed requests back.
    int phase = GamePhase ? GamePhase() : GamePhaseNo::Shop;
    if (phase == GamePhaseNo::Shop || phase == GamePhaseNo::Fight ||
        phase == GamePhaseNo::Inventory)
        return;
    ShowInter(std::to_string(60) + "secondInter");
    interShowTime_ = ff::Time::time() + InterInterval;
}

void InGameAdsManager::ShowInter(const std::string& interType) {
    interShowTime_ = ff::Time::time() + InterInterval;
    if (auto* ads = KitAds()) ads->ShowInterstitial(interType, nullptr, nullptr);
}

void InGameAdsManager::ShowFightEndInter(const std::string& interType, Callback closed,
                                         Callback fail) {
    ++FightEndInterRequests;
    Fenmoor::AdManager* ads = KitAds();
    if (TutorialManager::IsInTutorialNow() || !ads) {
        if (closed) closed();
        return;
    }
    // Pushes the timed request back too, so that it does not follow right behind this one.
    interShowTime_ = ff::Time::time() + InterInterval;
    ads->ShowInterstitial(interType, std::move(closed), std::move(fail));
}

bool InGameAdsManager::VideosSetToFail() {
    const std::string path = ff::Directories::PersistentData() + "/" + kTestVideoFile;
    std::error_code ec;
    // The error_code form does not throw; a path that cannot be checked counts as no file.
    if (!std::filesystem::exists(path, ec)) return false;
    std::string error;
    auto setting = ff::data::ReadFile<TestVideoSetting>(
        path,
        [](ff::data::Field root, TestVideoSetting& out) { out.fail = root["fail"].Bool(false); },
        error);
    if (!setting) {
        ff::Debug::LogWarning("Ads: " + error + "; test videos play as usual");
        return false;
    }
    return setting->fail;
}

void InGameAdsManager::WatchRewardAd(const std::string& type, Callback success, Callback skip,
                                     Callback fail) {
    ++RewardedRequests;
    // Comes before the kit and the fail setting, so neither can cost a tutorial player the reward.
    if (TutorialManager::IsInTutorialNow()) {
        if (success) success();
        return;
    }
    if (Fenmoor::AdManager* ads = KitAds()) {
        ads->ShowRewarded(type, std::move(success), std::move(skip), std::move(fail));
        return;
    }
    ff::sdk::TestRewardedVideo* video = TestVideo.Get();
    // A request made while the video is still playing fails, which leaves the running one and its
    // callbacks alone.
    if (VideosSetToFail() || (video && video->IsPlaying())) {
        if (fail) fail();
        return;
    }
    if (!video) {
        StartRoutine(PlayStandInVideo(std::move(success)));
        return;
    }
    video->Play(std::move(success), std::move(skip));
}

// Takes the callback by value, so that the routine's frame owns it across the wait.
ff::Routine InGameAdsManager::PlayStandInVideo(Callback watched) {
    co_await ff::WaitForSecondsRealtime{kStandInVideoSeconds};
    if (watched) watched();
}

void InGameAdsManager::ShowFailedAdInfo() {
    ++FailedAdInfoShows;
    ff::Debug::Log("InGameAdsManager: no video could be played");
    ff::GameObject* info = FailedAdInfo.Get();
    if (!info) return;
    info->SetActive(true);
    StartRoutine(HideFailedInfoLater());
}

ff::Routine InGameAdsManager::HideFailedInfoLater() {
    co_await ff::WaitForSecondsRealtime{kFailedInfoSeconds};
    // Looks the notice up again, since it may be gone after the wait.
    if (ff::GameObject* info = FailedAdInfo.Get()) info->SetActive(false);
}
