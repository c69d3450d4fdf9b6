#pragma once
// Reads the inventory's shelves (content/inventory/shelves.json): where the first wall
// stands, the grid of holders on a wall, the spacing, the camera anchors and the look.

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Engine/Math.h"

struct InventoryShelvesDescription {
    ff::Vector3 firstWallPosition;
    float xDistanceBetweenWalls = 16;
    int columns = 3;
    int rows = 2;
    ff::Vector3 distanceBetweenFigures{3, 2.5f, 0};
    ff::Vector3 firstFigureOffset;  // from the wall to its first (bottom-left) holder
    ff::Vector3 wallSize{11, 6, 0.4f};
    ff::Color wallColor = ff::Color::FromHex(0x7A6A8A);
    ff::Color shelfColor = ff::Color::FromHex(0x5A4630);
    ff::Vector3 cameraOffset{0, 3.5f, -12};  // the wall's camera anchor, from the wall
    ff::Vector3 cameraRotation{10, 0, 0};
    ff::Vector3 holderCameraOffset{0, 1.5f, -4.5f};  // the close view, from the holder
    ff::Vector3 holderCameraRotation{8, 0, 0};
    float deadAlpha = 0.35f;  // opacity of a dead figure
    int packagePrice = 100;   // of a kind the shop does not price
};

// `source` names the data in messages. On failure returns nothing and sets `error`.
std::optional<InventoryShelvesDescription> ParseInventoryShelves(std::string_view json,
                                                                 std::string_view source,
                                                                 std::string& error);
