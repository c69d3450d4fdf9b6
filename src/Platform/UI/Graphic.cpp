/*
 * Turns images and text into draw-list quads, and measures text for layouts. Text is wrapped by
 * one cached routine that works on separate layouts for drawing, measuring and trying sizes, so
 * these uses don't evict each other's lines. Drawing picks the pixel size first, shrunk to the box
 * if asked, then wraps at that size and places the lines from the top down. The caches are filled
 * inside const methods without locking, so calls on one element must not overlap across threads.
 */
#include "Platform/UI/Graphic.h"

#include <algorithm>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Scene.h"
#include "Platform/UI/RectTransform.h"

namespace ff {

// ---------------------------------------------------------------------------------------
// Graphic
// ---------------------------------------------------------------------------------------

void Graphic::Awake() {
    // Keeps a RectTransform that was already set up on the object, so its anchors and size
    // survive.
    if (!gameObject()->GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

Color Graphic::DrawColor() const {
    // Alpha multiplies too: a colour alpha of 0.8 under a tint alpha of 0.5 draws at 0.4.
    return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a};
}

RectTransform* Graphic::rectTransform() const {
    const uint64_t version = gameObject()->scene().StructureVersion();
    // The stored version starts at the largest uint64_t, which forces a lookup on the first call.
    // A null result is cached as well, until the structure version changes.
    if (rectTransformVersion_ != version) {
        rectTransform_ = gameObject()->GetComponent<RectTransform>();
        rectTransformVersion_ = version;
    }
    return rectTransform_;
}

// ---------------------------------------------------------------------------------------
// Image
// ---------------------------------------------------------------------------------------

void Image::Draw(DrawList2D& list, const Rect& r, float) const {
    if (!texture_) {
        list.AddRect(r, DrawColor());
        return;
    }
    Rect target = r;
    // The height checks keep the two ratios below from dividing by zero; without them the image
    // fills the whole rectangle.
    if (preserveAspect_ && texture_->height() > 0 && r.height > 0) {
        float aspect = static_cast<float>(texture_->width()) / texture_->height();
        // A 200x100 texture has aspect 2. In a 300x100 rectangle (ratio 3) it becomes 200 wide,
        // moved right by 50; in a 100x100 one it becomes 50 high, moved up by 25.
        if (r.width / r.height > aspect) {
            target.width = r.height * aspect;
            target.x = r.x + (r.width - target.width) * 0.5f;
        } else {
            target.height = r.width / aspect;
            target.y = r.y + (r.height - target.height) * 0.5f;
        }
    }
    list.AddImage(target, texture_, DrawColor());
}

// ---------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------

const std::shared_ptr<Font>& Text::font() const {
    if (!font_) font_ = Font::Default();
    return font_;
}

// Returns the `layout` passed in, so the reference's contents change with the next call that uses
// the same layout for another size, width or text. A `wrapWidth` of 0 means no wrapping.
const Text::LineLayout& Text::Lines(LineLayout& layout, float pixelSize, float wrapWidth) const {
    const Font& f = *font();
    if (layout.font == &f && layout.pixelSize == pixelSize && layout.wrapWidth == wrapWidth &&
        layout.text == text_)
        return layout;
    layout.text = text_;
    layout.font = &f;
    layout.pixelSize = pixelSize;
    layout.wrapWidth = wrapWidth;
    layout.lines = f.WrapLines(text_, pixelSize, wrapWidth);
    if (wrapWidth > 0 && layout.lines.size() > 1) {
        // Even lines: the narrowest width that keeps the count of lines, so that no word is
        // left alone on the last one.
        const size_t count = layout.lines.size();
        // `high` is always a width known to keep the line count, so evening out never adds a line.
        // Ten halvings narrow a 600-wide range to about 0.6.
        float low = 0, high = wrapWidth;
        for (int step = 0; step < 10; ++step) {
            const float mid = (low + high) * 0.5f;
            (f.WrapLines(text_, pixelSize, mid).size() <= count ? high : low) = mid;
        }
        if (high < wrapWidth) layout.lines = f.WrapLines(text_, pixelSize, high);
    }
    // `widths` must stay parallel to `lines`, since Draw indexes both with the same number.
    layout.widths.clear();
    for (const auto& line : layout.lines) layout.widths.push_back(f.MeasureWidth(line, pixelSize));
    return layout;
}

float Text::PreferredWidth() const {
    const LineLayout& layout = Lines(measureLines_, fontSize_, 0);
    float width = 0;
    for (float w : layout.widths) width = std::max(width, w);
    return width;
}

float Text::PreferredHeight(float width) const {
    // Shares its layout with PreferredWidth, so asking for both in turn wraps again whenever the
    // widths differ.
    const LineLayout& layout = Lines(measureLines_, fontSize_, wrap_ ? width : 0);
    return static_cast<float>(layout.lines.size()) * font()->LineHeight(fontSize_);
}

Vector2 Text::Extent(float size, float boxWidth) const {
    const LineLayout& layout = Lines(fitLines_, size, wrap_ ? boxWidth : 0);
    float width = 0;
    for (float w : layout.widths) width = std::max(width, w);
    return {width, static_cast<float>(layout.lines.size()) * font()->LineHeight(size)};
}

float Text::FittedFontSize(Vector2 box) const {
    if (!shrinkToFit_ || text_.empty() || !font()->IsValid()) return fontSize_;
    const Font* f = font().get();
    // Everything that affects the fit is compared here; a new input to the fit has to join this
    // test and `Fit`.
    if (fit_.font == f && fit_.fontSize == fontSize_ && fit_.box.x == box.x &&
        fit_.box.y == box.y && fit_.wrap == wrap_ && fit_.text == text_)
        return fit_.size;
    auto fits = [&](float size) {
        const Vector2 e = Extent(size, box.x);
        return e.x <= box.x && e.y <= box.y;
    };
    float size = fontSize_;
    if (!fits(size)) {
        // Wrapping makes the fit a step function of the size: search for the largest that fits.
        float low = fontSize_ * kLeastShrink, high = fontSize_;
        for (int step = 0; step < 10; ++step) {
            const float mid = (low + high) * 0.5f;
            (fits(mid) ? low : high) = mid;
        }
        size = low;
    }
    // The values are positional and must follow the order of the fields in `Fit`.
    fit_ = {text_, f, fontSize_, box, wrap_, size};
    return size;
}

Vector2 Text::FittedExtent(Vector2 box) const {
    return Extent(FittedFontSize(box), box.x);
}

Material& Text::fontMaterial() {
    // Created on first request, so text that never asks for a material has none and Draw skips its
    // underlay.
    if (!fontMaterial_)
        fontMaterial_ = Material::CreateUnlit(Color::White(), "Font Material (Instance)");
    return *fontMaterial_;
}

namespace {

// Eight directions around a glyph: copies drawn there make an outline or an underlay.
constexpr Vector2 kRing[] = {{1, 0},  {0.7071f, 0.7071f},   {0, 1},  {-0.7071f, 0.7071f},
                             {-1, 0}, {-0.7071f, -0.7071f}, {0, -1}, {0.7071f, -0.7071f}};

// Pixels of spread for a width given in fractions of the em, as outline widths are.
float SpreadPixels(float width, float fontPixels) {
    // A width of 0.2 at 50 pixels spreads by 2 pixels.
    return width * fontPixels * 0.2f;
}

}  // namespace

void Text::Draw(DrawList2D& list, const Rect& r, float scale) const {
    const Font& f = *font();
    if (text_.empty() || !f.IsValid()) return;
    // Fitted in canvas units and drawn a hair smaller, so that rounding in window pixels never
    // pushes a fitted line over its box.
    float px = shrinkToFit_ && scale > 0
                   ? FittedFontSize({r.width / scale, r.height / scale}) * scale * 0.995f
                   : fontSize_ * scale;
    const LineLayout& layout = Lines(drawLines_, px, wrap_ ? r.width : 0);
    float lineHeight = f.LineHeight(px);
    float block = lineHeight * static_cast<float>(layout.lines.size());
    // Relies on the order of TextAnchor: MiddleRight is 5, giving column 2 and row 1.
    int column = static_cast<int>(alignment_) % 3;  // 0 left, 1 centre, 2 right
    int row = static_cast<int>(alignment_) / 3;     // 0 upper, 1 middle, 2 lower
    // Y grows upward, so `top` is the block's upper edge. Two 60-pixel lines centred at y 100
    // start at 160.
    float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + block * 0.5f : r.y + block;
    // Centre the glyphs' ink in their line: ascent and descent, not the line gap.
    float baseline = top - (lineHeight - (f.Ascent(px) - f.Descent(px))) * 0.5f - f.Ascent(px);
    Color c = DrawColor();
    // The underlay and outline are multiplied by this alpha, so they fade together with the text.
    float alpha = c.a;
    // Behind the glyphs: the underlay (dilated further), then the outline.
    Color underlay = fontMaterial_ ? fontMaterial_->GetColor("_UnderlayColor") : Color::Clear();
    float underlaySpread =
        fontMaterial_ ? SpreadPixels(outlineWidth_ + fontMaterial_->GetFloat("_UnderlayDilate"), px)
                      : 0;
    float outlineSpread = SpreadPixels(outlineWidth_, px);
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const std::string& line = layout.lines[i];
        float w = layout.widths[i];
        // Each line is aligned by its own width, not by that of the widest line.
        float x = column == 0 ? r.x : column == 1 ? r.center().x - w * 0.5f : r.xMax() - w;
        Vector2 at{x, baseline};
        if (underlay.a > 0 && underlaySpread > 0)
            for (Vector2 d : kRing)
                list.AddText(f, line, at + d * underlaySpread, px,
                             {underlay.r, underlay.g, underlay.b, underlay.a * alpha});
        if (outlineColor_.a > 0 && outlineSpread > 0)
            for (Vector2 d : kRing)
                list.AddText(
                    f, line, at + d * outlineSpread, px,
                    {outlineColor_.r, outlineColor_.g, outlineColor_.b, outlineColor_.a * alpha});
        list.AddText(f, line, at, px, c);
        baseline -= lineHeight;
    }
}

}  // namespace ff
