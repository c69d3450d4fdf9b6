#include <emscripten.h>

#include <algorithm>

#include "Platform/Haptics/DeviceVibration.h"
#include "Platform/Haptics/Haptics.h"

// navigator.vibrate where the browser has it (phones' browsers mostly do; desktop ones and
// some phones' do not, and then a pulse is only the border flash). Browsers ignore it until
// the page has had a touch, as they should.

namespace ff {
namespace {

EM_JS(void, Vibrate, (int milliseconds), {
    if (navigator.vibrate) navigator.vibrate(milliseconds);
});

}  // namespace

Connection VibrateOnHapticPulses() {
    return Haptics::Pulsed().Subscribe([](const HapticPulse& pulse) {
        // A light pulse felt at all needs some 10 ms; a strong one is held a little longer.
        const float seconds = pulse.duration * (0.5f + 0.5f * pulse.strength);
        Vibrate(std::max(10, static_cast<int>(seconds * 1000.0f)));
    });
}

}  // namespace ff
