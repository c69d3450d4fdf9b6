#pragma once
// Visible UI elements: the Graphic base (colour, raycast target), Image and Text.
// Each needs a RectTransform on its object (added on Awake when missing).

#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"
#include "Platform/Render/DrawList2D.h"
#include "Platform/Render/Font.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Texture.h"

namespace ff {

class RectTransform;

class Graphic : public Component {
  public:
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    // Counted by pointer hits and the pointer-over-UI test.
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool target) { raycastTarget_ = target; }
    // Set by buttons to show their state (normal, pressed, disabled); multiplies `color`.
    void SetTint(Color tint) { tint_ = tint; }
    Color DrawColor() const;

    RectTransform* rectTransform() const;

    // Adds this element's quads; `scale` is window pixels per canvas unit.
    virtual void Draw(DrawList2D& list, const Rect& screenRect, float scale) const = 0;
    // Natural size in canvas units (layouts use it); 0 = no preference.
    virtual float PreferredHeight(float /*width*/) const { return 0; }

  protected:
    void Awake() override;

  private:
    Color color_ = Color::White();
    Color tint_ = Color::White();
    bool raycastTarget_ = true;
    // Looked up again only when the scene's structure changed.
    mutable RectTransform* rectTransform_ = nullptr;
    mutable uint64_t rectTransformVersion_ = ~uint64_t{0};
};

class Image : public Graphic {
  public:
    // Null draws the plain colour.
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    void SetTexture(std::shared_ptr<Texture> texture) { texture_ = std::move(texture); }
    // Keeps the texture's shape inside the rectangle.
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool keep) { preserveAspect_ = keep; }

    void Draw(DrawList2D& list, const Rect& screenRect, float scale) const override;

  private:
    std::shared_ptr<Texture> texture_;
    bool preserveAspect_ = false;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text : public Graphic {
  public:
    Text() { SetRaycastTarget(false); }

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    float fontSize() const { return fontSize_; }  // canvas units per line
    void SetFontSize(float size) { fontSize_ = size; }
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor anchor) { alignment_ = anchor; }
    // Wraps at spaces to the rectangle's width (on by default), into lines of even length.
    bool wrap() const { return wrap_; }
    void SetWrap(bool wrap) { wrap_ = wrap; }
    const std::shared_ptr<Font>& font() const;  // the default font unless set
    void SetFont(std::shared_ptr<Font> font) {
        font_ = std::move(font);
        drawLines_.font = measureLines_.font = nullptr;  // lay out again
    }

    // An outline around the glyphs; width in fractions of the font size's em (0 = none).
    Color outlineColor() const { return outlineColor_; }
    void SetOutlineColor(Color color) { outlineColor_ = color; }
    float outlineWidth() const { return outlineWidth_; }
    void SetOutlineWidth(float width) { outlineWidth_ = width < 0 ? 0 : width; }
    // This text's own font material: "_UnderlayColor" and "_UnderlayDilate" draw a soft
    // underlay behind the glyphs (and their outline).
    Material& fontMaterial();
    const Material* fontMaterialIfAny() const { return fontMaterial_.get(); }

    // Shrinks the font, down to kLeastShrink of its size, until the wrapped text fits its
    // rectangle (off by default), so that a longer translation stays inside its box.
    static constexpr float kLeastShrink = 0.5f;
    bool shrinkToFit() const { return shrinkToFit_; }
    void SetShrinkToFit(bool shrink) { shrinkToFit_ = shrink; }
    // The size the text is drawn at in a box of `box` canvas units: the font size, or less
    // where shrinking makes it fit.
    float FittedFontSize(Vector2 box) const;
    // Width of the widest wrapped line and height of all lines, at FittedFontSize(box).
    Vector2 FittedExtent(Vector2 box) const;

    // Width of the longest line without wrapping, canvas units (works headless).
    float PreferredWidth() const;
    float PreferredHeight(float width) const override;

    void Draw(DrawList2D& list, const Rect& screenRect, float scale) const override;

  private:
    // Wrapped lines for one pixel size and width, laid out again only when the text, the
    // font, the size or the width changed.
    struct LineLayout {
        std::string text;
        const Font* font = nullptr;
        float pixelSize = -1, wrapWidth = -1;
        std::vector<std::string> lines;
        std::vector<float> widths;  // of each line at `pixelSize`
    };
    const LineLayout& Lines(LineLayout& layout, float pixelSize, float wrapWidth) const;
    Vector2 Extent(float size, float boxWidth) const;

    // The last fitted size, kept while the text, font and box stay the same.
    struct Fit {
        std::string text;
        const Font* font = nullptr;
        float fontSize = -1;
        Vector2 box{-1, -1};
        bool wrap = true;
        float size = 0;
    };

    std::string text_;
    float fontSize_ = 48.0f;
    TextAnchor alignment_ = TextAnchor::MiddleCenter;
    bool wrap_ = true;
    bool shrinkToFit_ = false;
    mutable std::shared_ptr<Font> font_;
    Color outlineColor_ = Color::Black();
    float outlineWidth_ = 0;
    std::shared_ptr<Material> fontMaterial_;
    mutable LineLayout drawLines_;     // window pixels, for drawing
    mutable LineLayout measureLines_;  // canvas units, for layouts
    mutable LineLayout fitLines_;      // canvas units, at the size being tried
    mutable Fit fit_;
};

}  // namespace ff
