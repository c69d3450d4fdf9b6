#pragma once
// Haptic pulses on the device's own vibration motor, where the platform gives the program one.
// The desktop has none (its border flash stands for a pulse); a phone's browser vibrates for
// the pulse's duration, scaled by its strength.

#include "Platform/Engine/Event.h"

namespace ff {

// Keep the connection for as long as pulses should vibrate.
[[nodiscard]] Connection VibrateOnHapticPulses();

}  // namespace ff
