// The kit's local configuration is a property list an integrator writes by hand: any bytes
// must read or be refused with a reason.
#include <string>

#include "FuzzSupport.h"
#include "Kit/LocalConfiguration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    std::string error;
    auto configuration = kit::ParseLocalConfiguration(fuzz::Text(data, size), "fuzz", error);
    if (!configuration && error.empty()) __builtin_trap();
    return 0;
}
