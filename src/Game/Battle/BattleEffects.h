#pragma once
// Short-lived battle effects: copies of an effect template that remove themselves.

#include "Platform/Engine/Engine.h"

namespace BattleEffects {

inline constexpr float kEffectLifetime = 4.0f;  // seconds an effect copy stays in the scene

// A copy of `effect` at `position` with the template's own rotation, destroyed after
// `lifetime` seconds of game time. Nothing (null) without a template.
ff::GameObject* Spawn(const ff::PrefabRef& effect, ff::Vector3 position,
                      float lifetime = kEffectLifetime);

}  // namespace BattleEffects

// Destroys its object once `Seconds` of game time have passed since it started.
class DestroyAfter : public ff::Component {
  public:
    float Seconds = BattleEffects::kEffectLifetime;

  protected:
    void Start() override;

  private:
    ff::Routine Run();
};
