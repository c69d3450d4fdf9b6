// Cost of the physics a busy game frame asks for: one fixed step of a tray of loose parts,
// and the touch raycasts of a frame, with the scene size as the argument.

#include <benchmark/benchmark.h>

#include "Platform/Engine/Engine.h"
#include "Platform/Physics/Physics.h"

namespace {

using namespace ff;

// A floor, a large drag surface and `count` dynamic parts of two colliders each.
void BuildTray(int count) {
    GameObject* floor = GameObject::Create("floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>(BoxColliderDef{.size = {30, 1, 30}});
    GameObject* drag = GameObject::Create("drag");
    drag->SetTag("DragArea");
    drag->transform().SetPosition({0, 0, 20});
    drag->AddComponent<BoxCollider>(BoxColliderDef{.size = {60, 60, 0.1f}});
    for (int i = 0; i < count; ++i) {
        GameObject* part = GameObject::Create("part");
        part->transform().SetPosition(
            {(i % 8) * 1.2f - 4, 0.5f + (i / 64) * 1.2f, ((i / 8) % 8) * 1.2f - 4});
        part->AddComponent<RigidBody>();
        part->AddComponent<BoxCollider>(BoxColliderDef{.size = {0.8f, 0.8f, 0.8f}});
        GameObject* knob = GameObject::Create("knob", part);
        knob->transform().SetLocalPosition({0, 0.5f, 0});
        knob->AddComponent<SphereCollider>(SphereColliderDef{.radius = 0.25f});
    }
}

void BM_FixedStep(benchmark::State& state) {
    Engine engine;
    BuildTray(static_cast<int>(state.range(0)));
    for (int i = 0; i < 100; ++i) Physics::Simulate(0.02f);  // let the tray settle
    for (auto _ : state) Physics::Simulate(0.02f);
    state.SetLabel(std::to_string(state.range(0)) + " bodies");
}
BENCHMARK(BM_FixedStep)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

// A fight map: `count` fighters on kinematic bodies standing on static slots of a static
// ground, all touching, with nothing dynamic. Such pairs never need a contact test.
void BM_FixedStepKinematicOnStatic(benchmark::State& state) {
    Engine engine;
    GameObject* ground = GameObject::Create("ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>(BoxColliderDef{.size = {40, 1, 40}});
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        const Vector3 at{(i % 8) * 1.5f - 6, 0, (i / 8) * 1.5f - 6};
        GameObject* slot = GameObject::Create("slot");
        slot->transform().SetPosition(at);
        slot->AddComponent<BoxCollider>(BoxColliderDef{.size = {1.2f, 0.2f, 1.2f}});
        GameObject* fighter = GameObject::Create("fighter");
        fighter->transform().SetPosition(at + Vector3{0, 0.9f, 0});
        fighter->AddComponent<RigidBody>(RigidBodyDef{.isKinematic = true});
        fighter->AddComponent<BoxCollider>(BoxColliderDef{.size = {0.8f, 1.8f, 0.8f}});
    }
    Physics::Simulate(0.02f);
    for (auto _ : state) Physics::Simulate(0.02f);
    state.SetLabel(std::to_string(count) + " fighters");
}
BENCHMARK(BM_FixedStepKinematicOnStatic)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& state) {
    Engine engine;
    BuildTray(static_cast<int>(state.range(0)));
    Physics::Simulate(0.02f);
    int i = 0;
    for (auto _ : state) {
        float x = static_cast<float>(i++ % 9) - 4;
        RaycastHit hit;
        benchmark::DoNotOptimize(Physics::Raycast(Ray{{x, 10, -10}, {0, -0.5f, 1}}, hit));
    }
    state.SetLabel(std::to_string(state.range(0)) + " bodies");
}
BENCHMARK(BM_Raycast)->Arg(16)->Arg(64)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
