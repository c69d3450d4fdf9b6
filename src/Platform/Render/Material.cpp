/*
 * Keeps a material's float properties in two places, a map looked up by name and the plain `lit_`
 * fields that drawing reads, and has SetFloat write both so they agree.
 */
#include "Platform/Render/Material.h"

namespace ff {

Material::Material(std::string name, Color color, ShaderKind shader)
    : name_(std::move(name)), color_(color), shader_(shader) {
    // Same values as the `lit_` defaults, entered here so that GetFloat and HasProperty know them
    // before any SetFloat; change both together.
    floats_["_RimMin"] = 2.0f;
    floats_["_RimStrength"] = 0.8f;
    floats_["_Glossiness"] = 0.3f;
}

std::shared_ptr<Material> Material::CreateLit(Color color, std::string name) {
    return std::make_shared<Material>(std::move(name), color, ShaderKind::Lit);
}

std::shared_ptr<Material> Material::CreateUnlit(Color color, std::string name) {
    return std::make_shared<Material>(std::move(name), color, ShaderKind::Unlit);
}

float Material::GetFloat(const std::string& property, float fallback) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? fallback : it->second;
}

// Any name is stored, but only these three also reach `lit_`; writing the map alone would leave
// the drawn value unchanged.
void Material::SetFloat(const std::string& property, float value) {
    floats_[property] = value;
    if (property == "_RimMin")
        lit_.rimMin = value;
    else if (property == "_RimStrength")
        lit_.rimStrength = value;
    else if (property == "_Glossiness")
        lit_.glossiness = value;
}

bool Material::HasProperty(const std::string& property) const {
    return floats_.contains(property) || colors_.contains(property);
}

Color Material::GetColor(const std::string& property, Color fallback) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? fallback : it->second;
}

void Material::SetColor(const std::string& property, Color value) {
    colors_[property] = value;
}

// Copies both maps and `lit_` by value, so later writes to either material don't show in the
// other.
std::shared_ptr<Material> Material::CloneInstance() const {
    auto copy = std::make_shared<Material>(*this);
    copy->name_ = name_ + " (Instance)";
    return copy;
}

}  // namespace ff
