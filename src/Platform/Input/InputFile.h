#pragma once
// The text format of recorded input (private to Platform/Input).
//
//   figforge-input 1
//   <frame> <mouseX> <mouseY> <count> { <fingerId> <x> <y> <dx> <dy> <phase> } x count
//   ...
//   end <frames>
//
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
    std::vector<RecordedFrame> frames;  // ascending by frame
    uint64_t frameCount = 0;            // frames the run sampled
    bool complete = false;              // the end line was present
};

constexpr const char* kInputFileHeader = "figforge-input 1";

std::string FormatFrame(const RecordedFrame& frame);
std::string FormatEnd(uint64_t frameCount);
// On failure returns false with `error` = "line N: what is wrong".
bool ParseRecording(const std::string& text, Recording& out, std::string& error);

}  // namespace ff::internal
