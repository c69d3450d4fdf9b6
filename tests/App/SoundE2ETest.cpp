// The game's sound end to end: the real program headless, whose mixer runs on the engine's
// clock with no device, read block by block as the frames mix them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "App/Autoplay.h"
#include "App/Program.h"
#include "App/Scene/SoundSwitch.h"
#include "Consent/SettingsStoreConsentStatusData.h"
#include "Game/Fenmoor/InGameAdsManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Meta/SoundManager.h"
#include "Kit/Velkit.h"
#include "Platform/Android/Android.h"
#include "Platform/Audio/Audio.h"
#include "Platform/Sdk/GameAnalytics.h"
#include "Platform/Sdk/TestAdOverlay.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"
#include "Platform/UI/UI.h"
#include "Support/PastTheTutorial.h"

namespace {

namespace fs = std::filesystem;

bool Silent(std::span<const int16_t> block) {
    return std::all_of(block.begin(), block.end(), [](int16_t s) { return s == 0; });
}

class SoundE2ETest : public ::testing::Test {
  protected:
    void SetUp() override {
        data_ = fs::temp_directory_path() /
                ("ff_sound_e2e_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data_);
        fs::create_directories(data_);
    }
    void TearDown() override {
        program_.reset();
        ff::SceneManager::Reset();
        ff::Settings::UseBackend(nullptr);
        ff::android::Java::SetBridge(nullptr);
        ff::Audio::Reset();
        std::error_code ignored;
        fs::remove_all(data_, ignored);
    }

    // Starts the program on the settings file of the data folder, as a player's start does.
    void Launch() {
        ff::Directories::Configure(data_.string());
        ff::Settings::UseBackend(nullptr);
        std::string error;
        auto store = ff::OpenSqliteSettings(ff::Settings::SettingsFilePath(), &error);
        ASSERT_TRUE(store) << error;
        ff::Settings::UseBackend(std::move(store));
        test_support::MarkTutorialDone();
        // Consent given before, so that no privacy popup holds the sound at the start.
        using Orvane::ConsentType;
        for (ConsentType type :
             {ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling,
              ConsentType::Over16YearsOld, ConsentType::AdvertisingIdentifier})
            ff::Settings::SetInt(Orvane::SettingsStoreConsentStatusData::StatusKey(type), 1);
        ff::Settings::SetInt("VELKIT_FIRST_SESSION", 0);
        ff::sdk::GameAnalytics::Install(nullptr);
        ff::android::Java::SetBridge(nullptr);
        ff::SceneManager::Reset();
        ff::app::ProgramOptions options;
        options.seed = 5;
        program_ = ff::app::Program::Start(options, error);
        ASSERT_TRUE(program_) << error;
        ASSERT_FALSE(ff::Audio::IsPaused());
        Run(30);  // the scene up and its music started
    }
    void Restart() {
        program_.reset();
        Launch();
    }
    void Run(int frames) { program_->engine().RunFrames(frames); }
    ff::AudioMixer& Mixer() { return ff::AudioMixer::Main(); }
    const ff::SoundClip& Clip(const std::string& name) {
        const ff::SoundClip* clip = Mixer().Clip(Mixer().FindClip(name));
        EXPECT_NE(clip, nullptr) << name;
        static const ff::SoundClip none;
        return clip ? *clip : none;
    }
    // True when any block of the next `frames` frames holds a sound.
    bool HeardOver(int frames) {
        bool heard = false;
        for (int i = 0; i < frames; ++i) {
            program_->engine().Step();
            heard = heard || !Silent(Mixer().LastMix());
        }
        return heard;
    }
    ff::Button* Switch(const std::string& name) {
        ff::GameObject* object = ff::Engine::Current().scene().Find(name);
        return object ? object->GetComponent<ff::Button>() : nullptr;
    }
    std::string SwitchLabel(const std::string& name) {
        ff::GameObject* object = ff::Engine::Current().scene().Find(name + "Label");
        ff::Text* text = object ? object->GetComponent<ff::Text>() : nullptr;
        return text ? text->text() : "";
    }
    ff::Button* SoundSwitch() { return Switch("SoundSwitch"); }
    std::string SoundSwitchLabel() { return SwitchLabel("SoundSwitch"); }

    fs::path data_;
    std::unique_ptr<ff::app::Program> program_;
};

TEST_F(SoundE2ETest, TheShopLoopPlaysAndTheWinSoundPlaysAtTheWinAlone) {
    Launch();
    for (int i = 0; i < int(SoundEffect::Count); ++i)
        EXPECT_NE(Mixer().FindClip(SoundManager::EffectFileName(SoundEffect(i))), ff::kNoClip)
            << "no sound for effect " << i;
    EXPECT_TRUE(Mixer().IsClipPlaying(Mixer().FindClip("music_shop")));
    EXPECT_TRUE(HeardOver(10)) << "the shop's loop is heard";

    GamePlayManager::Instance()->LevelCompleted();
    program_->engine().Step();
    // The fight's music stops for the jingle: the first block is the win sound itself.
    const ff::SoundClip& win = Clip("win");
    std::span<const int16_t> block = Mixer().LastMix();
    ASSERT_FALSE(block.empty());
    ASSERT_GE(win.samples.size(), block.size());
    EXPECT_TRUE(std::equal(block.begin(), block.end(), win.samples.begin()));
    EXPECT_FALSE(Mixer().IsClipPlaying(Mixer().FindClip("music_shop")));
}

TEST_F(SoundE2ETest, TheFightHasItsOwnLoopAndAnEffectAskedForTwiceAtOnceStartsOnce) {
    Launch();
    GamePlayManager::Instance()->ChangeGamePhase(GamePhaseNo::Fight);
    Run(240);
    ASSERT_EQ(GamePlayManager::Instance()->CurrentGamePhaseNo, GamePhaseNo::Fight);
    EXPECT_TRUE(Mixer().IsClipPlaying(Mixer().FindClip("music_fight")));
    EXPECT_FALSE(Mixer().IsClipPlaying(Mixer().FindClip("music_shop")));

    const int before = Mixer().ActiveVoices();
    SoundManager::Play(SoundEffect::Coins);
    SoundManager::Play(SoundEffect::Coins);
    EXPECT_EQ(Mixer().ActiveVoices(), before + 1);
    Run(int(SoundManager::kRepeatGap * 60) + 1);
    SoundManager::Play(SoundEffect::Coins);
    EXPECT_EQ(Mixer().ActiveVoices(), before + 2) << "after the gap it starts again";
}

TEST_F(SoundE2ETest, NothingIsHeardWhileAnInterstitialIsUpAndTheSoundComesBackAfter) {
    // Every opportunity passes the pacing, so the first request shows an ad.
    std::ofstream(data_ / "remote_config.json") << nlohmann::json{
        {"INTERSTITIALS_ACTIVE", "true"},
        {"INTERSTITIAL_AD_FREQUENCY_INTERVAL", "1"},
        {"INTERSTITIAL_AD_INTERVAL_DEPENDENCY", "OR"}}.dump();
    std::ofstream(data_ / "test_sdks.json")
        << nlohmann::json{{"mediation", {{"interstitialSeconds", 2}, {"loadDelaySeconds", 0.5}}}}
               .dump();
    Launch();
    auto ready = [] {
        return kit::Velkit::InitializationComplete() &&
               kit::Velkit::IsInterstitialReady("FightEnd");
    };
    for (int i = 0; i < 60 * 30 && !ready(); ++i) program_->engine().Step();
    ASSERT_TRUE(ready()) << "no interstitial became ready";

    ASSERT_TRUE(HeardOver(5)) << "the shop's loop is heard before the ad";
    int closed = 0;
    InGameAdsManager::Instance()->ShowFightEndInter(
        "FightEnd", [&] { ++closed; }, [] {});
    ASSERT_NE(ff::sdk::TestAdOverlay::Current(), nullptr);
    SoundManager::Play(SoundEffect::Coins);  // asked for under the ad: not heard either
    EXPECT_FALSE(HeardOver(60)) << "a sound was heard under the interstitial";
    EXPECT_TRUE(Mixer().IsClipPlaying(Mixer().FindClip("music_shop"))) << "paused, not stopped";

    for (int i = 0; i < 60 * 5 && closed == 0; ++i) program_->engine().Step();
    ASSERT_EQ(closed, 1);
    EXPECT_TRUE(HeardOver(10)) << "the kit's answer resumes the sound";
}

TEST_F(SoundE2ETest, TheSoundSwitchMutesEverythingAndHoldsAcrossARestart) {
    Launch();
    ASSERT_NE(SoundSwitch(), nullptr);
    EXPECT_EQ(SoundSwitchLabel(), ff::app::SoundSwitchLabel(true));
    SoundSwitch()->Click();
    EXPECT_EQ(SoundSwitchLabel(), ff::app::SoundSwitchLabel(false));
    EXPECT_FALSE(HeardOver(10));

    Restart();
    EXPECT_FALSE(SoundManager::IsSoundOn());
    EXPECT_EQ(SoundSwitchLabel(), ff::app::SoundSwitchLabel(false));
    SoundManager::Play(SoundEffect::Purchase);
    EXPECT_FALSE(HeardOver(30)) << "muted before the restart, heard after it";
    EXPECT_TRUE(Mixer().IsClipPlaying(Mixer().FindClip("music_shop")));

    SoundSwitch()->Click();
    EXPECT_EQ(SoundSwitchLabel(), ff::app::SoundSwitchLabel(true));
    EXPECT_TRUE(HeardOver(10));
}

// Music off leaves the loop unheard and the effects as they were, after a restart too; the
// sound switch still silences everything, and music on brings the loop back.
TEST_F(SoundE2ETest, TheMusicSwitchSilencesTheLoopsAloneAndHoldsAcrossARestart) {
    Launch();
    ff::Button* music = Switch("MusicSwitch");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(SwitchLabel("MusicSwitch"), ff::app::MusicSwitchLabel(true));
    ASSERT_TRUE(HeardOver(10)) << "the shop loop";
    music->Click();
    EXPECT_EQ(SwitchLabel("MusicSwitch"), ff::app::MusicSwitchLabel(false));
    for (int i = 0; i < 60; ++i) program_->engine().Step();  // the press's tap dies away
    EXPECT_FALSE(HeardOver(30)) << "the loop is still heard with music off";

    Restart();
    EXPECT_FALSE(SoundManager::IsMusicOn());
    EXPECT_TRUE(SoundManager::IsSoundOn());
    EXPECT_EQ(SwitchLabel("MusicSwitch"), ff::app::MusicSwitchLabel(false));
    EXPECT_TRUE(Mixer().IsClipPlaying(Mixer().FindClip("music_shop"))) << "unheard, not stopped";
    EXPECT_FALSE(HeardOver(30)) << "music off before the restart, heard after it";
    SoundManager::Play(SoundEffect::Purchase);
    EXPECT_TRUE(HeardOver(10)) << "an effect is silenced with the music";

    Switch("MusicSwitch")->Click();
    EXPECT_EQ(SwitchLabel("MusicSwitch"), ff::app::MusicSwitchLabel(true));
    for (int i = 0; i < 60; ++i) program_->engine().Step();  // the tap and purchase die away
    EXPECT_TRUE(HeardOver(10)) << "music on again";
}

// The bot plays levels through touches alone: each thing it does on the road of a figure is
// heard, so a hook lost in a change to a stage shows here. (It leaves the figure unpainted and
// flips no package, so the colour drop and the flip are not among them.)
TEST_F(SoundE2ETest, AutoplayedLevelsSoundEveryStepOnTheRoadOfAFigure) {
    Launch();
    std::set<std::string> heard;
    ff::Connection listen = program_->engine().AddSystem(ff::FrameStage::Render, [&] {
        for (ff::ClipId clip = 0; Mixer().Clip(clip); ++clip)
            if (Mixer().IsClipPlaying(clip)) heard.insert(Mixer().Clip(clip)->name);
    });
    ff::Debug::SetStandardErrorEnabled(false);
    const std::string stuck = ff::app::RunAutoplay(program_->engine(), {.levels = 3, .line = {}});
    ff::Debug::SetStandardErrorEnabled(true);
    ASSERT_EQ(stuck, "");
    std::string all;
    for (const std::string& name : heard) all += name + " ";
    for (const char* expected :
         {"music_shop", "music_fight", "tap", "purchase", "package_tear", "part_snap", "part_throw",
          "part_land", "pose_lock", "place_figure", "melee_hit", "counter_hit", "figure_break",
          "coins", "win"})
        EXPECT_TRUE(heard.count(expected)) << expected << " not heard; heard: " << all;
}

}  // namespace
