/*
 * Counts a pretend video down by the engine's unscaled time and ends it through one of two
 * callbacks. Play arms the countdown, Update runs it, and both its end and an early Close meet in
 * Finish, which runs a single callback.
 */
#include "Platform/Sdk/TestRewardedVideo.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ff::sdk {

bool TestRewardedVideo::Play(Callback watched, Callback closed) {
    if (playing_) return false;
    playing_ = true;
    remaining_ = Duration;
    watched_ = std::move(watched);
    closed_ = std::move(closed);
    if (GameObject* overlay = Overlay.Get()) overlay->SetActive(true);
    return true;
}

void TestRewardedVideo::Close() {
    if (playing_) Finish(false);
}

void TestRewardedVideo::Update() {
    if (!playing_) return;
    remaining_ -= Time::UnscaledDeltaTime();
    if (Text* text = CountdownText.Get()) {
        std::string words = CountdownFormat;
        // Rounded up, so 0.4 seconds left still reads 1; the clamp keeps a long last frame from
        // showing a negative number.
        const std::string seconds =
            std::to_string(static_cast<int>(std::ceil(std::max(remaining_, 0.0f))));
        if (size_t at = words.find("{0}"); at != std::string::npos) words.replace(at, 3, seconds);
        text->SetText(std::move(words));
    }
    if (remaining_ <= 0) Finish(true);
}

void TestRewardedVideo::Finish(bool watched) {
    playing_ = false;
    if (GameObject* overlay = Overlay.Get()) overlay->SetActive(false);
    // Taken out first: a callback may start the next video.
    Callback run = watched ? std::move(watched_) : std::move(closed_);
    watched_ = nullptr;
    closed_ = nullptr;
    if (run) run();
}

}  // namespace ff::sdk
