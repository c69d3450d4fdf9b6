#pragma once
// A video player component that renders into a texture (a render target the renderer
// uploads when the texture's version changes).
//
// Playback runs on real time, not the game clock: video ads play while the game clock is
// stopped. The player has no audio output. States: stopped (time 0, no frame shown), playing,
// paused (keeps its time and last frame). Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Event.h"
#include "Platform/Video/VideoClip.h"

namespace ff {

class Texture;

class VideoPlayer : public Component {
  public:
    VideoPlayer();
    ~VideoPlayer() override;

    // -- Source: a clip, or a file address (the desktop plays a stand-in clip for it) --
    void SetClip(VideoClip clip);
    // Empty path clears the source. A missing file raises `errorReceived` when played.
    void SetUrl(std::string path);
    const std::string& url() const { return url_; }
    bool HasSource() const { return clip_.IsValid() || !url_.empty(); }

    // -- Target: frames are painted into it; without one, Play makes one of the clip's size --
    void SetTargetTexture(std::shared_ptr<Texture> target);
    const std::shared_ptr<Texture>& targetTexture() const { return target_; }

    bool isLooping() const { return looping_; }
    void SetLooping(bool looping) { looping_ = looping; }

    // -- Transport --
    void Play();  // from the start when stopped, from where it was when paused
    void Pause();
    void Stop();  // back to time 0; the texture keeps its last frame
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }

    double time() const { return time_; }     // seconds into the clip
    int64_t frame() const { return frame_; }  // frame shown, -1 when none
    int64_t frameCount() const { return clip_.IsValid() ? clip_.frameCount : 0; }
    float frameRate() const { return clip_.frameRate; }
    int width() const;  // of the target, else of the clip
    int height() const;

    // Moves playback on by `seconds` of real time (Update does this each frame).
    void Advance(float seconds);

    Event<VideoPlayer&> started;                            // Play began or resumed playback
    Event<VideoPlayer&> frameReady;                         // a new frame is in the texture
    Event<VideoPlayer&> loopPointReached;                   // the end was reached (looping or not)
    Event<VideoPlayer&, const std::string&> errorReceived;  // no playback; message says why

  protected:
    void Update() override;
    void OnDisable() override { Stop(); }

  private:
    bool Prepare();  // resolves the source into a clip and makes sure a target exists
    void ShowFrame(int64_t frame);

    VideoClip clip_;
    std::string url_;
    bool urlResolved_ = false;
    std::shared_ptr<Texture> target_;
    bool looping_ = false;
    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0;
    int64_t frame_ = -1;
};

}  // namespace ff
