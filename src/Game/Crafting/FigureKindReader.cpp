#include "Game/Crafting/FigureKindReader.h"

#include <algorithm>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "Game/Crafting/FigureIdentity.h"

namespace {

using nlohmann::json;

constexpr FigureModelKind kModels[] = {FigureModelKind::Merging, FigureModelKind::Painting,
                                       FigureModelKind::Posing, FigureModelKind::Fighter};

// Collects the first fault with its place, so that every check reads as one line.
class Reader {
  public:
    explicit Reader(std::string_view source) : source_(source) {}

    bool Fail(const std::string& where, const std::string& what) {
        if (error_.empty()) error_ = std::string(source_) + ": " + where + ": " + what;
        return false;
    }
    const std::string& error() const { return error_; }

    bool Text(const json& node, const char* key, const std::string& where, std::string& out,
              bool required) {
        auto it = node.find(key);
        if (it == node.end()) {
            if (required) return Fail(Field(where, key), "is missing; give it a text");
            return true;
        }
        if (!it->is_string() || it->get<std::string>().empty())
            return Fail(Field(where, key), "must be a text that is not empty");
        out = it->get<std::string>();
        return true;
    }
    bool Flag(const json& node, const char* key, const std::string& where, bool& out) {
        auto it = node.find(key);
        if (it == node.end()) return true;
        if (!it->is_boolean()) return Fail(Field(where, key), "must be true or false");
        out = it->get<bool>();
        return true;
    }
    bool Whole(const json& node, const char* key, const std::string& where, int& out, int min,
               int max) {
        auto it = node.find(key);
        if (it == node.end()) return Fail(Field(where, key), "is missing; give a whole number");
        if (!it->is_number_integer() || it->get<int64_t>() < min || it->get<int64_t>() > max)
            return Fail(Field(where, key), "must be a whole number from " + std::to_string(min) +
                                               " to " + std::to_string(max));
        out = it->get<int>();
        return true;
    }
    bool Vector(const json& node, const char* key, const std::string& where, ff::Vector3& out,
                bool required) {
        auto it = node.find(key);
        if (it == node.end()) {
            if (required) return Fail(Field(where, key), "is missing; give [x, y, z]");
            return true;
        }
        return VectorValue(*it, Field(where, key), out);
    }
    bool VectorValue(const json& value, const std::string& where, ff::Vector3& out) {
        if (!value.is_array() || value.size() != 3 ||
            !std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_number(); }))
            return Fail(where, "must be three numbers [x, y, z]");
        out = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
        return true;
    }
    bool Colour(const json& node, const char* key, const std::string& where, ff::Color& out,
                bool required) {
        auto it = node.find(key);
        if (it == node.end()) {
            if (required) return Fail(Field(where, key), "is missing; give a colour \"#a0b0c0\"");
            return true;
        }
        return ColourValue(*it, Field(where, key), out);
    }
    bool ColourValue(const json& value, const std::string& where, ff::Color& out) {
        const std::string text = value.is_string() ? value.get<std::string>() : "";
        if (text.size() != 7 || text[0] != '#' ||
            text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
            return Fail(where, "must be a colour like \"#a0b0c0\"");
        out = ff::Color::FromHex(static_cast<uint32_t>(std::stoul(text.substr(1), nullptr, 16)));
        return true;
    }
    const json* List(const json& node, const char* key, const std::string& where) {
        auto it = node.find(key);
        if (it == node.end() || !it->is_array() || it->empty()) {
            Fail(Field(where, key), "must be a list with at least one entry");
            return nullptr;
        }
        return &*it;
    }
    const json* Object(const json& node, const char* key, const std::string& where) {
        auto it = node.find(key);
        if (it == node.end() || !it->is_object()) {
            Fail(Field(where, key), "is missing; give an object");
            return nullptr;
        }
        return &*it;
    }

    static std::string Field(const std::string& where, const char* key) {
        return where.empty() ? std::string("\"") + key + "\"" : where + ".\"" + key + "\"";
    }
    static std::string At(const std::string& where, const char* key, size_t i) {
        return Field(where, key) + "[" + std::to_string(i) + "]";
    }

  private:
    std::string_view source_;
    std::string error_;
};

bool ReadModels(Reader& r, const json& node, const std::string& where, uint8_t& out) {
    auto it = node.find("models");
    if (it == node.end()) return true;
    const std::string field = Reader::Field(where, "models");
    if (!it->is_array() || it->empty())
        return r.Fail(field, "must list some of merging, painting, posing and fighter");
    out = 0;
    for (const json& name : *it) {
        const std::string text = name.is_string() ? name.get<std::string>() : "";
        const auto* kind = std::find_if(std::begin(kModels), std::end(kModels),
                                        [&](FigureModelKind k) { return text == FigureModelName(k); });
        if (kind == std::end(kModels))
            return r.Fail(field, "\"" + text + "\" is not merging, painting, posing or fighter");
        out |= static_cast<uint8_t>(*kind);
    }
    return true;
}

bool ReadShape(Reader& r, const json& node, const std::string& where, FigureShapeDescription& d) {
    static const std::set<std::string> kShapes{"box", "sphere", "capsule", "cylinder"};
    if (!node.is_object()) return r.Fail(where, "must be an object");
    if (!r.Text(node, "name", where, d.name, true) ||
        !r.Text(node, "shape", where, d.shape, true) ||
        !r.Vector(node, "position", where, d.position, false) ||
        !r.Vector(node, "rotation", where, d.eulerAngles, false) ||
        !r.Vector(node, "scale", where, d.scale, false) ||
        !r.Colour(node, "color", where, d.color, true) ||
        !r.Flag(node, "paintable", where, d.paintable) || !ReadModels(r, node, where, d.models))
        return false;
    if (!kShapes.count(d.shape))
        return r.Fail(Reader::Field(where, "shape"),
                      "\"" + d.shape + "\" is not box, sphere, capsule or cylinder");
    // Colours reach the other models only through the part order, which must be the same in
    // every model.
    if (d.paintable && d.models != kAllFigureModels)
        return r.Fail(Reader::Field(where, "models"),
                      "a paintable shape must be in every model (merging, painting, posing, "
                      "fighter); drop \"models\" or set \"paintable\": false");
    return true;
}

bool ReadPieces(Reader& r, const json& root, FigureKindDescription& out,
                std::set<std::string>& names) {
    const json* pieces = r.List(root, "pieces", "");
    if (!pieces) return false;
    std::set<std::string> pieceNames;
    for (size_t i = 0; i < pieces->size(); ++i) {
        const json& p = (*pieces)[i];
        const std::string where = Reader::At("", "pieces", i);
        if (!p.is_object()) return r.Fail(where, "must be an object");
        FigurePieceDescription d;
        if (!r.Text(p, "name", where, d.name, true) ||
            !r.Text(p, "parent", where, d.parent, false) ||
            !r.Vector(p, "position", where, d.position, false) ||
            !r.Vector(p, "rotation", where, d.eulerAngles, false))
            return false;
        if (!names.insert(d.name).second)
            return r.Fail(Reader::Field(where, "name"), "\"" + d.name + "\" is used twice");
        if (i == 0 && !d.parent.empty())
            return r.Fail(Reader::Field(where, "parent"), "the first piece is the root; drop it");
        if (i > 0 && d.parent.empty())
            return r.Fail(Reader::Field(where, "parent"),
                          "is missing; every piece but the first hangs on an earlier one");
        if (i > 0 && !pieceNames.count(d.parent))
            return r.Fail(Reader::Field(where, "parent"),
                          "\"" + d.parent + "\" is not an earlier piece");
        pieceNames.insert(d.name);
        const json* shapes = r.List(p, "shapes", where);
        if (!shapes) return false;
        for (size_t k = 0; k < shapes->size(); ++k) {
            FigureShapeDescription s;
            const std::string at = Reader::At(where, "shapes", k);
            if (!ReadShape(r, (*shapes)[k], at, s)) return false;
            if (!names.insert(s.name).second)
                return r.Fail(Reader::Field(at, "name"), "\"" + s.name + "\" is used twice");
            d.shapes.push_back(std::move(s));
        }
        out.pieces.push_back(std::move(d));
    }
    const bool anyPaintable = std::any_of(out.pieces.begin(), out.pieces.end(), [](const auto& p) {
        return std::any_of(p.shapes.begin(), p.shapes.end(), [](const auto& s) { return s.paintable; });
    });
    if (!anyPaintable) return r.Fail("\"pieces\"", "no shape is paintable; painting needs one");
    return true;
}

bool ReadFighter(Reader& r, const json& root, FigureKindDescription& out,
                 const std::set<std::string>& pieceNames) {
    const json* fighter = r.Object(root, "fighter", "");
    if (!fighter) return false;
    const std::string where = "\"fighter\"";
    FigureFighterDescription& f = out.fighter;
    std::string attack;
    if (!r.Whole(*fighter, "power", where, f.power, 1, 1000000) ||
        !r.Text(*fighter, "attack", where, attack, true))
        return false;
    if (attack != "melee" && attack != "ranged")
        return r.Fail(Reader::Field(where, "attack"), "must be \"melee\" or \"ranged\"");
    f.ranged = attack == "ranged";
    if (!f.ranged) return true;
    auto missile = fighter->find("missile");
    if (missile == fighter->end())
        return r.Fail(Reader::Field(where, "missile"), "is missing; a ranged fighter needs one");
    FigureShapeDescription shape;
    if (!ReadShape(r, *missile, Reader::Field(where, "missile"), shape)) return false;
    f.missile = shape;
    if (!r.Text(*fighter, "missileFrom", where, f.missileFrom, true)) return false;
    if (!pieceNames.count(f.missileFrom))
        return r.Fail(Reader::Field(where, "missileFrom"),
                      "\"" + f.missileFrom + "\" is not a piece");
    return true;
}

bool ReadPoses(Reader& r, const json& root, FigureKindDescription& out,
               const std::set<std::string>& pieceNames) {
    const json* groups = r.List(root, "poses", "");
    if (!groups) return false;
    for (size_t g = 0; g < groups->size(); ++g) {
        const std::string where = Reader::At("", "poses", g);
        const json& group = (*groups)[g];
        if (!group.is_array() || group.empty())
            return r.Fail(where, "must be a list of poses with at least one pose");
        std::vector<FigurePoseDescription> sequence;
        for (size_t i = 0; i < group.size(); ++i) {
            const std::string at = where + "[" + std::to_string(i) + "]";
            const json& p = group[i];
            if (!p.is_object()) return r.Fail(at, "must be an object");
            FigurePoseDescription pose;
            const json* bones = r.Object(p, "bones", at);
            if (!bones) return false;
            for (auto it = bones->begin(); it != bones->end(); ++it) {
                const std::string bone = Reader::Field(at, "bones") + ".\"" + it.key() + "\"";
                if (!pieceNames.count(it.key())) return r.Fail(bone, "is not a piece");
                if (!r.VectorValue(it.value(), bone, pose.bones[it.key()])) return false;
            }
            if (pose.bones.empty()) return r.Fail(Reader::Field(at, "bones"), "moves no piece");
            if (!r.Vector(p, "hold", at, pose.hold, true) ||
                !r.Vector(p, "goal", at, pose.goal, true))
                return false;
            sequence.push_back(std::move(pose));
        }
        out.poseGroups.push_back(std::move(sequence));
    }
    return true;
}

bool ReadEnemies(Reader& r, const json& root, FigureKindDescription& out,
                 const std::set<std::string>& shapeNames) {
    const json* enemies = r.List(root, "enemies", "");
    if (!enemies) return false;
    for (size_t i = 0; i < enemies->size(); ++i) {
        const std::string where = Reader::At("", "enemies", i);
        const json& e = (*enemies)[i];
        if (!e.is_object()) return r.Fail(where, "must be an object");
        FigureEnemyDescription d;
        if (!r.Text(e, "name", where, d.name, true)) return false;
        if (auto colors = e.find("colors"); colors != e.end()) {
            if (!colors->is_object())
                return r.Fail(Reader::Field(where, "colors"), "must map shape names to colours");
            for (auto it = colors->begin(); it != colors->end(); ++it) {
                const std::string at = Reader::Field(where, "colors") + ".\"" + it.key() + "\"";
                if (!shapeNames.count(it.key())) return r.Fail(at, "is not a shape");
                if (!r.ColourValue(it.value(), at, d.colors[it.key()])) return false;
            }
        }
        out.enemies.push_back(std::move(d));
    }
    return true;
}

}  // namespace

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

std::vector<size_t> FigureKindDescription::ChildrenOf(size_t piece) const {
    std::vector<size_t> out;
    for (size_t i = 0; i < pieces.size(); ++i)
        if (i != piece && pieces[i].parent == pieces[piece].name) out.push_back(i);
    return out;
}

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
    Reader r(source);
    const json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) {
        error = std::string(source) + ": not a JSON object; check the brackets and commas";
        return std::nullopt;
    }
    FigureKindDescription out;
    std::set<std::string> names;
    bool ok = r.Text(root, "id", "", out.id, true) && r.Text(root, "name", "", out.name, true);
    if (ok) {
        if (std::string fault = FigureIdentity::CheckKindID(out.id); !fault.empty())
            ok = r.Fail("\"id\"", fault + "; a kind ID is one word without them");
    }
    if (ok) {
        const json* package = r.Object(root, "package", "");
        ok = package && r.Colour(*package, "color", "\"package\"", out.packageColor, true);
    }
    ok = ok && ReadPieces(r, root, out, names);
    std::set<std::string> pieceNames, shapeNames;
    for (const auto& p : out.pieces) {
        pieceNames.insert(p.name);
        for (const auto& s : p.shapes) shapeNames.insert(s.name);
    }
    ok = ok && ReadFighter(r, root, out, pieceNames) && ReadPoses(r, root, out, pieceNames) &&
         ReadEnemies(r, root, out, shapeNames);
    if (!ok) {
        error = r.error();
        return std::nullopt;
    }
    return out;
}
