#pragma once
// The game's sounds: one effect per thing the player does or sees, and a music loop for the
// shop and one for the fight, played through the platform's mixer. Honours the player's sound
// setting. Reached like the haptics gate: a hook is one call of `SoundManager::Play`, which
// does nothing while no manager is in the scene (tests of a single stage).

#include <array>
#include <functional>

#include "Game/Flow/SceneSingleton.h"
#include "Platform/Audio/Audio.h"
#include "Platform/Engine/Engine.h"

enum class SoundEffect {
    Tap,          // a button or a card holder
    Purchase,     // a package paid for
    PackageFlip,  // a package swiped to the next
    PackageTear,  // a package torn open
    PartSnap,     // a part joined to the figure
    PartThrow,    // a part let go elsewhere
    PartLand,     // the thrown part back on the table
    ColorDrop,    // a drop of colour on a part
    PoseLock,     // a pose's handle on its goal
    PlaceFigure,  // a figure put on a slot
    MeleeHit,
    Shot,
    CounterHit,
    FigureBreak,
    Coins,  // coins flying into the counter
    Win,
    Loss,
    Repair,
    PowerUp,
    Count,  // not a sound
};

enum class SoundMusic {
    None,
    Shop,   // every phase but the fight
    Fight,  // the fight phase, until the fight is decided
};

class SoundManager : public ff::Component, public SceneSingleton<SoundManager> {
  public:
    // The same effect asked for again within this many real seconds is not started again:
    // twenty coins landing in one frame are one sound, not twenty at twenty times the volume.
    static constexpr double kRepeatGap = 0.06;
    static constexpr float kMusicGain = 0.55f;  // the loops sit under the effects

    // The hook: one effect through the scene's manager, nothing without one.
    static void Play(SoundEffect effect);

    // The player's sound switch, stored beside the vibration flag (DataManager::Sound).
    static bool IsSoundOn();
    static void SetSoundOn(bool on);
    // The music switch: the loops fall silent while the effects play on. Under the sound
    // switch, which silences both.
    static bool IsMusicOn();
    static void SetMusicOn(bool on);

    // The phase in play, set by the scene (the phase controller sits above this folder); the
    // fight's loop plays in the fight phase, the shop's in every other.
    std::function<int()> GamePhase;

    void PlayEffect(SoundEffect effect);
    // The level's end, which the scene connects to the phase controller: the win or the loss.
    static void LevelEnded(bool isWin) { Play(isWin ? SoundEffect::Win : SoundEffect::Loss); }
    SoundMusic CurrentMusic() const { return music_; }
    // The file stem of each effect under content/sounds/ ("win" for Win).
    static const char* EffectFileName(SoundEffect effect);

  protected:
    void Awake() override;
    void Update() override;

  private:
    void LoadClips();
    SoundMusic MusicForNow() const;
    void StartMusic(SoundMusic music);

    std::array<ff::ClipId, size_t(SoundEffect::Count)> effects_{};
    std::array<double, size_t(SoundEffect::Count)> lastPlayed_{};  // real seconds
    ff::ClipId shopMusic_ = ff::kNoClip;
    ff::ClipId fightMusic_ = ff::kNoClip;
    SoundMusic music_ = SoundMusic::None;
    bool fightDecided_ = false;  // the win or loss jingle plays alone until the reload
};
