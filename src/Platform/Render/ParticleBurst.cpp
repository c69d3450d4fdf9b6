/*
 * Simulates a burst on the CPU. Play appends new particles to the living ones, Update ages, moves
 * and erases them, and the registry kept by OnEnable and OnDisable lets the renderer find the
 * component.
 */
#include "Platform/Render/ParticleBurst.h"

#include <cmath>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Time.h"
#include "Platform/Render/RenderRegistry.h"

namespace ff {

namespace {
using Registry = internal::RenderRegistry<ParticleBurst>;
// Shared by all bursts: the first Play of each one advances it to seed that burst's own rng_.
uint32_t g_seed = 0x9E3779B9u;
}  // namespace

float ParticleBurst::NextUnit() {
    // xorshift32: effects get their own stream so the game's random sequence never shifts.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result stays below 1; the largest is 16777215 /
    // 16777216.
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleBurst::SetStartColor(Color color) {
    startColor_ = color;
    for (Particle& p : particles_) p.color = color;
}

void ParticleBurst::OnEnable() {
    Registry::Add(this);
    if (settings_.playOnEnable) Play();
}

void ParticleBurst::OnDisable() {
    Registry::Remove(this);
    particles_.clear();
}

void ParticleBurst::Play() {
    // Zero marks an unseeded stream and is also the one state xorshift cannot leave, hence the | 1
    // below.
    if (rng_ == 0) {
        g_seed = g_seed * 1664525u + 1013904223u;
        rng_ = g_seed | 1u;
    }
    Vector3 origin = transform().position();
    Vector3 up = transform().up();
    particles_.reserve(particles_.size() + static_cast<size_t>(std::max(0, settings_.count)));
    for (int i = 0; i < settings_.count; ++i) {
        // A uniform direction on the sphere, pulled towards `up` as the spread narrows.
        float z = NextUnit() * 2 - 1;
        float a = NextUnit() * 2 * kPi;
        float r = std::sqrt(std::max(0.0f, 1 - z * z));
        Vector3 dir{r * std::cos(a), z, r * std::sin(a)};
        dir = Vector3::Lerp(up, dir, settings_.spread).Normalized();
        float speed = settings_.startSpeed * (0.6f + 0.4f * NextUnit());
        particles_.push_back({origin, dir * speed, 0.0f,
                              settings_.startSize * (0.7f + 0.6f * NextUnit()), startColor_});
    }
}

void ParticleBurst::Stop() {
    particles_.clear();
}

void ParticleBurst::Update() {
    float dt = Time::DeltaTime();
    if (particles_.empty()) return;
    // Drag 1.5 and dt 0.02 keep 0.97 of the velocity; the clamp stops a long frame from reversing
    // it.
    float keep = std::max(0.0f, 1.0f - settings_.drag * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = p.velocity * keep + Vector3{0, -settings_.gravity * dt, 0};
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [&](const Particle& p) { return p.age >= settings_.lifetime; });
    // Reached only when this step erased the last particle, so Stop also ends a loop.
    if (particles_.empty() && settings_.loop) Play();
}

}  // namespace ff
