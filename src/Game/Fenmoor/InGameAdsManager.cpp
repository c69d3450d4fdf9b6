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
    // Rewards are free in the tutorial; outside it there is no video without the kit.
    if (TutorialManager::IsInTutorialNow()) {
        if (success) success();
    } else if (fail) {
        fail();
    }
}
