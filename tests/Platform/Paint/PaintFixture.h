/*
 * Runs each paint test on a new engine and an empty scene, with storage directed to a temporary
 * folder of the test's own. Error messages logged during the test are gathered in `errors`, so a
 * test can check both that a failure was reported and that nothing else went wrong. TearDown drops
 * the log subscription, engine and scene before it deletes the folder.
 */
#pragma once
// A fresh engine, a private persistent data folder, and helpers to make paintable parts.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Engine.h"
#include "Platform/Paint/PaintableSurface.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Storage/Directories.h"

namespace ff::testing {

class PaintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SceneManager::Reset();
        engine_ = std::make_unique<Engine>(EngineConfig{.seed = 3});
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite and test name are both part of the folder name, so different tests running at the
        // same time in separate processes do not share files.
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("ff_paint_" + std::string(info->test_suite_name()) + "_" + info->name());
        // Clears what an interrupted earlier run may have left, since TearDown would not have run
        // then.
        std::filesystem::remove_all(dataDir_);
        Directories::Configure(dataDir_.string());
        logs_ = Debug::SubscribeLogMessages(
            [this](const std::string& m, const std::string&, LogType t) {
                if (t == LogType::Error) errors.push_back(m);
            });
        Debug::SetStandardErrorEnabled(false);
    }
    void TearDown() override {
        Debug::SetStandardErrorEnabled(true);
        // The handler captures `this` and writes to `errors`, so it must be gone before the
        // fixture is.
        logs_.Disconnect();
        engine_.reset();
        SceneManager::Reset();
        Directories::Configure("");
        std::filesystem::remove_all(dataDir_);
    }
    Engine& engine() { return *engine_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

    // A part with its own renderer of `mesh` and a surface, at `position`.
    PaintableSurface* MakePart(const std::string& name, std::shared_ptr<Mesh> mesh,
                               Vector3 position = {}, GameObject* parent = nullptr) {
        GameObject* o = GameObject::Create(name, parent);
        o->transform().SetPosition(position);
        o->AddComponent<MeshRenderer>(std::move(mesh), Material::CreateLit(Color::White()));
        return o->AddComponent<PaintableSurface>();
    }
    // Returns a copy, which a test can keep as a snapshot while it goes on painting.
    static std::vector<Color> ColorsOf(PaintableSurface* s) {
        return s->renderer()->vertexColors();
    }
    static size_t CountColor(PaintableSurface* s, Color c) {
        size_t n = 0;
        // The comparison is exact and adds 0 or 1 for each vertex, so blended or rounded colours
        // are not counted.
        for (const Color& v : ColorsOf(s)) n += v == c;
        return n;
    }

    std::vector<std::string> errors;

  private:
    std::unique_ptr<Engine> engine_;
    std::filesystem::path dataDir_;
    Connection logs_;
};

}  // namespace ff::testing
