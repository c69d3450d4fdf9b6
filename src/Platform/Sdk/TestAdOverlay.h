#pragma once
// The test SDK's ads on screen: a full-screen overlay with a countdown and a close button,
// and a bottom banner strip. Drawn with the engine's UI above every game canvas; both objects
// survive scene loads, as an SDK's own views do.
//
// A full-screen overlay reports once, through `closed(watchedToEnd)`. An interstitial's close
// button wakes when its countdown ends; a rewarded video can be closed at any time but is
// watched to its end only when its countdown ran out first. Unanswered overlays close by
// themselves as the answer says (headless runs), counted on the engine's real clock.
// Main thread only.

#include <functional>
#include <string>

#include "Platform/Engine/Engine.h"
#include "Platform/Sdk/TestSdkConfig.h"

namespace ff::sdk {

enum class TestAdKind {
    Interstitial,  // closable once the countdown ends
    Rewarded,      // closable at once; pays only when watched to the end
};

class TestAdOverlay final : public Component {
  public:
    static constexpr const char* ObjectName = "Test Ad Overlay";
    static TestAdOverlay* Current();  // the full-screen ad up now, or null

    struct Setup {
        TestAdKind kind = TestAdKind::Interstitial;
        std::string placement;
        double seconds = 5;  // countdown
        OverlayAnswer answer = OverlayAnswer::None;
        double closeEarlyAfterSeconds = 1;
        std::function<void(bool watchedToEnd)> closed;
        std::function<void()> clicked;
    };
    static TestAdOverlay* Show(Setup setup);

    TestAdKind kind() const { return setup_.kind; }
    double SecondsLeft() const;
    bool CanClose() const;
    // What the buttons do (tests press them, or the UI model through them).
    void PressClose();  // ignored while the close button sleeps
    void PressAd();     // a click on the ad

  protected:
    void Update() override;

  private:
    void Build();
    void Close();
    Setup setup_;
    double shownAt_ = 0;
    bool closed_ = false;
    Handle<GameObject> countdown_, closeButton_;
};

class TestBannerOverlay final : public Component {
  public:
    static constexpr const char* ObjectName = "Test Banner";
    // The strip across the bottom of the 1080 x 1920 reference canvas, in canvas units: the
    // height of a phone's standard banner at that scale.
    static constexpr float Height = 170;
    static TestBannerOverlay* Current();  // the banner view, shown or not; null before creation
    static TestBannerOverlay* Create(std::string adUnitId, std::function<void()> clicked);
    void SetVisible(bool visible);
    bool IsVisible() const;
    void PressBanner();

  private:
    std::function<void()> clicked_;
};

}  // namespace ff::sdk
