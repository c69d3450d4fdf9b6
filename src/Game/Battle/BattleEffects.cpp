/*
 * Spawns copies of an effect template and attaches a component that destroys each copy after its
 * lifetime. Spawn stores the lifetime in Seconds, which the routine launched by Start reads for
 * its wait.
 */
#include "Game/Battle/BattleEffects.h"

namespace BattleEffects {

ff::GameObject* Spawn(const ff::PrefabRef& effect, ff::Vector3 position, float lifetime) {
    if (!effect) return nullptr;
    const ff::GameObject* prototype = effect->Prototype();
    const ff::Quaternion rotation =
        prototype ? prototype->transform().rotation() : ff::Quaternion::Identity();
    ff::GameObject* copy = effect->Instantiate(nullptr, position, rotation);
    if (copy) copy->AddComponent<DestroyAfter>()->Seconds = lifetime;
    return copy;
}

}  // namespace BattleEffects

void DestroyAfter::Start() {
    StartRoutine(Run());
}

ff::Routine DestroyAfter::Run() {
    co_await ff::WaitForSeconds{Seconds};
    ff::Destroy(gameObject());
}
