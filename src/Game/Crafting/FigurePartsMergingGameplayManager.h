#pragma once
// Phase 1, after the opening: the player drags the loose parts of the figure onto the
// platform (or onto each other) until every part has joined the platform's assembly; then
// the painting model is made and phase 2 starts.

#include <string>
#include <vector>

#include "Game/Crafting/FigurePose.h"
#include "Game/Flow/StageGameplayManagerBase.h"
#include "Game/Flow/TouchInput.h"
#include "Platform/Engine/Engine.h"

class FigurePackage;

class FigurePartsMergingGameplayManager : public StageGameplayManagerBase {
  public:
    // Where the tray's near edge lies (scene z): parts there are pushed back.
    static constexpr float kDragNearZ = -10.5f;
    static constexpr float kNearEdgeZ = -10.0f;
    static constexpr float kSelfNearEdgeZ = -9.5f;
    static constexpr float kSnapNearEdgeZ = -8.0f;

    bool IsActive = true;
    ff::Handle<ff::GameObject> MergingFigureSpawnPos;
    ff::Handle<MergingFigure> CurrentFigure;
    ff::Handle<ff::GameObject> PreviewSpawnPos;
    ff::Handle<::MergingPreview> MergingPreview;
    std::vector<ff::Handle<MergeableFigurePart>> MergeableFigureParts;
    ff::Handle<MergeableFigurePart> CurrentMergeableFigurePart;
    ff::Handle<ff::GameObject> DragAreaGroup;
    ff::Handle<ff::GameObject> UIPanel;
    ff::Handle<ff::GameObject> InfoText;
    ff::PrefabRef MergeParticleTemplate;
    float MergeDistance = 0.75f;
    ff::Vector3 oldPos;
    ff::Vector3 curPos;
    ff::Handle<FigurePackage> OpenedPackage;  // lifted out of view when merging starts
    // Where the painting model is handed over.
    ff::Handle<class DropPaintingGameplayManager> Painting;

    void Initialize() override;
    bool CheckPossibleMergeMatches(MergeableFigurePart* part, bool byTouch);
    void MergeCompleted();
    static void ChangeLayerOfTargetObject(ff::GameObject& target, const std::string& layerName);

  private:
    void OnTouchBegan(const TovinTools::TouchInput& touch);
    void OnTouchMoved(const TovinTools::TouchInput& touch);
    void OnTouchEnded(const TovinTools::TouchInput& touch);
    MergeableFigurePart* FindPartner(MergeableFigurePart& part) const;
    static bool Fits(const MergeableFigurePart& child, const MergeableFigurePart& parent);
    static ff::GameObject* FindSlot(const MergeableFigurePart& parent, const std::string& name);
    void ThrowPart(MergeableFigurePart& part);
    void RecoverPartsOutOfView();
    ff::Routine Snap(ff::Handle<MergeableFigurePart> child, ff::Handle<ff::GameObject> slot,
                     ff::Handle<MergeableFigurePart> parent, ff::Handle<MergeableFigurePart> mover);
    MergeableFigurePart* PlatformPart() const;
    ff::Vector3 PreviewPosition() const;
};
