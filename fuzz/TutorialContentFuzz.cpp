// The tutorial's steps and hints are a designer's file: any bytes must read or be refused with
// a message, and what reads must hold what the builder and the step machine rely on.
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "Game/Meta/TutorialContentReader.h"

namespace {

bool Named(const std::set<std::string>& hints, const std::string& pointer) {
    return pointer.empty() || hints.count(pointer) > 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    std::string error;
    auto tutorial = ParseTutorialContent(fuzz::Text(data, size), "tutorial.json", error);
    if (!tutorial) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (tutorial->steps.size() < size_t{TutorialDescription::kFirstLevelSteps}) __builtin_trap();
    std::set<std::string> hints;
    for (const TutorialHintDescription& h : tutorial->hints) {
        if (!hints.insert(h.name).second) __builtin_trap();
        if (!h.world && h.parent.empty()) __builtin_trap();
        if (h.size.x <= 0 || h.size.y <= 0 || !(h.scale > 0)) __builtin_trap();
    }
    const TutorialPointers& p = tutorial->pointers;
    for (const std::string* pointer :
         {&p.merging, &p.painting, &p.posing, &p.fightPlacement, &p.fightAttack, &p.repairFirst01,
          &p.repairFirst02, &p.repairSecond, &p.cardHolderBlocker})
        if (!Named(hints, *pointer)) __builtin_trap();
    for (const TutorialStepDescription& s : tutorial->steps)
        if (s.showAfter < 0 || s.hideAfter < 0) __builtin_trap();
    return 0;
}
