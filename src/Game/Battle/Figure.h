#pragma once
// A fighter figure: one toy figure standing in a battle or on an inventory shelf. It carries
// the figure's identity and power (both hit points and damage), shows the power on a label
// above its head, wears the figure's saved colours, and plays its own part of a fight:
// being picked up and placed, the attack, taking damage and breaking apart.
//
// Timing the fight controller builds on: a melee attack lands 0.3-0.4 s after it starts; the
// attacker is back 0.25 s later and pays the counter-damage 0.85 s after that (about 1.5 s
// in all). A missile lands 0.35 s after it is fired.

#include <functional>
#include <string>
#include <vector>

#include "Game/Crafting/PaintingFigureColorSave.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Physics/Collider.h"
#include "Platform/Render/TextMesh.h"

class MapSlot;

class Figure : public ff::Component {
  public:
    static constexpr float kMoveSeconds = 0.4f;           // placement and fly-back
    static constexpr float kJumpHeight = 0.4f;            // melee hop, scene units
    static constexpr float kReturnSeconds = 0.25f;        // melee way back
    static constexpr float kLabelSeconds = 0.25f;         // each move of the "-N" label
    static constexpr float kLabelHoldSeconds = 0.6f;      // the label waits before flying back
    static constexpr float kCounterDelaySeconds = 0.85f;  // label spawned -> power lowered

    // Template: the kind ID. Player's figure: the instance ID. Enemy: the template's ID.
    std::string ID;
    PaintablePartList PaintableParts;      // may be pre-filled on the template
    ff::Handle<ff::GameObject> RigParent;  // gets the pop-in when initialised for battle
    bool IsPlayerSide = true;
    bool IsInGame = false;
    ff::Handle<ff::CapsuleCollider> capsuleCollider;  // own touch collider; may be absent
    ff::Vector3 thePositionBeforeSelected;
    int StartPower = 0;
    int Power = 0;                            // on a template: the kind's base power
    ff::Handle<ff::GameObject> CanvasObject;  // the label holder; may be absent
    ff::Handle<ff::TextMesh> PowerText;
    ff::Handle<::MapSlot> MapSlot;            // the slot it stands on in a fight
    ff::PrefabRef DamageParticleTemplate;     // on this figure when hit; optional
    ff::PrefabRef AttackHitParticleTemplate;  // on the figure this one hits; optional
    std::vector<ff::Handle<ff::GameObject>> FracturedGroups;  // broken pieces, shown at death
    ff::PrefabRef DieParticleTemplate;                        // optional
    bool IsDied = false;
    // What the fight that this figure stands in gives it; empty off a fight. Set by the fight
    // controller, so that the figure needs to know nothing of it.
    struct FightHooks {
        std::function<void(Figure&, ::MapSlot*)> died;  // books the death
        std::function<bool()> isPlacementCompleted;     // a released figure stays put then
        ff::PrefabRef placementParticle;                // played where a figure lands
    };
    FightHooks Fight;
    ff::PrefabRef DecreaseTextTemplate;                // a TextMesh: the floating "-N"; optional
    ff::Handle<ff::GameObject> DecreaseTextEffectPos;  // where the "-N" label rises to

    virtual ~Figure() = default;

    // Prepares a freshly spawned figure for battle; a player-side figure wears its colours.
    void Initialize(const std::string& id, bool isPlayerSide, int power);
    // Prepares a display model on a shelf at `point`'s local placement; a dead figure is
    // shown without its paint and no figure shows its label.
    void InitalizeAsInventoryView(const std::string& id, bool isPlayerSide, int power, bool isDead,
                                  const ff::Transform& point);
    void LoadPaintingsForPaintableParts();

    // Picked up during placement: remembers where it stood, lets rays pass, hides the label.
    void Selected();
    // A pick-up without a valid placement: flies back to where it was picked up.
    void Released();
    // Stands on `slot` (the slot's side of it is done by the caller first).
    void PlacementedToAMapSlot(::MapSlot& slot);
    // Plays the attack on `target`: the target loses this figure's power when the blow
    // lands; a melee attacker then loses the target's power as it was before the blow.
    virtual void Attack(Figure& target);
    // A blow from `from` (which may be gone by now): effects, shake, power lowered at once.
    void GetDamage(Figure* from, int power);
    void DecreasePower(int decreaseValue, bool showTextEffect);
    // Breaks apart once and reports to the fight (Fight.died).
    void Die();

    virtual bool IsRanged() const { return false; }
    // Where the figure stands when on its slot (its own position off the map).
    ff::Vector3 HomePosition() const;

  protected:
    void Awake() override;
    void Start() override;

  private:
    void NameAndPaintParts();
    void ShowPower();
    void ShowCanvas(bool shown);
    void LandBlow(ff::Handle<Figure> target, int targetsPower, int selfPower);
    void ApplyDecrease(int decreaseValue);
    ff::Routine CounterDamage(int decreaseValue);
    void ScatterPieces();
};

// A figure that attacks from its place with a missile and takes no counter-damage.
class RangerFigure : public Figure {
  public:
    static constexpr float kMissileSeconds = 0.35f;
    static constexpr float kMissileHeight = 1.5f;  // above the target's slot point
    static constexpr float kHopHeight = 0.24f;

    ff::PrefabRef AttakMissleObjectTemplate;
    ff::Handle<ff::GameObject> MissleSpawnPos;  // the figure itself when unset

    void Attack(Figure& target) override;
    bool IsRanged() const override { return true; }
};
