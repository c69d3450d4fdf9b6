// The phase table is a designer's file: any bytes must read or be refused with a message.
#include <string>

#include "FuzzSupport.h"
#include "Game/Flow/PhaseTableReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    std::string error;
    auto table = ParsePhaseTable(fuzz::Text(data, size), "phases.json", error);
    if (!table && error.empty()) __builtin_trap();
    if (table && table->phases.size() != PhaseTableDescription::kPhaseCount) __builtin_trap();
    return 0;
}
