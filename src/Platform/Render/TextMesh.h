#pragma once
// Text placed in the scene (power labels over figures). By default it turns to face the
// camera that draws it; its height is `characterSize` world units per line.

#include <memory>
#include <string>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"
#include "Platform/Render/Font.h"

namespace ff {

class TextMesh : public Component {
  public:
    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    float characterSize() const { return characterSize_; }  // world units per line
    void SetCharacterSize(float size) { characterSize_ = size; }
    // Where the object's position sits in the text box: 0..1 in x and y (0.5, 0.5 = centre).
    Vector2 anchor() const { return anchor_; }
    void SetAnchor(Vector2 anchor) { anchor_ = anchor; }
    bool faceCamera() const { return faceCamera_; }
    void SetFaceCamera(bool face) { faceCamera_ = face; }
    // Drawn over the scene's geometry when true (labels stay readable behind other figures).
    bool drawOnTop() const { return drawOnTop_; }
    void SetDrawOnTop(bool onTop) { drawOnTop_ = onTop; }

    const std::shared_ptr<Font>& font() const;  // the default font unless set
    void SetFont(std::shared_ptr<Font> font) { font_ = std::move(font); }

    // Width and height of the text in world units (works headless).
    Vector2 Size() const;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    std::string text_;
    Color color_ = Color::White();
    float characterSize_ = 0.25f;
    Vector2 anchor_{0.5f, 0.5f};
    bool faceCamera_ = true;
    bool drawOnTop_ = false;
    mutable std::shared_ptr<Font> font_;
};

}  // namespace ff
