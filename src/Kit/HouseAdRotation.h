#pragma once
// The house-ad rotation that the interstitial and rewarded mechanisms share: every N-th ad is a
// house ad, which also stands in when mediation has nothing ready. Holds at most one house ad
// of its unit and counts the mediated ads shown since the last house ad. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kit/CrossPromo.h"
#include "Kit/RemoteSwitches.h"
#include "Platform/Engine/Engine.h"

namespace kit {

// What the owning mechanism does on the held house ad's events.
struct HouseAdHooks {
    std::function<void()> clicked;
    std::function<void()> shown;
    // One frame after the ad closed (true) or failed to show (false). The ad is still held,
    // so the hook chooses when to release it (after reading its reward, say).
    std::function<void(bool closed)> ended;
};

class HouseAdRotation {
  public:
    enum class Pick {
        HouseAd,   // show the held house ad (ShowHouseAd)
        Mediated,  // show the mediated ad; already counted
        Fail,      // nothing to show; FailReason says why
    };

    explicit HouseAdRotation(AdUnit unit) : unit_(unit) {}
    // Its subscriptions call back into this object, so it stays where it was made.
    HouseAdRotation(const HouseAdRotation&) = delete;
    HouseAdRotation& operator=(const HouseAdRotation&) = delete;
    // The owner runs the frame-late hooks, so they end with it.
    void SetHooks(ff::Component* owner, HouseAdHooks hooks);

    // N: every N-th ad is a house ad; 0 = only as fallback; below 0 = never.
    int interval() const { return interval_; }
    int counter() const { return counter_; }  // mediated ads since the last house ad
    ICrossPromoAd* held() const { return ad_.get(); }
    // Reads the interval now when a configuration is loaded, and again on every later load.
    void FollowInterval(const RemoteSwitch<int>& key);
    // Rereads the interval; holds a house ad at once when they take turns.
    void ReadInterval(const RemoteSwitch<int>& key);

    // mediatedReady is asked only when the answer matters, as the provider's check may load.
    bool IsReady(const std::function<bool()>& mediatedReady);
    Pick Choose(const std::function<bool()>& mediatedReady);
    const char* FailReason() const;
    void ShowHouseAd();
    bool Load();  // nothing when house ads are off or none is to be had
    void Release();
    std::string Describe() const;  // for the decision log

  private:
    bool Obtain() { return ad_ || Load(); }

    AdUnit unit_;
    int interval_ = -1;
    int counter_ = 0;
    std::shared_ptr<ICrossPromoAd> ad_;
    std::vector<ff::Connection> adConnections_;
    ff::Connection configurationLoaded_;  // goes with the rotation, so it may call it
    ff::Handle<ff::Component> owner_;
    HouseAdHooks hooks_;
};

}  // namespace kit
