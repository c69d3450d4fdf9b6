/*
 * Checks that input recorded to a file plays back as the same touches, and that unusable files are
 * refused with a message. The strongest check runs a small physics scene twice, once recording a
 * script and once replaying the file, and compares digests of the outcome. Other tests sample by
 * hand, without an engine, or write recording text directly to reach the error paths. Input and
 * Screen are static state, so tests reset the input and remove their temporary files.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "Platform/Engine/Engine.h"
#include "Platform/Input/Input.h"
#include "Platform/Physics/Physics.h"

namespace ff {
namespace {

// The folder is shared with other programs, hence the prefix. Tests pass different names so that
// they do not touch each other's files.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("ff_input_" + name)).string();
}

// Game logic that reacts to touches and to the random source: a new touch drops a ball at a
// random spot near the finger, a moving touch pushes every ball by a random share of the move.
class BallDropper : public Component {
  protected:
    void Update() override {
        for (const Touch& t : Input::Touches()) {
            if (t.phase == TouchPhase::Began) {
                GameObject* ball = GameObject::Create("ball");
                // x is scaled down by 100: a touch at x = 400 drops the ball between about 3 and
                // 5. Each new touch draws twice from the random source, so an extra or missing
                // touch shifts all later draws.
                ball->transform().SetPosition({t.position.x / 100 + Random::Range(-1.0f, 1.0f),
                                               5.0f + Random::Range(0, 3), 0});
                ball->AddComponent<SphereCollider>(SphereColliderDef{.radius = 0.3f});
                balls_.push_back(ball->AddComponent<RigidBody>());
            } else if (t.phase == TouchPhase::Moved) {
                // One draw per ball for each moving touch, so the number of draws depends on how
                // many balls exist by then.
                for (RigidBody* b : balls_)
                    b->AddForce({t.deltaPosition.x * Random::Value(), 0, 0}, ForceMode::Impulse);
            }
        }
    }

  public:
    // Kept in creation order, which is also the order in which RunScene digests them.
    std::vector<RigidBody*> balls_;
};

// Runs the scene for `frames` frames and returns a digest of everything that could differ.
uint64_t RunScene(int frames, const std::function<void()>& beforeFirstFrame) {
    Input::Reset();
    // The fixed seed makes runs comparable: with equal touches, the random draws must be equal
    // too.
    Engine engine(EngineConfig{.seed = 1234});
    auto input = Input::Install(engine);
    auto physics = Physics::Install(engine);
    GameObject* floor = GameObject::Create("floor");
    floor->AddComponent<BoxCollider>(BoxColliderDef{.size = {40, 1, 4}});
    auto* dropper = GameObject::Create("dropper")->AddComponent<BallDropper>();
    // Runs once the scene stands but before any frame, so a recording, script or replay started
    // here covers the run from its first frame.
    beforeFirstFrame();
    engine.RunFrames(frames);
    uint64_t digest = 1469598103934665603ull;
    // Folds in one byte at a time, xor then multiply, so the order of the data matters as well as
    // its content. The unsigned product simply wraps around.
    auto mix = [&](const void* data, size_t size) {
        auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) digest = (digest ^ bytes[i]) * 1099511628211ull;
    };
    for (RigidBody* b : dropper->balls_) {
        Vector3 p = b->transform().position();
        Quaternion q = b->transform().rotation();
        // Raw bytes are compared, not rounded values: a difference in the last bit of one
        // coordinate changes the digest.
        mix(&p, sizeof p);
        mix(&q, sizeof q);
    }
    size_t count = dropper->balls_.size();
    mix(&count, sizeof count);
    // Drawing a number moves the stream on, which does no harm after the last frame. It exposes a
    // run that used a different number of draws even if its balls ended up alike.
    uint64_t next = Random::NextU64();  // where the random stream stands
    mix(&next, sizeof next);
    Input::Reset();
    return digest;
}

TEST(ReplayTest, ReplayRepeatsTheRecordedRunExactly) {
    std::string path = TempPath("replay.txt");
    uint64_t recorded = RunScene(150, [&] {
        // A failed ASSERT leaves only this lambda; RunScene still runs its frames and the test is
        // marked as failed.
        ASSERT_TRUE(Input::StartRecording(path));
        TouchScript script;
        // From frame 62 to 90 two fingers are down at once. The last event is on frame 95 of 150,
        // which leaves 55 frames for a small difference to grow in the physics.
        script.Press(3, {100, 300})
            .Drag(3, 20, {100, 300}, {400, 250})
            .Release(25)
            .Tap(40, {700, 100}, 2)
            .Press(60, {200, 200})
            .Press(62, {900, 900}, 1)  // a second finger
            .Drag(62, 80, {200, 200}, {50, 220})
            .Release(90)
            .Release(95, 1);
        Input::PlayScript(script);
    });
    uint64_t replayed = RunScene(150, [&] {
        InputFileResult started = Input::StartReplay(path);
        ASSERT_TRUE(started) << started.error;
        // Live input during a replay must not leak in.
        Input::InjectMouseDown({500, 500});
    });
    // Same seed and scene without any touch, so no ball is dropped. Without this run, a digest
    // that ignored the input would pass the comparison of the other two.
    uint64_t untouched = RunScene(150, [] {});
    EXPECT_EQ(replayed, recorded);
    EXPECT_NE(untouched, recorded) << "the digest must depend on the touches";
    std::filesystem::remove(path);
}

TEST(ReplayTest, ReplayFinishesOnceAtTheEndOfTheRecording) {
    std::string path = TempPath("short.txt");
    Input::Reset();
    ASSERT_TRUE(Input::StartRecording(path));
    Input::InjectMouseDown({1.1f, 2.2f});
    Input::Sample();
    // 1.0f / 3 has no short decimal form, so writing it with too few digits would fail the exact
    // comparison after the replay.
    Input::InjectMouseMove({1.0f / 3, 2.2f});  // floats must come back bit for bit
    Input::Sample();
    Input::Sample();
    Input::StopRecording();
    // Copied before the reset below, this holds the third recorded frame, where the mouse is held
    // still.
    std::vector<Touch> live = Input::Touches();

    Input::Reset();
    int finished = 0;
    auto connection = Input::ReplayFinished().Subscribe([&] { ++finished; });
    ASSERT_TRUE(Input::StartReplay(path));
    Input::Sample();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Input::Sample();
    EXPECT_EQ(Input::GetTouch(0).position.x, 1.0f / 3);
    // The third sample is the last recorded frame. It still delivers its touch, and by the time it
    // returns the replay is over and the event has fired once.
    Input::Sample();
    EXPECT_EQ(Input::Touches(), live);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(Input::IsReplaying());
    // The recording ended with the mouse still down, yet this up gives no Ended touch: the count
    // is 0 at once, so the replayed touch does not carry over into live input.
    Input::InjectMouseUp({0, 0});  // live input is back after the replay
    Input::Sample();
    EXPECT_EQ(Input::TouchCount(), 0);
    Input::Reset();
    std::filesystem::remove(path);
}

TEST(ReplayTest, BadFilesAreRefusedWithTheirFault) {
    struct Case {
        const char* what;
        const char* content;  // null: no file at all
        const char* expected;
    };
    // Header version 1 has no screen size, while version 2 must be followed by width and height,
    // both checked before any frame is read.
    const Case cases[] = {
        {"missing", nullptr, "cannot open"},
        {"empty", "", "line 1: expected the header"},
        {"wrong header", "some-other-format 1\n", "line 1: expected the header"},
        {"bad phase", "figforge-input 1\n0 0 0 1 0 1 2 0 0 X\nend 1\n", "line 2: touch 0"},
        {"frames out of order", "figforge-input 1\n5 0 0 0\n3 0 0 0\n", "line 3: frame numbers"},
        {"bad float", "figforge-input 1\n0 1.5.5 0 0\n", "line 2: expected the mouse"},
        {"text after end", "figforge-input 1\nend 3\n4 0 0 0\n", "line 3: text after the end"},
        {"size missing", "figforge-input 2\nend 1\n", "line 1: expected the header"},
        {"size zero", "figforge-input 2 0 960\nend 1\n", "line 1: the recorded screen size"},
        {"another shape", "figforge-input 2 1000 1000\nend 1\n", "1000x1000 screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Input::Reset();
        std::string path = TempPath("bad.txt");
        // Removes what an earlier run may have left, or the "missing" case would find a file.
        std::filesystem::remove(path);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // StartReplay opens the file. An empty string still creates a file, unlike null.
        if (c.content) std::ofstream(path) << c.content;
        InputFileResult result = Input::StartReplay(path);
        EXPECT_FALSE(result);
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(path), std::string::npos) << "the error names the file";
        EXPECT_FALSE(Input::IsReplaying());
        std::filesystem::remove(path);
    }
    // The folder does not exist, so the file cannot be created, and the failed start must not
    // leave the recorder switched on.
    EXPECT_FALSE(Input::StartRecording("/nonexistent-folder/x/rec.txt"));
    EXPECT_FALSE(Input::IsRecording());
}

TEST(ReplayTest, RecordingAndReplayingOneFileIsRefusedAndKeepsTheFile) {
    std::string path = TempPath("same.txt");
    const std::string original = "figforge-input 1\n0 5 5 1 0 5 5 0 0 B\nend 2\n";
    auto contents = [&] {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (bool recordFirst : {true, false}) {
        SCOPED_TRACE(recordFirst ? "record, then replay" : "replay, then record");
        // Ends the recording or replay of the previous pass before the file is written afresh.
        Input::Reset();
        std::ofstream(path) << original;
        // Same file, different spelling: comparing the two path strings would not notice the
        // clash.
        std::string relative = std::filesystem::relative(path).string();  // another name for it
        InputFileResult first =
            recordFirst ? Input::StartRecording(path) : Input::StartReplay(path);
        ASSERT_TRUE(first) << first.error;
        InputFileResult second =
            recordFirst ? Input::StartReplay(relative) : Input::StartRecording(relative);
        EXPECT_FALSE(second);
        EXPECT_NE(second.error.find("replay"), std::string::npos) << second.error;
        // In the first pass a recording has already been accepted at this point, so StartRecording
        // must not empty the file before the first frame is sampled.
        EXPECT_EQ(contents(), original) << "nothing may be lost before the run starts";
    }
    Input::Reset();
    std::filesystem::remove(path);
}

// A recording made in the 540x960 window replays headless at 1080x1920 and hits the same
// places; on a screen of another shape it is refused instead of missing every button.
TEST(ReplayTest, ARecordingReplaysOnAScreenOfAnotherSizeAtTheSamePlaces) {
    std::string path = TempPath("sized.txt");
    Input::Reset();
    // The size is set before recording because the replay is scaled from the size stored in the
    // file.
    Screen::SetSize(540, 960);
    ASSERT_TRUE(Input::StartRecording(path));
    Input::InjectMouseDown({135, 240});
    Input::Sample();
    Input::InjectMouseMove({270, 480});
    Input::Sample();
    Input::InjectMouseUp({270, 480});
    Input::Sample();
    Input::StopRecording();

    struct Case {
        int width, height;
        std::vector<Vector2> expected;  // position of finger 0 in each frame; empty = refused
    };
    // Twice the width and height doubles each position: (135, 240), a quarter of the way across
    // and down, becomes (270, 480). 1000x1000 has other proportions than 540x960, so no single
    // scale fits.
    const Case cases[] = {
        {540, 960, {{135, 240}, {270, 480}, {270, 480}}},
        {1080, 1920, {{270, 480}, {540, 960}, {540, 960}}},
        {1000, 1000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Input::Reset();
        Screen::SetSize(c.width, c.height);
        InputFileResult result = Input::StartReplay(path);
        if (c.expected.empty()) {
            EXPECT_FALSE(result);
            EXPECT_NE(result.error.find("540x960"), std::string::npos) << result.error;
            EXPECT_NE(result.error.find("1000x1000"), std::string::npos) << result.error;
            continue;
        }
        ASSERT_TRUE(result) << result.error;
        // One sample per recorded frame. The third is the release, which still counts as a touch,
        // in phase Ended.
        for (const Vector2& expected : c.expected) {
            Input::Sample();
            ASSERT_EQ(Input::TouchCount(), 1);
            EXPECT_EQ(Input::GetTouch(0).position, expected);
        }
        EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    }
    // Input::Reset is not relied on for the screen size, so it is set explicitly for the tests
    // that follow.
    Screen::SetSize(1080, 1920);
    Input::Reset();
    std::filesystem::remove(path);
}

TEST(ReplayTest, RecordingCutShortStillReplays) {
    std::string path = TempPath("cut.txt");
    // Two frames and no end line, as when a recording stops abruptly.
    std::ofstream(path) << "figforge-input 1\n0 5 5 1 0 5 5 0 0 B\n1 5 5 1 0 5 5 0 0 S\n";
    Input::Reset();
    ASSERT_TRUE(Input::StartReplay(path));
    Input::Sample();
    Input::Sample();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    // Running out of frames ends the replay just as an end line would.
    EXPECT_FALSE(Input::IsReplaying());
    Input::Reset();
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace ff
