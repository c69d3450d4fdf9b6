#pragma once
// One package of the shop: a random figure kind inside, a picture of it on the front, and an
// opening animation that the player scrubs by swiping. The animation raises the opening event.

#include "Platform/Animation/Animation.h"
#include "Platform/Engine/Engine.h"
#include "Platform/UI/UI.h"

class FigureSO;
class MergingFigure;
class FigurePackageOpeningGameplayManager;

class FigurePackage : public ff::Component, public ff::AnimationEventTarget {
  public:
    ff::Handle<ff::Animator> Animator;  // the own object's when not set
    bool IsOpened = false;
    ff::Handle<MergingFigure> MergeableFigure;
    ff::Handle<ff::GameObject> PreviewSpriteRenderer;  // shows the kind's colours on the front
    const ::FigureSO* FigureSO = nullptr;
    ff::Handle<ff::GameObject> OpenLeftObject;
    ff::Handle<ff::GameObject> LeftParticleGroup;
    ff::Handle<ff::GameObject> OpenRightObject;
    ff::Handle<ff::GameObject> RightParticleGroup;
    ff::Handle<ff::GameObject> BackgroundGlowParticleObject;
    int Price = 0;
    bool IsOnlyRewarded = false;
    ff::Handle<FigurePackageOpeningGameplayManager> Opening;

    // Raised by the opening animation at the moment the package is open.
    void SetIsOpenedStatusTrue();
    void MoveToYUp(float delay);
    // Shows the kind inside on the package front.
    void ShowKind(const ::FigureSO* kind);

  protected:
    void Awake() override;
};
