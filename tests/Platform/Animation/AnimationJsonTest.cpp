/*
 * Checks that JSON text becomes a working animator controller, or is refused with one error that
 * says where the fault is. The first test reads a full controller, puts it on a small object tree
 * and runs engine frames to see poses, events and transitions come out of the data. The second
 * feeds faulty texts to the reader and captures the error log, since the caller gets nothing but a
 * null pointer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Animation/AnimationEventTarget.h"
#include "Platform/Animation/AnimationJson.h"
#include "Platform/Animation/Animator.h"
#include "Platform/Engine/Engine.h"

namespace ff {
namespace {

// Keys are written as [time, x, y, z]. Both clips are 1 s long, so at speed 1 normalized time and
// seconds are the same number. The speed parameter defaults to 0, which keeps "Open" at its start
// until the test raises it.
constexpr const char* kPackage = R"({
  "name": "Package",
  "parameters": [{"name": "SpeedMultiplier", "type": "float", "default": 0},
                 {"name": "Jiggle", "type": "trigger"}],
  "clips": [
    {"name": "Idle", "loop": true, "length": 1},
    {"name": "Open", "length": 1.0,
     "curves": [{"path": "Lid", "property": "position", "keys": [[0, 0, 0, 0], [1, 0, 2, 0]]},
                {"path": "Lid", "property": "rotation", "interpolation": "constant",
                 "keys": [[0, 0, 0, 0], [0.5, 0, 90, 0]]}],
     "events": [{"time": 0.8, "function": "SetIsOpenedStatusTrue"}]}],
  "states": [{"name": "Idle", "clip": "Idle"},
             {"name": "Open", "clip": "Open", "speedParameter": "SpeedMultiplier"}],
  "defaultState": "Open",
  "transitions": [{"from": "Open", "to": "Idle", "exitTime": 1.5, "duration": 0.25},
                  {"to": "Open", "conditions": [{"mode": "if", "parameter": "Jiggle"}]}]
})";

// Receives the clip's event: the name registered here must match the "function" text in the JSON,
// or the counter stays at 0.
class Package : public Component, public AnimationEventTarget {
  public:
    Package() {
        RegisterAnimationEvent("SetIsOpenedStatusTrue", [this] { ++opened; });
    }
    int opened = 0;
};

TEST(AnimationJsonTest, ControllerFromDataPlaysItsClipsAndEvents) {
    Engine engine;
    auto controller = AnimationJson::ReadController(kPackage, "package.json");
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->states().size(), 2u);
    EXPECT_EQ(controller->defaultState(), "Open");

    GameObject* package = GameObject::Create("Package");
    GameObject* lid = GameObject::Create("Lid", package);
    auto* animator = package->AddComponent<Animator>();
    auto* receiver = package->AddComponent<Package>();
    animator->SetController(controller);
    engine.RunFrames(30);
    EXPECT_EQ(lid->transform().localPosition(), Vector3::Zero()) << "speed parameter starts at 0";

    animator->SetFloat("SpeedMultiplier", 1.0f);
    engine.RunFrames(36);  // 0.6 s
    // After 0.6 s the lid is 0.6 of the way from 0 to 2, so y is 1.2. The rotation is constant
    // between keys, so it has jumped to the full 90 degrees of the key at 0.5 instead of being
    // partly turned.
    EXPECT_NEAR(lid->transform().localPosition().y, 1.2f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(lid->transform().localRotation(), Quaternion::Euler(0, 90, 0)), 0,
                0.01f);
    EXPECT_EQ(receiver->opened, 0);
    // Play time goes from 0.6 s to 1.1 s and so passes the event at 0.8.
    engine.RunFrames(30);
    EXPECT_EQ(receiver->opened, 1);
    // Play time would reach about 1.77 s. That covers the exit time of 1.5 and the blend of 0.25
    // after it, so the change to "Idle" is complete at 1.75.
    engine.RunFrames(40);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Idle"));
}

TEST(AnimationJsonTest, FaultyDataIsRefusedWithTheMemberAtFault) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    // Each text has one fault, and `mentions` is a part of the expected message, not all of it. A
    // missing member is placed at the object that lacks it (1:1), a bad value at the value itself:
    // "B" in the last case starts at column 58.
    const Case cases[] = {
        {"{not json", "test.json:1:2: expected a key in double quotes, got 'not'"},
        {R"([])", "test.json:1:1: expected an object, got an array"},
        {R"({"states": [{"name": "A"}]})", "test.json:1:1: name: missing; expected a string"},
        {R"({"name": "C"})", "states: missing; expected an array"},
        {R"({"name": "C", "states": []})", "test.json:1:25: states: needs at least one state"},
        {R"({"name": "C", "states": [{"name": "A", "clip": "Nope"}]})",
         "states[0].clip: no clip named \"Nope\""},
        {R"({"name": "C", "parameters": [{"name": "P", "type": "vector"}], "states": [{"name": "A"}]})",
         "parameters[0].type: expected one of \"float\", \"int\", \"bool\", \"trigger\", got "
         "\"vector\""},
        {R"({"name": "C", "clips": [{"name": "K", "curves": [{"property": "position", "keys": [[0, 1, 2]]}]}],
             "states": [{"name": "A"}]})",
         "clips[0].curves[0].keys[0]: expected [time, x, y, z], got an array"},
        {R"({"name": "C", "clips": [{"name": "K", "events": [{"time": -1, "function": "F"}]}],
             "states": [{"name": "A"}]})",
         "clips[0].events[0].time: expected a number of 0 or more, got -1"},
        {R"({"name": "C", "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
         "needs a condition or an exit time"},
        {R"({"name": "C", "states": [{"name": "A"}],
             "transitions": [{"to": "A", "conditions": [{"mode": "if", "parameter": "Ghost"}]}]})",
         "transitions[0].conditions[0].parameter: no parameter named \"Ghost\""},
        {R"({"name": "C", "states": [{"name": "A", "speedParameter": "S"}]})",
         "states[0].speedParameter: no float parameter \"S\""},
        {R"({"name": "C", "states": [{"name": "A"}], "defaultState": "B"})",
         "test.json:1:58: defaultState: no state named \"B\""},
    };
    std::vector<std::string> errors;
    // The callback writes to `errors` by reference; `errors` is declared first and is therefore
    // destroyed after `logs`.
    Connection logs =
        Debug::SubscribeLogMessages([&](const std::string& m, const std::string&, LogType t) {
            if (t == LogType::Error) errors.push_back(m);
        });
    Debug::SetStandardErrorEnabled(false);
    for (const Case& c : cases) {
        errors.clear();
        EXPECT_EQ(AnimationJson::ReadController(c.json, "test.json"), nullptr) << c.json;
        // One fault must give one message, without follow-up errors. This has to be an ASSERT,
        // because the next lines read errors[0].
        ASSERT_EQ(errors.size(), 1u) << c.json;
        EXPECT_NE(errors[0].find(c.mentions), std::string::npos) << c.mentions << "\n" << errors[0];
        EXPECT_NE(errors[0].find("test.json"), std::string::npos) << errors[0];
    }
    errors.clear();
    // A file that cannot be read is reported like faulty data: a null result and one logged error.
    EXPECT_EQ(AnimationJson::LoadController("/nonexistent/controller.json"), nullptr);
    EXPECT_EQ(errors.size(), 1u);
    Debug::SetStandardErrorEnabled(true);
}

}  // namespace
}  // namespace ff
