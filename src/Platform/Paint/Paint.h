#pragma once
// Public header of Platform/Paint: paintable surfaces (per-vertex colours of one mesh part),
// sphere painters limited to their surfaces, and saved paint as PNG files by name.

#include "Platform/Paint/PaintStorage.h"
#include "Platform/Paint/PaintableSurface.h"
#include "Platform/Paint/SpherePainter.h"
