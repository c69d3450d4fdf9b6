#include "Platform/Haptics/DeviceVibration.h"

namespace ff {

// A desktop has no vibration motor.
Connection VibrateOnHapticPulses() {
    return {};
}

}  // namespace ff
