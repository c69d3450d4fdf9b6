// The inventory's shelves come with the content: any bytes must read or be refused with a
// message, and what reads must lay out a grid the scene can build.
#include <cmath>
#include <string>

#include "FuzzSupport.h"
#include "Game/Battle/InventoryContentReader.h"

namespace {

bool Finite(const ff::Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    std::string error;
    auto shelves = ParseInventoryShelves(fuzz::Text(data, size), "shelves.json", error);
    if (!shelves) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (shelves->columns < 1 || shelves->rows < 1 || shelves->packagePrice < 0) __builtin_trap();
    if (!(shelves->xDistanceBetweenWalls > 0) || !std::isfinite(shelves->xDistanceBetweenWalls))
        __builtin_trap();
    if (!(shelves->deadAlpha >= 0 && shelves->deadAlpha <= 1)) __builtin_trap();
    for (const ff::Vector3& v :
         {shelves->firstWallPosition, shelves->distanceBetweenFigures, shelves->firstFigureOffset,
          shelves->wallSize, shelves->cameraOffset, shelves->cameraRotation,
          shelves->holderCameraOffset, shelves->holderCameraRotation}) {
        if (!Finite(v)) __builtin_trap();
    }
    return 0;
}
