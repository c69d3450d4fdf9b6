/*
 * Writes recorded input as lines of text and reads it back with strict checks. The Format
 * functions each build one complete line, which the recorder writes as it is. ParseRecording takes
 * the text of a whole file, splits each line with Words, and hands over a Recording only if all
 * lines are valid. The checks on order and counts matter to the replay, which steps through the
 * frames with a single index.
 */
#include "Platform/Input/InputFile.h"

#include <charconv>
#include <sstream>

namespace ff::internal {

namespace {

// Puts a space before the number, so callers add none. Without a precision, to_chars gives the
// shortest text that reads back as the same float.
void AppendFloat(std::string& out, float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.push_back(' ');
    out.append(buffer, ec == std::errc{} ? end : buffer);
}

char PhaseLetter(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return 'B';
        case TouchPhase::Moved:
            return 'M';
        case TouchPhase::Stationary:
            return 'S';
        case TouchPhase::Ended:
            return 'E';
        case TouchPhase::Canceled:
            return 'C';
    }
    return '?';
}

// Inverse of PhaseLetter. Longer words and unknown letters, '?' among them, are refused and leave
// `phase` unchanged.
bool PhaseFromLetter(const std::string& word, TouchPhase& phase) {
    if (word.size() != 1) return false;
    switch (word[0]) {
        case 'B':
            phase = TouchPhase::Began;
            return true;
        case 'M':
            phase = TouchPhase::Moved;
            return true;
        case 'S':
            phase = TouchPhase::Stationary;
            return true;
        case 'E':
            phase = TouchPhase::Ended;
            return true;
        case 'C':
            phase = TouchPhase::Canceled;
            return true;
        default:
            return false;
    }
}

// Reads whitespace-separated words of one line with exact float parsing.
class Words {
  public:
    explicit Words(const std::string& line) : in_(line) {}
    bool Next(std::string& word) { return static_cast<bool>(in_ >> word); }
    bool Float(float& value) {
        std::string word;
        if (!Next(word)) return false;
        auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        // The whole word must be used up, so "12x" fails instead of reading as 12.
        return ec == std::errc{} && end == word.data() + word.size();
    }
    // Follows the type's range: a number too large for it fails, and so does a minus sign for an
    // unsigned type.
    template <class Int>
    bool Integer(Int& value) {
        std::string word;
        if (!Next(word)) return false;
        auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        return ec == std::errc{} && end == word.data() + word.size();
    }
    // Takes a word from the line to find out, so it has to be the last check on that line.
    bool AtEnd() {
        std::string word;
        return !Next(word);
    }

  private:
    std::istringstream in_;
};

}  // namespace

// Frame 3 with the mouse at (10, 20) and finger 0 pressed there gives "3 10 20 1 0 10 20 0 0 B".
std::string FormatFrame(const RecordedFrame& frame) {
    std::string out = std::to_string(frame.frame);
    AppendFloat(out, frame.mouse.x);
    AppendFloat(out, frame.mouse.y);
    out += ' ';
    out += std::to_string(frame.touches.size());
    for (const Touch& t : frame.touches) {
        out += ' ';
        out += std::to_string(t.fingerId);
        AppendFloat(out, t.position.x);
        AppendFloat(out, t.position.y);
        AppendFloat(out, t.deltaPosition.x);
        AppendFloat(out, t.deltaPosition.y);
        out += ' ';
        out += PhaseLetter(t.phase);
    }
    out += '\n';
    return out;
}

std::string FormatHeader(int screenWidth, int screenHeight) {
    return std::string(kInputFileHeader) + " " + std::to_string(screenWidth) + " " +
           std::to_string(screenHeight) + "\n";
}

std::string FormatEnd(uint64_t frameCount) {
    return "end " + std::to_string(frameCount) + "\n";
}

// Reads the header, then frame lines up to an optional end line. It stops at the first fault.
bool ParseRecording(const std::string& text, Recording& out, std::string& error) {
    // Filled locally and moved to `out` at the very end, so a failed parse leaves the caller's
    // object untouched.
    Recording recording;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    // Sets the error and returns false, so a check can report and leave in one statement.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    ++lineNo;
    if (!std::getline(lines, line))
        return fail(std::string("expected the header '") + kInputFileHeader + " <w> <h>'");
    // A format 1 header skips the size, which stays 0 and marks it as unknown.
    if (line != kInputFileHeaderWithoutSize) {
        Words words(line);
        std::string name, version;
        if (!words.Next(name) || !words.Next(version) || name + " " + version != kInputFileHeader ||
            !words.Integer(recording.screenWidth) || !words.Integer(recording.screenHeight) ||
            !words.AtEnd())
            return fail(std::string("expected the header '") + kInputFileHeader + " <w> <h>'");
        // A positive size also keeps the replay's shape check from dividing by zero.
        if (recording.screenWidth <= 0 || recording.screenHeight <= 0 ||
            recording.screenWidth > 65536 || recording.screenHeight > 65536)
            return fail("the recorded screen size must be 1 to 65536 pixels each way");
    }
    while (std::getline(lines, line)) {
        ++lineNo;
        // Blank lines are skipped before the check for text after the end, so they may follow the
        // end line; they still count in lineNo.
        if (line.empty()) continue;
        if (recording.complete) return fail("text after the end line");
        Words words(line);
        // Frame lines start with a number, so this prefix cannot be one of them. A bare "end" does
        // not match and fails below as a missing frame number.
        if (line.rfind("end ", 0) == 0) {
            std::string word;
            words.Next(word);
            if (!words.Integer(recording.frameCount) || !words.AtEnd())
                return fail("expected 'end <frames>'");
            // Frames count from 0, so a last line for frame 7 needs a count of at least 8.
            if (!recording.frames.empty() && recording.frameCount <= recording.frames.back().frame)
                return fail("end count is not after the last recorded frame");
            recording.complete = true;
            continue;
        }
        RecordedFrame frame;
        size_t count = 0;
        if (!words.Integer(frame.frame)) return fail("expected a frame number");
        // Strict order also rules out duplicates. SampleReplay relies on it: a line with a number
        // already passed would not match again and would block those after it.
        if (!recording.frames.empty() && frame.frame <= recording.frames.back().frame)
            return fail("frame numbers must increase");
        if (!words.Float(frame.mouse.x) || !words.Float(frame.mouse.y))
            return fail("expected the mouse position");
        // The limit bounds the loop below, whatever number the file holds.
        if (!words.Integer(count) || count > 64) return fail("expected a touch count (0 to 64)");
        for (size_t i = 0; i < count; ++i) {
            Touch t;
            std::string phase;
            if (!words.Integer(t.fingerId) || !words.Float(t.position.x) ||
                !words.Float(t.position.y) || !words.Float(t.deltaPosition.x) ||
                !words.Float(t.deltaPosition.y) || !words.Next(phase) ||
                !PhaseFromLetter(phase, t.phase))
                return fail("touch " + std::to_string(i) +
                            ": expected <fingerId> <x> <y> <dx> <dy> <B|M|S|E|C>");
            frame.touches.push_back(t);
        }
        // Catches a touch count that is smaller than the number of touches on the line.
        if (!words.AtEnd()) return fail("unexpected text after the touches");
        recording.frames.push_back(std::move(frame));
    }
    // Without an end line the length comes from the last frame: 7 gives 8 frames. Idle frames
    // after that line left no trace and are not counted.
    if (!recording.complete)
        recording.frameCount = recording.frames.empty() ? 0 : recording.frames.back().frame + 1;
    out = std::move(recording);
    return true;
}

}  // namespace ff::internal
