#pragma once
// Surface description: a shader, a colour and named float properties.
//
// Lit shader properties (defaults in brackets):
//   "_RimMin"       [2]    where the rim light starts, 0..1 of the grazing term; 2 hides it
//   "_RimStrength"  [0.8]  brightness of the rim
//   "_Glossiness"   [0.3]  strength of the specular highlight
// A colour with alpha below 1 is drawn blended after the opaque objects.

#include <map>
#include <memory>
#include <string>

#include "Platform/Engine/Math.h"

namespace ff {

enum class ShaderKind {
    Lit,    // directional light, ambient and a rim term
    Unlit,  // colour only (lines, particles, text, flat effects)
};

class Material {
  public:
    explicit Material(std::string name = "Default-Material", Color color = Color::White(),
                      ShaderKind shader = ShaderKind::Lit);

    static std::shared_ptr<Material> CreateLit(Color color, std::string name = "Lit");
    static std::shared_ptr<Material> CreateUnlit(Color color, std::string name = "Unlit");

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    ShaderKind shader() const { return shader_; }
    void SetShader(ShaderKind shader) { shader_ = shader; }

    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }

    // Unknown names read as `fallback`.
    float GetFloat(const std::string& property, float fallback = 0.0f) const;
    void SetFloat(const std::string& property, float value);
    bool HasProperty(const std::string& property) const;
    // Named colours beside the main one ("_UnderlayColor" of a font material, ...).
    Color GetColor(const std::string& property, Color fallback = Color::Clear()) const;
    void SetColor(const std::string& property, Color value);

    bool IsTransparent() const { return color_.a < 0.999f; }

    // The lit shader's properties, kept beside the named ones so that drawing reads them
    // without a look-up by name.
    float rimMin() const { return lit_.rimMin; }
    float rimStrength() const { return lit_.rimStrength; }
    float glossiness() const { return lit_.glossiness; }

    // An independent copy named "<name> (Instance)", as renderers make for `material()`.
    std::shared_ptr<Material> CloneInstance() const;

  private:
    std::string name_;
    Color color_;
    ShaderKind shader_;
    struct {
        float rimMin = 2.0f, rimStrength = 0.8f, glossiness = 0.3f;
    } lit_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
};

}  // namespace ff
