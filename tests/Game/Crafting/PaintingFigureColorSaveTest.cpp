// Colour records between the models of one figure: naming, saving, loading, and records that
// cannot be read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Battle/Figure.h"
#include "Game/Crafting/PaintingFigure.h"
#include "Game/Crafting/PaintingFigureColorSave.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Render/Render.h"
#include "Platform/Storage/Settings.h"

namespace {

using ff::Color;
using FigurePaint::CollectColors;

constexpr Color kTemplate[] = {{0.2f, 0.3f, 0.4f, 1}, {0.5f, 0.5f, 0.1f, 1}, {0.9f, 0.1f, 0.1f, 1}};

class ColorRecordTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        engine_ = std::make_unique<ff::Engine>(ff::EngineConfig{.seed = 3});
        warnings_ = ff::Debug::SubscribeLogMessages(
            [this](const std::string& m, const std::string&, ff::LogType t) {
                if (t == ff::LogType::Warning) warnings.push_back(m);
            });
        ff::Debug::SetStandardErrorEnabled(false);
    }
    void TearDown() override {
        ff::Debug::SetStandardErrorEnabled(true);
        warnings_.Disconnect();
        engine_.reset();
        ff::Settings::UseBackend(nullptr);
    }

    // A model root with three parts in a small tree: body, then an arm under it, then a head
    // (depth-first: body, arm, head), plus an inactive part that is not counted.
    template <class Root>
    Root* Model(const std::string& name) {
        ff::Scene& scene = engine_->scene();
        ff::GameObject* root = scene.CreateObject(name);
        ff::GameObject* body = Part(root, "Body", kTemplate[0]);
        Part(body, "Arm", kTemplate[1]);
        Part(root, "Head", kTemplate[2]);
        Part(root, "Hidden", Color::White())->SetActive(false);
        return root->AddComponent<Root>();
    }
    ff::GameObject* Part(ff::GameObject* parent, const std::string& name, Color color) {
        ff::GameObject* o = engine_->scene().CreateObject(name, parent);
        o->AddComponent<ff::MeshRenderer>(ff::Mesh::CreateBox(), ff::Material::CreateLit(color));
        o->AddComponent<PaintableFigurePart>();
        return o;
    }
    static Color ColorOf(const PaintablePartList& parts, size_t k) {
        return parts[k]->GetComponent<ff::MeshRenderer>()->material().color();
    }

    std::vector<std::string> warnings;
    std::unique_ptr<ff::Engine> engine_;

  private:
    ff::Connection warnings_;
};

TEST_F(ColorRecordTest, PaintingSavesAndEveryLaterModelWearsTheColours) {
    auto* painting = Model<PaintingFigure>("Painting");
    painting->Initialize("K_7");
    ASSERT_EQ(painting->PaintableParts.size(), 3u);
    EXPECT_EQ(painting->PaintableParts[0]->gameObject()->name(), "Body");
    EXPECT_EQ(painting->PaintableParts[1]->gameObject()->name(), "Arm");
    EXPECT_EQ(painting->PaintableParts[2]->gameObject()->name(), "Head");
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(painting->PaintableParts[k]->ID, "K_7_" + std::to_string(k));

    painting->PaintableParts[0]->SavePainting(Color::Green());
    painting->PaintableParts[0]->SavePainting(Color::Blue());  // only the last one counts
    painting->PaintableParts[2]->SavePainting(Color::Red());
    painting->SavePaintingsForPaintableParts();

    auto* posing = Model<PosingFigure>("Posing");
    posing->Initialize("K_7");
    EXPECT_EQ(ColorOf(posing->PaintableParts, 0), Color::Blue());
    EXPECT_EQ(ColorOf(posing->PaintableParts, 1), kTemplate[1]);  // never painted: as it was
    EXPECT_EQ(ColorOf(posing->PaintableParts, 2), Color::Red());

    auto* fighter = Model<Figure>("Fighter");
    fighter->ID = "K_7";
    fighter->Initialize("K_7", true, 12);
    EXPECT_EQ(ColorOf(fighter->PaintableParts, 0), Color::Blue());
    EXPECT_EQ(ColorOf(fighter->PaintableParts, 2), Color::Red());
    EXPECT_TRUE(warnings.empty());

    // Another figure of the same kind has no record and keeps the template colours.
    auto* other = Model<PosingFigure>("Other");
    other->Initialize("K_8");
    EXPECT_EQ(ColorOf(other->PaintableParts, 0), kTemplate[0]);
}

// A list filled in on the template still gets the figure's part IDs, or the record's entries
// would never match and the colours would be lost.
TEST_F(ColorRecordTest, PartListsFilledOnTheTemplateAreNamedAfterTheFigure) {
    auto* painting = Model<PaintingFigure>("Painting");
    painting->Initialize("K_3");
    painting->PaintableParts[1]->SavePainting(Color::Green());
    painting->SavePaintingsForPaintableParts();

    auto* posing = Model<PosingFigure>("Posing");
    for (PaintableFigurePart* p :
         posing->gameObject()->GetComponentsInChildren<PaintableFigurePart>()) {
        p->ID = "template-id";
        posing->PaintableParts.emplace_back(p);
    }
    posing->Initialize("K_3");
    EXPECT_EQ(posing->PaintableParts[1]->ID, "K_3_1");
    EXPECT_EQ(ColorOf(posing->PaintableParts, 1), Color::Green());
}

// A part with neither a painted nor a renderer colour is saved without a colour, not as
// transparent black, and keeps whatever it has when loaded.
TEST_F(ColorRecordTest, APartWithoutAnyColourIsNotSavedAsTransparentBlack) {
    auto* painting = Model<PaintingFigure>("Painting");
    ff::GameObject* bare = engine_->scene().CreateObject("Bare", painting->gameObject());
    bare->AddComponent<PaintableFigurePart>();
    painting->Initialize("K_1");
    ASSERT_EQ(painting->PaintableParts.size(), 4u);
    const PaintingFigureColorSave record = CollectColors(painting->PaintableParts);
    EXPECT_FALSE(record.PaintingPartColorSaves[3].Color.has_value());
    EXPECT_EQ(record.PaintingPartColorSaves[1].Color, kTemplate[1]);  // the renderer's colour
    painting->SavePaintingsForPaintableParts();

    std::string error;
    auto back =
        PaintingFigureColorSave::FromJson(ff::Settings::GetString("K_1_PaintingJsonSave"), error);
    ASSERT_TRUE(back) << error;
    EXPECT_FALSE(back->PaintingPartColorSaves[3].Color.has_value());
    EXPECT_EQ(back->PaintingPartColorSaves[3].ID, "K_1_3");

    // A part without a renderer still takes a saved colour.
    auto* partOnly = bare->GetComponent<PaintableFigurePart>();
    partOnly->LoadTargetColor(Color::Red());
    EXPECT_EQ(partOnly->CurrentSavedColor, Color::Red());
}

// Each record is unreadable in its own way: the figure shows its template colours, one warning
// names it, and another figure's record stays as it was.
TEST_F(ColorRecordTest, UnreadableRecordsLeaveTheTemplateColoursAndWarnOnce) {
    const std::string entry = R"({"ID": "K_5_0", "Color": {"r": 1, "g": 0, "b": 0, "a": 1}})";
    const std::string three =
        R"({"PaintingPartColorSaves": [)" + entry + "," + entry + "," + entry + "]}";
    const std::pair<const char*, std::string> cases[] = {
        {"broken JSON", R"({"PaintingPartColorSaves": [)"},
        {"not an object", "[1, 2, 3]"},
        {"list missing", R"({"Colors": []})"},
        {"entry not an object", R"({"PaintingPartColorSaves": [1, 2, 3]})"},
        {"ID a number", R"({"PaintingPartColorSaves": [{"ID": 5, "Color": null}]})"},
        {"colour a text", R"({"PaintingPartColorSaves": [{"ID": "K_5_0", "Color": "red"}]})"},
        {"channel a text",
         R"({"PaintingPartColorSaves": [{"ID": "K_5_0", "Color": {"r": "1", "g": 0, "b": 0, "a": 1}}]})"},
        {"no entries", R"({"PaintingPartColorSaves": []})"},
        {"entries of another figure only",
         R"({"PaintingPartColorSaves": [{"ID": "Q_2_0", "Color": {"r": 1, "g": 0, "b": 0, "a": 1}}]})"},
        {"channel out of range",
         R"({"PaintingPartColorSaves": [{"ID": "K_5_0", "Color": {"r": 4, "g": 0, "b": 0, "a": 1}}]})"},
    };
    ff::Settings::SetString("Other_1_PaintingJsonSave", three);
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        warnings.clear();
        ff::Settings::SetString("K_5_PaintingJsonSave", text);
        auto* posing = Model<PosingFigure>(what);
        posing->Initialize("K_5");
        for (size_t k = 0; k < 3; ++k) EXPECT_EQ(ColorOf(posing->PaintableParts, k), kTemplate[k]);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("K_5"), std::string::npos) << warnings[0];
        EXPECT_EQ(ff::Settings::GetString("Other_1_PaintingJsonSave"), three);
    }
    // The same three entries under the right figure are read.
    warnings.clear();
    ff::Settings::SetString("K_5_PaintingJsonSave", three);
    auto* posing = Model<PosingFigure>("Readable");
    posing->Initialize("K_5");
    EXPECT_EQ(ColorOf(posing->PaintableParts, 0), Color::Red());
    EXPECT_TRUE(warnings.empty());
}

// A content update that adds a part to a kind, or drops one, leaves records of the old
// length: every part the record names keeps its colour, the others their template colours.
TEST_F(ColorRecordTest, RecordsOfAnotherLengthKeepEveryColourTheyMatch) {
    auto entry = [](const std::string& id, const char* colour) {
        return R"({"ID": ")" + id + R"(", "Color": )" + colour + "}";
    };
    const char* red = R"({"r": 1, "g": 0, "b": 0, "a": 1})";
    const char* green = R"({"r": 0, "g": 1, "b": 0, "a": 1})";
    const struct {
        const char* name;
        std::string entries;
        Color expected[3];
    } cases[] = {
        {"a part added since",
         entry("K_4_0", red) + "," + entry("K_4_1", green),
         {Color::Red(), Color::Green(), kTemplate[2]}},
        {"a part dropped since",
         entry("K_4_0", red) + "," + entry("K_4_1", green) + "," + entry("K_4_2", red) + "," +
             entry("K_4_3", green),
         {Color::Red(), Color::Green(), Color::Red()}},
        {"out of order, one of another figure",
         entry("K_4_2", green) + "," + entry("Q_1_1", red) + "," + entry("K_4_0", red),
         {Color::Red(), kTemplate[1], Color::Green()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ff::Settings::SetString("K_4_PaintingJsonSave",
                                R"({"PaintingPartColorSaves": [)" + c.entries + "]}");
        auto* posing = Model<PosingFigure>(c.name);
        posing->Initialize("K_4");
        for (size_t k = 0; k < 3; ++k) EXPECT_EQ(ColorOf(posing->PaintableParts, k), c.expected[k]);
    }
    EXPECT_TRUE(warnings.empty());
}

// Every model of a figure loads its record: an unreadable one is said once for the figure, not
// at every load, and another figure's unreadable record has its own line.
TEST_F(ColorRecordTest, AnUnreadableRecordIsOneWarningPerFigurePerRun) {
    const std::string broken = R"({"PaintingPartColorSaves": [{"ID": "once"})";
    ff::Settings::SetString("K_11_PaintingJsonSave", broken);
    ff::Settings::SetString("K_12_PaintingJsonSave", broken);
    Model<PosingFigure>("Posing")->Initialize("K_11");
    auto* fighter = Model<Figure>("Fighter");
    fighter->Initialize("K_11", true, 12);
    Model<Figure>("Shelf")->Initialize("K_11", true, 12);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("K_11"), std::string::npos) << warnings[0];
    Model<Figure>("Other")->Initialize("K_12", true, 9);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[1].find("K_12"), std::string::npos) << warnings[1];
}

TEST_F(ColorRecordTest, AbsentOrEmptyRecordsChangeNothingQuietly) {
    ff::Settings::SetString("K_9_PaintingJsonSave", "");
    for (const char* id : {"K_9", "K_10"}) {
        auto* posing = Model<PosingFigure>(id);
        posing->Initialize(id);
        EXPECT_EQ(ColorOf(posing->PaintableParts, 2), kTemplate[2]);
        EXPECT_FALSE(posing->PaintableParts[2]->CurrentSavedColor.has_value());
    }
    EXPECT_TRUE(warnings.empty());
}

}  // namespace
