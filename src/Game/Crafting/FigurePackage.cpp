/*
 * Takes a shop package from standing still to opened. ShowKind sets which figure is inside and
 * tints the front; later the animation event registered in Awake calls SetIsOpenedStatusTrue,
 * which spawns the merging model and hands it, its parts and the preview to the merging stage.
 * ShowKind must come before the event, since opening without a kind only logs an error.
 */
#include "Game/Crafting/FigurePackage.h"

#include "Game/Crafting/FigurePackageOpeningGameplayManager.h"
#include "Game/Crafting/FigureSO.h"
#include "Platform/Render/Render.h"
#include "Platform/Tween/Tween.h"

void FigurePackage::Awake() {
    if (!Animator) Animator = gameObject()->GetComponent<ff::Animator>();
    // Packages on the shelf stand still until they are opened.
    if (ff::Animator* a = Animator.Get()) a->SetSpeed(0);
    RegisterAnimationEvent("SetIsOpenedStatusTrue", [this] { SetIsOpenedStatusTrue(); });
}

// The kind is stored before the early return, so a package without a front object still knows its
// figure. The front takes the colour of the preview's middle pixel, (32, 32) for a 64 x 64 sprite.
void FigurePackage::ShowKind(const ::FigureSO* kind) {
    FigureSO = kind;
    ff::GameObject* front = PreviewSpriteRenderer.Get();
    if (!front || !kind) return;
    if (auto* renderer = front->GetComponent<ff::MeshRenderer>())
        if (kind->PreviewSprite)
            renderer->material().SetColor(kind->PreviewSprite->GetPixel(
                kind->PreviewSprite->width() / 2, kind->PreviewSprite->height() / 2));
}

void FigurePackage::SetIsOpenedStatusTrue() {
    if (IsOpened) return;
    // Set before the work below, so a repeated event does not spawn a second model.
    IsOpened = true;
    FigurePackageOpeningGameplayManager* opening = Opening.Get();
    FigurePartsMergingGameplayManager* merging = opening ? opening->Merging.Get() : nullptr;
    if (!opening || !merging || !FigureSO || !FigureSO->MergingFigure) {
        ff::Debug::LogError("Package: opened without a merging stage or a merging model");
        return;
    }
    ff::GameObject* spawn = merging->MergingFigureSpawnPos.Get();
    ff::GameObject* model = FigureSO->MergingFigure->Instantiate(
        merging->gameObject()->parent(), spawn ? spawn->transform().position() : ff::Vector3{},
        spawn ? spawn->transform().rotation() : ff::Quaternion::Identity());
    // The model waits inactive until merging starts; its parts are collected now, inactive
    // ones included, so the stage can count them all.
    model->SetActive(false);
    auto* figure = model->GetComponent<MergingFigure>();
    MergeableFigure = figure;
    opening->FigurePackageCompleted();

    merging->CurrentFigure = figure;
    merging->OpenedPackage = this;
    // Parts left from an earlier package are dropped, so the list holds this opening's parts
    // alone.
    merging->MergeableFigureParts.clear();
    for (MergeableFigurePart* part : model->GetComponentsInChildren<MergeableFigurePart>(true)) {
        part->startPos = part->transform().position();
        merging->MergeableFigureParts.emplace_back(part);
    }
    if (figure && figure->MergingPreviewTemplate) {
        ff::GameObject* at = merging->PreviewSpawnPos.Get();
        ff::GameObject* preview = figure->MergingPreviewTemplate->Instantiate(
            model->parent(), at ? at->transform().position() : ff::Vector3{},
            at ? at->transform().rotation() : ff::Quaternion::Identity());
        auto* p = preview->GetComponent<MergingPreview>();
        merging->MergingPreview = p;
        if (p && p->Platform) merging->MergeableFigureParts.push_back(p->Platform);
    }
}

void FigurePackage::MoveToYUp(float delay) {
    ff::Transform& t = transform();
    // Ends a tween already running on this transform, so two do not fight over it. The goal is
    // fixed now, not after the delay: from y = 1 it is 5, and InBack dips a little before rising.
    ff::Tween::Kill(t);
    ff::Tween::Move(t, t.position() + ff::Vector3{0, 4, 0}, 1.0f)
        .SetDelay(delay)
        .SetEase(ff::Ease::InBack);
}
