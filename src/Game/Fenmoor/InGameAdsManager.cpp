#include "Game/Fenmoor/InGameAdsManager.h"

#include "Game/Meta/TutorialManager.h"

void InGameAdsManager::ShowFightEndInter(const std::string& interType, Callback closed,
                                         Callback fail) {
    (void)interType;
    (void)fail;
    ++FightEndInterRequests;
    if (closed) closed();
}

void InGameAdsManager::WatchRewardAd(const std::string& type, Callback success, Callback skip,
                                     Callback fail) {
    (void)type;
    (void)skip;
    (void)fail;
    ++RewardedRequests;
    // Rewards are free in the tutorial; outside it the stand-in video plays to its end.
    if (TutorialManager::IsInTutorialNow()) {
        if (success) success();
        return;
    }
    StartRoutine(PlayStandInVideo(std::move(success)));
}

ff::Routine InGameAdsManager::PlayStandInVideo(Callback watched) {
    co_await ff::WaitForSecondsRealtime{kStandInVideoSeconds};
    if (watched) watched();
}

void InGameAdsManager::ShowFailedAdInfo() {
    ++FailedAdInfoShows;
    ff::Debug::Log("InGameAdsManager: no video could be played");
}
