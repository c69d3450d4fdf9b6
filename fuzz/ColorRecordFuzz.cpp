// A figure's colour record is read back from the player's store, which may be damaged: any
// bytes must read or be refused, and a record that reads must write back to one that reads
// the same.
#include <string>

#include "FuzzSupport.h"
#include "Game/Crafting/PaintingFigureColorSave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    std::string error;
    auto record = PaintingFigureColorSave::FromJson(fuzz::Text(data, size), error);
    if (!record) return 0;
    auto again = PaintingFigureColorSave::FromJson(record->ToJson(), error);
    if (!again || again->ToJson() != record->ToJson()) __builtin_trap();
    return 0;
}
