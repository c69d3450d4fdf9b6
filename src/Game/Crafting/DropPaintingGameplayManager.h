#pragma once
// Phase 2: the player takes a drop of colour from a pot, carries it over the figure and
// lets it burst on a part, which floods with the colour from the point of impact. The done
// button saves the colours, makes the posing model and starts phase 3.

#include <map>
#include <optional>
#include <vector>

#include "Game/Crafting/ColorDrop.h"
#include "Game/Crafting/PaintingFigure.h"
#include "Game/Flow/StageGameplayManagerBase.h"
#include "Game/Flow/TouchInput.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Paint/Paint.h"

class FigurePosingGameplayManager;

class DropPaintingGameplayManager : public StageGameplayManagerBase {
  public:
    static constexpr float kColorDropOffset = 1.75f;
    static constexpr float kColorDropOffsetWhenInZoom = 2.0f;

    ff::Handle<::ColorDrop> ColorDrop;
    bool IsColorSelected = false;
    float MovementSpeed = 10.0f;
    ff::Handle<PaintingFigure> CurrentFigure;
    ff::Handle<ff::GameObject> FigureRotationGroup;
    float FigureRotationSpeed = 50.0f;
    bool IsFigureCanRotate = false;
    ff::PrefabRef PaintSplashParticleTemplate;
    std::vector<ff::Handle<ColorDropPalette>> ColorDropPalettes;
    ff::Handle<ff::GameObject> FigurePlatfromObject;
    ff::Handle<ff::GameObject> UIGroup;
    ff::Handle<ff::GameObject> CamGroup;
    ff::Handle<ff::GameObject> FigureFirstPos;
    float CameraZPlaneValue = 3.0f;
    float ColorDropYScreeOffset = 200.0f;
    ff::Handle<FigurePosingGameplayManager> Posing;

    void Initialize() override;
    void SetIsFigureCanRotateStatus(bool status) { IsFigureCanRotate = status; }
    void PaintTargetObjectToCurrentColor(PaintableFigurePart* paintable, ff::Vector3 paintStartPos,
                                         std::optional<ff::Color> targetColor,
                                         bool withParticleEffect, bool absolute);
    void SpawnPaintSplashParticle(ff::Color color, ff::Vector3 spawnPos);
    void CompletePainting();

    // Where a carried drop is aimed: above the finger, so the finger does not hide it.
    ff::Vector2 AimPoint(ff::Vector2 touch) const;
    // Degrees the turntable turns for a sideways finger move of `deltaX` screen pixels.
    float TurnFor(float deltaX) const;
    bool IsCompleted() const { return completed_; }

  private:
    void OnTouchBegan(const TovinTools::TouchInput& touch);
    void OnTouchMoved(const TovinTools::TouchInput& touch);
    void OnTouchEnded(const TovinTools::TouchInput& touch);
    void SetFigureColliders(bool enabled);
    void HideAllHighlights();
    PaintableFigurePart* PartUnder(ff::Vector2 screen, ff::Vector3& point) const;
    ff::Routine FinishPainting();

    bool isAnAreaHighlighted_ = false;
    bool completed_ = false;
    ff::Vector3 movementPos_;
    // The painters still flooding each part; a repaint ends them so the new colour wins.
    std::map<const PaintableFigurePart*, std::vector<ff::Handle<ff::SpherePainter>>> painters_;
};
