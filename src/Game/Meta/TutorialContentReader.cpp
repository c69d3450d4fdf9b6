/*
 * Turns the tutorial's JSON text into a TutorialDescription and checks it on the way. ReadTutorial
 * is handed to the JSON reader as a callback and reads the hints first, collecting their names,
 * then the pointers, which are checked against those names, then the steps. Faults are reported on
 * the field they concern, so the message can point at the place in the file.
 */
#include "Game/Meta/TutorialContentReader.h"

#include <set>

#include "Game/Flow/ContentFields.h"
#include "Platform/Data/Json.h"

namespace {

using ff::data::Field;

// The three count limits are tested after a list has been read in full: a list that is too long is
// an error and is not cut short. Exactly 256 hints still pass.
constexpr int kMostHints = 256;
constexpr int kMostSteps = 256;
constexpr int kMostNamesPerStep = 32;
constexpr float kLongestDelay = 60.0f;  // seconds; a longer wait is a typing slip
constexpr float kFarthest = 10000.0f;   // canvas or scene units

// Two or three numbers; a screen hint's third one is 0.
bool ReadVector(Field field, bool world, ff::Vector3& out) {
    std::vector<Field> items = field.Items();
    const size_t wanted = world ? 3 : 2;
    if (!field.Exists()) return false;
    if (items.size() != wanted) {
        field.FailExpecting(world ? "three numbers [x, y, z]" : "two numbers [x, y]");
        return false;
    }
    float v[3] = {0, 0, 0};
    for (size_t i = 0; i < wanted; ++i) v[i] = items[i].Float({-kFarthest, kFarthest});
    // Written only when the count is right, so a list of the wrong length leaves the caller's
    // default in place.
    out = {v[0], v[1], v[2]};
    return true;
}

void ReadHint(Field h, TutorialHintDescription& d) {
    if (!h.ExpectObject()) return;
    d.name = h["name"].String();
    d.kind = h["kind"].Enum<TutorialHintKind>({{"text", TutorialHintKind::Text},
                                               {"arrow", TutorialHintKind::Arrow},
                                               {"hand", TutorialHintKind::Hand},
                                               {"blocker", TutorialHintKind::Blocker}});
    d.world = h["world"].Bool(false);
    // Only a screen hint must have a parent. A world hint falls back to an empty name, which the
    // check below lets through.
    d.parent = d.world ? h["parent"].String("") : h["parent"].String();
    if (!d.world && d.parent.empty()) h["parent"].Fail("is empty; name the panel the hint sits on");
    if (h["position"].Exists()) ReadVector(h["position"], d.world, d.position);
    if (h["size"].Exists()) {
        ReadVector(h["size"], d.world, d.size);
        // The third side is tested for world hints only; a screen hint's is always 0 and would
        // fail.
        if (d.size.x <= 0 || d.size.y <= 0 || (d.world && d.size.z <= 0))
            h["size"].Fail("has a side of 0 or less; give every side a positive length");
    } else if (d.world) {
        // The struct's default of 600 by 120 by 0 is in canvas units, so a world hint without a
        // size gets a unit cube instead.
        d.size = {1, 1, 1};
    }
    d.text = h["text"].String("");
    if (h["textAt"].Exists()) ReadVector(h["textAt"], false, d.textAt);
    // These two checks combine several fields, so they have to follow the reading of kind, text
    // and world.
    if (d.kind == TutorialHintKind::Text && d.text.empty())
        h["text"].Fail("is missing or empty; a text hint needs the words it shows");
    if (d.world && d.kind == TutorialHintKind::Text)
        h["world"].Fail("is true for a text hint; texts are drawn on the screen only");
    d.angle = h["angle"].Float(0.0f, {-360, 360});
    d.scale = h["scale"].Float(1.0f, {.min = 0.01, .max = 100});
    // Without a colour from the file the struct's default stays.
    d.color = ff::ReadColor(h["color"], false).value_or(d.color);
}

// None is passed as the fallback and has no word of its own in the list.
TutorialHand ReadHand(Field field) {
    return field.Enum<TutorialHand>({{"merging", TutorialHand::Merging},
                                     {"posing", TutorialHand::Posing},
                                     {"fightPlacement", TutorialHand::FightPlacement},
                                     {"fightAttack", TutorialHand::FightAttack}},
                                    TutorialHand::None);
}

// The names are not compared with the hints here, because a step may also name scene objects,
// which this reader does not know. A missing list counts as empty.
void ReadNames(Field list, std::vector<std::string>& out) {
    for (Field name : list.OptionalItems()) {
        std::string n = name.String();
        if (n.empty()) name.Fail("is empty; name a hint or a scene object");
        out.push_back(std::move(n));
    }
    if (static_cast<int>(out.size()) > kMostNamesPerStep)
        list.Fail("names more than " + std::to_string(kMostNamesPerStep) +
                  " objects; split the step");
}

void ReadStep(Field s, TutorialStepDescription& d) {
    if (!s.ExpectObject()) return;
    d.save = s["save"].Bool(false);
    d.showAfter = s["showAfter"].Float(0.0f, {0, kLongestDelay});
    d.hideAfter = s["hideAfter"].Float(0.0f, {0, kLongestDelay});
    ReadNames(s["show"], d.show);
    ReadNames(s["hide"], d.hide);
    d.hand = ReadHand(s["hand"]);
}

// A pointer names a hint of the file, so that the builder never hands the manager a stranger.
void ReadPointer(Field pointers, std::string_view key, const std::set<std::string>& hints,
                 std::string& out) {
    Field field = pointers[key];
    // A pointer that is left out keeps its empty string, which stands for no hint.
    if (!field.Exists()) return;
    out = field.String();
    if (!hints.count(out)) field.Fail("names no hint of \"hints\"; add it there or fix the name");
}

void ReadTutorial(Field root, TutorialDescription& out) {
    if (!root.ExpectObject()) return;
    std::set<std::string> names;
    Field hints = root["hints"];
    for (Field h : hints.Items()) {
        // The entry is added before it is read, so it starts from the struct's defaults and counts
        // toward the limit even if its reading stops early.
        ReadHint(h, out.hints.emplace_back());
        // Insert reports false for a name already in the set. Empty names are left out, so two
        // nameless hints are not also reported as duplicates of each other.
        if (!out.hints.back().name.empty() && !names.insert(out.hints.back().name).second)
            h["name"].Fail("is the name of an earlier hint; give each hint its own name");
    }
    if (static_cast<int>(out.hints.size()) > kMostHints)
        hints.Fail("holds more than " + std::to_string(kMostHints) + " hints");
    // Has to come after the hints, since each pointer is looked up in the finished set of names.
    // The order of the keys in the file does not matter.
    Field pointers = root["pointers"];
    if (pointers.Exists() && pointers.ExpectObject()) {
        TutorialPointers& p = out.pointers;
        ReadPointer(pointers, "merging", names, p.merging);
        ReadPointer(pointers, "painting", names, p.painting);
        ReadPointer(pointers, "posing", names, p.posing);
        ReadPointer(pointers, "fightPlacement", names, p.fightPlacement);
        ReadPointer(pointers, "fightAttack", names, p.fightAttack);
        ReadPointer(pointers, "repairFirst01", names, p.repairFirst01);
        ReadPointer(pointers, "repairFirst02", names, p.repairFirst02);
        ReadPointer(pointers, "repairSecond", names, p.repairSecond);
        ReadPointer(pointers, "cardHolderBlocker", names, p.cardHolderBlocker);
    }
    Field steps = root["steps"];
    for (Field s : steps.Items()) ReadStep(s, out.steps.emplace_back());
    // The minimum applies only to a list that is present: 15 steps are refused, 16 pass, and a
    // missing list does not get this message as well.
    if (steps.Exists() &&
        static_cast<int>(out.steps.size()) < TutorialDescription::kFirstLevelSteps)
        steps.Fail("holds " + std::to_string(out.steps.size()) +
                   " steps; the first level alone needs " +
                   std::to_string(TutorialDescription::kFirstLevelSteps));
    if (static_cast<int>(out.steps.size()) > kMostSteps)
        steps.Fail("holds more than " + std::to_string(kMostSteps) + " steps");
}

}  // namespace

std::optional<TutorialDescription> ParseTutorialContent(std::string_view text,
                                                        std::string_view source,
                                                        std::string& error) {
    return ff::data::ReadText<TutorialDescription>(text, source, ReadTutorial, error);
}
