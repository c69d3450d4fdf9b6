/*
 * Tests two authoring tools: one gives mesh holders new meshes by order or by name, the other
 * copies bone transforms from one pose to another. Each can be started by a flag, which a test
 * sets before running one frame and then finds cleared, or by calling its method directly. The
 * fixture collects log messages, because the first tool also reports the pairs it changed. Objects
 * are built by hand in a bare engine.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Crafting/AuthoringTools.h"
#include "Platform/Engine/Engine.h"

namespace {

class AuthoringToolsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine_ = std::make_unique<ff::Engine>(ff::EngineConfig{.seed = 1});
        // The callback writes into this fixture, so the connection must be cut before the fixture
        // is gone; TearDown does that before it resets the engine.
        log_ = ff::Debug::SubscribeLogMessages(
            [this](const std::string& m, const std::string&, ff::LogType) { lines.push_back(m); });
        // Mutes only the standard error output. Subscribers still receive the messages, on which
        // the check of the logged pairs relies.
        ff::Debug::SetStandardErrorEnabled(false);
    }
    void TearDown() override {
        ff::Debug::SetStandardErrorEnabled(true);
        log_.Disconnect();
        engine_.reset();
    }
    // Holders share the one original mesh, so a test can tell an untouched holder by comparing
    // pointers.
    ff::MeshRenderer* Holder(const std::string& name) {
        return engine_->scene().CreateObject(name)->AddComponent<ff::MeshRenderer>(
            original, ff::Material::CreateLit(ff::Color::White()));
    }
    static std::shared_ptr<ff::Mesh> Named(const std::string& name) {
        auto mesh = ff::Mesh::CreateBox();
        mesh->SetName(name);
        return mesh;
    }
    FigureRigPart* Bone(ff::Vector3 localPosition) {
        auto* bone = engine_->scene().CreateObject("Bone")->AddComponent<FigureRigPart>();
        bone->transform().SetLocalPosition(localPosition);
        return bone;
    }

    std::unique_ptr<ff::Engine> engine_;
    std::shared_ptr<ff::Mesh> original = Named("Original");
    std::vector<std::string> lines;

  private:
    ff::Connection log_;
};

TEST_F(AuthoringToolsTest, ByOrderChangesOnlyTheHoldersThatHaveAMeshAndLogsThePairs) {
    auto* tool = engine_->scene().CreateObject("Tool")->AddComponent<ChangeMeshesTo>();
    // Three holders meet two meshes, so C has no partner and must keep its mesh.
    tool->MeshFilters = {Holder("A"), Holder("B"), Holder("C")};
    tool->Meshes = {Named("M1"), Named("M2")};
    tool->ProcessType = ChangeMeshesTo::ProcessTypes::ByOrder;
    tool->Invoke_ChangeMeshesFunction = true;
    engine_->RunFrames(1);
    EXPECT_FALSE(tool->Invoke_ChangeMeshesFunction);
    EXPECT_EQ(tool->MeshFilters[0]->mesh()->name(), "M1");
    EXPECT_EQ(tool->MeshFilters[1]->mesh()->name(), "M2");
    EXPECT_EQ(tool->MeshFilters[2]->mesh(), original);
    // The whole list is compared, so a line logged for the skipped C would fail the test too.
    EXPECT_EQ(lines, (std::vector<std::string>{"R - A", "M - M1", "R - B", "M - M2"}));
}

TEST_F(AuthoringToolsTest, ByNameAndByFixedSeamsNameMatchTheirOwnNamesOnly) {
    auto* tool = engine_->scene().CreateObject("Tool")->AddComponent<ChangeMeshesTo>();
    tool->MeshFilters = {Holder("A"), Holder("B")};
    tool->Meshes = {Named("A"), Named("A (Fixed Seams)")};
    tool->ChangeMeshesByFixedSeemsName();
    EXPECT_EQ(tool->MeshFilters[0]->mesh()->name(), "A (Fixed Seams)");
    EXPECT_EQ(tool->MeshFilters[1]->mesh(), original);  // no match: unchanged
    // Holder A now carries the mesh "A (Fixed Seams)", yet "A" is found: the match goes by the
    // holder object's name, not by its current mesh.
    tool->ChangeMeshesByName();
    EXPECT_EQ(tool->MeshFilters[0]->mesh()->name(), "A");
    EXPECT_EQ(tool->MeshFilters[1]->mesh(), original);
}

TEST_F(AuthoringToolsTest, BakingIntoAShorterPoseStopsAtItsEnd) {
    auto* from = engine_->scene().CreateObject("From")->AddComponent<FigurePose>();
    auto* to = engine_->scene().CreateObject("To")->AddComponent<FigurePose>();
    // The source has three bones and the target two, so copying by the source's length would run
    // past the target's end.
    from->FigurePosParts = {Bone({1, 0, 0}), Bone({2, 0, 0}), Bone({3, 0, 0})};
    to->FigurePosParts = {Bone({0, 0, 0}), Bone({0, 0, 0})};
    from->FigurePosParts[0]->transform().SetLocalScale({2, 2, 2});
    auto* baker = engine_->scene().CreateObject("Baker")->AddComponent<AnimationPosBaker>();
    baker->BakeTarget = from;
    baker->ApplyTarget = to;
    baker->DoBake = true;
    engine_->RunFrames(1);
    EXPECT_FALSE(baker->DoBake);
    EXPECT_EQ(to->FigurePosParts[0]->transform().localPosition(), (ff::Vector3{1, 0, 0}));
    EXPECT_EQ(to->FigurePosParts[0]->transform().localScale(), (ff::Vector3{2, 2, 2}));
    EXPECT_EQ(to->FigurePosParts[1]->transform().localPosition(), (ff::Vector3{2, 0, 0}));
    // And the other way: a longer target keeps its extra bone.
    to->FigurePosParts.push_back(Bone({9, 9, 9}));
    // The target now has four bones against three in the source. Index 3 has no partner and must
    // stay as it is.
    to->FigurePosParts.push_back(Bone({7, 7, 7}));
    baker->BakeTarget = from;
    baker->Bake();
    EXPECT_EQ(to->FigurePosParts[3]->transform().localPosition(), (ff::Vector3{7, 7, 7}));
}

}  // namespace
