/*
 * Gives each physics test a new engine with physics installed and a known gravity, and checks
 * afterwards that no body or collider is left. Box and Ball make objects with a collider but no
 * RigidBody; a test that needs a body adds one itself.
 */
#pragma once
// A fresh engine with physics installed, and helpers to place shapes.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/Engine/Engine.h"
#include "Platform/Physics/Physics.h"

namespace ff::testing {

class PhysicsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine_ = std::make_unique<Engine>(EngineConfig{.seed = 3});
        physics_ = Physics::Install(*engine_);
        // Set anew for each test, so a test that changes gravity does not affect the next.
        Physics::SetGravity({0, -9.81f, 0});
    }
    void TearDown() override {
        physics_.Disconnect();
        engine_.reset();
        // The counts are read only after the engine is gone, since until then a scene may still
        // rightly hold its objects.
        EXPECT_EQ(Physics::BodyCount(), 0) << "a body outlived its scene";
        EXPECT_EQ(Physics::ColliderCount(), 0) << "a collider outlived its scene";
    }

    static GameObject* Box(const std::string& name, Vector3 position, Vector3 size = {1, 1, 1},
                           GameObject* parent = nullptr) {
        GameObject* o = GameObject::Create(name, parent);
        o->transform().SetPosition(position);
        o->AddComponent<BoxCollider>(BoxColliderDef{.size = size});
        return o;
    }
    static GameObject* Ball(const std::string& name, Vector3 position, float radius = 0.5f) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetPosition(position);
        o->AddComponent<SphereCollider>(SphereColliderDef{.radius = radius});
        return o;
    }

    Engine& engine() { return *engine_; }

  private:
    std::unique_ptr<Engine> engine_;
    Connection physics_;
};

}  // namespace ff::testing
