/*
 * Plays a clip by turning elapsed real time into a frame number and painting that frame into a
 * texture. Play resolves the source through Prepare, Update passes the unscaled frame time to
 * Advance, and Advance calls ShowFrame when the frame number changes. Setting a source stops
 * playback first, and a file address becomes a generated clip only at the next Play. Listeners run
 * in the middle of these calls and may stop or pause the player.
 */
#include "Platform/Video/VideoPlayer.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Render/Texture.h"

namespace ff {

namespace {

// Together these make a 60 / 30 = 2 second clip. Prepare's log divides them as whole numbers, so a
// fraction would be dropped from the message.
constexpr int kStandInSize = 256;
constexpr int kStandInFrames = 60;
constexpr float kStandInRate = 30.0f;

// FNV-1a of the first bytes of the file: two creatives get different stand-in palettes.
uint32_t HashFileStart(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char buffer[4096];
    in.read(buffer, sizeof buffer);
    uint32_t hash = 2166136261u;
    // gcount is the number of bytes really read, so short files work and an unreadable one yields
    // the start value.
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
        hash ^= static_cast<uint8_t>(buffer[i]);
        hash *= 16777619u;
    }
    return hash;
}

std::string PathOf(const std::string& url) {
    constexpr const char* kScheme = "file://";
    return url.rfind(kScheme, 0) == 0 ? url.substr(7) : url;
}

}  // namespace

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::SetClip(VideoClip clip) {
    Stop();
    clip_ = std::move(clip);
    url_.clear();
    urlResolved_ = false;
}

void VideoPlayer::SetUrl(std::string path) {
    Stop();
    url_ = std::move(path);
    clip_ = {};
    clip_.paint = nullptr;
    urlResolved_ = false;
}

void VideoPlayer::SetTargetTexture(std::shared_ptr<Texture> target) {
    target_ = std::move(target);
    if (frame_ >= 0) ShowFrame(frame_);  // the new target shows the current frame at once
}

int VideoPlayer::width() const {
    return target_ ? target_->width() : clip_.width;
}
int VideoPlayer::height() const {
    return target_ ? target_->height() : clip_.height;
}

bool VideoPlayer::Prepare() {
    // The address stays unresolved after a failure, so the next Play looks for the file again.
    if (!url_.empty() && !urlResolved_) {
        std::string path = PathOf(url_);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            errorReceived.Invoke(*this, "cannot open video '" + url_ + "': no such file");
            return false;
        }
        Debug::Log("Video '" + url_ + "': no video decoder on the desktop, playing a " +
                   std::to_string(kStandInFrames / static_cast<int>(kStandInRate)) +
                   " s stand-in clip");
        clip_ = VideoClip::Procedural(kStandInSize, kStandInSize, kStandInFrames, kStandInRate,
                                      HashFileStart(path));
        urlResolved_ = true;
    }
    if (!clip_.IsValid()) {
        errorReceived.Invoke(*this, HasSource() ? "the clip is not valid (size, frame count, "
                                                  "frame rate and painter are all needed)"
                                                : "no clip or address set");
        return false;
    }
    // A target made here is kept when the source changes later.
    if (!target_) target_ = std::make_shared<Texture>(clip_.width, clip_.height);
    return true;
}

void VideoPlayer::Play() {
    if (playing_) return;
    if (!Prepare()) return;
    playing_ = true;
    bool resumed = paused_;
    paused_ = false;
    started.Invoke(*this);
    if (!resumed) {
        time_ = 0;
        ShowFrame(0);
    }
}

void VideoPlayer::Pause() {
    // A stopped player can't become paused, so its next Play still starts at frame 0.
    if (!playing_) return;
    playing_ = false;
    paused_ = true;
}

void VideoPlayer::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0;
    frame_ = -1;
}

void VideoPlayer::Update() {
    if (playing_) Advance(Time::UnscaledDeltaTime());
}

void VideoPlayer::Advance(float seconds) {
    // Written as a negation so that NaN is refused too.
    if (!playing_ || !(seconds > 0)) return;
    double duration = clip_.duration();
    time_ += seconds;
    if (time_ >= duration) {
        if (looping_) {
            // One notice per pass through the end, even when a long frame skips several.
            auto passes = static_cast<int64_t>(time_ / duration);
            // With a 2 s clip, a time of 4.5 gives 2 passes, leaves 0.5 and sends two notices. At
            // 30 frames per second, frame 15 is then shown.
            time_ -= passes * duration;
            for (int64_t i = 0; i < passes && playing_; ++i) loopPointReached.Invoke(*this);
        } else {
            time_ = duration;
            if (frame_ != clip_.frameCount - 1) ShowFrame(clip_.frameCount - 1);
            // Cleared before the notice, so a listener can call Play to start over.
            playing_ = false;
            loopPointReached.Invoke(*this);
            return;
        }
    }
    if (!playing_) return;  // a listener stopped or paused it
    int64_t next =
        std::min<int64_t>(static_cast<int64_t>(time_ * clip_.frameRate), clip_.frameCount - 1);
    if (next != frame_) ShowFrame(next);
}

void VideoPlayer::ShowFrame(int64_t frame) {
    if (!target_ || !clip_.IsValid()) return;
    // Set before painting so that frameReady listeners read the new number.
    frame_ = frame;
    clip_.paint(static_cast<int>(frame), *target_);
    frameReady.Invoke(*this);
}

}  // namespace ff
