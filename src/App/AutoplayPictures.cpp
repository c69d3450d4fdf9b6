#include "App/AutoplayPictures.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <filesystem>

#include "Platform/Engine/Engine.h"
#include "Platform/Render/Renderer.h"

namespace ff::app {
namespace {

constexpr int kStripColumns = 5;
constexpr int kStripFrameWidth = 270;  // pixels of one frame in the strip
constexpr int kStripGap = 8;           // pixels between frames and around them
constexpr uint8_t kStripBackground[4] = {0x1B, 0x22, 0x33, 0xFF};
constexpr int kBannerPopFrames = 20;  // longer than the fight's banners take to pop in
// The screens kept as pictures of their own, the first time each comes up; the inventory the
// last time, when the walls hold the most figures. Merging shows a tutorial hint and battle the
// player's turn, which a run with --locale pictures in its language.
const std::set<std::string> kScreens = {"start", "merging", "battle",   "win",
                                        "loss",  "rank",    "inventory"};
const std::set<std::string> kScreensTakenAgain = {"inventory"};

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// The final 4 makes stb_image convert to RGBA whatever the file holds, so the copy is width *
// height * 4 bytes even for a grey or RGB file.
bool Load(const std::string& path, Picture& out) {
    int channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &out.width, &out.height, &channels, 4);
    if (!pixels) return false;
    out.rgba.assign(pixels, pixels + static_cast<size_t>(out.width) * out.height * 4);
    stbi_image_free(pixels);
    return true;
}

// Box-filtered copy of `from`, `factor` times smaller, into `to` at (x, y).
void Shrink(const Picture& from, int factor, Picture& to, int x, int y) {
    // Integer division drops the remainder: at factor 4 a width of 1082 gives 270 columns and the
    // last two source columns are not read. Nothing is clipped, so the caller must leave room for
    // the whole tile at (x, y).
    for (int ty = 0; ty < from.height / factor; ++ty)
        for (int tx = 0; tx < from.width / factor; ++tx) {
            int sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx) {
                    const size_t at =
                        (static_cast<size_t>(ty * factor + dy) * from.width + (tx * factor + dx)) *
                        4;
                    for (int c = 0; c < 4; ++c) sum[c] += from.rgba[at + c];
                }
            const size_t out = (static_cast<size_t>(y + ty) * to.width + (x + tx)) * 4;
            for (int c = 0; c < 4; ++c)
                to.rgba[out + c] = static_cast<uint8_t>(sum[c] / (factor * factor));
        }
}

}  // namespace

AutoplayPictures::AutoplayPictures(Engine& engine, Renderer& renderer, std::string stripPath)
    : engine_(engine), renderer_(renderer), stripPath_(std::move(stripPath)) {}

// With a strip path of "out/run.png", the moment "win" gives "out/run-win.png".
std::string AutoplayPictures::ScreenPath(const std::string& moment) const {
    std::filesystem::path path(stripPath_);
    return (path.parent_path() / (path.stem().string() + "-" + moment + path.extension().string()))
        .string();
}

std::string AutoplayPictures::Capture(const std::string& path) {
    bool done = false, written = false;
    Connection taken = renderer_.ScreenshotTaken().Subscribe([&](const std::string&, bool ok) {
        done = true;
        written = ok;
    });
    renderer_.RequestScreenshot(path, Time::FrameCount() + 1);
    // Runs real game frames, so the game moves on while the picture is taken. The limit of ten
    // turns a report that does not come into an error instead of an endless wait.
    for (int i = 0; i < 10 && !done; ++i) engine_.RunFrames(1);
    return written ? std::string() : "no picture could be written to " + path;
}

void AutoplayPictures::Take(int level, const std::string& moment) {
    const bool forScreen = kScreens.count(moment) &&
                           (!screensTaken_.count(moment) || kScreensTakenAgain.count(moment));
    const bool forStrip = level == 1;
    if (!forScreen && !forStrip) return;
    const std::string path =
        forScreen ? ScreenPath(moment) : ScreenPath("frame" + std::to_string(stripFrames_.size()));
    // The player's turn is announced by a banner that pops in: picture it grown.
    if (moment == "battle") engine_.RunFrames(kBannerPopFrames);
    if (std::string error = Capture(path); !error.empty()) {
        if (firstError_.empty()) firstError_ = error;
        return;
    }
    if (forScreen) screensTaken_.insert(moment);
    if (forStrip) stripFrames_.push_back(path);
}

bool AutoplayPictures::Finish(std::string& error) {
    std::vector<Picture> frames;
    // Runs before the error check, so the strip's temporary frames are removed even when the run
    // ends in an error.
    for (const std::string& path : stripFrames_) {
        Picture p;
        if (Load(path, p)) frames.push_back(std::move(p));
        // Frames taken for the strip alone go; a screen's picture stays.
        if (path.find("-frame") != std::string::npos) std::filesystem::remove(path);
    }
    if (!firstError_.empty() || frames.empty()) {
        error = firstError_.empty() ? "the first level showed no screen to picture" : firstError_;
        return false;
    }
    // A 1080 pixel wide frame gives factor 4 and cells 270 wide. Frames narrower than the target
    // would give 0, hence the floor of 1, which copies them at full size.
    const int factor = std::max(1, frames[0].width / kStripFrameWidth);
    const int cellWidth = frames[0].width / factor, cellHeight = frames[0].height / factor;
    const int columns = std::min<int>(kStripColumns, static_cast<int>(frames.size()));
    // Rounds up: 7 frames in 5 columns need (7 + 4) / 5 = 2 rows.
    const int rows = (static_cast<int>(frames.size()) + columns - 1) / columns;
    Picture strip;
    strip.width = kStripGap + columns * (cellWidth + kStripGap);
    strip.height = kStripGap + rows * (cellHeight + kStripGap);
    strip.rgba.resize(static_cast<size_t>(strip.width) * strip.height * 4);
    for (size_t i = 0; i < strip.rgba.size(); ++i) strip.rgba[i] = kStripBackground[i % 4];
    for (size_t i = 0; i < frames.size(); ++i) {
        // The cells are sized from the first frame, so a frame of another size would not fit; its
        // cell stays background.
        if (frames[i].width != frames[0].width || frames[i].height != frames[0].height) continue;
        const int column = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        Shrink(frames[i], factor, strip, kStripGap + column * (cellWidth + kStripGap),
               kStripGap + row * (cellHeight + kStripGap));
    }
    if (!WritePng(stripPath_, strip.width, strip.height, strip.rgba)) {
        error = "the strip could not be written to " + stripPath_;
        return false;
    }
    return true;
}

}  // namespace ff::app
