/*
 * Looks a kind up in a table of strength, duration and colour, remembers the pulse as the latest
 * one and hands it to subscribers. The border flash is neither stored nor ticked: each call works
 * it out from the age of the latest pulse, so a newer pulse replaces the flash of an older one.
 */
#include "Platform/Haptics/Haptics.h"

#include <string>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/Engine.h"

namespace ff {

namespace {

struct KindInfo {
    const char* name;
    float strength;
    float duration;  // seconds
    Color flash;
};

// Impacts feel stronger as they get heavier; notifications get their own colours so that a
// success and a failure are told apart on screen.
constexpr KindInfo kKinds[] = {
    {"Selection", 0.3f, 0.06f, {1, 1, 1, 1}},
    {"Success", 0.6f, 0.18f, {0.3f, 0.9f, 0.4f, 1}},
    {"Warning", 0.7f, 0.2f, {1, 0.75f, 0.2f, 1}},
    {"Failure", 0.9f, 0.25f, {1, 0.25f, 0.25f, 1}},
    {"LightImpact", 0.35f, 0.08f, {1, 1, 1, 1}},
    {"MediumImpact", 0.6f, 0.1f, {1, 1, 1, 1}},
    {"HeavyImpact", 1.0f, 0.14f, {1, 1, 1, 1}},
    {"RigidImpact", 0.8f, 0.06f, {0.8f, 0.9f, 1, 1}},
    {"SoftImpact", 0.45f, 0.16f, {1, 0.9f, 0.8f, 1}},
};
// None has the value 9, equal to this count, so the range checks shut it out; the rows must follow
// the enum's order.
constexpr int kPlayableKinds = sizeof(kKinds) / sizeof(kKinds[0]);

struct HapticState {
    Event<const HapticPulse&> pulsed;
    HapticPulse last;
    bool any = false;
    bool logging = true;
};

HapticState& State() {
    static HapticState state;
    return state;
}

double Now() {
    // Without an engine the clock stands at 0, so a pulse played then stays at age 0 and its flash
    // does not fade.
    return Engine::HasCurrent() ? Time::RealtimeSinceStartup() : 0.0;
}

}  // namespace

const char* HapticKindName(HapticKind kind) {
    int i = static_cast<int>(kind);
    if (i >= 0 && i < kPlayableKinds) return kKinds[i].name;
    return kind == HapticKind::None ? "None" : "Unknown";
}

void Haptics::Play(HapticKind kind) {
    int i = static_cast<int>(kind);
    if (i < 0 || i >= kPlayableKinds) return;
    HapticState& s = State();
    HapticPulse pulse{kind, Engine::HasCurrent() ? Time::FrameCount() : 0, Now(),
                      kKinds[i].strength, kKinds[i].duration};
    s.last = pulse;
    s.any = true;
    if (s.logging) Debug::Log(std::string("Haptic pulse: ") + kKinds[i].name);
    // Raised after the state is stored, so a handler that calls BorderFlash already sees this
    // pulse.
    s.pulsed.Invoke(pulse);
}

Event<const HapticPulse&>& Haptics::Pulsed() {
    return State().pulsed;
}

HapticFlash Haptics::BorderFlash() {
    const HapticState& s = State();
    if (!s.any) return {};
    double age = Now() - s.last.realtime;
    if (age < 0 || age >= s.last.duration) return {};
    float fade = 1.0f - static_cast<float>(age / s.last.duration);
    Color c = kKinds[static_cast<int>(s.last.kind)].flash;
    // HeavyImpact halfway through, 0.07 of 0.14 s: fade 0.5, alpha 0.6 * 1 * 0.5 = 0.3, thickness
    // 0.04.
    c.a = 0.6f * s.last.strength * fade;
    return {c, 0.02f + 0.02f * s.last.strength};
}

void Haptics::SetLogging(bool enabled) {
    State().logging = enabled;
}

// Subscribers and the logging switch are kept.
void Haptics::Reset() {
    State().last = {};
    State().any = false;
}

// pulses_ is declared before connection_, so the vector exists before the handler can write to it.
HapticRecorder::HapticRecorder()
    : connection_(
          Haptics::Pulsed().Subscribe([this](const HapticPulse& p) { pulses_.push_back(p); })) {}

std::vector<HapticKind> HapticRecorder::kinds() const {
    std::vector<HapticKind> out;
    for (const HapticPulse& p : pulses_) out.push_back(p.kind);
    return out;
}

}  // namespace ff
