// Every shipped figure kind builds its models from its one file, and the models agree part for
// part; refused files are named with their field; the gallery shows each kind.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "App/Scene/FigureBuilder.h"
#include "App/Scene/GalleryScene.h"
#include "Game/Battle/Figure.h"
#include "Game/Crafting/FigurePose.h"
#include "Game/Crafting/PaintingFigure.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Physics/Physics.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"

namespace {

namespace fs = std::filesystem;

// Exercises the path from a figure kind's JSON file to the prefabs it yields, and on to the
// gallery scene that displays them. Each test runs in a fixture with its own engine, in-memory
// settings and captured log, so a test can count what was logged as well as inspect what was
// built. The model checks give several models of one kind the same figure ID and then compare
// their paintable parts, because saved colours are stored per part ID. Other tests feed in a
// temporary folder of faulty files or a deliberately altered kind to show that the faults are
// reported.
const std::string kFigures = std::string(FF_TEST_CONTENT_DIR) + "/figures";

class FigureBuilderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ff::SceneManager::Reset();
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        engine_ = std::make_unique<ff::Engine>(ff::EngineConfig{.seed = 2});
        // Errors go to one list and every other log type, warnings included, to the other. A test
        // that expects no warning can therefore compare the size of lines before and after a call.
        log_ = ff::Debug::SubscribeLogMessages(
            [this](const std::string& m, const std::string&, ff::LogType t) {
                (t == ff::LogType::Error ? errors : lines).push_back(m);
            });
        ff::Debug::SetStandardErrorEnabled(false);
    }
    // The log handler captures this, so it is disconnected while the two vectors still exist. The
    // memory settings stay in place until the engine and its scene are gone.
    void TearDown() override {
        ff::Debug::SetStandardErrorEnabled(true);
        log_.Disconnect();
        engine_.reset();
        ff::SceneManager::Reset();
        ff::Settings::UseBackend(nullptr);
    }
    ff::Scene& scene() { return engine_->scene(); }

    std::vector<std::string> errors, lines;
    std::unique_ptr<ff::Engine> engine_;

  private:
    ff::Connection log_;
};

// Two parallel lists in part order, so comparing them whole catches a missing, extra or reordered
// part as well as a renamed one.
struct Parts {
    std::vector<std::string> names, ids;
};

Parts PartsOf(const PaintablePartList& list) {
    Parts out;
    for (const auto& p : list) {
        out.names.push_back(p->gameObject()->name());
        out.ids.push_back(p->ID);
    }
    return out;
}

TEST_F(FigureBuilderTest, EveryShippedKindsModelsAgreePartForPart) {
    const ff::app::FigureKindSet set = ff::app::LoadFigureKinds(kFigures);
    // The message is evaluated only when the expectation fails, that is when errors has an entry,
    // so front() never reads an empty vector.
    EXPECT_TRUE(set.errors.empty()) << set.errors.front();
    ASSERT_GE(set.kinds.size(), 5u);
    int ranged = 0;
    for (const auto& kind : set.kinds) {
        SCOPED_TRACE(kind->ID);
        // An owned figure's ID is the kind's ID, an underscore and a number. Knight gives
        // Knight_12, whose parts must then be Knight_12_0, Knight_12_1 and so on.
        const std::string id = kind->ID + "_12";
        auto* painting = kind->PaintingFigure->Instantiate()->GetComponent<PaintingFigure>();
        auto* posing = kind->PosingFigure->Instantiate()->GetComponent<PosingFigure>();
        auto* fighter = kind->Figure->Instantiate()->GetComponent<Figure>();
        ff::GameObject* merging = kind->MergingFigure->Instantiate();
        ASSERT_TRUE(painting && posing && fighter && merging->GetComponent<MergingFigure>());
        painting->Initialize(id);
        posing->Initialize(id);
        // Checked before Initialize is called on the fighter, so the ID and power come from the
        // built model and not from the arguments passed below.
        EXPECT_EQ(fighter->ID, kind->ID);
        EXPECT_GT(fighter->Power, 0);
        ASSERT_TRUE(fighter->capsuleCollider);  // what a finger picks it up by
        EXPECT_GT(fighter->capsuleCollider->height(), 1.0f);
        fighter->Initialize(id, true, fighter->Power);
        // The merging model gets no Initialize call here; its parts are named straight into a
        // local list so that it can be compared like the other three.
        PaintablePartList loose;
        FigurePaint::NameParts(*merging, id, loose, false);

        const Parts reference = PartsOf(painting->PaintableParts);
        // Without this, models with no paintable parts at all would agree with each other and
        // pass.
        ASSERT_FALSE(reference.names.empty());
        for (size_t k = 0; k < reference.ids.size(); ++k)
            EXPECT_EQ(reference.ids[k], id + "_" + std::to_string(k));
        for (const PaintablePartList* other :
             {&posing->PaintableParts, &fighter->PaintableParts, &loose}) {
            const Parts parts = PartsOf(*other);
            EXPECT_EQ(parts.names, reference.names);
            EXPECT_EQ(parts.ids, reference.ids);
        }
        // The program's own check must reach the same verdict as the comparison above; an empty
        // string means no fault.
        EXPECT_TRUE(ff::app::CheckModelsAgree(*kind).empty());

        // A figure bought but not yet painted: its record names the same parts, without
        // colours, and every model shows its template colours without a warning.
        const PaintingFigureColorSave unpainted =
            FigurePaint::UnpaintedRecord(*kind->PaintingFigure->Prototype(), id);
        std::vector<std::string> unpaintedIds;
        for (const PaintingPartColorSave& entry : unpainted.PaintingPartColorSaves) {
            unpaintedIds.push_back(entry.ID);
            EXPECT_FALSE(entry.Color);
        }
        EXPECT_EQ(unpaintedIds, reference.ids);
        ff::Settings::SetString(FigurePaint::RecordKey(id), unpainted.ToJson());
        // Taken before loading so that a record without colours can be shown to leave the part as
        // it was. Two empty optionals also compare equal.
        const std::optional<ff::Color> before = fighter->PaintableParts[0]->ColorToSave();
        const size_t linesBefore = lines.size();
        FigurePaint::LoadColors(id, fighter->PaintableParts);
        EXPECT_EQ(lines.size(), linesBefore) << lines.back();
        EXPECT_EQ(fighter->PaintableParts[0]->ColorToSave(), before);
        ff::Settings::DeleteKey(FigurePaint::RecordKey(id));

        // Ranged kinds shoot from a spawn point; enemies are the same kind on the other side.
        if (auto* ranger = dynamic_cast<RangerFigure*>(fighter)) {
            ++ranged;
            EXPECT_TRUE(ranger->AttakMissleObjectTemplate);
            EXPECT_TRUE(ranger->MissleSpawnPos);
        }
        ASSERT_FALSE(kind->EnemyFigures.empty());
        for (const ff::PrefabRef& enemy : kind->EnemyFigures) {
            const Figure* e = enemy->PrototypeComponent<Figure>();
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->ID, kind->ID);
            EXPECT_FALSE(e->IsPlayerSide);
        }
        // The posing rig and its pose sequences.
        ASSERT_EQ(posing->RigParents.size(), 1u);
        // Guards the [0] in the loop below.
        ASSERT_FALSE(kind->PoseGroupTemplates.empty());
        for (FigurePose* pose :
             kind->PoseGroupTemplates[0]->Prototype()->GetComponentsInChildren<FigurePose>(true)) {
            EXPECT_EQ(pose->RigParents.size(), 1u);
            EXPECT_TRUE(pose->HoldObject && pose->TargetPosForHoldObject);
            EXPECT_EQ(pose->HoldObject->name(), "HoldObject");
            EXPECT_NE(pose->HoldObject->GetComponent<ff::SphereCollider>(), nullptr);
        }
        // The merging preview has a slot and a ghost for every piece.
        auto* preview = merging->GetComponent<MergingFigure>()
                            ->MergingPreviewTemplate->Instantiate()
                            ->GetComponent<MergingPreview>();
        ASSERT_TRUE(preview && preview->Platform && preview->PreviewObject);
        EXPECT_EQ(preview->Platform->gameObject()->name(), "FigurePlatform");
        const auto ghosts = preview->PreviewObject->GetComponentsInChildren<PreviewModelPart>(true);
        const auto pieces = merging->GetComponentsInChildren<MergeableFigurePart>(true);
        // One ghost and one slot per piece: the counts are compared here, and the slot names are
        // matched to the pieces further down.
        EXPECT_EQ(ghosts.size(), pieces.size());
        EXPECT_EQ(preview->Platform->AllPartsParent->childCount(), pieces.size());
        for (MergeableFigurePart* piece : pieces) {
            auto* collider = piece->GetComponent<ff::BoxCollider>();
            ASSERT_NE(collider, nullptr) << piece->gameObject()->name();
            // A box that is flat on one axis, such as 2 x 0 x 1, has a product of 0 and fails.
            EXPECT_GT(collider->size().x * collider->size().y * collider->size().z, 0.0f);
        }
        for (MergeableFigurePart* piece : pieces)
            EXPECT_NE(preview->Platform->AllPartsParent->FindChild(piece->gameObject()->name()),
                      nullptr)
                << piece->gameObject()->name();
    }
    // The ranged checks sit behind a cast, so without this count they could be skipped for every
    // kind unnoticed.
    EXPECT_GE(ranged, 1);
}

// Players tell kinds apart by their package pictures: no two are nearly alike.
TEST_F(FigureBuilderTest, PackagePicturesDifferFromKindToKind) {
    const ff::app::FigureKindSet set = ff::app::LoadFigureKinds(kFigures);
    // Starting b at a + 1 compares each pair once and never a picture with itself; five kinds make
    // ten pairs.
    for (size_t a = 0; a < set.kinds.size(); ++a)
        for (size_t b = a + 1; b < set.kinds.size(); ++b) {
            const auto& pa = set.kinds[a]->PreviewSprite->pixels();
            const auto& pb = set.kinds[b]->PreviewSprite->pixels();
            // Both pictures are indexed with the same i below, so unequal sizes must stop the test
            // here.
            ASSERT_EQ(pa.size(), pb.size());
            size_t differing = 0;
            for (size_t i = 0; i < pa.size(); i += 4)
                differing += pa[i] != pb[i] || pa[i + 1] != pb[i + 1] || pa[i + 2] != pb[i + 2];
            // Pixels take four bytes, of which the first three are compared, and a pixel counts
            // once however many of them differ. More than half must differ: a picture of 16384
            // bytes has 4096 pixels, so at least 2049.
            EXPECT_GT(differing, pa.size() / 4 / 2)
                << set.kinds[a]->ID << " and " << set.kinds[b]->ID;
        }
}

TEST_F(FigureBuilderTest, RefusedFilesAreNamedWithTheirFieldAndTheOthersLoad) {
    const fs::path folder = fs::temp_directory_path() / ("ff-kinds-" + std::to_string(::getpid()));
    // Clears anything left by an earlier run that had the same process ID.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The letter prefixes fix the name order the expectations rely on: a_knight.json takes the ID
    // first, so the second copy is the one refused, and its error precedes that of c_broken.json.
    fs::copy_file(kFigures + "/knight.json", folder / "a_knight.json");
    fs::copy_file(kFigures + "/knight.json", folder / "b_knight_again.json");  // same ID
    std::ofstream(folder / "c_broken.json") << R"({"id": "Sea_Dragon"})";
    // Neither a kind nor an error: the counts below leave no room for it, so other file types must
    // be passed over silently.
    std::ofstream(folder / "notes.txt") << "not a kind";
    const ff::app::FigureKindSet set = ff::app::LoadFigureKinds(folder.string());
    // Removed before the assertions, so that a failing one, which leaves the test at once, does
    // not leave the folder behind.
    fs::remove_all(folder);
    ASSERT_EQ(set.kinds.size(), 1u);
    EXPECT_EQ(set.kinds[0]->ID, "Knight");
    ASSERT_EQ(set.errors.size(), 2u);
    EXPECT_NE(set.errors[0].find("b_knight_again.json"), std::string::npos) << set.errors[0];
    EXPECT_NE(set.errors[0].find("\"id\""), std::string::npos) << set.errors[0];
    EXPECT_NE(set.errors[1].find("c_broken.json"), std::string::npos) << set.errors[1];
    EXPECT_NE(set.errors[1].find("id"), std::string::npos) << set.errors[1];
    EXPECT_EQ(errors.size(), 2u);  // each refusal is logged

    // The parent folder is already deleted, so this path cannot exist. It must give one error and
    // no kinds rather than throw. The logged errors are counted before this call so that it cannot
    // affect them.
    const ff::app::FigureKindSet none = ff::app::LoadFigureKinds((folder / "missing").string());
    EXPECT_TRUE(none.kinds.empty());
    ASSERT_EQ(none.errors.size(), 1u);
}

TEST_F(FigureBuilderTest, ModelsWhosePaintablePartsDifferAreCaught) {
    const ff::app::FigureKindSet set = ff::app::LoadFigureKinds(kFigures);
    ASSERT_FALSE(set.kinds.empty());
    // A copy, so replacing its posing prefab leaves the loaded kind as it was.
    FigureSO broken = *set.kinds[0];
    // Kept apart because the field is overwritten next, and captured by value so that the builder
    // still holds the original prefab whenever it runs.
    const ff::PrefabRef posing = broken.PosingFigure;
    broken.PosingFigure = std::make_shared<ff::Prefab>("Short", [posing](ff::GameObject& root) {
        // The same model with its first paintable part on another body part.
        ff::GameObject* copy = posing->Instantiate(&root);
        // Only the name changes, so the part count still matches and the check has to notice the
        // name itself.
        copy->GetComponentInChildren<PaintableFigurePart>(true)->gameObject()->SetName("Renamed");
    });
    const std::string fault = ff::app::CheckModelsAgree(broken);
    EXPECT_NE(fault.find("posing"), std::string::npos) << fault;
}

TEST_F(FigureBuilderTest, TheGalleryShowsAndLogsEveryKind) {
    ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
    ff::app::RegisterGalleryScene();
    ASSERT_TRUE(ff::SceneManager::LoadSceneNow(ff::app::kGallerySceneName));
    engine_->RunFrames(2);
    // The whole set is compared, so adding a shipped kind or changing a name or power means
    // updating this list. Being a set, it does not depend on the order of logging.
    const std::set<std::string> expected{
        "gallery: Archer \"Archer\" power 3", "gallery: Dragon \"Dragon\" power 6",
        "gallery: Knight \"Knight\" power 4", "gallery: Robot \"Robot\" power 5",
        "gallery: Wizard \"Wizard\" power 3"};
    std::set<std::string> shown;
    for (const std::string& line : lines)
        if (line.rfind("gallery: ", 0) == 0) shown.insert(line);
    EXPECT_EQ(shown, expected);
    for (const char* kind : {"Archer", "Dragon", "Knight", "Robot", "Wizard"}) {
        ff::GameObject* stand = scene().Find(std::string("Stand ") + kind);
        ASSERT_NE(stand, nullptr) << kind;
        EXPECT_NE(stand->GetComponentInChildren<Figure>(), nullptr) << kind;
    }
    // Covers everything logged since SetUp, the scene load included.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
