#pragma once
// One place on an inventory shelf: the figure on it (alive and painted, or broken and
// see-through when dead), its power label and its dead marks. The wall is the shelf piece
// the holders stand on, with the camera's anchor facing it.

#include <functional>
#include <memory>
#include <string>

#include "Platform/Engine/Engine.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/TextMesh.h"

class Figure;
class FigureSO;

class InventoryFigureWall : public ff::Component {
  public:
    ff::Handle<ff::GameObject> FirstFigurePos;
    ff::Handle<ff::GameObject> CameraPos;
};

class InventoryFigureHolder : public ff::Component {
  public:
    std::string ID;
    const ::FigureSO* FigureSO = nullptr;  // kept for the record; nothing reads it
    ff::Handle<ff::GameObject> FigureSpawnPos;
    ff::Handle<ff::GameObject> GeneralCanvas;
    ff::Handle<ff::GameObject> DeadInfoPanel;
    ff::Handle<ff::GameObject> CamPos;
    ff::Handle<ff::TextMesh> PowerText;
    ff::Handle<::Figure> Figure;
    std::string FigureTemplateID;
    int FigurePower = 0;
    std::shared_ptr<ff::Material> TransparentMat;
    ff::Handle<ff::GameObject> BrokenGroupObject;
    std::function<void(InventoryFigureHolder&)> OnSelected;  // the inventory's close view

    // The stored dead mark of this figure.
    bool IsDead() const;
    void SetIsDead(bool dead);

    // Puts the figure of kind `figureTemplateID` on the holder; false (logged) when the kind
    // has no fighter template, so the caller can drop the holder.
    bool Initialize(const std::string& figureID, const std::string& figureTemplateID,
                    int figurePower);
    void SelectThisFigureHolder();

  private:
    void ApplyDeadLook(::Figure& figure);
};
