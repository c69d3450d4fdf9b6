/*
 * Turns figure-kind descriptions into FigureSO objects, each a package picture and a set of
 * prefabs built from the same tree of pieces. A prefab's build function walks that tree and keeps
 * only the shapes that belong to its model. The loader parses each JSON file, builds the kind and
 * accepts it only if its models list the same paintable parts in the same order. All build
 * functions of a kind share one constant copy of its description, so they can run after the loader
 * has finished. Piece 0 serves as the root of every tree, and positions in a description are
 * relative to the parent piece.
 */
#include "App/Scene/FigureBuilder.h"

// Sections: shapes and pieces / the four models / poses and enemies / the package picture /
// loading.

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "App/Scene/BattleContent.h"
#include "App/Scene/GameContent.h"
#include "Game/Battle/EnemyFigureColorizer.h"
#include "Game/Battle/Figure.h"
#include "Game/Crafting/FigurePose.h"
#include "Game/Crafting/PaintableFigurePart.h"
#include "Game/Crafting/PaintingFigure.h"
#include "Platform/Paint/Paint.h"
#include "Platform/Physics/Physics.h"
#include "Platform/Render/Render.h"
#include "Platform/Storage/Directories.h"

namespace ff::app {
namespace {

using Description = std::shared_ptr<const FigureKindDescription>;

constexpr float kPowerLabelGap = 0.45f;   // label above the head, scene units
constexpr float kPowerLabelSize = 0.45f;  // world units per line
// The merging tray: loose parts in rows of three, the later rows nearer the camera.
constexpr int kLooseColumns = 3;
constexpr float kLooseColumnSpacing = 1.1f;
constexpr float kLooseRowSpacing = 1.0f;
constexpr float kPlatformHeight = 0.2f;
// Names both the platform object and the root piece's connection point, which have to match for
// the root to be joined to the platform.
constexpr const char* kPlatformName = "FigurePlatform";
constexpr Color kGhostColor{0.85f, 0.9f, 1.0f, 0.35f};
constexpr Color kHoldColor{1.0f, 0.85f, 0.2f, 1.0f};

// ---------------------------------------------------------------------------------------------
// Shapes and pieces
// ---------------------------------------------------------------------------------------------

// Unit shapes shared by every part (renderers keep their own colours and materials).
std::shared_ptr<Mesh> MeshFor(const std::string& shape) {
    // Built on the first call and then shared, so a mesh taken from here must not be changed for
    // one part alone.
    static const std::map<std::string, std::shared_ptr<Mesh>> meshes{
        {"box", Mesh::CreateBox()},
        {"sphere", Mesh::CreateSphere(0.5f)},
        {"capsule", Mesh::CreateCapsule(0.25f, 1.0f)},
        {"cylinder", Mesh::CreateCylinder(0.5f, 1.0f)},
    };
    // An unknown shape name becomes a box here and in AddShapeCollider, so what is drawn and what
    // a ray hits still agree.
    auto it = meshes.find(shape);
    return it != meshes.end() ? it->second : meshes.at("box");
}

GameObject* CreateChild(GameObject& parent, const std::string& name, Vector3 localPosition = {},
                        Vector3 localEuler = {}) {
    GameObject* object = parent.scene().CreateObject(name, &parent);
    object->transform().SetLocalPosition(localPosition);
    object->transform().SetLocalEulerAngles(localEuler);
    return object;
}

enum class ShapeStyle {
    Part,   // a body part: paintable when the description says so
    Plain,  // drawn, never paintable (missiles)
    Ghost,  // a see-through stand-in of the merging preview
};

GameObject* BuildShape(GameObject& parent, const FigureShapeDescription& s, Color color,
                       ShapeStyle style) {
    GameObject* object = CreateChild(parent, s.name, s.position, s.eulerAngles);
    // The scale goes on the shape's own object and not on the piece, because child pieces hang
    // from the piece and would be stretched and moved with it.
    object->transform().SetLocalScale(s.scale);
    const Color drawn = style == ShapeStyle::Ghost ? kGhostColor : color;
    object->AddComponent<MeshRenderer>(MeshFor(s.shape), Material::CreateLit(drawn, s.name));
    // PaintablePartNames collects these components. Slots, ghosts and missiles use other styles,
    // so the copies of a part inside the merging model do not appear in its list a second time.
    if (style == ShapeStyle::Part && s.paintable) {
        object->AddComponent<PaintableSurface>();
        object->AddComponent<PaintableFigurePart>();
    }
    return object;
}

// A collider of the shape's own form, in its unit size (the object's scale sizes it).
void AddShapeCollider(GameObject& object, const FigureShapeDescription& s) {
    // The radii and heights repeat those in MeshFor and have to change together with them. A
    // cylinder gets a capsule of the same radius and height.
    if (s.shape == "sphere")
        object.AddComponent<SphereCollider>(SphereColliderDef{.radius = 0.5f});
    else if (s.shape == "capsule")
        object.AddComponent<CapsuleCollider>(CapsuleColliderDef{.radius = 0.25f, .height = 1.0f});
    else if (s.shape == "cylinder")
        object.AddComponent<CapsuleCollider>(CapsuleColliderDef{.radius = 0.5f, .height = 1.0f});
    else
        object.AddComponent<BoxCollider>(BoxColliderDef{.size = {1, 1, 1}});
}

// Overrides are looked up by shape name alone, so shapes of the same name in different pieces
// share one override. A shape that is not listed keeps the colour of its description, as does
// every shape when overrides is null.
Color ShapeColor(const FigureShapeDescription& s, const std::map<std::string, Color>* overrides) {
    if (overrides)
        if (auto it = overrides->find(s.name); it != overrides->end()) return it->second;
    return s.color;
}

// One piece with the shapes that belong to `model`: the piece's own shapes first, then its
// child pieces (so the depth-first part order is the description's).
struct PieceBuild {
    PieceBuild(const FigureKindDescription& description, FigureModelKind modelKind,
               const std::map<std::string, Color>* overrides = nullptr)
        : d(description), model(modelKind), colors(overrides) {}

    // Borrowed, like colors: a PieceBuild must not outlive the description or the colour map. Here
    // it is always a local of one build.
    const FigureKindDescription& d;
    FigureModelKind model;
    const std::map<std::string, Color>* colors;
    // Keyed by piece name. Only Tree fills it, so it stays empty in the merging builds, which call
    // Shapes directly. FighterPrefab finds the missile's piece here with at(), which throws if
    // missileFrom names no piece.
    std::map<std::string, GameObject*> pieces;  // filled as built

    GameObject* Shapes(GameObject& piece, size_t index, ShapeStyle style = ShapeStyle::Part) {
        for (const FigureShapeDescription& s : d.pieces[index].shapes)
            if (s.In(model)) {
                GameObject* shape = BuildShape(piece, s, ShapeColor(s, colors), style);
                // A drop of paint finds the part it lands on by a ray.
                if (model == FigureModelKind::Painting && s.paintable) AddShapeCollider(*shape, s);
            }
        return &piece;
    }
    GameObject* Tree(GameObject& parent, size_t index) {
        const FigurePieceDescription& p = d.pieces[index];
        GameObject* piece = CreateChild(parent, p.name, p.position, p.eulerAngles);
        pieces[p.name] = piece;
        // The piece's own shapes must be added before the recursion. A depth-first walk then meets
        // them ahead of the children's shapes, the same order the merging tray gets by laying out
        // its parts in DepthFirstPieces order.
        Shapes(*piece, index);
        for (size_t child : d.ChildrenOf(index)) Tree(*piece, child);
        return piece;
    }
};

// Where each piece stands in the assembled figure, in the figure's space.
struct Placement {
    Vector3 position;
    Quaternion rotation;
};

std::map<std::string, Placement> AssembledPlacements(const FigureKindDescription& d) {
    std::map<std::string, Placement> out;
    // Depth-first order guarantees that a parent's placement is already in the map when its child
    // asks for it with at().
    for (size_t i : d.DepthFirstPieces()) {
        const FigurePieceDescription& p = d.pieces[i];
        const Placement parent = p.parent.empty() ? Placement{} : out.at(p.parent);
        // The parent's rotation turns the child's offset before it is added. With a parent at (0,
        // 1, 0) given half a turn about y, a child at (1, 0, 0) ends up at (-1, 1, 0).
        out[p.name] = {parent.position + parent.rotation * p.position,
                       parent.rotation * Quaternion::Euler(p.eulerAngles)};
    }
    return out;
}

// The box around the assembled figure's shapes of `model`, in the figure's space.
Bounds FigureBounds(const FigureKindDescription& d, FigureModelKind model) {
    const auto placements = AssembledPlacements(d);
    // The box starts inside out so that the first corner sets both ends. If no shape belongs to
    // the model, min stays above max, and the test at the end returns a default Bounds instead of
    // these huge values.
    Bounds bounds{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    for (const FigurePieceDescription& p : d.pieces)
        for (const FigureShapeDescription& s : p.shapes) {
            if (!s.In(model)) continue;
            const Placement& at = placements.at(p.name);
            const Quaternion rotation = at.rotation * Quaternion::Euler(s.eulerAngles);
            const Vector3 centre = at.position + at.rotation * s.position;
            // Bits 0, 1 and 2 of the corner number choose the sign of x, y and z: corner 5 is +x,
            // -y, +z. All eight are needed because after a rotation any of them can be the
            // outermost. Every shape counts as a full unit box, so a capsule is taken as wider
            // than its mesh.
            for (int corner = 0; corner < 8; ++corner)
                bounds.Encapsulate(centre +
                                   rotation * Vector3{(corner & 1 ? 0.5f : -0.5f) * s.scale.x,
                                                      (corner & 2 ? 0.5f : -0.5f) * s.scale.y,
                                                      (corner & 4 ? 0.5f : -0.5f) * s.scale.z});
        }
    if (bounds.min.x > bounds.max.x) return {};
    return bounds;
}

float FigureTop(const FigureKindDescription& d) {
    return FigureBounds(d, FigureModelKind::Fighter).max.y;
}

// The box around a piece's own shapes of `model`, in the piece's space (for its collider).
Bounds PieceBounds(const FigurePieceDescription& p, FigureModelKind model) {
    // Works like FigureBounds but leaves out the piece's own placement, since the collider sits on
    // the piece's object, which already carries it. Child pieces are not included; on the tray
    // they are separate parts with colliders of their own.
    Bounds bounds{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    for (const FigureShapeDescription& s : p.shapes) {
        if (!s.In(model)) continue;
        const Quaternion rotation = Quaternion::Euler(s.eulerAngles);
        for (int corner = 0; corner < 8; ++corner)
            bounds.Encapsulate(s.position +
                               rotation * Vector3{(corner & 1 ? 0.5f : -0.5f) * s.scale.x,
                                                  (corner & 2 ? 0.5f : -0.5f) * s.scale.y,
                                                  (corner & 4 ? 0.5f : -0.5f) * s.scale.z});
    }
    if (bounds.min.x > bounds.max.x) return {};
    return bounds;
}

// ---------------------------------------------------------------------------------------------
// The four models
// ---------------------------------------------------------------------------------------------

PrefabRef PaintingPrefab(Description d) {
    // The lambda captures the shared pointer by value, which keeps the description alive for as
    // long as the prefab can still be built.
    return std::make_shared<Prefab>(d->id + " Painting", [d](GameObject& root) {
        PieceBuild build{*d, FigureModelKind::Painting};
        build.Tree(root, 0);
        auto* model = root.AddComponent<PaintingFigure>();
        // A figure without a piece named "Head" is accepted, and HeadPos is then left as the
        // component made it.
        if (auto it = build.pieces.find("Head"); it != build.pieces.end())
            model->HeadPos = it->second;
    });
}

PrefabRef PosingPrefab(Description d) {
    return std::make_shared<Prefab>(d->id + " Posing", [d](GameObject& root) {
        PieceBuild build{*d, FigureModelKind::Posing};
        // Piece 0 becomes the rig. BuildSkeleton starts from the same piece and uses the same
        // names and nesting, so the rig and a target skeleton correspond bone by bone.
        GameObject* rig = build.Tree(root, 0);
        root.AddComponent<PosingFigure>()->RigParents.emplace_back(rig);
    });
}

PrefabRef MissilePrefab(Description d) {
    return std::make_shared<Prefab>(d->id + " Missile", [d](GameObject& root) {
        // The missile description is dereferenced only when the prefab is built. It has to be
        // present for a ranged fighter, the one case in which FighterPrefab asks for this prefab.
        BuildShape(root, *d->fighter.missile, d->fighter.missile->color, ShapeStyle::Plain);
    });
}

// The player-side fighter, or an enemy variant with its colours.
PrefabRef FighterPrefab(Description d, const FigureEnemyDescription* enemy) {
    const std::string name = enemy ? d->id + " Enemy " + enemy->name : d->id + " Fighter";
    PrefabRef missile = d->fighter.ranged ? MissilePrefab(d) : nullptr;
    // The enemy pointer is captured raw, so it must point into the enemies of this same d, whose
    // shared pointer is captured beside it. A pointer into the caller's own description could
    // dangle by the time the prefab is built.
    return std::make_shared<Prefab>(name, [d, enemy, missile](GameObject& root) {
        PieceBuild build{*d, FigureModelKind::Fighter, enemy ? &enemy->colors : nullptr};
        GameObject* rig = build.Tree(root, 0);
        Figure* figure = nullptr;
        if (d->fighter.ranged) {
            auto* ranger = root.AddComponent<RangerFigure>();
            ranger->AttakMissleObjectTemplate = missile;
            ranger->MissleSpawnPos =
                CreateChild(*build.pieces.at(d->fighter.missileFrom), "MissileSpawn");
            figure = ranger;
        } else {
            figure = root.AddComponent<Figure>();
        }
        // What a finger picks the fighter up by: an upright capsule around the whole figure.
        const Bounds bounds = FigureBounds(*d, FigureModelKind::Fighter);
        // Half the wider horizontal side, but at least 0.3 so that a thin figure can still be
        // picked up. The height is at least two radii, the shortest a capsule can be: a figure 1.6
        // wide and 1.2 tall gets radius 0.8 and height 1.6.
        const float radius = std::max(0.3f, 0.5f * std::max(bounds.size().x, bounds.size().z));
        root.AddComponent<CapsuleCollider>(CapsuleColliderDef{
            .radius = radius,
            .height = std::max(bounds.size().y, 2 * radius),
            .center = {bounds.center().x, bounds.center().y, bounds.center().z}});
        // An enemy has the same ID and power as the player's fighter. It differs in its side, its
        // colours and the colorizer added below.
        figure->ID = d->id;
        figure->Power = d->fighter.power;
        figure->IsPlayerSide = enemy == nullptr;
        figure->RigParent = rig;
        if (enemy) {
            auto* colorizer = root.AddComponent<EnemyFigureColorizer>();
            colorizer->RendererParent = rig;
            colorizer->MaterialAlternatives = EnemyColorAlternatives(d->id);
        }
        // The label hangs from the root and not from the rig, which keeps it out of the
        // colorizer's RendererParent. For a figure whose top is at 1.8 it stands at 2.25.
        GameObject* canvas =
            CreateChild(root, "PowerLabel", {0, FigureTop(*d) + kPowerLabelGap, 0});
        auto* label = canvas->AddComponent<TextMesh>();
        label->SetText(std::to_string(d->fighter.power));
        label->SetCharacterSize(kPowerLabelSize);
        label->SetDrawOnTop(true);
        figure->CanvasObject = canvas;
        figure->PowerText = label;
        figure->DecreaseTextTemplate = DecreaseTextTemplate();
        figure->DecreaseTextEffectPos = CreateChild(*canvas, "DecreaseTextEffectPos", {0, 0.8f, 0});
    });
}

// One loose part: the piece's own shapes, a connection point per child piece and, under
// AllPartsParent, an inactive slot for every piece that can end up attached to it.
void BuildLoosePart(GameObject& tray, const FigureKindDescription& d, size_t index, int depth,
                    Vector3 at, const std::map<std::string, Placement>& assembled) {
    const FigurePieceDescription& p = d.pieces[index];
    // Each part lies on the tray: its lowest point at the tray's height.
    const Bounds bounds = PieceBounds(p, FigureModelKind::Merging);
    // Has to happen before the object is created and startPos is stored, as both take the raised
    // position. A part whose lowest corner is at -0.3 is placed at y = 0.3.
    at.y -= bounds.min.y;
    GameObject* piece = CreateChild(tray, p.name, at);
    PieceBuild build{d, FigureModelKind::Merging};
    build.Shapes(*piece, index);
    piece->AddComponent<BoxCollider>(
        BoxColliderDef{.size = bounds.size(), .center = bounds.center()});
    auto* part = piece->AddComponent<MergeableFigurePart>();
    // The root piece gets 100, its children 99, their children 98. The platform's 1000 stays above
    // them all.
    part->PriorityLevelForConnection = 100 - depth;  // a parent outranks its children
    part->startPos = at;
    const Placement& self = assembled.at(p.name);
    // Turns directions from the figure's space into this piece's space. The slots below need it
    // because they are children of the piece, while the assembled placements are given for the
    // whole figure.
    const Quaternion toSelf = self.rotation.Inverse();
    piece->AddComponent<RigidBody>(
        RigidBodyDef{.mass = 1, .drag = 0.2f, .angularDrag = 0.5f, .friction = 0.8f});
    // Connection points name what the part joins: its parent piece (the platform for the
    // root) and its children, so the preview can show what may come next.
    part->ConnectionPoints.emplace_back(
        CreateChild(*piece, p.parent.empty() ? std::string(kPlatformName) : p.parent));
    // The point for the parent sits at the part's own origin, which is the spot the description
    // places inside the parent. A point for a child sits where that child's origin belongs.
    for (size_t child : d.ChildrenOf(index)) {
        const FigurePieceDescription& c = d.pieces[child];
        part->ConnectionPoints.emplace_back(CreateChild(*piece, c.name, c.position));
    }
    GameObject* slots = CreateChild(*piece, "AllPartsParent");
    part->AllPartsParent = slots;
    // The stack reaches all descendants, not just direct children, because a child may arrive with
    // its own children already attached. In a chain torso, arm, hand, the torso gets slots for arm
    // and hand, and the arm gets one for the hand.
    std::vector<size_t> stack = d.ChildrenOf(index);
    while (!stack.empty()) {
        const FigurePieceDescription& c = d.pieces[stack.back()];
        stack.pop_back();
        const Placement& there = assembled.at(c.name);
        // The slots lie flat under AllPartsParent, so each takes its offset from this piece and
        // not from its own parent. For a piece at (0, 1, 0) without rotation, a descendant at
        // (0.5, 1.5, 0) gets its slot at (0.5, 0.5, 0).
        GameObject* slot = CreateChild(*slots, c.name, toSelf * (there.position - self.position));
        slot->transform().SetLocalRotation(toSelf * there.rotation);
        // c refers into d.pieces and not into the stack, so it stays valid after pop_back, and its
        // distance from data() is the piece's index.
        build.Shapes(*slot, static_cast<size_t>(&c - d.pieces.data()), ShapeStyle::Plain);
        slot->SetActive(false);
        for (size_t grandChild : d.ChildrenOf(&c - d.pieces.data())) stack.push_back(grandChild);
    }
}

// Counts the steps up to the root, which has depth 0. It relies on every parent name belonging to
// a piece and on the chain of parents having no cycle.
int DepthOf(const FigureKindDescription& d, size_t index) {
    int depth = 0;
    for (std::string parent = d.pieces[index].parent; !parent.empty(); ++depth) {
        auto it = std::find_if(d.pieces.begin(), d.pieces.end(),
                               [&](const FigurePieceDescription& p) { return p.name == parent; });
        parent = it->parent;
    }
    return depth;
}

PrefabRef MergingPreviewPrefab(Description d) {
    return std::make_shared<Prefab>(d->id + " MergingPreview", [d](GameObject& root) {
        const auto assembled = AssembledPlacements(*d);
        GameObject* platform = CreateChild(root, kPlatformName);
        // The disc's centre is half its height below the platform, which puts its top face at y =
        // 0, where the figure's space begins. It is a separate child so that its scale does not
        // reach the slots.
        GameObject* disc = CreateChild(*platform, "PlatformDisc", {0, -kPlatformHeight / 2, 0});
        disc->transform().SetLocalScale({2.4f, kPlatformHeight, 2.4f});
        disc->AddComponent<MeshRenderer>(MeshFor("cylinder"),
                                         Material::CreateLit(Color::FromHex(0x4a4f5a), "Platform"));
        auto* base = platform->AddComponent<MergeableFigurePart>();
        base->IsSelectable = false;
        base->PriorityLevelForConnection = 1000;  // the platform is the root of the assembly
        base->ConnectionPoints.emplace_back(
            CreateChild(*platform, d->pieces[0].name, d->pieces[0].position));
        GameObject* slots = CreateChild(*platform, "AllPartsParent");
        base->AllPartsParent = slots;
        GameObject* ghosts = CreateChild(root, "PreviewObject");
        PieceBuild slotBuild{*d, FigureModelKind::Merging};
        // Each piece gets an inactive slot on the platform and a visible ghost in the preview,
        // both at its assembled place. The platform and the ghosts' parent stand at the root's
        // origin, so the placements are used as they are, without the conversion BuildLoosePart
        // needs.
        for (size_t i : d->DepthFirstPieces()) {
            const FigurePieceDescription& p = d->pieces[i];
            const Placement& at = assembled.at(p.name);
            GameObject* slot = CreateChild(*slots, p.name, at.position);
            slot->transform().SetLocalRotation(at.rotation);
            slotBuild.Shapes(*slot, i, ShapeStyle::Plain);
            slot->SetActive(false);
            GameObject* ghost = CreateChild(*ghosts, p.name, at.position);
            ghost->transform().SetLocalRotation(at.rotation);
            ghost->AddComponent<PreviewModelPart>();
            for (const FigureShapeDescription& s : p.shapes)
                if (s.In(FigureModelKind::Merging))
                    BuildShape(*ghost, s, s.color, ShapeStyle::Ghost);
        }
        auto* preview = root.AddComponent<MergingPreview>();
        preview->PreviewObject = ghosts;
        preview->Platform = base;
    });
}

PrefabRef MergingPrefab(Description d) {
    PrefabRef preview = MergingPreviewPrefab(d);
    return std::make_shared<Prefab>(d->id + " Merging", [d, preview](GameObject& root) {
        const auto assembled = AssembledPlacements(*d);
        const std::vector<size_t> order = d->DepthFirstPieces();
        for (size_t k = 0; k < order.size(); ++k) {
            const size_t row = k / kLooseColumns;
            // A row is centred by the number of parts it really holds. Seven parts give rows of 3,
            // 3 and 1: the first stands at x = -1.1, the last at x = 0 and z = -2. The count is at
            // least 1 for any k in the loop, so subtracting 1 cannot wrap.
            const size_t inRow =
                std::min<size_t>(kLooseColumns, order.size() - row * kLooseColumns);
            const float x =
                (static_cast<float>(k % kLooseColumns) - 0.5f * (inRow - 1)) * kLooseColumnSpacing;
            BuildLoosePart(root, *d, order[k], DepthOf(*d, order[k]),
                           {x, 0, -kLooseRowSpacing * static_cast<float>(row)}, assembled);
        }
        root.AddComponent<MergingFigure>()->MergingPreviewTemplate = preview;
    });
}

// ---------------------------------------------------------------------------------------------
// Poses and enemies
// ---------------------------------------------------------------------------------------------

// A target skeleton: the rig's bones without meshes, each turned as the pose sequence has
// left it by pose `upTo` (a pose starts where the last one ended).
GameObject* BuildSkeleton(GameObject& parent, const FigureKindDescription& d,
                          const std::vector<FigurePoseDescription>& sequence, size_t upTo,
                          size_t index) {
    const FigurePieceDescription& p = d.pieces[index];
    Vector3 euler = p.eulerAngles;
    // A later pose replaces a bone's angles and does not add to them, and a bone it leaves out
    // keeps the last angles given. If pose 0 turns the arm and pose 1 names only the head, the
    // skeleton of pose 1 still has the arm turned. upTo must be a valid index into the sequence.
    for (size_t i = 0; i <= upTo; ++i)
        if (auto it = sequence[i].bones.find(p.name); it != sequence[i].bones.end())
            euler = it->second;
    GameObject* bone = CreateChild(parent, p.name, p.position, euler);
    for (size_t child : d.ChildrenOf(index)) BuildSkeleton(*bone, d, sequence, upTo, child);
    return bone;
}

PrefabRef PoseGroupPrefab(Description d, size_t group) {
    return std::make_shared<Prefab>(
        d->id + " Poses " + std::to_string(group), [d, group](GameObject& root) {
            const std::vector<FigurePoseDescription>& sequence = d->poseGroups[group];
            for (size_t i = 0; i < sequence.size(); ++i) {
                GameObject* holder = CreateChild(root, "Pose " + std::to_string(i));
                auto* pose = holder->AddComponent<FigurePose>();
                pose->RigParents.emplace_back(BuildSkeleton(*holder, *d, sequence, i, 0));
                // The handle and its target are both children of the holder, so hold and goal are
                // in one space and HoldObjectStartPos can repeat the local position.
                GameObject* hold = CreateChild(*holder, "HoldObject", sequence[i].hold);
                hold->transform().SetLocalScale({0.3f, 0.3f, 0.3f});
                hold->AddComponent<MeshRenderer>(MeshFor("sphere"),
                                                 Material::CreateLit(kHoldColor, "Hold"));
                // The radius is in unit size like the mesh; the object's scale of 0.3 brings both
                // to 0.15.
                hold->AddComponent<SphereCollider>(SphereColliderDef{.radius = 0.5f});
                pose->HoldObject = hold;
                pose->HoldObjectStartPos = sequence[i].hold;
                pose->TargetPosForHoldObject = CreateChild(*holder, "HoldTarget", sequence[i].goal);
            }
        });
}

// ---------------------------------------------------------------------------------------------
// The package picture: the fighter seen from the front, drawn flat on the package colour.
// ---------------------------------------------------------------------------------------------

constexpr int kPictureWidth = 96;
constexpr int kPictureHeight = 128;

// A shape's outline seen from the front, in figure units. depth is the z of its centre, larger for
// shapes farther away, and round is set for everything except a box.
struct FlatShape {
    float minX, minY, maxX, maxY, depth;
    bool round;
    Color color;
};

std::shared_ptr<Texture> PackagePicture(const FigureKindDescription& d) {
    const auto placements = AssembledPlacements(d);
    std::vector<FlatShape> flats;
    for (const FigurePieceDescription& p : d.pieces)
        for (const FigureShapeDescription& s : p.shapes) {
            if (!s.In(FigureModelKind::Fighter)) continue;
            const Placement& at = placements.at(p.name);
            const Quaternion rotation = at.rotation * Quaternion::Euler(s.eulerAngles);
            const Vector3 centre = at.position + at.rotation * s.position;
            FlatShape f{1e9f, 1e9f, -1e9f, -1e9f, centre.z, s.shape != "box", s.color};
            // The capsule mesh is only half a unit wide, so its box is narrowed in x and z before
            // it is rotated. Without this, limbs would be drawn twice as thick.
            const float capsuleWidth = s.shape == "capsule" ? 0.5f : 1.0f;
            for (int corner = 0; corner < 8; ++corner) {
                const Vector3 local{(corner & 1 ? 0.5f : -0.5f) * s.scale.x * capsuleWidth,
                                    (corner & 2 ? 0.5f : -0.5f) * s.scale.y,
                                    (corner & 4 ? 0.5f : -0.5f) * s.scale.z * capsuleWidth};
                const Vector3 w = centre + rotation * local;
                f.minX = std::min(f.minX, w.x);
                f.maxX = std::max(f.maxX, w.x);
                f.minY = std::min(f.minY, w.y);
                f.maxY = std::max(f.maxY, w.y);
            }
            flats.push_back(f);
        }
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const FlatShape& f : flats) {
        minX = std::min(minX, f.minX);
        minY = std::min(minY, f.minY);
        maxX = std::max(maxX, f.maxX);
        maxY = std::max(maxY, f.maxY);
    }
    auto texture = std::make_shared<Texture>(kPictureWidth, kPictureHeight, d.packageColor);
    const float margin = 10.0f;
    // One scale for both axes keeps the proportions, and the smaller of the two fits the figure
    // inside the margins. A figure 1 wide and 2 tall may use 76 by 108 pixels, so the scale is
    // min(76, 54) = 54. The 0.01 prevents a division by zero for a flat figure; with no shapes at
    // all, the picture is just the package colour.
    const float scale = std::min((kPictureWidth - 2 * margin) / std::max(maxX - minX, 0.01f),
                                 (kPictureHeight - 2 * margin) / std::max(maxY - minY, 0.01f));
    // Puts the middle of the figure on the middle of the picture. With the scale of 54 and y
    // running from 0 to 2, offsetY is 64 - 54 = 10, exactly the margin.
    const float offsetX = kPictureWidth * 0.5f - scale * (minX + maxX) * 0.5f;
    const float offsetY = kPictureHeight * 0.5f - scale * (minY + maxY) * 0.5f;
    // Far shapes first, so nearer ones cover them (the camera looks along +z).
    std::sort(flats.begin(), flats.end(),
              [](const FlatShape& a, const FlatShape& b) { return a.depth > b.depth; });
    for (const FlatShape& f : flats) {
        const float x0 = offsetX + f.minX * scale, x1 = offsetX + f.maxX * scale;
        const float y0 = offsetY + f.minY * scale, y1 = offsetY + f.maxY * scale;
        const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        // At least half a pixel, because u and v are divided by these and a shape can be thinner
        // than that.
        const float rx = std::max((x1 - x0) / 2, 0.5f), ry = std::max((y1 - y0) / 2, 0.5f);
        for (int y = static_cast<int>(y0); y <= static_cast<int>(y1); ++y)
            for (int x = static_cast<int>(x0); x <= static_cast<int>(x1); ++x) {
                // Measured from the pixel's centre, u and v run from -1 to 1 across the shape, so
                // r2 <= 1 is the ellipse that fills its rectangle. The rim limit of 0.72 is about
                // 0.85 squared, which makes the rim of round shapes as wide as that of boxes.
                const float u = (x + 0.5f - cx) / rx, v = (y + 0.5f - cy) / ry;
                const float r2 = u * u + v * v;
                if (f.round && r2 > 1.0f) continue;
                // A darker rim gives each shape an outline.
                const bool rim =
                    f.round ? r2 > 0.72f : (std::abs(u) > 0.85f || std::abs(v) > 0.85f);
                // The factor 0.6 lowers alpha along with the colour; adding 0.4 brings an opaque
                // colour back to full alpha.
                texture->SetPixel(x, y, rim ? f.color * 0.6f + Color(0, 0, 0, 0.4f) : f.color);
            }
    }
    return texture;
}

}  // namespace

std::shared_ptr<FigureSO> BuildFigureKind(const FigureKindDescription& description) {
    // The copy outlives the caller's description, which the loader drops after each file.
    // Everything below must take its references from d, above all the enemy pointers handed to
    // FighterPrefab.
    auto d = std::make_shared<const FigureKindDescription>(description);
    auto kind = std::make_shared<FigureSO>();
    kind->ID = d->id;
    kind->Name = d->name;
    kind->PreviewSprite = PackagePicture(*d);
    kind->MergingFigure = MergingPrefab(d);
    kind->PaintingFigure = PaintingPrefab(d);
    kind->PosingFigure = PosingPrefab(d);
    for (size_t g = 0; g < d->poseGroups.size(); ++g)
        kind->PoseGroupTemplates.push_back(PoseGroupPrefab(d, g));
    kind->Figure = FighterPrefab(d, nullptr);
    for (const FigureEnemyDescription& enemy : d->enemies)
        kind->EnemyFigures.push_back(FighterPrefab(d, &enemy));
    return kind;
}

// Passing true includes inactive objects. The names are those of the shapes, in the order of the
// hierarchy, and callers depend on that order.
std::vector<std::string> PaintablePartNames(const GameObject& root) {
    std::vector<std::string> names;
    for (PaintableFigurePart* part : root.GetComponentsInChildren<PaintableFigurePart>(true))
        names.push_back(part->gameObject()->name());
    return names;
}

// Returns an empty string when the models agree, otherwise the first fault found. The painting
// model is the reference, and order counts: Head, Torso does not match Torso, Head. Pose groups
// and the merging preview are not compared.
std::string CheckModelsAgree(const FigureSO& kind) {
    const GameObject* painting = kind.PaintingFigure ? kind.PaintingFigure->Prototype() : nullptr;
    if (!painting) return "the painting model is missing";
    const std::vector<std::string> expected = PaintablePartNames(*painting);
    std::vector<std::pair<std::string, PrefabRef>> others{
        {"merging", kind.MergingFigure}, {"posing", kind.PosingFigure}, {"fighter", kind.Figure}};
    for (size_t i = 0; i < kind.EnemyFigures.size(); ++i)
        others.emplace_back("enemies[" + std::to_string(i) + "]", kind.EnemyFigures[i]);
    for (const auto& [name, prefab] : others) {
        const GameObject* model = prefab ? prefab->Prototype() : nullptr;
        if (!model) return "the " + name + " model is missing";
        if (PaintablePartNames(*model) != expected)
            return "the " + name + " model's paintable parts differ from the painting model's";
    }
    return {};
}

FigureKindSet LoadFigureKinds(const std::string& folder) {
    namespace fs = std::filesystem;
    FigureKindSet set;
    std::vector<fs::path> files;
    std::error_code ec;
    // The error_code overloads report a failure through ec and do not throw. If the listing breaks
    // off part way, the whole folder is reported as unreadable and none of the files already found
    // is loaded.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json" && it->is_regular_file(ec))
            files.push_back(it->path());
    if (ec || files.empty()) {
        set.errors.push_back(folder + ": no figure-kind files (.json) can be read there; the " +
                             "content folder is missing or incomplete");
        Debug::LogError("Figures: " + set.errors.back());
        return set;
    }
    // Directory order is unspecified. Sorting fixes the order of the kinds and decides which of
    // two files with the same ID is kept: the first by path.
    std::sort(files.begin(), files.end());
    std::map<std::string, std::string> fileOfKind;
    for (const fs::path& path : files) {
        const std::string source = std::string(kFigureKindFolder) + "/" + path.filename().string();
        const std::optional<std::string> text = ReadContentText(path.string());
        std::string error;
        std::optional<FigureKindDescription> d;
        if (!text)
            error = source + ": cannot be read";
        else
            d = ParseFigureKind(*text, source, error);
        // Only accepted kinds are recorded in fileOfKind, so a refused file does not reserve its
        // ID, and a later file with the same ID can still be loaded.
        if (d && fileOfKind.count(d->id))
            error = source + ": \"id\": \"" + d->id + "\" is already the kind of " +
                    fileOfKind[d->id] + "; give each kind its own ID";
        std::shared_ptr<FigureSO> kind;
        // Dereferencing d here relies on ParseFigureKind leaving a message in error whenever it
        // returns no description.
        if (error.empty()) {
            kind = BuildFigureKind(*d);
            if (std::string fault = CheckModelsAgree(*kind); !fault.empty())
                error = source + ": \"pieces\": " + fault;
        }
        if (!error.empty()) {
            // A refused kind does not stop the others, so the returned set can hold both kinds and
            // errors.
            set.errors.push_back(error);
            Debug::LogError("Figures: figure kind refused: " + error);
            continue;
        }
        fileOfKind[d->id] = source;
        set.kinds.push_back(std::move(kind));
    }
    return set;
}

const FigureKindSet& ShippedFigureKinds() {
    // Each folder is loaded once and the result is kept, errors included, so a folder that failed
    // is not read again. References into a std::map survive later insertions, so a returned set
    // stays valid even if the assets folder changes and another is loaded.
    static std::map<std::string, FigureKindSet> byFolder;
    const std::string folder = Directories::StreamingAssets() + "/" + kFigureKindFolder;
    auto it = byFolder.find(folder);
    if (it == byFolder.end()) it = byFolder.emplace(folder, LoadFigureKinds(folder)).first;
    return it->second;
}

}  // namespace ff::app
