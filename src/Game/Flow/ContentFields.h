#pragma once
// Reads of the game's own value types from a content file's fields, shared by the readers of
// every content kind so that each type is spelled and refused the same way everywhere.

#include <optional>

#include "Platform/Data/Json.h"
#include "Platform/Engine/Math.h"

namespace ff {

// A colour written "#rrggbb". Absent: nothing, and an error only when `required`. Present but
// not such a text: nothing, and an error that shows the expected form.
std::optional<Color> ReadColor(data::Field field, bool required);

}  // namespace ff
