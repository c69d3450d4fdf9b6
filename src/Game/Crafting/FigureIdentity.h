#pragma once
// The figure identity scheme. A kind ID names a figure kind; a bought figure's instance ID is
// the kind ID, "_" and its serial number; a paintable part's ID is the instance ID, "_" and
// the part's depth-first index in its model. Per-figure records live under the instance ID
// plus a suffix, so a kind ID never contains "_" (nor the record separators "#" and "?").

#include <cstddef>
#include <string>
#include <string_view>

namespace FigureIdentity {

// "K" and 12 -> "K_12".
std::string MakeInstanceID(std::string_view kindId, int serial);
// The text before the first "_": "K_12" -> "K". An ID without "_" is its own kind.
std::string_view KindOf(std::string_view instanceId);
// "K_12" and 3 -> "K_12_3".
std::string MakePartID(std::string_view instanceId, size_t index);
// Empty when `kindId` can name a kind, else what is wrong with it.
std::string CheckKindID(std::string_view kindId);

}  // namespace FigureIdentity
