// Cost of the mixer per frame: one frame's block (1/60 s, 367 or 368 samples at 22,050 Hz)
// mixed from 1, 4 and 16 busy voices, the shipped effects and the shop's loop, which is stepped
// up from its lower rate. Each time is one frame's mixing; beside the 1/60 s frame budget
// (16,667 us) it is the share the mixer takes of a frame.

#include <benchmark/benchmark.h>

#include <string>

#include "Platform/Audio/Audio.h"

namespace {

constexpr double kFrameBudget = 1.0 / 60.0;  // seconds
const char* const kEffects[] = {"melee_hit", "shot", "coins",        "figure_break",
                                "win",       "loss", "package_tear", "power_up"};

void LoadShipped(ff::AudioMixer& mixer) {
    const std::string folder = std::string(FF_CONTENT_DIR) + "/sounds/";
    for (const char* name : kEffects) mixer.LoadClip(folder + name + ".wav");
    mixer.LoadClip(folder + "music_shop.wav");
}

// Every voice busy the whole time: one plays the loop, the rest effects restarted as they end.
void BM_MixOneFrame(benchmark::State& state) {
    const int voices = int(state.range(0));
    ff::AudioMixer mixer;
    LoadShipped(mixer);
    const ff::ClipId music = mixer.FindClip("music_shop");
    mixer.Play(music, {.group = ff::SoundGroup::Music, .gain = 0.55f, .loop = true});
    for (int i = 1; i < voices; ++i) mixer.Play(mixer.FindClip(kEffects[i % 8]), {.loop = true});
    int64_t samples = 0;
    for (auto _ : state) {
        mixer.Advance(float(kFrameBudget));
        samples += int64_t(mixer.LastMix().size());
        benchmark::DoNotOptimize(mixer.LastMix().data());
    }
    state.counters["voices"] = double(mixer.ActiveVoices());
    state.counters["samples/s"] = benchmark::Counter(double(samples), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixOneFrame)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
