/*
 * Both tools poll a flag in Update, do their work once and reset the flag. The mesh tool logs its
 * lists and then branches on ProcessType; its two name modes share ChangeByName and differ only in
 * the suffix. The pose tool pairs bones by index.
 */
#include "Game/Crafting/AuthoringTools.h"

#include <algorithm>

void ChangeMeshesTo::Update() {
    if (!Invoke_ChangeMeshesFunction) return;
    // The log pairs entries by index whatever the mode, so in the name modes it shows the two
    // lists side by side and not the assignments that follow.
    const size_t n = std::min(MeshFilters.size(), Meshes.size());
    for (size_t i = 0; i < n; ++i) {
        ff::MeshRenderer* holder = MeshFilters[i].Get();
        ff::Debug::Log("R - " + (holder ? holder->gameObject()->name() : std::string("(none)")));
        ff::Debug::Log("M - " + (Meshes[i] ? Meshes[i]->name() : std::string("(none)")));
    }
    switch (ProcessType) {
        case ProcessTypes::ByOrder:
            ChangeMeshesByOrder();
            break;
        case ProcessTypes::ByName:
            ChangeMeshesByName();
            break;
        case ProcessTypes::ByFixedSeemsName:
            ChangeMeshesByFixedSeemsName();
            break;
    }
    Invoke_ChangeMeshesFunction = false;
}

void ChangeMeshesTo::ChangeMeshesByOrder() {
    const size_t n = std::min(MeshFilters.size(), Meshes.size());
    for (size_t i = 0; i < n; ++i)
        if (ff::MeshRenderer* holder = MeshFilters[i].Get(); holder && Meshes[i])
            holder->SetMesh(Meshes[i]);
}

void ChangeMeshesTo::ChangeMeshesByName() {
    ChangeByName("");
}

void ChangeMeshesTo::ChangeMeshesByFixedSeemsName() {
    ChangeByName(" (Fixed Seams)");
}

void ChangeMeshesTo::ChangeByName(const std::string& suffix) {
    for (const auto& handle : MeshFilters) {
        ff::MeshRenderer* holder = handle.Get();
        if (!holder) continue;
        // An object named "Arm" looks for "Arm" or, with the suffix, "Arm (Fixed Seams)". The
        // comparison is exact, and the first of several equal names wins.
        const std::string wanted = holder->gameObject()->name() + suffix;
        auto it = std::find_if(Meshes.begin(), Meshes.end(),
                               [&](const auto& mesh) { return mesh && mesh->name() == wanted; });
        if (it != Meshes.end()) holder->SetMesh(*it);
    }
}

void AnimationPosBaker::Update() {
    if (!DoBake) return;
    // The request is spent even when a pose is missing and Bake returns early.
    DoBake = false;
    Bake();
}

void AnimationPosBaker::Bake() {
    const FigurePose* from = BakeTarget.Get();
    FigurePose* to = ApplyTarget.Get();
    if (!from || !to) return;
    // The shorter list decides: a target with fewer bones is not written past its end.
    const size_t n = std::min(from->FigurePosParts.size(), to->FigurePosParts.size());
    for (size_t i = 0; i < n; ++i) {
        const FigureRigPart* source = from->FigurePosParts[i].Get();
        FigureRigPart* target = to->FigurePosParts[i].Get();
        // A gap in either list skips that index only; later bones keep their pairing.
        if (!source || !target) continue;
        const ff::Transform& s = source->transform();
        // Local values are copied, so the target model keeps its own place in the world.
        target->transform().SetLocalPosition(s.localPosition());
        target->transform().SetLocalRotation(s.localRotation());
        target->transform().SetLocalScale(s.localScale());
    }
}
