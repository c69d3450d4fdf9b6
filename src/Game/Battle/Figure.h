#pragma once
// A fighter figure: one toy figure standing in a battle or on an inventory shelf. It carries
// the figure's identity and power (both hit points and damage), shows the power on a label
// above its head, and wears the figure's saved colours. The battle behaviour (placement,
// attacks, damage, death) comes with the fight controller.

#include <string>
#include <vector>

#include "Game/Crafting/PaintingFigureColorSave.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Physics/Collider.h"
#include "Platform/Render/TextMesh.h"

class Figure : public ff::Component {
  public:
    // Template: the kind ID. Player's figure: the instance ID. Enemy: the template's ID.
    std::string ID;
    PaintablePartList PaintableParts;      // may be pre-filled on the template
    ff::Handle<ff::GameObject> RigParent;  // gets the pop-in when initialised for battle
    bool IsPlayerSide = true;
    bool IsInGame = false;
    ff::Handle<ff::CapsuleCollider> capsuleCollider;  // the own touch collider; may be absent
    int StartPower = 0;
    int Power = 0;                            // on a template: the kind's base power
    ff::Handle<ff::GameObject> CanvasObject;  // the label holder; may be absent
    ff::Handle<ff::TextMesh> PowerText;
    bool IsDied = false;

    virtual ~Figure() = default;

    // Prepares a freshly spawned figure for battle; a player-side figure wears its colours.
    void Initialize(const std::string& id, bool isPlayerSide, int power);
    // Prepares a display model on a shelf at `point`'s local placement; a dead figure is
    // shown without its paint and no figure shows its label.
    void InitalizeAsInventoryView(const std::string& id, bool isPlayerSide, int power, bool isDead,
                                  const ff::Transform& point);
    void LoadPaintingsForPaintableParts();

    virtual bool IsRanged() const { return false; }

  protected:
    void Awake() override { capsuleCollider = GetComponent<ff::CapsuleCollider>(); }

  private:
    void NameAndPaintParts();
    void ShowPower();
};

// A figure that attacks from its place with a missile and takes no counter-damage.
class RangerFigure : public Figure {
  public:
    ff::PrefabRef AttakMissleObjectTemplate;
    ff::Handle<ff::GameObject> MissleSpawnPos;  // the figure itself when unset

    bool IsRanged() const override { return true; }
};
