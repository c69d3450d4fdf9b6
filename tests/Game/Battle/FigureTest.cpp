// The fighter's identity, power label and colours in battle and on an inventory shelf.

#include <gtest/gtest.h>

#include "Game/Battle/Figure.h"
#include "Game/GameTestFixture.h"
#include "Platform/Render/Render.h"

namespace game_test {
namespace {

// Checks how a figure sets itself up as a player's fighter, as an enemy and as a shelf exhibit.
// SetUp loads the game scene and saves a red body for Bear_3, and MakeFigure builds a grey figure
// turned by 90 degrees. A change of colour or rotation can therefore only come from the
// initializer under test. The tests share one ID, so the different looks follow from the
// arguments.
class FigureTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        LoadScene();
        Frames(1);
        // Has to be saved before a figure is initialized, as the colours are applied then.
        // Bear_3_0 is the figure's ID with the index of its one paintable part.
        ff::Settings::SetString(
            "Bear_3_PaintingJsonSave",
            R"({"PaintingPartColorSaves": [{"ID": "Bear_3_0", "Color": {"r": 1, "g": 0, "b": 0, "a": 1}}]})");
    }
    Figure* MakeFigure() {
        ff::Scene& scene = engine().scene();
        ff::GameObject* root = scene.CreateObject("Bear");
        root->transform().SetRotation(ff::Quaternion::Euler(0, 90, 0));
        ff::GameObject* body = scene.CreateObject("Body", root);
        body->AddComponent<ff::MeshRenderer>(ff::Mesh::CreateBox(),
                                             ff::Material::CreateLit(ff::Color::Gray()));
        body->AddComponent<PaintableFigurePart>();
        ff::GameObject* label = scene.CreateObject("Label", root);
        auto* figure = root->AddComponent<Figure>();
        figure->ID = "Bear";
        figure->Power = 8;
        figure->RigParent = body;
        figure->CanvasObject = label;
        figure->PowerText = label->AddComponent<ff::TextMesh>();
        return figure;
    }
    static ff::Color BodyColor(Figure* f) {
        return f->gameObject()
            ->FindChild("Body")
            ->GetComponent<ff::MeshRenderer>()
            ->material()
            .color();
    }
};

TEST_F(FigureTest, APlayerFigureInBattleWearsItsColoursAndShowsItsPower) {
    Figure* figure = MakeFigure();
    figure->Initialize("Bear_3", true, 11);
    EXPECT_EQ(figure->ID, "Bear_3");
    EXPECT_EQ(figure->Power, 11);
    // The power is also kept as the starting value, which the shelf view below leaves at 0.
    EXPECT_EQ(figure->StartPower, 11);
    EXPECT_EQ(figure->PowerText->text(), "11");
    EXPECT_EQ(BodyColor(figure), ff::Color::Red());
    // The player's figure loses the 90 degrees MakeFigure gave it, while an enemy keeps them.
    EXPECT_EQ(figure->transform().rotation(), ff::Quaternion::Identity());
}

TEST_F(FigureTest, AnEnemyKeepsItsTemplateRotationAndColours) {
    Figure* figure = MakeFigure();
    figure->Initialize("Bear_3", false, 5);  // even under an ID that has a record
    EXPECT_EQ(BodyColor(figure), ff::Color::Gray());
    EXPECT_NEAR(
        ff::Quaternion::Angle(figure->transform().rotation(), ff::Quaternion::Euler(0, 90, 0)),
        0.0f, 0.01f);
}

TEST_F(FigureTest, OnTheShelfADeadFigureHasNoPaintAndNoFigureShowsItsLabel) {
    ff::GameObject* point = engine().scene().CreateObject("Shelf Point");
    point->transform().SetLocalPosition({3, 1, 0});
    point->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
    Figure* living = MakeFigure();
    living->InitalizeAsInventoryView("Bear_3", true, 9, false, point->transform());
    EXPECT_EQ(BodyColor(living), ff::Color::Red());
    // The point's position and scale both differ from the defaults, so a figure that ignored the
    // point would fail here.
    EXPECT_EQ(living->transform().localPosition(), (ff::Vector3{3, 1, 0}));
    EXPECT_EQ(living->transform().localScale(), (ff::Vector3{0.5f, 0.5f, 0.5f}));
    EXPECT_FALSE(living->PowerText->gameObject()->activeSelf());
    EXPECT_EQ(living->StartPower, 0);  // not a battle start

    Figure* dead = MakeFigure();
    // Only the dead flag differs from the call above. The red record is still saved, so grey here
    // means it was passed over, not that it was missing.
    dead->InitalizeAsInventoryView("Bear_3", true, 9, true, point->transform());
    EXPECT_EQ(BodyColor(dead), ff::Color::Gray());
}

}  // namespace
}  // namespace game_test
