/*
 * Parses a content file's colour text strictly, reporting bad input on the field itself.
 */
#include "Game/Flow/ContentFields.h"

#include <string>

namespace ff {

std::optional<Color> ReadColor(data::Field field, bool required) {
    const data::Value* value = field.value();
    if (!value && !required) return std::nullopt;
    const std::string text = value && value->IsString() ? value->AsString() : "";
    // Six hex digits must follow the '#', so stoul below cannot throw: "#ff8000" gives 0xff8000.
    if (text.size() != 7 || text[0] != '#' ||
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
        field.FailExpecting("a colour like \"#a0b0c0\"");
        return std::nullopt;
    }
    return Color::FromHex(static_cast<uint32_t>(std::stoul(text.substr(1), nullptr, 16)));
}

}  // namespace ff
