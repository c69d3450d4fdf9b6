#pragma once
// The text format of recorded input (private to Platform/Input).
//
//   figforge-input 2 <screenWidth> <screenHeight>
//   <frame> <mouseX> <mouseY> <count> { <fingerId> <x> <y> <dx> <dy> <phase> } x count
//   ...
//   end <frames>
//
// Positions are pixels of the recorded screen size in the header; a replay scales them to the
// screen it runs on, so a recording of the window replays headless and the other way round.
// Files of format 1 carry no size: they are read as recorded on the screen that replays them.
// Only frames with touches, or whose mouse position changed, have a line. Floats are written
// in their shortest exact form, so a replay reproduces every bit. `phase` is one letter:
// B(egan) M(oved) S(tationary) E(nded) C(anceled). A file cut short by a kill has no end
// line; it replays up to its last frame.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Input/Input.h"

namespace ff::internal {

struct RecordedFrame {
    uint64_t frame = 0;
    Vector2 mouse;
    std::vector<Touch> touches;
};

struct Recording {
    int screenWidth = 0;  // pixels the positions are in; 0 = unknown (format 1)
    int screenHeight = 0;
    std::vector<RecordedFrame> frames;  // ascending by frame
    uint64_t frameCount = 0;            // frames the run sampled
    bool complete = false;              // the end line was present
};

constexpr const char* kInputFileHeader = "figforge-input 2";
constexpr const char* kInputFileHeaderWithoutSize = "figforge-input 1";

std::string FormatHeader(int screenWidth, int screenHeight);
std::string FormatFrame(const RecordedFrame& frame);
std::string FormatEnd(uint64_t frameCount);
// On failure returns false with `error` = "line N: what is wrong".
bool ParseRecording(const std::string& text, Recording& out, std::string& error);

}  // namespace ff::internal
