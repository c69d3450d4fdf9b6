#include "App/Scene/TutorialContent.h"

// Sections: loading / finding objects / hints / hand paths / the recipe.

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

#include "App/Scene/Widgets.h"
#include "Game/Battle/EnemySideFightManager.h"
#include "Game/Battle/FightGameplayManager.h"
#include "Game/Battle/Figure.h"
#include "Game/Battle/Map.h"
#include "Game/Crafting/ColorDrop.h"
#include "Game/Crafting/DropPaintingGameplayManager.h"
#include "Game/Crafting/FigurePartsMergingGameplayManager.h"
#include "Game/Crafting/FigurePose.h"
#include "Game/Crafting/FigurePosingGameplayManager.h"
#include "Game/Crafting/MergeableFigurePart.h"
#include "Game/Crafting/PaintableFigurePart.h"
#include "Game/Crafting/PaintingFigure.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Meta/TutorialManager.h"
#include "Platform/Engine/Time.h"
#include "Platform/Physics/Physics.h"
#include "Platform/Render/Render.h"

namespace ff::app {
namespace {

// The placement hand's slot: the first tutorial fight's map must have it free for the player.
constexpr size_t kPlacementSlot = 21;
constexpr float kBobSeconds = 0.9f;         // one swing out and back
constexpr float kScreenBob = 28.0f;         // canvas units
constexpr float kWorldBob = 0.12f;          // scene units at scale 1
constexpr float kScreenGlyphSize = 150.0f;  // canvas units per line at scale 1
constexpr float kWorldGlyphSize = 0.8f;     // scene units per line at scale 1
constexpr float kWorldOutline = 0.025f;     // share of the glyph size
constexpr float kGlideSeconds = 1.1f;       // the painting hand's carry from pot to part
constexpr float kGlideRestSeconds = 0.4f;   // held on the part before it starts again

// ---------------------------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------
// Finding objects: a registered name, a path below one, or any object of that name.
// ---------------------------------------------------------------------------------------------

GameObject* FindAnywhere(const Scene& scene, std::string_view name) {
    // Each root is tested before its descendants, and its whole subtree before the next root, so
    // among objects with the same name the first in this order wins.
    for (GameObject* root : scene.Roots()) {
        if (root->name() == name) return root;
        if (GameObject* found = root->FindDescendant(name)) return found;
    }
    return nullptr;
}

// Looks up "A/B/C" by finding A among the registered names or else anywhere in the scene, then B
// below A, then C below B. Steps go through FindDescendant, so intermediate levels may be left
// out. Returns null as soon as one part is missing.
GameObject* Resolve(const Scene& scene, const SceneNames& names, const std::string& reference) {
    size_t cut = reference.find('/');
    // With no slash, cut is npos and substr takes the whole reference; the loop below is then
    // skipped.
    const std::string first = reference.substr(0, cut);
    GameObject* at = nullptr;
    if (auto it = names.find(first); it != names.end()) at = it->second;
    // Also reached when the name is registered with a null object, so such an entry does not block
    // the search.
    if (!at) at = FindAnywhere(scene, first);
    while (at && cut != std::string::npos) {
        const size_t next = reference.find('/', cut + 1);
        // For "A/B/C" the first pass has cut 1 and next 3 and takes "B". On the last pass next is
        // npos, the length becomes huge, and substr cuts it to the end of the string, giving "C".
        at = at->FindDescendant(reference.substr(cut + 1, next - cut - 1));
        cut = next;
    }
    return at;
}

// ---------------------------------------------------------------------------------------------
// Hints
// ---------------------------------------------------------------------------------------------

// Pointing down at angle 0, turned counter-clockwise in quarter turns.
int QuarterTurns(float angle) {
    // Rounds to the nearest quarter, with halves going away from zero: 45 gives 1 and 450 gives 5
    // % 4 = 1. A negative angle keeps its sign through %, so -90 gives -1 and the next line turns
    // it into 3. The result, 0 to 3, indexes the tables below without a range check.
    const int q = static_cast<int>(std::lround(angle / 90.0f)) % 4;
    return q < 0 ? q + 4 : q;
}

const char* Glyph(TutorialHintKind kind, int quarter) {
    // The order down, right, up, left must match the tables in Pointing and TipAnchor, since one
    // quarter number indexes all of them.
    static const char* hands[] = {"\u261F", "\u261E", "\u261D", "\u261C"};  // down right up left
    static const char* arrows[] = {"\u25BC", "\u25B6", "\u25B2", "\u25C0"};
    return kind == TutorialHintKind::Hand ? hands[quarter] : arrows[quarter];
}

// The way the glyph points, on the screen.
Vector2 Pointing(int quarter) {
    static const Vector2 ways[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    return ways[quarter];
}

// Swings its glyph toward the way it points and back, so that a still hint catches the eye.
class TutorialHintBob : public Component {
  public:
    Handle<RectTransform> screen;  // the glyph's rect, for a screen hint
    Handle<GameObject> world;      // the glyph's object, for a world hint
    // The resting place on the screen; Update writes an absolute position from it each frame, so
    // rounding does not build up and other changes to the glyph's position are overwritten.
    Vector2 base;
    Vector3 worldBase;
    Vector2 way;
    // The farthest distance from the resting place; at 0 the glyph is kept still.
    float reach = 0;

  protected:
    void Update() override {
        // Share of the current swing, from 0 up to but not including 1. It comes from the shared
        // clock, so hints bob in step with each other.
        const float phase = std::fmod(Time::time(), kBobSeconds) / kBobSeconds;
        // A cosine eased to run 0, 1, 0 over one swing: phase 0 gives 0, 0.25 gives 0.5 and 0.5
        // gives 1. It starts and ends at rest, so the repeat shows no jerk.
        const float out = 0.5f - 0.5f * std::cos(2.0f * std::numbers::pi_v<float> * phase);
        // Subtracting moves the glyph back from its target and then up to it again, so the tip
        // does not go past the point it marks.
        if (RectTransform* r = screen.Get()) r->SetAnchoredPosition(base - way * (reach * out));
        if (GameObject* g = world.Get())
            g->transform().SetLocalPosition(worldBase - Vector3{way.x, way.y, 0} * (reach * out));
    }
};

// Carries a screen hint from one point of the scene to another and starts again, the way the
// player's finger should go: the painting hand from a pot to a part of the figure. The points
// are read every frame, since the camera turns and zooms while painting.
class TutorialHandGlide : public Component {
  public:
    std::function<std::optional<Vector2>()> from, to;  // window pixels, bottom-left origin

  protected:
    void Update() override {
        auto* rect = GetComponent<RectTransform>();
        RectTransform* parent = rect ? rect->parentRect() : nullptr;
        if (!parent || !from || !to) return;
        const std::optional<Vector2> a = from();
        const std::optional<Vector2> b = to();
        if (!a || !b) return;
        const float cycle = kGlideSeconds + kGlideRestSeconds;
        const float t = std::min(1.0f, std::fmod(Time::time(), cycle) / kGlideSeconds);
        const float eased = t * t * (3.0f - 2.0f * t);
        const Vector2 at = *a + (*b - *a) * eased;
        // Window pixels into the parent's canvas units, about its centre (the hint's anchor).
        const Rect box = parent->ScreenRect();
        const float pixelsPerUnit = parent->rect().width > 0 ? box.width / parent->rect().width : 1;
        if (pixelsPerUnit <= 0) return;
        rect->SetAnchoredPosition((at - box.center()) * (1.0f / pixelsPerUnit));
    }
};

// The point of the glyph that touches what it points at, as a share of its text box.
Vector2 TipAnchor(int quarter) {
    // The y axis runs upward here: a glyph pointing down has its tip at the middle of the bottom
    // edge, (0.5, 0).
    static const Vector2 tips[] = {{0.5f, 0.0f}, {1.0f, 0.5f}, {0.5f, 1.0f}, {0.0f, 0.5f}};
    return tips[quarter];
}

// Keeps a caption's words off its glyph (drawn `ink` big around `centre`, bobbing as far as
// `bob`), however long they run in the player's language: a caption beside the glyph narrows
// and wraps, one above or below it moves away as its lines grow.
void KeepClearOfGlyph(Text& caption, Vector2 centre, Vector2 ink, Vector2 bob) {
    constexpr float kGap = 12;
    auto* rect = caption.GetComponent<RectTransform>();
    const Vector2 low{centre.x - ink.x * 0.5f + std::min(0.0f, bob.x) - kGap,
                      centre.y - ink.y * 0.5f + std::min(0.0f, bob.y) - kGap};
    const Vector2 high{centre.x + ink.x * 0.5f + std::max(0.0f, bob.x) + kGap,
                       centre.y + ink.y * 0.5f + std::max(0.0f, bob.y) + kGap};
    Vector2 at = rect->anchoredPosition();
    const Vector2 box = rect->sizeDelta();
    const Vector2 words = caption.FittedExtent(box);
    const bool clear = at.x + words.x * 0.5f <= low.x || at.x - words.x * 0.5f >= high.x ||
                       at.y + words.y * 0.5f <= low.y || at.y - words.y * 0.5f >= high.y;
    if (clear) return;
    const float dx = std::abs(at.x - centre.x) / std::max(1.0f, ink.x);
    const float dy = std::abs(at.y - centre.y) / std::max(1.0f, ink.y);
    if (dx >= dy) {
        const float half = at.x > centre.x ? at.x - high.x : low.x - at.x;
        constexpr float kNarrowest = 240;
        if (half * 2 >= kNarrowest) rect->SetSizeDelta({half * 2, box.y});
        return;
    }
    at.y = at.y > centre.y ? std::max(at.y, high.y + words.y * 0.5f)
                           : std::min(at.y, low.y - words.y * 0.5f);
    rect->SetAnchoredPosition(at);
}

// A hint's words in the player's language, by the hint's name; the content file's text is the
// English one.
std::string HintText(const TutorialHintDescription& h) {
    return Tr("tutorial_" + h.name, h.text);
}

GameObject* ScreenHint(Scene& scene, GameObject* parent, const TutorialHintDescription& h) {
    const Vector2 at{h.position.x, h.position.y};
    if (h.kind == TutorialHintKind::Blocker) {
        GameObject* blocker =
            MakeRect(scene, h.name, parent, {0.5f, 0.5f}, at, {h.size.x, h.size.y})->gameObject();
        // Clear: it only takes the touches meant for what lies under it.
        blocker->AddComponent<Image>()->SetColor(Color(0, 0, 0, 0));
        return blocker;
    }
    if (h.kind == TutorialHintKind::Text) {
        GameObject* plate =
            MakeRect(scene, h.name, parent, {0.5f, 0.5f}, at, {h.size.x, h.size.y})->gameObject();
        auto* image = plate->AddComponent<Image>();
        image->SetColor(Color(0.05f, 0.06f, 0.1f, 0.88f));
        image->SetRaycastTarget(false);
        Text* text = MakeLabel(scene, h.name + " Text", plate, HintText(h), {0.5f, 0.5f}, {},
                               {h.size.x - 30, h.size.y}, std::min(54.0f, h.size.y * 0.42f));
        text->SetColor(h.color);
        return plate;
    }
    const int quarter = QuarterTurns(h.angle);
    const float size = kScreenGlyphSize * h.scale;
    GameObject* root =
        MakeRect(scene, h.name, parent, {0.5f, 0.5f}, at, {size, size})->gameObject();
    // The tip sits on the hint's position; the glyph is laid out around it.
    const Vector2 way = Pointing(quarter);
    const Vector2 centre = way * (-0.5f * size);
    Text* glyph = MakeLabel(scene, h.name + " Glyph", root, Glyph(h.kind, quarter), {0.5f, 0.5f},
                            centre, {size * 1.2f, size * 1.2f}, size);
    glyph->SetColor(h.color);
    glyph->SetOutlineColor(Color::FromHex(0x1B1B1B));
    glyph->SetOutlineWidth(0.06f);
    if (!h.text.empty()) {
        Text* caption = MakeLabel(scene, h.name + " Text", root, HintText(h), {0.5f, 0.5f},
                                  {h.textAt.x, h.textAt.y}, {760, 150}, 50);
        caption->SetColor(h.color);
        caption->SetOutlineColor(Color::FromHex(0x1B1B1B));
        caption->SetOutlineWidth(0.1f);
        const Vector2 glyphInk = glyph->FittedExtent({size * 1.2f, size * 1.2f});
        KeepClearOfGlyph(*caption, centre, glyphInk, way * -(kScreenBob * h.scale));
    }
    auto* bob = root->AddComponent<TutorialHintBob>();
    bob->screen = glyph->GetComponent<RectTransform>();
    bob->base = centre;
    bob->way = way;
    bob->reach = kScreenBob * h.scale;
    return root;
}

// The counterpart of ScreenHint for hints placed in the 3D scene, at a position local to the
// parent. A blocker here is a bare box collider that rays can hit.
GameObject* WorldHint(GameObject* parent, const TutorialHintDescription& h) {
    GameObject* root = GameObject::Create(h.name, parent);
    root->transform().SetLocalPosition(h.position);
    if (h.kind == TutorialHintKind::Blocker) {
        root->AddComponent<BoxCollider>(BoxColliderDef{.size = h.size});
        return root;
    }
    const int quarter = QuarterTurns(h.angle);
    // The layers hang on an object of their own, so the bob moves face and outline together while
    // the root keeps the hint's position.
    GameObject* glyphObject = GameObject::Create(h.name + " Glyph", root);
    // The glyph over four dark copies a hair apart: an outline that reads on any background.
    const float size = kWorldGlyphSize * h.scale;
    const float edge = size * kWorldOutline;
    const Vector3 offsets[] = {{-edge, 0, 0}, {edge, 0, 0}, {0, -edge, 0}, {0, edge, 0}, {}};
    for (const Vector3& offset : offsets) {
        // The one zero offset marks the face; the other four layers are the dark edge.
        const bool main = offset == Vector3{};
        GameObject* layer = GameObject::Create(h.name + (main ? " Face" : " Edge"), glyphObject);
        layer->transform().SetLocalPosition(offset);
        auto* glyph = layer->AddComponent<TextMesh>();
        glyph->SetText(Glyph(h.kind, quarter));
        glyph->SetColor(main ? h.color : Color::FromHex(0x1B1B1B));
        glyph->SetCharacterSize(size);
        // Anchoring the text at its tip puts the tip on the hint's position, so no half-size shift
        // is needed as on the screen.
        glyph->SetAnchor(TipAnchor(quarter));
        glyph->SetDrawOnTop(true);
    }
    auto* bob = root->AddComponent<TutorialHintBob>();
    bob->world = glyphObject;
    bob->way = Pointing(quarter);
    bob->reach = kWorldBob * h.scale;
    return root;
}

// ---------------------------------------------------------------------------------------------
// Hand paths: read again every frame, since the stages' objects move and come and go.
// ---------------------------------------------------------------------------------------------

using HandleFn = std::function<Handle<GameObject>()>;

// Gives the manager callbacks instead of objects, and each returns an empty handle when any link
// on the way is missing. The stage handles are copied here, so the game's stage managers must be
// set before this call; what lies below them is looked up on every call.
void SetHandPaths(TutorialManager& manager, GamePlayManager& game) {
    Handle<FigurePartsMergingGameplayManager> merging = game.FigurePartsMergingGameplayManager;
    auto connection = [merging]() -> Handle<GameObject> {
        MergingPreview* preview = merging ? merging->MergingPreview.Get() : nullptr;
        MergeableFigurePart* platform = preview ? preview->Platform.Get() : nullptr;
        // An empty list must be caught before front(), which has no defined result on it.
        if (!platform || platform->ConnectionPoints.empty()) return {};
        return platform->ConnectionPoints.front();
    };
    manager.MergingPath.end = connection;
    // The hand starts at the loose part whose object has the same name as the first connection
    // point, so those names must match in the content. The first match wins, and no match gives an
    // empty handle.
    manager.MergingPath.start = [merging, connection]() -> Handle<GameObject> {
        GameObject* point = connection().Get();
        if (!point || !merging) return {};
        for (const auto& part : merging->MergeableFigureParts)
            if (part && part->gameObject()->name() == point->name()) return part->gameObject();
        return {};
    };

    Handle<FigurePosingGameplayManager> posing = game.FigurePosingGameplayManager;
    manager.PosingPath.start = [posing]() -> Handle<GameObject> {
        FigurePose* pose = posing ? posing->CurrentPose() : nullptr;
        return pose ? pose->HoldObject : Handle<GameObject>{};
    };
    manager.PosingPath.end = [posing]() -> Handle<GameObject> {
        FigurePose* pose = posing ? posing->CurrentPose() : nullptr;
        return pose ? pose->TargetPosForHoldObject : Handle<GameObject>{};
    };

    Handle<FightGameplayManager> fight = game.FightGameplayManager;
    manager.FightPlacementPath.start = [fight]() -> Handle<GameObject> {
        if (!fight || fight->PlayerSideFigureInventory.empty()) return {};
        Figure* first = fight->PlayerSideFigureInventory.front().Get();
        return first ? first->gameObject() : nullptr;
    };
    manager.FightPlacementPath.end = [fight]() -> Handle<GameObject> {
        Map* map = fight ? fight->CurrentMap.Get() : nullptr;
        // The slot is an index, so the map needs at least kPlacementSlot + 1 = 22 slots; a smaller
        // one gives no end point.
        if (!map || map->MapSlots.size() <= kPlacementSlot) return {};
        MapSlot* slot = map->MapSlots[kPlacementSlot].Get();
        return slot ? slot->gameObject() : nullptr;
    };
    manager.FightAttackPath.start = [fight]() -> Handle<GameObject> {
        if (!fight || fight->PlayerSideInGameFigures.empty()) return {};
        Figure* first = fight->PlayerSideInGameFigures.front().Get();
        return first ? first->gameObject() : nullptr;
    };
    manager.FightAttackPath.end = [fight]() -> Handle<GameObject> {
        EnemySideFightManager* enemies = fight ? fight->EnemySideFightManager.Get() : nullptr;
        if (!enemies || enemies->EnemySideInGameFigures.empty()) return {};
        Figure* first = enemies->EnemySideInGameFigures.front().Get();
        return first ? first->gameObject() : nullptr;
    };
}

// The painting hand, when it is on the screen, shows the carry of a drop: from the pot nearest
// the middle of the screen to the point under the figure's middle part at which the finger lets
// a drop land on it.
void SetPaintingGlide(GameObject& hand, GamePlayManager& game) {
    if (!hand.GetComponent<RectTransform>()) return;  // a hint in the scene keeps its place
    if (auto* bob = hand.GetComponent<TutorialHintBob>()) Destroy(bob);
    Handle<DropPaintingGameplayManager> painting = game.DropPaintingGameplayManager;
    auto screenOf = [](const Transform& t) -> std::optional<Vector2> {
        Camera* camera = Camera::main();
        if (!camera) return std::nullopt;
        const Vector3 p = camera->WorldToScreenPoint(t.position());
        if (p.z <= 0) return std::nullopt;
        return Vector2{p.x, p.y};
    };
    auto* glide = hand.AddComponent<TutorialHandGlide>();
    glide->from = [painting, screenOf]() -> std::optional<Vector2> {
        if (!painting) return std::nullopt;
        const float middle = Screen::Width() * 0.5f;
        std::optional<Vector2> best;
        for (const auto& pot : painting->ColorDropPalettes) {
            const std::optional<Vector2> at = pot ? screenOf(pot->transform()) : std::nullopt;
            if (!at || at->x < 0 || at->x > Screen::Width()) continue;
            if (!best || std::abs(at->x - middle) < std::abs(best->x - middle)) best = at;
        }
        return best;
    };
    glide->to = [painting, screenOf]() -> std::optional<Vector2> {
        PaintingFigure* figure = painting ? painting->CurrentFigure.Get() : nullptr;
        if (!figure) return std::nullopt;
        std::vector<Vector2> parts;
        for (const auto& part : figure->PaintableParts)
            if (auto at = part ? screenOf(part->transform()) : std::nullopt) parts.push_back(*at);
        if (parts.empty()) return std::nullopt;
        Vector2 centre;
        for (const Vector2& p : parts) centre = centre + p * (1.0f / parts.size());
        const Vector2 part =
            *std::min_element(parts.begin(), parts.end(), [&](Vector2 a, Vector2 b) {
                return Vector2::Distance(a, centre) < Vector2::Distance(b, centre);
            });
        return part - (painting->AimPoint(part) - part);
    };
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The recipe
// ---------------------------------------------------------------------------------------------

std::optional<TutorialDescription> LoadTutorialContent(GameContent& content) {
    // The lambda only fits the parser to the loader's callback: it drops the second argument and
    // passes the fixed file name instead.
    return LoadContentFile(content, kTutorialFile, "tutorial content",
                           [](const std::string& text, const std::string&, std::string& error) {
                               return ParseTutorialContent(text, kTutorialFile, error);
                           });
}

void BuildTutorial(Scene& scene, const TutorialDescription& tutorial, TutorialManager& manager,
                   GamePlayManager& game, const SceneNames& names, GameContent& content) {
    GameObject* world = scene.CreateObject("Tutorial Hints");
    SceneNames hints;
    for (size_t i = 0; i < tutorial.hints.size(); ++i) {
        const TutorialHintDescription& h = tutorial.hints[i];
        GameObject* parent = h.parent.empty() ? world : Resolve(scene, names, h.parent);
        if (!parent) {
            AddFault(content, std::string(kTutorialFile) + ": hints[" + std::to_string(i) +
                                  "].parent: no scene object \"" + h.parent +
                                  "\"; name a panel, a prop or a path below one");
            continue;
        }
        if (!h.world && !parent->GetComponent<RectTransform>()) {
            AddFault(content, std::string(kTutorialFile) + ": hints[" + std::to_string(i) +
                                  "].parent: \"" + h.parent +
                                  "\" is not on the screen; set \"world\" or name a panel");
            continue;
        }
        GameObject* hint = h.world ? WorldHint(parent, h) : ScreenHint(scene, parent, h);
        hint->SetActive(false);
        hints[h.name] = hint;
    }
    auto find = [&](const std::string& name) -> GameObject* {
        if (auto it = hints.find(name); it != hints.end()) return it->second;
        return Resolve(scene, names, name);
    };
    auto pointer = [&](const std::string& name) -> Handle<GameObject> {
        return name.empty() ? Handle<GameObject>{} : Handle<GameObject>(find(name));
    };
    const TutorialPointers& p = tutorial.pointers;
    manager.MergingTutorialHand = pointer(p.merging);
    manager.PaintingTutorialHand = pointer(p.painting);
    manager.PosingTutorialHand = pointer(p.posing);
    manager.FightPlacementTutorialHand = pointer(p.fightPlacement);
    manager.FightAttackTutorialHand = pointer(p.fightAttack);
    manager.First01RepairHandTutorial = pointer(p.repairFirst01);
    manager.First02RepairHandTutorial = pointer(p.repairFirst02);
    manager.SecondRepairHandTutorial = pointer(p.repairSecond);
    manager.HitObstacleForCardHolders = pointer(p.cardHolderBlocker);

    std::vector<TutorialManager::TutorialStep> steps;
    bool resolved = true;
    auto objects = [&](const std::vector<std::string>& list, size_t step, const char* field) {
        std::vector<Handle<GameObject>> out;
        for (const std::string& name : list) {
            if (GameObject* object = find(name)) {
                out.emplace_back(object);
                continue;
            }
            resolved = false;
            AddFault(content, std::string(kTutorialFile) + ": steps[" + std::to_string(step) +
                                  "]." + field + ": no hint or scene object \"" + name +
                                  "\"; add the hint or fix the name");
        }
        return out;
    };
    for (size_t i = 0; i < tutorial.steps.size(); ++i) {
        const TutorialStepDescription& d = tutorial.steps[i];
        TutorialManager::TutorialStep& s = steps.emplace_back();
        s.SaveTutorialStepNo = d.save;
        s.DelayForObjectsWillBeEnable = d.showAfter;
        s.ObjectsWillBeEnabled = objects(d.show, i, "show");
        s.DelayForObjectsWillBeDisable = d.hideAfter;
        s.ObjectsWillDisabled = objects(d.hide, i, "hide");
        s.MergingTutorial = d.hand == TutorialHand::Merging;
        s.PosingTutorial = d.hand == TutorialHand::Posing;
        s.FightPlacementTutorial = d.hand == TutorialHand::FightPlacement;
        s.FightAttackTutorial = d.hand == TutorialHand::FightAttack;
    }
    // A half-resolved list would show the wrong hints at the wrong moments.
    if (resolved && !content.HasFaults()) manager.TutorialSteps = std::move(steps);
    SetHandPaths(manager, game);
    if (GameObject* hand = manager.PaintingTutorialHand.Get()) SetPaintingGlide(*hand, game);
}

}  // namespace ff::app
