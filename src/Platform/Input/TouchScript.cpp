/*
 * Builds a frame-ordered list of touch steps, either through chained calls or from text with one
 * step per line. Press, MoveTo, Release and Cancel each make one step and pass it to Add, while
 * Drag and Tap are put together from those calls. The steps collected so far are shared state:
 * Release and Cancel take their position from them, so a finger's press and moves must be added
 * before the step that lifts it.
 */
#include <algorithm>
#include <sstream>

#include "Platform/Input/Input.h"

namespace ff {

void TouchScript::Add(Step step) {
    // Keep steps sorted by frame; steps of one frame stay in the order they were written.
    auto at = std::upper_bound(steps_.begin(), steps_.end(), step.frame,
                               [](int frame, const Step& s) { return frame < s.frame; });
    // With frames 3, 5, 5 and 8 in the list, a new step for frame 5 goes in just before the 8.
    steps_.insert(at, step);
}

Vector2 TouchScript::LastPosition(int finger) const {
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it)
        if (it->finger == finger) return it->position;
    return {};
}

TouchScript& TouchScript::Press(int frame, Vector2 position, int finger) {
    Add({frame, finger, PointerAction::Down, position});
    return *this;
}

TouchScript& TouchScript::MoveTo(int frame, Vector2 position, int finger) {
    Add({frame, finger, PointerAction::Move, position});
    return *this;
}

// Dragging x from 0 to 100 over frames 10 to 14 adds moves at 11, 12, 13 and 14 with x = 25, 50,
// 75 and 100. The start itself gets no step.
TouchScript& TouchScript::Drag(int fromFrame, int toFrame, Vector2 from, Vector2 to, int finger) {
    int frames = std::max(1, toFrame - fromFrame);
    for (int i = 1; i <= frames; ++i)
        MoveTo(fromFrame + i, Vector2::Lerp(from, to, static_cast<float>(i) / frames), finger);
    return *this;
}

TouchScript& TouchScript::Release(int frame, int finger) {
    Add({frame, finger, PointerAction::Up, LastPosition(finger)});
    return *this;
}

TouchScript& TouchScript::Cancel(int frame, int finger) {
    Add({frame, finger, PointerAction::Cancel, LastPosition(finger)});
    return *this;
}

// A hold of 0 or less still releases one frame after the press.
TouchScript& TouchScript::Tap(int frame, Vector2 position, int holdFrames, int finger) {
    Press(frame, position, finger);
    return Release(frame + std::max(1, holdFrames), finger);
}

int TouchScript::LastFrame() const {
    return steps_.empty() ? -1 : steps_.back().frame;
}

// Steps go into a local script, so out is left unchanged when a line fails.
bool TouchScript::Parse(const std::string& text, TouchScript& out, std::string& error) {
    TouchScript script;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::istringstream in(line);
        int frame = 0;
        std::string verb;
        if (!(in >> frame)) return fail("expected a frame number first");
        if (frame < 0) return fail("frame must be 0 or more");
        if (!(in >> verb)) return fail("expected press, move, release or cancel");
        int finger = 0;
        if (verb == "press" || verb == "move") {
            float x = 0, y = 0;
            if (!(in >> x >> y)) return fail("'" + verb + "' needs a position: x y");
            if (!(in >> finger)) finger = 0;
            if (verb == "press")
                script.Press(frame, {x, y}, finger);
            else
                script.MoveTo(frame, {x, y}, finger);
        } else if (verb == "release" || verb == "cancel") {
            if (!(in >> finger)) finger = 0;
            if (verb == "release")
                script.Release(frame, finger);
            else
                script.Cancel(frame, finger);
        } else {
            return fail("unknown step '" + verb + "' (press, move, release or cancel)");
        }
        if (finger < 0) return fail("finger must be 0 or more");
        std::string rest;
        // A missing finger number leaves the stream failed; without clear() the read would fail
        // too and leftover text would go unnoticed.
        if (in.clear(), in >> rest) return fail("unexpected text '" + rest + "'");
    }
    out = std::move(script);
    return true;
}

}  // namespace ff
