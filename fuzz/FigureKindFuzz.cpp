// Figure-kind files may come from the remote assets: any bytes must read or be refused, and a
// kind that reads must have the tree its builders walk (parents first, one root).
#include <string>

#include "FuzzSupport.h"
#include "Game/Crafting/FigureKindReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    std::string error;
    auto kind = ParseFigureKind(fuzz::Text(data, size), "kind.json", error);
    if (!kind) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (kind->DepthFirstPieces().size() != kind->pieces.size()) __builtin_trap();
    return 0;
}
