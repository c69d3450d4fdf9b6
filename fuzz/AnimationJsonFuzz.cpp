// Animation controllers from content files: any bytes must read or be refused.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Platform/Animation/AnimationJson.h"
#include "Platform/Engine/Debug.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (ff::Debug::SetStandardErrorEnabled(false), true);
    (void)quiet;
    ff::AnimationJson::ReadController(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
