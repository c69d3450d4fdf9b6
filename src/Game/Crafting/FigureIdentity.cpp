/*
 * Joins and splits figure IDs at underscores, and refuses kind IDs that would make the split
 * ambiguous.
 */
#include "Game/Crafting/FigureIdentity.h"

namespace FigureIdentity {

std::string MakeInstanceID(std::string_view kindId, int serial) {
    return std::string(kindId) + "_" + std::to_string(serial);
}

// The result points into the caller's text and must not outlive it.
std::string_view KindOf(std::string_view instanceId) {
    return instanceId.substr(0, instanceId.find('_'));
}

std::string MakePartID(std::string_view instanceId, size_t index) {
    return std::string(instanceId) + "_" + std::to_string(index);
}

std::string CheckKindID(std::string_view kindId) {
    if (kindId.empty()) return "is empty";
    // "_" splits instance IDs, "#" the collection list, "?" the per-figure record keys.
    if (kindId.find_first_of("_#?") != std::string_view::npos)
        return "\"" + std::string(kindId) + "\" contains \"_\", \"#\" or \"?\"";
    // Without the unsigned cast, bytes of 0x80 and up could be negative where char is signed, and
    // count as control characters.
    for (char c : kindId)
        if (static_cast<unsigned char>(c) < 0x20) return "contains a control character";
    return {};
}

}  // namespace FigureIdentity
