/*
 * Carries a battle figure from spawn through placement and blows to its break-up, with tweens
 * doing the movement and their callbacks the follow-up. An attack notes the powers at its start,
 * the hit calls GetDamage on the target, and the loss passes through DecreasePower and
 * ApplyDecrease to Die, which reports through the Fight hooks. Placement has to come before a
 * fight, since it stores the slot that HomePosition aims at and returns to. Callbacks may outlive
 * a figure, so they hold handles and test them before use.
 */
#include "Game/Battle/Figure.h"

// Sections: set-up / placement / attack and damage / death.

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/MapSlot.h"
#include "Game/Flow/DataManager.h"
#include "Game/Flow/Utility.h"
#include "Game/Meta/HapticManager.h"
#include "Game/Meta/SoundManager.h"
#include "Game/Meta/TutorialManager.h"
#include "Platform/Tween/Tween.h"

namespace {

constexpr float kPopInSeconds = 0.25f;
constexpr float kHitHaptic = 0.2f;  // least interval between two hit pulses, seconds

void Haptic(ff::HapticKind kind, float minInterval) {
    if (HapticManager* haptics = HapticManager::Instance())
        haptics->GenerateHaptic(kind, minInterval);
}

// Destruction can be requested while a pointer still reads as valid, so both the figure and its
// game object are asked. Accepts null.
bool Exists(const Figure* figure) {
    return figure && !figure->IsDestroyRequested() && !figure->gameObject()->IsDestroyRequested();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------------------------

void Figure::Awake() {
    if (auto* collider = GetComponent<ff::CapsuleCollider>()) capsuleCollider = collider;
}

void Figure::Start() {
    // A template may add its collider after the figure; a placed figure has none on purpose.
    if (!capsuleCollider && !IsInGame)
        if (auto* collider = GetComponent<ff::CapsuleCollider>()) capsuleCollider = collider;
}

void Figure::Initialize(const std::string& id, bool isPlayerSide, int power) {
    ID = id;
    IsPlayerSide = isPlayerSide;
    Power = power;
    StartPower = power;
    if (ff::GameObject* rig = RigParent.Get())
        StartRoutine(Utility::DoScale(rig->transform(), kPopInSeconds));
    // Enemies keep their template's rotation and colours.
    if (isPlayerSide) {
        transform().SetRotation(ff::Quaternion::Identity());
        NameAndPaintParts();
    }
    ShowPower();
}

void Figure::InitalizeAsInventoryView(const std::string& id, bool isPlayerSide, int power,
                                      bool isDead, const ff::Transform& point) {
    ID = id;
    IsPlayerSide = isPlayerSide;
    Power = power;
    transform().SetLocalPosition(point.localPosition());
    transform().SetLocalRotation(point.localRotation());
    transform().SetLocalScale(point.localScale());
    if (!isDead) NameAndPaintParts();
    ShowPower();
    if (ff::TextMesh* label = PowerText.Get()) label->gameObject()->SetActive(false);
}

void Figure::NameAndPaintParts() {
    FigurePaint::NameParts(*gameObject(), ID, PaintableParts, true);
    LoadPaintingsForPaintableParts();
}

void Figure::LoadPaintingsForPaintableParts() {
    FigurePaint::LoadColors(ID, PaintableParts);
}

void Figure::ShowPower() {
    if (ff::TextMesh* label = PowerText.Get()) label->SetText(std::to_string(Power));
}

void Figure::ShowCanvas(bool shown) {
    if (ff::GameObject* canvas = CanvasObject.Get()) canvas->SetActive(shown);
}

// Answers with the slot's point even while the figure is jumping or sliding, so an attack on a
// moving figure still aims at its place and an attacker finds its way back.
ff::Vector3 Figure::HomePosition() const {
    const ::MapSlot* slot = MapSlot.Get();
    return slot ? slot->PlacementPosition() : transform().position();
}

// ---------------------------------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------------------------------

void Figure::Selected() {
    // A fly-back may still be running; left alive it would go on pulling the figure while it is
    // held.
    ff::Tween::Kill(transform());
    thePositionBeforeSelected = transform().position();
    if (ff::Collider* collider = capsuleCollider.Get()) collider->SetEnabled(false);
    ShowCanvas(false);
}

void Figure::Released() {
    // A figure let go off the slots: the tutorial points at the slot again.
    if (TutorialManager::IsInTutorialNow() && DataManager::CurrentLevel() == 0)
        if (ff::GameObject* hand = TutorialManager::Instance()->FightPlacementTutorialHand.Get())
            hand->SetActive(true);
    // The hook is tested first, since calling an empty std::function throws. When placement is
    // complete the figure stays where it was let go, with its collider still off.
    if (Fight.isPlacementCompleted && Fight.isPlacementCompleted()) return;
    if (ff::Collider* collider = capsuleCollider.Get()) collider->SetEnabled(true);
    ff::Tween::Kill(transform());
    ff::Handle<Figure> self = this;
    ff::Tween::Move(transform(), thePositionBeforeSelected, kMoveSeconds).OnComplete([self] {
        if (self) self->ShowCanvas(true);
    });
}

void Figure::PlacementedToAMapSlot(::MapSlot& slot) {
    if (IsPlayerSide) {
        // A placed figure can no longer be picked up.
        if (ff::Collider* collider = capsuleCollider.Get()) ff::Destroy(collider);
        // With the handle cleared here and IsInGame set below, Start does not look the collider up
        // again.
        capsuleCollider.Reset();
        ff::Tween::Kill(transform());
        ff::Handle<Figure> self = this;
        ff::Handle<::MapSlot> at = &slot;
        ff::Tween::Move(transform(), slot.PlacementPosition(), kMoveSeconds).OnComplete([self, at] {
            if (!self || !at) return;
            BattleEffects::Spawn(self->Fight.placementParticle,
                                 at->transform().position() + ff::Vector3::Up());
            SoundManager::Play(SoundEffect::PlaceFigure);
            Haptic(ff::HapticKind::MediumImpact, 0.0f);
            self->ShowCanvas(true);
        });
    }
    // Both fields are set at once rather than on landing, so HomePosition gives the slot's point
    // during the move. An enemy is not moved here and gets just these two.
    MapSlot = &slot;
    IsInGame = true;
}

// ---------------------------------------------------------------------------------------------
// Attack and damage
// ---------------------------------------------------------------------------------------------

void Figure::Attack(Figure& target) {
    // Both powers are noted before the jump, so each side pays the other's strength at the start.
    // With 5 against 3 the target drops to -2 and dies, and the attacker later falls to 2; with 4
    // against 4 both reach 0 and die.
    const int targetsPower = target.Power;
    const int selfPower = Power;
    ff::Handle<Figure> self = this;
    ff::Handle<Figure> victim = &target;
    ff::Tween::Jump(transform(), target.HomePosition(), kJumpHeight, 1,
                    ff::Random::Range(0.3f, 0.4f))
        .SetEase(ff::Ease::InOutCirc)
        .OnComplete([self, victim, targetsPower, selfPower] {
            if (self) self->LandBlow(victim, targetsPower, selfPower);
        });
}

void Figure::LandBlow(ff::Handle<Figure> target, int targetsPower, int selfPower) {
    SoundManager::Play(SoundEffect::MeleeHit);
    Haptic(ff::HapticKind::HeavyImpact, kHitHaptic);
    // A target that fell to another blow meanwhile is not there to hit, nor to hit back.
    const bool landed = Exists(target.Get()) && !target->IsDied;
    // Whether the blow landed is settled before this call, because GetDamage may kill the target.
    // Testing IsDied afterwards would spare the attacker the counter-damage of a target it had
    // just killed.
    if (landed) target->GetDamage(this, selfPower);
    ff::Handle<Figure> self = this;
    // The way back is made even after a miss; only a landed blow brings the counter-damage.
    ff::Tween::Move(transform(), HomePosition(), kReturnSeconds)
        .OnComplete([self, targetsPower, landed] {
            if (self && landed) self->DecreasePower(targetsPower, true);
        });
}

void RangerFigure::Attack(Figure& target) {
    SoundManager::Play(SoundEffect::Shot);
    const int selfPower = Power;
    const ff::GameObject* from = MissleSpawnPos.Get() ? MissleSpawnPos.Get() : gameObject();
    ff::Handle<Figure> self = this;
    ff::Handle<Figure> victim = &target;
    if (AttakMissleObjectTemplate) {
        ff::GameObject* missile = AttakMissleObjectTemplate->Instantiate(
            nullptr, from->transform().position(), from->transform().rotation());
        ff::Handle<ff::GameObject> shot = missile;
        const ff::Vector3 aim = target.HomePosition() + ff::Vector3::Up() * kMissileHeight;
        // The end point is fixed at launch from the target's slot, while each update turns the
        // missile toward where the target's body is now.
        ff::Tween::Move(missile->transform(), aim, kMissileSeconds)
            .OnUpdate([shot, victim] {
                if (!shot || !victim) return;
                const ff::Vector3 look = victim->transform().position() + ff::Vector3::Up() -
                                         shot->transform().position();
                if (look.Length() > 1e-4f)
                    shot->transform().SetRotation(ff::Quaternion::LookRotation(look));
            })
            .OnComplete([shot, victim, self, selfPower] {
                Haptic(ff::HapticKind::HeavyImpact, kHitHaptic);
                // The missile flies on its own: it hits even if its shooter is gone.
                if (Exists(victim.Get()) && !victim->IsDied)
                    victim->GetDamage(self.Get(), selfPower);
                if (shot) ff::Destroy(shot.Get());
            });
    } else if (Exists(&target)) {
        target.GetDamage(this, selfPower);  // no missile to show: the blow lands at once
    }
    ff::Tween::Jump(transform(), transform().position(), kHopHeight, 1,
                    ff::Random::Range(0.3f, 0.4f));
}

// Effects and shakes start before the power falls, because the loss can lead to Die, which kills
// the tweens on this transform. Started afterwards, they would shake a figure already broken.
void Figure::GetDamage(Figure* from, int power) {
    const ff::Vector3 above = transform().position() + ff::Vector3::Up();
    if (Exists(from)) BattleEffects::Spawn(from->AttackHitParticleTemplate, above);
    BattleEffects::Spawn(DamageParticleTemplate, above);
    ff::Tween::ShakePosition(
        transform(), 0.4f,
        {.strength = {1, 1, 1}, .vibrato = 3, .randomness = 2, .snapping = false, .fadeOut = true})
        .SetEase(ff::Ease::OutQuint);
    ff::Tween::ShakeRotation(
        transform(), 0.4f, {.strength = {2, 2, 2}, .vibrato = 3, .randomness = 6, .fadeOut = true})
        .SetEase(ff::Ease::OutQuint);
    DecreasePower(power, false);
}

void Figure::DecreasePower(int decreaseValue, bool showTextEffect) {
    if (!showTextEffect) {
        ApplyDecrease(decreaseValue);
        return;
    }
    StartRoutine(CounterDamage(decreaseValue));
}

// Power is not held at zero: 3 less 5 leaves -2. Zero itself counts as dead.
void Figure::ApplyDecrease(int decreaseValue) {
    Power -= decreaseValue;
    ShowPower();
    if (Power <= 0) Die();
}

// The label rises until 0.25 s, starts back at 0.6 s and arrives at 0.85 s, just as the power
// falls. The delay equals the hold plus one move (0.6 + 0.25), so the three constants have to
// change together.
ff::Routine Figure::CounterDamage(int decreaseValue) {
    SoundManager::Play(SoundEffect::CounterHit);
    ff::Handle<ff::GameObject> label;
    ff::TextMesh* power = PowerText.Get();
    // Without a template or a power label nothing is shown, but the wait and the loss still
    // follow, so the timing stays the same.
    if (DecreaseTextTemplate && power) {
        ff::Transform& at = power->transform();
        ff::GameObject* copy = DecreaseTextTemplate->Instantiate(at.gameObject()->parent(),
                                                                 at.position(), at.rotation());
        label = copy;
        if (auto* text = copy->GetComponent<ff::TextMesh>())
            text->SetText("-" + std::to_string(decreaseValue));
        StartRoutine(Utility::DoScale(copy->transform(), kLabelSeconds));
        if (const ff::GameObject* rise = DecreaseTextEffectPos.Get())
            ff::Tween::Move(copy->transform(), rise->transform().position(), kLabelSeconds);
        ff::Tween::Move(copy->transform(), at.position(), kLabelSeconds)
            .SetDelay(kLabelHoldSeconds);
    }
    co_await ff::WaitForSeconds{kCounterDelaySeconds};
    if (ff::GameObject* copy = label.Get()) ff::Destroy(copy);
    ApplyDecrease(decreaseValue);
}

// ---------------------------------------------------------------------------------------------
// Death
// ---------------------------------------------------------------------------------------------

void Figure::Die() {
    // A second blow can find the power below zero again; the mark keeps the break-up and the
    // report to one.
    if (IsDied) return;
    Haptic(ff::HapticKind::MediumImpact, kHitHaptic);
    SoundManager::Play(SoundEffect::FigureBreak);
    IsDied = true;
    ff::Tween::Kill(transform());
    ::MapSlot* slot = MapSlot.Get();
    // The slot is cleared only if it still names this figure, so one that has since taken another
    // figure keeps it.
    if (slot && slot->Figure == this) slot->Figure.Reset();  // free again; its mark stays
    IsInGame = false;
    ScatterPieces();
    BattleEffects::Spawn(DieParticleTemplate, transform().position() + ff::Vector3::Up());
    // Comes last, so the handler meets a figure already marked dead and off its slot. The slot was
    // looked up earlier and is passed along, null when there was none.
    if (Fight.died) Fight.died(*this, slot);
}

void Figure::ScatterPieces() {
    for (const ff::Handle<ff::GameObject>& group : FracturedGroups) {
        ff::GameObject* root = group.Get();
        if (!root) continue;
        // The whole tree is listed before a piece is detached, since detaching changes the child
        // lists. The loop goes by index because push_back may move the storage, and it visits the
        // added children too.
        std::vector<ff::GameObject*> pieces{root};
        for (size_t i = 0; i < pieces.size(); ++i)
            for (ff::GameObject* child : pieces[i]->children()) pieces.push_back(child);
        for (ff::GameObject* piece : pieces) {
            piece->SetParent(nullptr, true);
            const ff::Vector3 scale = piece->transform().localScale();
            // Each piece pops from half to full size in 0.4 s, stays for 0.5 s, then shrinks to
            // nothing between 0.9 s and 1.9 s and is destroyed.
            piece->transform().SetLocalScale(scale * 0.5f);
            ff::Tween::Scale(piece->transform(), scale, 0.4f);
            piece->SetActive(true);
            ff::Handle<ff::GameObject> p = piece;
            ff::Tween::Scale(piece->transform(), 0.0f, 1.0f).SetDelay(0.5f + 0.4f).OnComplete([p] {
                if (p) ff::Destroy(p.Get());
            });
        }
    }
}
