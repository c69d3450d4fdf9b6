#pragma once
// A one-shot burst of round, camera-facing particles (splashes, hits, sparkles).
//
// `Play()` emits `count` particles at the object's position in random directions (its own
// random stream, so effects never shift the game's random sequence). Particles live in world
// space, slow down, fall with `gravity` and fade out over `lifetime` seconds of game time.
// With `playOnEnable` (the default) a burst plays each time its object becomes active.

#include <cstdint>
#include <vector>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"

namespace ff {

struct ParticleBurstSettings {
    int count = 24;           // particles per Play
    float startSpeed = 2.0f;  // units per second
    float startSize = 0.12f;  // world units across
    float lifetime = 0.8f;    // seconds
    float gravity = 2.0f;     // units per second squared, downwards
    float drag = 1.5f;        // share of speed lost per second
    float spread = 1.0f;      // 1 = all directions, 0 = straight up (the object's up)
    bool loop = false;        // emit again when the burst has died
    bool playOnEnable = true;
};

struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0;   // seconds
    float size = 0;  // world units
    Color color;
};

class ParticleBurst : public Component {
  public:
    ParticleBurst() = default;
    explicit ParticleBurst(ParticleBurstSettings settings) : settings_(settings) {}

    const ParticleBurstSettings& settings() const { return settings_; }
    void SetSettings(const ParticleBurstSettings& settings) { settings_ = settings; }
    Color startColor() const { return startColor_; }
    // Applies to particles emitted from now on and to the living ones.
    void SetStartColor(Color color);

    void Play();
    void Stop();  // removes living particles
    bool IsAlive() const { return !particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    float NextUnit();  // 0..1

    ParticleBurstSettings settings_;
    Color startColor_ = Color::White();
    std::vector<Particle> particles_;
    uint32_t rng_ = 0;
};

}  // namespace ff
