// A replay file comes from the user's disk (--replay): any bytes must parse or be refused.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/Input/InputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    ff::internal::Recording recording;
    std::string error;
    ff::internal::ParseRecording(text, recording, error);
    return 0;
}
