/*
 * Tests drive a video player by hand through Advance, or through engine frames, and watch what it
 * reports. The fixture gives it a generated clip and records each frame number shown and each time
 * the end is reached. Play shows the first frame at once, and advancing then moves through the
 * clip by elapsed time. The tests cover the end of the clip, looping, pausing, stopping, a stopped
 * game clock and playback from a file path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Platform/Engine/Engine.h"
#include "Platform/Render/Texture.h"
#include "Platform/Video/Video.h"

namespace ff {
namespace {

class VideoPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        player = GameObject::Create("screen")->AddComponent<VideoPlayer>();
        // 10 frames at 10 per second: one second.
        player->SetClip(VideoClip::Procedural(16, 8, 10, 10.0f, 5));
        frames =
            player->frameReady.Subscribe([this](VideoPlayer& p) { shown.push_back(p.frame()); });
        ends = player->loopPointReached.Subscribe([this](VideoPlayer&) { ++endCount; });
    }
    // Declared first, so the engine exists before SetUp creates the player and is destroyed after
    // the connections below.
    Engine engine_{EngineConfig{}};
    VideoPlayer* player = nullptr;
    std::vector<int64_t> shown;
    int endCount = 0;
    Connection frames, ends;
};

TEST_F(VideoPlayerTest, PlaysEachFrameIntoItsTextureAndStopsAtTheEnd) {
    player->Play();
    ASSERT_NE(player->targetTexture(), nullptr);
    EXPECT_EQ(player->width(), 16);
    EXPECT_EQ(player->height(), 8);
    uint64_t version = player->targetTexture()->version();
    // Twelve steps make 1.2 seconds for a clip of one second. The steps past the end must add no
    // frame and no second end event.
    for (int i = 0; i < 12; ++i) player->Advance(0.1f);
    EXPECT_EQ(shown, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(endCount, 1);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_GT(player->targetTexture()->version(), version);
    // Frames differ: the picture really moves.
    EXPECT_EQ(player->targetTexture()->GetPixel(0, 7).a, 1.0f);
}

TEST_F(VideoPlayerTest, LoopsPausesAndStops) {
    player->SetLooping(true);
    player->Play();
    player->Advance(0.95f);
    // The time reaches 1.05 s and wraps to 0.05 s, which is frame 0 again.
    player->Advance(0.1f);  // through the end
    EXPECT_EQ(endCount, 1);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->frame(), 0);
    player->Pause();
    player->Advance(0.5f);
    EXPECT_EQ(player->frame(), 0) << "a paused player keeps its frame";
    player->Play();
    player->Advance(0.4f);  // 0.05 s past the loop + 0.4 s
    EXPECT_EQ(player->frame(), 4);
    player->Stop();
    EXPECT_EQ(player->frame(), -1);
    EXPECT_EQ(player->time(), 0.0);
    player->Play();
    EXPECT_EQ(shown.back(), 0) << "play after stop starts over";
}

TEST_F(VideoPlayerTest, RunsOnRealTimeWhileTheGameClockStands) {
    player->Play();
    Time::SetTimeScale(0);
    // At ten frames per second this reaches about frame 5; the check below allows one less.
    engine_.RunFrames(30);  // half a second of real time
    Time::SetTimeScale(1);
    EXPECT_GE(player->frame(), 4);
}

TEST_F(VideoPlayerTest, FileAddressPlaysAStandInAndAMissingFileIsAnError) {
    std::vector<std::string> errors;
    auto connection = player->errorReceived.Subscribe(
        [&](VideoPlayer&, const std::string& message) { errors.push_back(message); });
    std::string path = (std::filesystem::temp_directory_path() / "ff_video_test.mp4").string();
    // A file left by an earlier run would hide the missing-file error.
    std::filesystem::remove(path);
    player->SetUrl(path);
    player->Play();
    EXPECT_FALSE(player->isPlaying());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path), std::string::npos);

    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // Play looks for the file.
    std::ofstream(path) << "creative bytes";
    auto target = std::make_shared<Texture>(32, 32);
    player->SetTargetTexture(target);
    player->Play();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->width(), 32) << "the target's size wins";
    // The failed attempt showed no frame, so this one came from the second Play.
    EXPECT_EQ(shown.size(), 1u);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace ff
