// Touch scripts are text written by testers; any bytes must parse or be refused.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/Input/Input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    ff::TouchScript script;
    std::string error;
    ff::TouchScript::Parse(text, script, error);
    return 0;
}
