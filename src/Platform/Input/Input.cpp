#include "Platform/Input/Input.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Input/InputFile.h"

// Sections: state, live sampling (raw events to touches), replay, recording, public calls.

namespace ff {

namespace {

struct RawEvent {
    PointerSource source;
    int64_t pointerId;
    PointerAction action;
    Vector2 position;
};

// A pressed pointer: a live touch from its Down until the frame after its Up.
struct Pointer {
    PointerSource source;
    int64_t pointerId;
    Touch touch;
    // Where the touch was when the frame began; deltaPosition is measured from here.
    Vector2 previousPosition;
};

// Lets unique_ptr own a C file, so that a reset or leaving the scope closes it.
struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};

struct InputState {
    std::vector<RawEvent> queue;
    std::vector<Pointer> pointers;  // in the order they went down
    std::vector<Touch> touches;     // this frame's view of `pointers`
    // A frame's scratch lists, kept so that a frame with touches touches no heap: events that
    // wait for the next frame, and the pointers that began or ended in this one.
    std::vector<RawEvent> deferred;
    std::vector<int64_t> edged;
    Vector2 mousePosition;
    uint64_t sampledFrames = 0;

    TouchScript script;
    size_t scriptNext = 0;
    // Value of sampledFrames when the script started; step frames count from it.
    uint64_t scriptStartFrame = 0;
    bool scriptPlaying = false;

    std::unique_ptr<std::FILE, FileCloser> recordFile;
    std::string recordPath;
    // The file is created at the first sampled frame, not at StartRecording, so that a
    // replay started right after can still refuse the same file before it is truncated.
    bool recordOpenPending = false;
    // Number of the frame to be written next, which is also the count of frames recorded so far.
    uint64_t recordFrame = 0;
    // Mouse position at the start or in the last written line; a frame without touches gets a line
    // only if the mouse differs from it.
    Vector2 recordedMouse;
    int recordWidth = 0, recordHeight = 0;  // the screen size written in the header

    internal::Recording replay;
    std::string replayPath;
    // Index into replay.frames of the next line to play, while replayFrame counts the frames
    // themselves.
    size_t replayNext = 0;
    uint64_t replayFrame = 0;
    bool replaying = false;
    Event<> replayFinished;

    InputState() {
        // Room for a busy frame of several fingers from the start, so that even the first
        // touch of a run needs no allocation.
        constexpr size_t kEvents = 64, kFingers = 10;
        queue.reserve(kEvents);
        deferred.reserve(kEvents);
        edged.reserve(kFingers);
        pointers.reserve(kFingers);
        touches.reserve(kFingers);
    }
    ~InputState() { CloseRecording(); }

    // Truncates the file and writes the header with the current screen size. The pending flag is
    // cleared first, so a failure is reported once and not tried again on the next frame.
    bool OpenRecording() {
        recordOpenPending = false;
        recordFile.reset(std::fopen(recordPath.c_str(), "wb"));
        recordWidth = Screen::Width();
        recordHeight = Screen::Height();
        std::string header = internal::FormatHeader(recordWidth, recordHeight);
        if (!recordFile ||
            std::fwrite(header.data(), 1, header.size(), recordFile.get()) != header.size() ||
            std::fflush(recordFile.get()) != 0) {
            Debug::LogError("Input recording: cannot write '" + recordPath +
                            "'; nothing is recorded (check the folder and free space)");
            recordFile.reset();
            return false;
        }
        return true;
    }

    // Ends the recording with the frame count and closes the file. Does nothing when no recording
    // runs, so callers need no check of their own.
    void CloseRecording() {
        if (recordOpenPending) OpenRecording();  // a run of no frames still leaves a file
        if (!recordFile) return;
        std::string end = internal::FormatEnd(recordFrame);
        std::fwrite(end.data(), 1, end.size(), recordFile.get());
        recordFile.reset();
    }
};

InputState& State() {
    static InputState state;
    return state;
}

// Two names of one file (relative and absolute, through links) count as the same.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec)) return true;
    // equivalent() gives false with an error when a file does not exist yet, so the resolved paths
    // are compared instead; weakly_canonical accepts a path whose last parts are missing.
    auto ca = std::filesystem::weakly_canonical(a, ec);
    auto cb = std::filesystem::weakly_canonical(b, ec);
    return !ec && ca == cb;
}

// Both fields must match, because the mouse and a finger can have the same id, such as 0.
bool SamePointer(const Pointer& p, const RawEvent& e) {
    return p.source == e.source && p.pointerId == e.pointerId;
}

// Ids are reused: with 0 and 2 taken the result is 1. A touch that ended in this frame still holds
// its id, because it stays in `pointers` until the next live sample.
int LowestFreeFingerId(const std::vector<Pointer>& pointers) {
    for (int id = 0;; ++id) {
        bool used = std::any_of(pointers.begin(), pointers.end(),
                                [id](const Pointer& p) { return p.touch.fingerId == id; });
        if (!used) return id;
    }
}

bool IsFinal(TouchPhase phase) {
    return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}

// Feeds the script steps due this frame into the raw queue.
void InjectScriptSteps(InputState& s) {
    if (!s.scriptPlaying) return;
    // A script started when sampledFrames was 10 gets its frame 2 steps at frame 12. The loop uses
    // `<=` so that steps whose frame passed during a replay are still injected, in order.
    uint64_t scriptFrame = s.sampledFrames - s.scriptStartFrame;
    const auto& steps = s.script.steps();
    while (s.scriptNext < steps.size() &&
           static_cast<uint64_t>(steps[s.scriptNext].frame) <= scriptFrame) {
        // Finger 0 becomes id -1 and finger 1 becomes -2, which keeps them apart from real fingers
        // with ids of zero or more.
        const TouchScript::Step& step = steps[s.scriptNext++];
        // Script fingers are their own pointers so that they never merge with the mouse.
        s.queue.push_back({PointerSource::Touch, -1 - step.finger, step.action, step.position});
    }
    // Playing ends once the last step is queued, which can be a frame before its touch ends.
    if (s.scriptNext >= steps.size()) s.scriptPlaying = false;
}

// Applies one raw event; returns false when it must wait for the next frame because its
// pointer already began or ended in this one (so that no phase goes unseen).
bool ApplyEvent(InputState& s, const RawEvent& e, std::vector<int64_t>& edged) {
    // Packs source and id into one number: mouse 0 gives 1, finger 0 gives 0, and script finger 0
    // (id -1) gives -2.
    auto key = [&](const RawEvent& ev) {
        return ev.pointerId * 2 + (ev.source == PointerSource::Mouse ? 1 : 0);
    };
    // Later events of the same pointer wait too, moves included, which keeps their order. Down,
    // Move and Up in one batch give Began now; in the next frame Move and Up both apply and give
    // Ended.
    if (std::find(edged.begin(), edged.end(), key(e)) != edged.end()) return false;
    auto it = std::find_if(s.pointers.begin(), s.pointers.end(),
                           [&](const Pointer& p) { return SamePointer(p, e); });
    bool down = it != s.pointers.end() && !IsFinal(it->touch.phase);
    if (it != s.pointers.end() && IsFinal(it->touch.phase)) return false;  // lifted this frame
    // Set before looking at the action, so hover moves and fingers update it too, but an event
    // that has to wait does not.
    s.mousePosition = e.position;
    switch (e.action) {
        case PointerAction::Down:
            if (down) {  // a repeated press of a held pointer is a move
                it->touch.position = e.position;
                return true;
            }
            // push_back can move the vector's storage, so `it` must not be used after this.
            s.pointers.push_back(
                {e.source, e.pointerId,
                 Touch{LowestFreeFingerId(s.pointers), e.position, {}, TouchPhase::Began},
                 e.position});
            edged.push_back(key(e));
            return true;
        case PointerAction::Move:
            if (down) it->touch.position = e.position;
            return true;
        case PointerAction::Up:
        case PointerAction::Cancel:
            if (!down) return true;  // release without a press: nothing to end
            it->touch.position = e.position;
            it->touch.phase =
                e.action == PointerAction::Up ? TouchPhase::Ended : TouchPhase::Canceled;
            edged.push_back(key(e));
            return true;
    }
    return true;
}

void SampleLive(InputState& s) {
    // Touches that ended last frame are gone now.
    std::erase_if(s.pointers, [](const Pointer& p) { return IsFinal(p.touch.phase); });
    for (Pointer& p : s.pointers) {
        p.previousPosition = p.touch.position;
        p.touch.phase = TouchPhase::Stationary;  // refined below
    }
    InjectScriptSteps(s);

    s.deferred.clear();
    s.edged.clear();
    for (const RawEvent& e : s.queue)
        if (!ApplyEvent(s, e, s.edged)) s.deferred.push_back(e);
    std::swap(s.queue, s.deferred);

    s.touches.clear();
    for (Pointer& p : s.pointers) {
        if (p.touch.phase == TouchPhase::Began) {
            p.touch.deltaPosition = {};
        } else {
            p.touch.deltaPosition = p.touch.position - p.previousPosition;
            if (p.touch.phase == TouchPhase::Stationary && p.touch.deltaPosition != Vector2{})
                p.touch.phase = TouchPhase::Moved;
        }
        s.touches.push_back(p.touch);
    }
}

// Scale that takes pixels of a `fromW` x `fromH` screen to the current one (1 when equal, so a
// replay on the recorded size is exact to the bit).
Vector2 ScaleFrom(int fromW, int fromH) {
    // An unknown recorded size (0, from format 1) also ends here and leaves positions as they are.
    if (fromW <= 0 || fromH <= 0 || Screen::Width() <= 0 || Screen::Height() <= 0) return {1, 1};
    return {static_cast<float>(Screen::Width()) / static_cast<float>(fromW),
            static_cast<float>(Screen::Height()) / static_cast<float>(fromH)};
}

// Only multiplies and adds no offset, so it is right for deltas as well as for positions.
Vector2 Scaled(Vector2 point, Vector2 scale) {
    if (scale == Vector2{1, 1}) return point;
    return {point.x * scale.x, point.y * scale.y};
}

// Plays one recorded frame into `touches`, scaled to the current screen, and ends the replay after
// the last one.
void SampleReplay(InputState& s) {
    // Cleared on each replayed frame, so that live events and presses from before do not come back
    // when the replay ends.
    s.queue.clear();
    s.pointers.clear();
    s.touches.clear();
    const auto& frames = s.replay.frames;
    // Frames without a line have no touches and keep the mouse where it was: with lines for 0 and
    // 5, frames 1 to 4 are empty. Line numbers strictly increase, so one comparison per frame is
    // enough.
    if (s.replayNext < frames.size() && frames[s.replayNext].frame == s.replayFrame) {
        Vector2 scale = ScaleFrom(s.replay.screenWidth, s.replay.screenHeight);
        s.mousePosition = Scaled(frames[s.replayNext].mouse, scale);
        s.touches = frames[s.replayNext].touches;
        for (Touch& touch : s.touches) {
            touch.position = Scaled(touch.position, scale);
            touch.deltaPosition = Scaled(touch.deltaPosition, scale);
        }
        ++s.replayNext;
    }
    ++s.replayFrame;
    // With a frameCount of 3, frames 0, 1 and 2 play and the third call ends the replay. A
    // recording of 0 frames still takes one empty frame.
    if (s.replayFrame >= s.replay.frameCount) {
        // Cleared before the event fires, so a handler sees IsReplaying() as false and can start
        // another replay without this line undoing it.
        s.replaying = false;
        Debug::Log("Input replay finished after " + std::to_string(s.replayFrame) + " frames");
        s.replayFinished.Invoke();
    }
}

// Called after either kind of sampling, so a replay can be recorded as well.
void WriteRecordedFrame(InputState& s) {
    if (s.recordOpenPending && !s.OpenRecording()) return;
    if (!s.recordFile) return;
    if (!s.touches.empty() || s.mousePosition != s.recordedMouse) {
        // A window resized while recording: keep every line in the header's pixels.
        Vector2 scale = ScaleFrom(s.recordWidth, s.recordHeight);
        // The scale goes from header pixels to the current screen, so its reciprocal leads back:
        // with a 1280x720 header and a 2560x1440 window, x 300 is written as 150.
        Vector2 toHeader{1 / scale.x, 1 / scale.y};
        internal::RecordedFrame frame{s.recordFrame, Scaled(s.mousePosition, toHeader), s.touches};
        for (Touch& touch : frame.touches) {
            touch.position = Scaled(touch.position, toHeader);
            touch.deltaPosition = Scaled(touch.deltaPosition, toHeader);
        }
        std::string line = internal::FormatFrame(frame);
        if (std::fwrite(line.data(), 1, line.size(), s.recordFile.get()) != line.size() ||
            std::fflush(s.recordFile.get()) != 0) {
            Debug::LogError("Input recording to '" + s.recordPath +
                            "' failed while writing frame " + std::to_string(s.recordFrame) +
                            "; recording stopped (check free disk space)");
            // The file is closed without an end line, and IsRecording() turns false.
            s.recordFile.reset();
            return;
        }
        s.recordedMouse = s.mousePosition;
    }
    // Frames without a line count too; the gaps in the numbers are how a replay keeps its timing.
    ++s.recordFrame;
}

}  // namespace

const char* TouchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "Began";
        case TouchPhase::Moved:
            return "Moved";
        case TouchPhase::Stationary:
            return "Stationary";
        case TouchPhase::Ended:
            return "Ended";
        case TouchPhase::Canceled:
            return "Canceled";
    }
    return "?";
}

int Input::TouchCount() {
    return static_cast<int>(State().touches.size());
}

Touch Input::GetTouch(int index) {
    const auto& touches = State().touches;
    assert(index >= 0 && index < static_cast<int>(touches.size()) &&
           "Input::GetTouch: index out of range; check Input::TouchCount() first");
    if (index < 0 || index >= static_cast<int>(touches.size())) return {};
    return touches[index];
}

// The reference is to the shared list, which the next Sample refills; copy a touch to keep it
// longer.
const std::vector<Touch>& Input::Touches() {
    return State().touches;
}
Vector2 Input::MousePosition() {
    return State().mousePosition;
}
uint64_t Input::SampledFrames() {
    return State().sampledFrames;
}

void Input::InjectPointer(PointerSource source, int64_t pointerId, PointerAction action,
                          Vector2 position) {
    State().queue.push_back({source, pointerId, action, position});
}

// On a screen 720 high, y 700 from the top becomes 20 from the bottom.
Vector2 Input::FromTopLeft(Vector2 topLeft, int screenHeight) {
    return {topLeft.x, static_cast<float>(screenHeight) - topLeft.y};
}

// Queues the cancels at each touch's last position instead of ending the touches here, so
// `touches` stays the same for the rest of the frame.
void Input::CancelAll() {
    InputState& s = State();
    for (const Pointer& p : s.pointers)
        if (!IsFinal(p.touch.phase))
            s.queue.push_back({p.source, p.pointerId, PointerAction::Cancel, p.touch.position});
}

// Replaces a script that is still running. An empty script does not count as playing.
void Input::PlayScript(TouchScript script) {
    InputState& s = State();
    s.script = std::move(script);
    s.scriptNext = 0;
    s.scriptStartFrame = s.sampledFrames;
    s.scriptPlaying = !s.script.steps().empty();
}

bool Input::IsScriptPlaying() {
    return State().scriptPlaying;
}

namespace {

// Scaling maps a recording onto a screen of the same shape; on another shape the layout
// (anchored to edges, scaled to the shorter side) moves differently and taps would miss.
std::string UnmappableShape(const internal::Recording& recording) {
    // An empty result means the recording can be mapped; that includes one of unknown size, which
    // has no shape to compare.
    if (recording.screenWidth <= 0 || Screen::Width() <= 0 || Screen::Height() <= 0) return {};
    double recorded = static_cast<double>(recording.screenWidth) / recording.screenHeight;
    double current = static_cast<double>(Screen::Width()) / Screen::Height();
    // One percent of slack lets near equal shapes pass: 1366x768 against 1920x1080 differs by
    // about 0.05 percent, while 4:3 against 16:9 is refused.
    if (std::abs(recorded / current - 1.0) <= 0.01) return {};
    return "was recorded on a " + std::to_string(recording.screenWidth) + "x" +
           std::to_string(recording.screenHeight) + " screen and cannot be mapped onto this " +
           std::to_string(Screen::Width()) + "x" + std::to_string(Screen::Height()) +
           " one (another shape); replay it on a screen of the recorded shape";
}

}  // namespace

InputFileResult Input::StartRecording(const std::string& path) {
    InputState& s = State();
    // Finishes an earlier recording first, even if the new one is then refused.
    s.CloseRecording();
    if (s.replaying && SameFile(path, s.replayPath))
        return {false, "cannot record input to '" + path +
                           "': it is the file being replayed (it would be overwritten)"};
    // Append mode proves the file can be written without truncating it yet.
    std::unique_ptr<std::FILE, FileCloser> probe(std::fopen(path.c_str(), "ab"));
    if (!probe)
        return {false, "cannot open input recording '" + path + "' for writing (check the folder)"};
    probe.reset();
    s.recordPath = path;
    s.recordOpenPending = true;
    s.recordFrame = 0;
    // A mouse that rests where it is now needs no line until it moves.
    s.recordedMouse = s.mousePosition;
    Debug::Log("Recording input to '" + path + "'");
    return {};
}

void Input::StopRecording() {
    State().CloseRecording();
}
// A recording waiting for its first frame counts as running, so StartReplay can refuse its file
// before it is truncated.
bool Input::IsRecording() {
    return State().recordFile != nullptr || State().recordOpenPending;
}

InputFileResult Input::StartReplay(const std::string& path) {
    if (Input::IsRecording() && SameFile(path, State().recordPath))
        return {false, "cannot replay input from '" + path +
                           "': it is also the file being recorded; give --record another file"};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {false, "cannot open input replay '" + path + "' (missing or unreadable)"};
    std::ostringstream text;
    text << in.rdbuf();
    internal::Recording recording;
    std::string error;
    if (!internal::ParseRecording(text.str(), recording, error))
        return {false, "input replay '" + path + "' is not a valid recording: " + error};
    if (std::string shape = UnmappableShape(recording); !shape.empty())
        return {false, "input replay '" + path + "' " + shape};
    if (recording.screenWidth == 0)
        Debug::LogWarning("Input replay '" + path +
                          "' is an older recording without its screen size; replaying it as if "
                          "made on this " +
                          std::to_string(Screen::Width()) + "x" + std::to_string(Screen::Height()) +
                          " screen (record it again to replay it anywhere)");
    if (!recording.complete)
        Debug::LogWarning("Input replay '" + path +
                          "' has no end line (the recording was cut "
                          "short); replaying its " +
                          std::to_string(recording.frameCount) + " frames");
    // The state changes only from here on, after all checks, so a refused file leaves a running
    // replay or script as it was.
    InputState& s = State();
    s.replay = std::move(recording);
    s.replayPath = path;
    s.replayNext = 0;
    s.replayFrame = 0;
    s.replaying = true;
    // The script is dropped, not paused; it does not go on after the replay.
    s.scriptPlaying = false;
    Debug::Log("Replaying input from '" + path + "'");
    return {};
}

// Does not fire ReplayFinished, unlike a replay that reaches its end. The next Sample is live
// again.
void Input::StopReplay() {
    State().replaying = false;
}
bool Input::IsReplaying() {
    return State().replaying;
}
Event<>& Input::ReplayFinished() {
    return State().replayFinished;
}

Connection Input::Install(Engine& engine) {
    return engine.AddSystem(FrameStage::SampleInput, [] { Input::Sample(); });
}

void Input::Sample() {
    InputState& s = State();
    if (s.replaying)
        SampleReplay(s);
    else
        SampleLive(s);
    // Must follow the sampling, because it writes the touches just produced.
    WriteRecordedFrame(s);
    ++s.sampledFrames;
}

// Closes the recording first, so its file gets its end line. Subscribers of ReplayFinished stay
// connected, and the event does not fire for a replay dropped here.
void Input::Reset() {
    InputState& s = State();
    s.CloseRecording();
    s.queue.clear();
    s.pointers.clear();
    s.touches.clear();
    s.mousePosition = {};
    s.sampledFrames = 0;
    s.script = {};
    s.scriptNext = 0;
    s.scriptPlaying = false;
    s.replay = {};
    s.replaying = false;
}

}  // namespace ff
