/*
 * Turns the JSON text of a figure kind into a FigureKindDescription, checking the format's rules
 * at the field concerned. ParseFigureKind hands ReadKind to the JSON layer, and ReadKind fills one
 * description section by section. Pieces are read before the fighter, the poses and the enemy
 * variants, because those name pieces or shapes that HasPiece and HasShape look up in what has
 * been read so far. After parsing, DepthFirstPieces and ChildrenOf walk the tree through the
 * parent names.
 */
#include "Game/Crafting/FigureKindReader.h"

#include <algorithm>
#include <functional>
#include <set>

#include "Game/Crafting/FigureIdentity.h"
#include "Platform/Data/Json.h"

namespace {

using ff::data::Field;

// An absent field gives the fallback and is a fault only when required; a present field must be an
// array of exactly three items, so [1, 2] is reported and the fallback returned.
ff::Vector3 ReadVector(Field field, bool required, ff::Vector3 fallback = {}) {
    const ff::data::Value* value = field.value();
    if (!value) {
        if (required) field.FailExpecting("three numbers [x, y, z]");
        return fallback;
    }
    if (!value->IsArray() || value->Items().size() != 3) {
        field.FailExpecting("three numbers [x, y, z]");
        return fallback;
    }
    return {field[0].Float(), field[1].Float(), field[2].Float()};
}

// A missing or non-string value becomes an empty text, which fails the length test and is reported
// like a malformed colour, so a colour is mandatory wherever this is called.
ff::Color ReadColor(Field field) {
    const ff::data::Value* value = field.value();
    const std::string text = value && value->IsString() ? value->AsString() : "";
    if (text.size() != 7 || text[0] != '#' ||
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
        field.FailExpecting("a colour like \"#a0b0c0\"");
        return ff::Color::White();
    }
    // The checks above leave exactly six hex digits, so stoul cannot throw and the value fits 24
    // bits: "#a0b0c0" becomes 0xa0b0c0.
    return ff::Color::FromHex(static_cast<uint32_t>(std::stoul(text.substr(1), nullptr, 16)));
}

// A text that is there and not empty.
std::string ReadName(Field field) {
    std::string name = field.String();
    if (field.Exists() && name.empty()) field.Fail("is empty; give it a name");
    return name;
}

// Combines the listed names into a bit mask: merging and posing give 1 | 4 = 5. No field means all
// models, while an empty list leaves 0 and is a fault, as the shape would appear nowhere.
uint8_t ReadModels(Field field) {
    if (!field.Exists()) return kAllFigureModels;
    uint8_t models = 0;
    for (Field item : field.Items())
        models |= static_cast<uint8_t>(
            item.Enum<FigureModelKind>({{"merging", FigureModelKind::Merging},
                                        {"painting", FigureModelKind::Painting},
                                        {"posing", FigureModelKind::Posing},
                                        {"fighter", FigureModelKind::Fighter}}));
    if (models == 0) field.Fail("lists no model; give some of merging, painting, posing, fighter");
    return models;
}

FigureShapeDescription ReadShape(Field s) {
    FigureShapeDescription d;
    if (!s.ExpectObject()) return d;
    d.name = ReadName(s["name"]);
    d.shape = s["shape"].String();
    if (s["shape"].Exists() && d.shape != "box" && d.shape != "sphere" && d.shape != "capsule" &&
        d.shape != "cylinder")
        s["shape"].FailExpecting("one of \"box\", \"sphere\", \"capsule\", \"cylinder\"");
    d.position = ReadVector(s["position"], false);
    d.eulerAngles = ReadVector(s["rotation"], false);
    // The default scale of 1, 1, 1 is passed as the fallback; without it an absent field would
    // give zero and flatten the shape.
    d.scale = ReadVector(s["scale"], false, d.scale);
    d.color = ReadColor(s["color"]);
    d.paintable = s["paintable"].Bool(true);
    d.models = ReadModels(s["models"]);
    // Colours reach the other models only through the part order, which must be the same in
    // every model.
    if (d.paintable && d.models != kAllFigureModels)
        s["models"].Fail(
            "leaves a paintable shape out of a model; a paintable shape is in every model "
            "(merging, painting, posing, fighter): drop \"models\" or set \"paintable\": false");
    return d;
}

// Reads the tree in one pass, since a parent must stand before its children in the file. That rule
// also excludes cycles, so the recursion in DepthFirstPieces ends.
void ReadPieces(Field list, FigureKindDescription& out) {
    std::set<std::string> names;  // pieces and shapes share one name space
    std::set<std::string> earlierPieces;
    const std::vector<Field> pieces = list.Items();
    if (list.Exists() && pieces.empty()) list.Fail("is empty; a figure needs at least one piece");
    for (size_t i = 0; i < pieces.size(); ++i) {
        Field p = pieces[i];
        if (!p.ExpectObject()) continue;
        FigurePieceDescription d;
        d.name = ReadName(p["name"]);
        d.parent = p["parent"].String("");
        if (!d.name.empty() && !names.insert(d.name).second)
            p["name"].Fail("\"" + d.name + "\" is used twice; names are unique in a kind");
        if (i == 0 && !d.parent.empty())
            p["parent"].Fail("is set on the first piece, which is the root; drop it");
        if (i > 0 && d.parent.empty())
            p["parent"].Fail("is missing; every piece but the first hangs on an earlier one");
        // Unlike names, earlierPieces holds no shapes, so a shape cannot serve as a parent. The
        // piece's own name goes in only after this test, so a piece naming itself is refused too.
        if (i > 0 && !d.parent.empty() && !earlierPieces.count(d.parent))
            p["parent"].Fail("\"" + d.parent + "\" is not an earlier piece");
        earlierPieces.insert(d.name);
        d.position = ReadVector(p["position"], false);
        d.eulerAngles = ReadVector(p["rotation"], false);
        for (Field s : p["shapes"].Items()) {
            FigureShapeDescription shape = ReadShape(s);
            if (!shape.name.empty() && !names.insert(shape.name).second)
                s["name"].Fail("\"" + shape.name + "\" is used twice; names are unique in a kind");
            d.shapes.push_back(std::move(shape));
        }
        out.pieces.push_back(std::move(d));
    }
    const bool anyPaintable = std::any_of(out.pieces.begin(), out.pieces.end(), [](const auto& p) {
        return std::any_of(p.shapes.begin(), p.shapes.end(),
                           [](const auto& s) { return s.paintable; });
    });
    if (!out.pieces.empty() && !anyPaintable)
        list.Fail("holds no paintable shape; painting needs at least one");
}

bool HasPiece(const FigureKindDescription& d, const std::string& name) {
    return std::any_of(d.pieces.begin(), d.pieces.end(),
                       [&](const FigurePieceDescription& p) { return p.name == name; });
}

bool HasShape(const FigureKindDescription& d, const std::string& name) {
    for (const auto& p : d.pieces)
        for (const auto& s : p.shapes)
            if (s.name == name) return true;
    return false;
}

// Runs after ReadPieces, because missileFrom is looked up among the pieces already in out.
void ReadFighter(Field f, FigureKindDescription& out) {
    if (!f.ExpectObject()) return;
    FigureFighterDescription& d = out.fighter;
    d.power = f["power"].Int({1, 1000000});
    d.ranged = f["attack"].Enum<bool>({{"melee", false}, {"ranged", true}});
    // A melee fighter stops here: missile stays unset, and missile fields in the file are not
    // looked at.
    if (!d.ranged) return;
    if (!f["missile"].Exists())
        f["missile"].Fail("is missing; a ranged fighter needs the shape it shoots");
    else
        d.missile = ReadShape(f["missile"]);
    d.missileFrom = f["missileFrom"].String();
    if (f["missileFrom"].Exists() && !HasPiece(out, d.missileFrom))
        f["missileFrom"].Fail("\"" + d.missileFrom + "\" is not a piece of this kind");
}

// Each inner list becomes one sequence, kept in file order. An empty outer list and an empty
// sequence are both faults, so [[]] is refused just as [] is.
void ReadPoses(Field groups, FigureKindDescription& out) {
    const std::vector<Field> list = groups.Items();
    if (groups.Exists() && list.empty()) groups.Fail("is empty; give at least one pose sequence");
    for (Field group : list) {
        std::vector<FigurePoseDescription> sequence;
        const std::vector<Field> poses = group.Items();
        if (group.Exists() && poses.empty()) group.Fail("is empty; a sequence holds a pose");
        for (Field p : poses) {
            FigurePoseDescription pose;
            for (Field bone : p["bones"].Members()) {
                const std::string name(bone.key());
                if (!HasPiece(out, name)) bone.Fail("is not a piece of this kind");
                pose.bones[name] = ReadVector(bone, true);
            }
            if (p["bones"].Exists() && pose.bones.empty()) p["bones"].Fail("moves no piece");
            pose.hold = ReadVector(p["hold"], true);
            pose.goal = ReadVector(p["goal"], true);
            sequence.push_back(std::move(pose));
        }
        out.poseGroups.push_back(std::move(sequence));
    }
}

void ReadEnemies(Field list, FigureKindDescription& out) {
    const std::vector<Field> enemies = list.Items();
    if (list.Exists() && enemies.empty()) list.Fail("is empty; give at least one enemy variant");
    for (Field e : enemies) {
        FigureEnemyDescription d;
        d.name = ReadName(e["name"]);
        // The colors block may be absent, leaving the map empty; when present, its keys are shape
        // names, not piece names.
        for (Field c : e["colors"].OptionalMembers()) {
            const std::string shape(c.key());
            if (!HasShape(out, shape)) c.Fail("is not a shape of this kind");
            d.colors[shape] = ReadColor(c);
        }
        out.enemies.push_back(std::move(d));
    }
}

void ReadKind(Field root, FigureKindDescription& out) {
    if (!root.ExpectObject()) return;
    out.id = root["id"].String();
    // CheckKindID returns an empty text for a usable ID, so a non-empty one is both the signal of
    // a fault and the start of the message.
    if (root["id"].Exists())
        if (std::string fault = FigureIdentity::CheckKindID(out.id); !fault.empty())
            root["id"].Fail(fault + "; a kind ID is one word without them");
    out.name = ReadName(root["name"]);
    out.packageColor = ReadColor(root["package"]["color"]);
    ReadPieces(root["pieces"], out);
    ReadFighter(root["fighter"], out);
    ReadPoses(root["poses"], out);
    ReadEnemies(root["enemies"], out);
}

}  // namespace

// Takes a single model, not a mask: a combined value such as 5 matches no case and ends at "?".
const char* FigureModelName(FigureModelKind kind) {
    switch (kind) {
        case FigureModelKind::Merging:
            return "merging";
        case FigureModelKind::Painting:
            return "painting";
        case FigureModelKind::Posing:
            return "posing";
        case FigureModelKind::Fighter:
            return "fighter";
    }
    return "?";
}

// Matches by parent name, which is enough because the reader keeps piece names unique. The i !=
// piece test keeps a piece from being its own child.
std::vector<size_t> FigureKindDescription::ChildrenOf(size_t piece) const {
    std::vector<size_t> out;
    for (size_t i = 0; i < pieces.size(); ++i)
        if (i != piece && pieces[i].parent == pieces[piece].name) out.push_back(i);
    return out;
}

// With A as root, B and C under A, and D under B, stored in that order, the visit goes 0, 1, 3, 2:
// D comes right after its parent though it stands last in the file.
std::vector<size_t> FigureKindDescription::DepthFirstPieces() const {
    std::vector<size_t> out;
    if (pieces.empty()) return out;
    std::function<void(size_t)> visit = [&](size_t i) {
        out.push_back(i);
        for (size_t child : ChildrenOf(i)) visit(child);
    };
    visit(0);
    return out;
}

std::optional<FigureKindDescription> ParseFigureKind(std::string_view text, std::string_view source,
                                                     std::string& error) {
    return ff::data::ReadText<FigureKindDescription>(text, source, ReadKind, error);
}
