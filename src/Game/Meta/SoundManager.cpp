#include "Game/Meta/SoundManager.h"

#include "Game/Flow/DataManager.h"
#include "Game/Flow/GamePhase.h"
#include "Platform/Storage/Directories.h"

namespace {

constexpr const char* kSoundFolder = "/sounds/";

ff::ClipId Load(const char* stem) {
    return ff::AudioMixer::Main().LoadClip(ff::Directories::StreamingAssets() + kSoundFolder +
                                           stem + ".wav");
}

}  // namespace

const char* SoundManager::EffectFileName(SoundEffect effect) {
    switch (effect) {
        case SoundEffect::Tap:
            return "tap";
        case SoundEffect::Purchase:
            return "purchase";
        case SoundEffect::PackageFlip:
            return "package_flip";
        case SoundEffect::PackageTear:
            return "package_tear";
        case SoundEffect::PartSnap:
            return "part_snap";
        case SoundEffect::PartThrow:
            return "part_throw";
        case SoundEffect::PartLand:
            return "part_land";
        case SoundEffect::ColorDrop:
            return "color_drop";
        case SoundEffect::PoseLock:
            return "pose_lock";
        case SoundEffect::PlaceFigure:
            return "place_figure";
        case SoundEffect::MeleeHit:
            return "melee_hit";
        case SoundEffect::Shot:
            return "shot";
        case SoundEffect::CounterHit:
            return "counter_hit";
        case SoundEffect::FigureBreak:
            return "figure_break";
        case SoundEffect::Coins:
            return "coins";
        case SoundEffect::Win:
            return "win";
        case SoundEffect::Loss:
            return "loss";
        case SoundEffect::Repair:
            return "repair";
        case SoundEffect::PowerUp:
            return "power_up";
        case SoundEffect::Count:
            break;
    }
    return "";
}

void SoundManager::Play(SoundEffect effect) {
    if (SoundManager* sounds = Instance()) sounds->PlayEffect(effect);
}

bool SoundManager::IsSoundOn() {
    return DataManager::Sound();
}

void SoundManager::SetSoundOn(bool on) {
    DataManager::SetSound(on);
    ff::AudioMixer::Main().SetMuted(!on);
}

bool SoundManager::IsMusicOn() {
    return DataManager::Music();
}

void SoundManager::SetMusicOn(bool on) {
    DataManager::SetMusic(on);
    ff::AudioMixer::Main().SetGroupVolume(ff::SoundGroup::Music, on ? 1.0f : 0.0f);
}

void SoundManager::Awake() {
    if (!RegisterInstance(this)) return;
    LoadClips();
    lastPlayed_.fill(-kRepeatGap);
    ff::AudioMixer::Main().SetMuted(!IsSoundOn());
    ff::AudioMixer::Main().SetGroupVolume(ff::SoundGroup::Music, IsMusicOn() ? 1.0f : 0.0f);
}

void SoundManager::LoadClips() {
    for (size_t i = 0; i < effects_.size(); ++i) effects_[i] = Load(EffectFileName(SoundEffect(i)));
    shopMusic_ = Load("music_shop");
    fightMusic_ = Load("music_fight");
}

void SoundManager::PlayEffect(SoundEffect effect) {
    const size_t i = size_t(effect);
    if (i >= effects_.size()) return;
    const double now = ff::Time::RealtimeSinceStartup();
    if (now - lastPlayed_[i] < kRepeatGap) return;
    lastPlayed_[i] = now;
    if (effect == SoundEffect::Win || effect == SoundEffect::Loss) {
        fightDecided_ = true;
        StartMusic(SoundMusic::None);
    }
    ff::AudioMixer::Main().Play(effects_[i]);
}

SoundMusic SoundManager::MusicForNow() const {
    if (fightDecided_) return SoundMusic::None;
    return GamePhase && GamePhase() == GamePhaseNo::Fight ? SoundMusic::Fight : SoundMusic::Shop;
}

void SoundManager::Update() {
    const SoundMusic wanted = MusicForNow();
    if (wanted != music_) StartMusic(wanted);
}

void SoundManager::StartMusic(SoundMusic music) {
    ff::AudioMixer& mixer = ff::AudioMixer::Main();
    music_ = music;
    const ff::ClipId clip = music == SoundMusic::Shop    ? shopMusic_
                            : music == SoundMusic::Fight ? fightMusic_
                                                         : ff::kNoClip;
    // A scene rebuilt at the end of a level finds its loop still playing and keeps it going.
    if (clip != ff::kNoClip && mixer.IsClipPlaying(clip)) return;
    mixer.StopGroup(ff::SoundGroup::Music);
    if (clip == ff::kNoClip) return;
    mixer.Play(clip, {.group = ff::SoundGroup::Music, .gain = kMusicGain, .loop = true});
}
