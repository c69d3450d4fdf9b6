/*
 * Turns the shelf JSON into an InventoryShelvesDescription. ParseInventoryShelves hands Read to
 * the data library, and Read fills the description field by field, passing the field's present
 * value as the fallback so that a missing key keeps its default. Vector and Colour cover the two
 * value shapes that need their own checks, and report a wrong shape through the field itself.
 */
#include "Game/Battle/InventoryContentReader.h"

#include "Platform/Data/Json.h"

namespace {

using ff::data::Field;

// A missing value quietly gives the fallback, while one of the wrong shape also records an error
// on the field. [1, 2] fails because exactly three items are required.
ff::Vector3 Vector(Field field, ff::Vector3 fallback) {
    const ff::data::Value* value = field.value();
    if (!value) return fallback;
    if (!value->IsArray() || value->Items().size() != 3) {
        field.FailExpecting("three numbers [x, y, z]");
        return fallback;
    }
    return {field[0].Float(), field[1].Float(), field[2].Float()};
}

ff::Color Colour(Field field, ff::Color fallback) {
    const ff::data::Value* value = field.value();
    if (!value) return fallback;
    // A value that is not a string becomes empty text, which then fails the length test below with
    // the same message as a badly written colour.
    const std::string text = value->IsString() ? value->AsString() : "";
    if (text.size() != 7 || text[0] != '#' ||
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
        field.FailExpecting("a colour like \"#a0b0c0\"");
        return fallback;
    }
    // The checks above leave exactly six hex digits, so stoul cannot throw and the result fits in
    // 24 bits: "#0000ff" gives 255.
    return ff::Color::FromHex(static_cast<uint32_t>(std::stoul(text.substr(1), nullptr, 16)));
}

void Read(Field root, InventoryShelvesDescription& d) {
    d.firstWallPosition = Vector(root["firstWallPosition"], d.firstWallPosition);
    d.xDistanceBetweenWalls =
        root["xDistanceBetweenWalls"].Float(d.xDistanceBetweenWalls, {.min = 0.1});
    // The lower bound of 1 for columns and rows keeps the number of places on a wall above zero,
    // since the shelf layout divides by it.
    d.columns = root["columns"].Int(d.columns, {.min = 1, .max = 20});
    d.rows = root["rows"].Int(d.rows, {.min = 1, .max = 20});
    d.distanceBetweenFigures = Vector(root["distanceBetweenFigures"], d.distanceBetweenFigures);
    d.firstFigureOffset = Vector(root["firstFigureOffset"], d.firstFigureOffset);
    d.wallSize = Vector(root["wallSize"], d.wallSize);
    d.wallColor = Colour(root["wallColor"], d.wallColor);
    d.shelfColor = Colour(root["shelfColor"], d.shelfColor);
    d.cameraOffset = Vector(root["cameraOffset"], d.cameraOffset);
    d.cameraRotation = Vector(root["cameraRotation"], d.cameraRotation);
    d.holderCameraOffset = Vector(root["holderCameraOffset"], d.holderCameraOffset);
    d.holderCameraRotation = Vector(root["holderCameraRotation"], d.holderCameraRotation);
    d.deadAlpha = root["deadAlpha"].Float(d.deadAlpha, {.min = 0, .max = 1});
    d.packagePrice = root["packagePrice"].Int(d.packagePrice, {.min = 0});
}

}  // namespace

std::optional<InventoryShelvesDescription> ParseInventoryShelves(std::string_view json,
                                                                 std::string_view source,
                                                                 std::string& error) {
    return ff::data::ReadText<InventoryShelvesDescription>(json, source, Read, error);
}
