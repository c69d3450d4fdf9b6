#pragma once
// The video rewarded ads play without SDKs (a scene started without the framework): an
// overlay with a countdown and a close button that the scene builds, beside the test SDK's own
// overlay (TestAdOverlay.h). Main thread only.

#include <functional>
#include <string>

#include "Platform/Engine/Engine.h"
#include "Platform/UI/UI.h"

namespace ff::sdk {

class TestRewardedVideo : public Component {
  public:
    using Callback = std::function<void()>;

    float Duration = 1.0f;  // seconds of the engine's real clock
    Handle<GameObject> Overlay;
    Handle<Text> CountdownText;
    // The countdown's words, "{0}" standing for the seconds left; the scene sets its language's.
    std::string CountdownFormat = "Reward in {0}";

    // False (nothing runs) while a video already plays.
    bool Play(Callback watched, Callback closed);
    void Close();  // bound to the overlay's close button
    bool IsPlaying() const { return playing_; }

  protected:
    void Update() override;

  private:
    void Finish(bool watched);

    bool playing_ = false;
    float remaining_ = 0;
    Callback watched_;
    Callback closed_;
};

}  // namespace ff::sdk
