/*
 * Registers scene text while it is enabled and measures it from font metrics.
 */
#include "Platform/Render/TextMesh.h"

#include <algorithm>

#include "Platform/Engine/GameObject.h"
#include "Platform/Render/RenderRegistry.h"

namespace ff {

namespace {
using Registry = internal::RenderRegistry<TextMesh>;
}

void TextMesh::OnEnable() {
    Registry::Add(this);
}
void TextMesh::OnDisable() {
    Registry::Remove(this);
}

const std::shared_ptr<Font>& TextMesh::font() const {
    // Resolved on first use, hence the mutable field; setting a null font brings the default back.
    if (!font_) font_ = Font::Default();
    return font_;
}

Vector2 TextMesh::Size() const {
    const Font& f = *font();
    // Measured at a fixed pixel size, then scaled so that one line is characterSize tall.
    constexpr float kSize = 64.0f;
    float width = 0;
    auto lines = f.WrapLines(text_, kSize, 0);
    for (const auto& line : lines) width = std::max(width, f.MeasureWidth(line, kSize));
    float scale = characterSize_ / f.LineHeight(kSize);
    // Empty text still counts as one line. Two lines at characterSize 0.25 are 0.5 high.
    return {width * scale, static_cast<float>(std::max<size_t>(1, lines.size())) * characterSize_};
}

}  // namespace ff
