/*
 * Saves the paint of several surfaces under one name, then brings it back onto the surfaces or
 * reads it as a texture. The tests also check that a name without a snapshot, or one that leads
 * out of the paint folder, changes nothing.
 */
#include <gtest/gtest.h>

#include "Game/Crafting/PaintingObject.h"
#include "Platform/Paint/PaintFixture.h"

namespace {

class PaintingObjectTest : public ff::testing::PaintTest {};

TEST_F(PaintingObjectTest, SnapshotsComeBackByNameAndAsTextures) {
    ff::PaintableSurface* body = MakePart("Body", ff::Mesh::CreateBox());
    ff::PaintableSurface* head = MakePart("Head", ff::Mesh::CreateSphere());
    auto* snapshot = ff::GameObject::Create("Snapshot")->AddComponent<PaintingObject>();
    snapshot->SaveID = "Knight_4";
    // The position in this list becomes the number at the end of the saved name, so head, at index
    // 1, is read below as Knight_4_1.
    snapshot->PaintableTextures = {body, head};
    body->Fill(ff::Color::Red());
    head->Fill(ff::Color::Blue());
    ASSERT_TRUE(snapshot->Save());

    // Painting over both surfaces makes sure that the colours found after Load come from the
    // snapshot.
    body->Fill(ff::Color::White());
    head->Fill(ff::Color::White());
    ASSERT_TRUE(snapshot->Load());
    EXPECT_EQ(CountColor(body, ff::Color::Red()), body->vertexCount());
    EXPECT_EQ(CountColor(head, ff::Color::Blue()), head->vertexCount());

    auto texture = PaintingObject::GetSavedTexture2D("Knight_4_1");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), ff::PaintableSurface::VertexImageWidth(head->vertexCount()));
    EXPECT_EQ(texture->GetPixel(0, texture->height() - 1), ff::Color::Blue());
    EXPECT_TRUE(errors.empty());
}

TEST_F(PaintingObjectTest, MissingOrUnsafeNamesChangeNothing) {
    ff::PaintableSurface* body = MakePart("Body", ff::Mesh::CreateBox());
    auto* snapshot = ff::GameObject::Create("Snapshot")->AddComponent<PaintingObject>();
    snapshot->PaintableTextures = {body};
    body->Fill(ff::Color::Green());
    snapshot->SaveID = "Never_Saved";
    EXPECT_FALSE(snapshot->Load());
    EXPECT_EQ(CountColor(body, ff::Color::Green()), body->vertexCount());
    EXPECT_EQ(PaintingObject::GetSavedTexture2D("Never_Saved_0"), nullptr);
    // A save name that would leave the paint folder is refused, not written elsewhere.
    snapshot->SaveID = "../outside";
    EXPECT_FALSE(snapshot->Save());
    // Going up one folder and adding the index 0 of the only surface would put the image here.
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "outside_0.png"));
}

}  // namespace
