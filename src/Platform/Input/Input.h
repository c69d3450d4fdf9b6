#pragma once
// The touch source: public header of Platform/Input.
//
// Contents
//   1. Touch state read by the game (TouchCount, GetTouch, MousePosition)
//   2. Raw pointer and touch events fed by the window backend
//   3. Scripted touches for tests (TouchScript)
//   4. Recording and replay of a run's input (--record / --replay)
//   5. Installation into the frame loop
//
// Screen coordinates are pixels of the window with the origin at the BOTTOM-LEFT corner,
// x to the right, y up (the same space as the camera's screen points). A window backend that
// gets top-left coordinates converts them with `Input::FromTopLeft` before injecting.
//
// Raw events queue up between frames; `FrameStage::SampleInput` turns them into this frame's
// touches, so every reader in the frame sees the same state. A press and a release that land
// in the same frame are never lost: the touch is reported as Began in one frame and Ended in
// the next. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Engine/Event.h"
#include "Platform/Engine/Math.h"

namespace ff {

class Engine;

// ---------------------------------------------------------------------------------------
// 1. Touch state
// ---------------------------------------------------------------------------------------

enum class TouchPhase {
    Began,       // the finger went down this frame
    Moved,       // the finger is down and moved since the last frame
    Stationary,  // the finger is down and did not move
    Ended,       // the finger was lifted this frame (the touch is gone next frame)
    Canceled,    // the system took the touch away this frame (gone next frame)
};

const char* TouchPhaseName(TouchPhase phase);

struct Touch {
    int fingerId = 0;       // small number, unique among current touches; the first
                            // finger down (or the mouse) is 0
    Vector2 position;       // pixels, bottom-left origin
    Vector2 deltaPosition;  // pixels moved since the previous frame (0 on Began)
    TouchPhase phase = TouchPhase::Began;
    constexpr bool operator==(const Touch&) const = default;
};

// Where a raw event comes from; the left mouse button and each real finger are separate
// pointers, so a mouse click and a finger never merge into one touch.
enum class PointerSource : uint8_t {
    Mouse,  // the left mouse button
    Touch,  // a real touch screen finger (SDL finger id)
};

enum class PointerAction : uint8_t {
    Down,    // press at the position
    Move,    // move while pressed (moves of a released pointer only update MousePosition)
    Up,      // release at the position
    Cancel,  // the system took the pointer away
};

// ---------------------------------------------------------------------------------------
// 3. Scripted touches
// ---------------------------------------------------------------------------------------

// A small script of raw pointer events by frame, for tests and demos. Frame 0 is the first
// frame sampled after `Input::PlayScript`. Builder calls read like the script itself:
//   TouchScript s;
//   s.Press(2, {100, 200}).Drag(3, 8, {100, 200}, {300, 200}).Release(10);
// Several fingers: pass a finger index (0, 1, ...) as the last argument.
class TouchScript {
  public:
    struct Step {
        int frame = 0;
        int finger = 0;  // script-local finger index
        PointerAction action = PointerAction::Move;
        Vector2 position;
    };

    TouchScript& Press(int frame, Vector2 position, int finger = 0);
    TouchScript& MoveTo(int frame, Vector2 position, int finger = 0);
    // Moves in equal steps on frames from+1 .. to, arriving at `to` on frame `toFrame`.
    TouchScript& Drag(int fromFrame, int toFrame, Vector2 from, Vector2 to, int finger = 0);
    // Releases where the finger last was.
    TouchScript& Release(int frame, int finger = 0);
    TouchScript& Cancel(int frame, int finger = 0);
    // Press, then release `holdFrames` later at the same point.
    TouchScript& Tap(int frame, Vector2 position, int holdFrames = 1, int finger = 0);

    // Text form, one step per line: "<frame> press <x> <y> [finger]", "<frame> move <x> <y>
    // [finger]", "<frame> release [finger]", "<frame> cancel [finger]"; '#' starts a comment.
    // On a bad line returns false and sets `error` to "line N: ...".
    static bool Parse(const std::string& text, TouchScript& out, std::string& error);

    const std::vector<Step>& steps() const { return steps_; }  // sorted by frame, stable
    int LastFrame() const;                                     // -1 when empty

  private:
    void Add(Step step);
    Vector2 LastPosition(int finger) const;
    std::vector<Step> steps_;
};

// ---------------------------------------------------------------------------------------
// 4. Recording and replay
// ---------------------------------------------------------------------------------------

// Outcome of starting a recording or a replay; `error` names the file and the fault.
struct InputFileResult {
    bool ok = true;
    std::string error;
    explicit operator bool() const { return ok; }
};

// ---------------------------------------------------------------------------------------
// The service (static: there is one touch screen)
// ---------------------------------------------------------------------------------------

class Input {
  public:
    // -- 1. State of this frame (valid after SampleInput until the next frame's) --
    static int TouchCount();
    // Touches in the order their fingers went down; index 0 is "the first touch".
    // An index out of range asserts in debug and returns a default Touch.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& Touches();
    // Last pointer position seen (mouse hover included), bottom-left origin.
    static Vector2 MousePosition();
    // Frames sampled since start or the last Reset.
    static uint64_t SampledFrames();

    // -- 2. Raw events from the window backend (queued until the next SampleInput) --
    static void InjectPointer(PointerSource source, int64_t pointerId, PointerAction action,
                              Vector2 position);
    static void InjectMouseDown(Vector2 position) {
        InjectPointer(PointerSource::Mouse, 0, PointerAction::Down, position);
    }
    static void InjectMouseMove(Vector2 position) {
        InjectPointer(PointerSource::Mouse, 0, PointerAction::Move, position);
    }
    static void InjectMouseUp(Vector2 position) {
        InjectPointer(PointerSource::Mouse, 0, PointerAction::Up, position);
    }
    static void InjectTouch(int64_t fingerId, PointerAction action, Vector2 position) {
        InjectPointer(PointerSource::Touch, fingerId, action, position);
    }
    // Window pixels with a top-left origin (SDL) to the bottom-left origin used here.
    static Vector2 FromTopLeft(Vector2 topLeft, int screenHeight);
    // Lifts every pointer (window lost focus): down touches end as Canceled next frame.
    static void CancelAll();

    // -- 3. Scripted touches: steps are injected at the SampleInput of their frame --
    static void PlayScript(TouchScript script);
    static bool IsScriptPlaying();

    // -- 4. Recording (--record) and replay (--replay) --
    // Writes the sampled touches of every following frame to `path` (text, flushed each
    // frame, so a killed run keeps what it recorded). The file is checked for writing now and
    // replaced at the first sampled frame. Recording to the file being replayed is refused.
    static InputFileResult StartRecording(const std::string& path);
    static void StopRecording();
    static bool IsRecording();
    // A recording keeps the screen size it was made on; a replay scales its positions to the
    // current screen, and refuses (with an error naming both sizes) a screen of another shape.
    // Reads the whole file first; a missing, unreadable or malformed file, or the file being
    // recorded, returns an error naming the file and line, and nothing is replayed. While
    // replaying, live and scripted events are ignored and each frame's touches come from the
    // file; after its last frame there are no touches and `ReplayFinished` fires once.
    static InputFileResult StartReplay(const std::string& path);
    static void StopReplay();
    static bool IsReplaying();
    static Event<>& ReplayFinished();

    // -- 5. Frame loop --
    // Samples once per frame at FrameStage::SampleInput; keep the connection while it runs.
    [[nodiscard]] static Connection Install(Engine& engine);
    // Called by Install's system; tests without an engine may call it directly.
    static void Sample();
    // Forgets touches, queued events, scripts, recording and replay (tests, scene reset).
    static void Reset();
};

}  // namespace ff
