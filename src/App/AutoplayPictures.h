#pragma once
// Pictures of an autoplay run in a window (`figforge --autoplay --screenshot FILE.png`): an
// image strip of the first level's screens in FILE.png, and the run's first start, merging,
// battle, win, loss and rank screen and its last inventory each in FILE-<screen>.png beside it.

#include <set>
#include <string>
#include <vector>

namespace ff {
class Engine;
class Renderer;
}  // namespace ff

namespace ff::app {

class AutoplayPictures {
  public:
    // `renderer` must draw into a window: headless frames have no pixels to read.
    AutoplayPictures(Engine& engine, Renderer& renderer, std::string stripPath);

    // The bot's moment callback: captures the frame now when the strip or a screen wants it.
    void Take(int level, const std::string& moment);
    // Writes the strip; false with `error` when a picture could not be made.
    bool Finish(std::string& error);

  private:
    std::string Capture(const std::string& path);  // empty on success, else why not
    std::string ScreenPath(const std::string& moment) const;

    Engine& engine_;
    Renderer& renderer_;
    std::string stripPath_;
    std::vector<std::string> stripFrames_;  // captured frames of level 1, in order
    std::set<std::string> screensTaken_;
    std::string firstError_;
};

}  // namespace ff::app
