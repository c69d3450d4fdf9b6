// What the widgets hand to the renderer: aligned text, batches by texture, clipping.

#include <algorithm>

#include "Platform/Render/Renderer.h"
#include "Platform/UI/UITestFixture.h"

namespace ff::test {
namespace {

Rect BoundsOf(const DrawList2D& list) {
    const auto& v = list.vertices();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Vertex2D& p : v) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

class TextDrawTest : public UITest {};

TEST_F(TextDrawTest, TextSitsWhereItsAlignmentSays) {
    const Rect box{100, 200, 300, 120};
    struct Case {
        TextAnchor anchor;
        int column;  // 0 left, 1 centre, 2 right
        int row;     // 0 top, 1 middle, 2 bottom
    };
    const Case cases[] = {{TextAnchor::UpperLeft, 0, 0},
                          {TextAnchor::MiddleCenter, 1, 1},
                          {TextAnchor::LowerRight, 2, 2},
                          {TextAnchor::UpperCenter, 1, 0}};
    GameObject* o = GameObject::Create("Text", canvas->gameObject());
    auto* text = o->AddComponent<Text>();
    text->SetText("Ready");
    text->SetFontSize(40);
    for (const Case& c : cases) {
        text->SetAlignment(c.anchor);
        DrawList2D list;
        text->Draw(list, box, 1.0f);
        Rect ink = BoundsOf(list);
        // Side bearings and the line gap keep the ink a few pixels inside the edges.
        const float inkX[] = {ink.x, ink.center().x, ink.xMax()};
        const float boxX[] = {box.x, box.center().x, box.xMax()};
        EXPECT_NEAR(inkX[c.column], boxX[c.column], 6);
        const float inkY[] = {ink.yMax(), ink.center().y, ink.y};
        const float boxY[] = {box.yMax(), box.center().y, box.y};
        EXPECT_NEAR(inkY[c.row], boxY[c.row], 14);
        EXPECT_TRUE(box.Contains({ink.x, ink.y}) && box.Contains({ink.xMax(), ink.yMax()}));
    }
}

TEST_F(TextDrawTest, WrappedLinesStayInsideTheWidthAndStackDownwards) {
    GameObject* o = GameObject::Create("Text", canvas->gameObject());
    auto* text = o->AddComponent<Text>();
    text->SetText("one two three four five six seven");
    text->SetFontSize(40);
    text->SetAlignment(TextAnchor::UpperLeft);
    DrawList2D list;
    const Rect box{0, 0, 200, 400};
    text->Draw(list, box, 1.0f);
    Rect ink = BoundsOf(list);
    EXPECT_LE(ink.xMax(), box.xMax() + 1);
    EXPECT_GT(ink.height, 2 * text->font()->LineHeight(40));
}

// A label that shrinks draws inside its box down to half its size and no smaller; one that
// fits, or does not shrink, keeps its size.
TEST_F(TextDrawTest, AShrinkingLabelFitsItsBoxDownToHalfItsSize) {
    struct Case {
        const char* what;
        const char* words;
        Vector2 box;
        bool shrink;
        float least, most;  // of the fitted size, in fractions of the font size
        bool fits;          // drawn inside the box
    };
    const Case cases[] = {
        {"fits as it is", "Ready", {300, 60}, true, 1.0f, 1.0f, true},
        {"too wide", "A rather long line of words", {200, 60}, true, 0.5f, 0.99f, true},
        {"too many lines", "one two three four five six", {150, 80}, true, 0.5f, 0.99f, true},
        {"beyond half", "Averyveryverylongsingleword", {60, 60}, true, 0.5f, 0.5f, false},
        {"not shrinking", "A rather long line of words", {200, 60}, false, 1.0f, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* o = GameObject::Create("Text", canvas->gameObject());
        auto* text = o->AddComponent<Text>();
        text->SetText(c.words);
        text->SetFontSize(40);
        text->SetShrinkToFit(c.shrink);
        const float size = text->FittedFontSize(c.box);
        EXPECT_GE(size, 40 * c.least - 0.01f);
        EXPECT_LE(size, 40 * c.most + 0.01f);
        const Vector2 extent = text->FittedExtent(c.box);
        EXPECT_EQ(extent.x <= c.box.x && extent.y <= c.box.y, c.fits);
        // Drawn at twice the canvas size, into a box twice as big, it fits the same.
        DrawList2D list;
        const Rect box{0, 0, c.box.x * 2, c.box.y * 2};
        text->Draw(list, box, 2.0f);
        const Rect ink = BoundsOf(list);
        EXPECT_EQ(box.Contains({ink.x, ink.y}) && box.Contains({ink.xMax(), ink.yMax()}), c.fits);
    }
}

// Wrapped lines come out even: the last line takes its share of the words, not one alone.
TEST_F(TextDrawTest, WrappedLinesAreOfEvenLength) {
    GameObject* o = GameObject::Create("Text", canvas->gameObject());
    auto* text = o->AddComponent<Text>();
    const std::string words = "aaa bbb ccc ddd eee fff ggg hhh iii jjj";
    text->SetText(words + " kkk");
    text->SetFontSize(40);
    const float greedy = text->font()->MeasureWidth(words, 40) + 4;  // ten words, then one
    EXPECT_NEAR(text->PreferredHeight(greedy), 2 * text->font()->LineHeight(40), 0.01f);
    const Vector2 extent = text->FittedExtent({greedy, 200});
    EXPECT_LT(extent.x, greedy * 0.65f);
    EXPECT_NEAR(extent.y, 2 * text->font()->LineHeight(40), 0.01f);
}

TEST(DrawListTest, BatchesByTextureAndClipAndSkipsInvisibleQuads) {
    auto texture = std::make_shared<Texture>(2, 2, Color::White());
    DrawList2D list;
    list.AddRect({0, 0, 10, 10}, Color::Red());
    list.AddRect({10, 0, 10, 10}, Color::Blue());  // same batch: no texture
    list.AddImage({0, 10, 10, 10}, texture, Color::White());
    list.AddRect({0, 0, 5, 5}, Color::Clear());  // invisible: not drawn at all
    list.PushClip({0, 0, 50, 50});
    list.PushClip({25, 25, 50, 50});  // nested clips intersect
    list.AddRect({0, 0, 100, 100}, Color::Green());
    list.PopClip();
    list.PopClip();
    ASSERT_EQ(list.commands().size(), 3u);
    EXPECT_EQ(list.commands()[0].indexCount, 12u);
    EXPECT_EQ(list.commands()[1].texture, texture);
    EXPECT_EQ(list.commands()[2].clip, (Rect{25, 25, 25, 25}));
    EXPECT_EQ(list.vertices().size(), 16u);
}

}  // namespace
}  // namespace ff::test

namespace ff::test {
namespace {

class ScrollListTest : public UITest {
  protected:
    void SetUp() override {
        UITest::SetUp();
        viewport = AddRect("Viewport", {0, 0}, {600, 400});
        viewport->gameObject()->AddComponent<RectMask>();
        content = AddRect("Content", {0, 0}, {600, 0}, viewport->gameObject());
        content->SetAnchor({0.5f, 1});
        content->SetPivot({0.5f, 1});
        auto* layout = content->gameObject()->AddComponent<VerticalLayout>();
        layout->fitHeightToContent = true;
        for (int i = 0; i < 10; ++i) {
            RectTransform* row = AddRect("Row", {}, {0, 100}, content->gameObject());
            row->gameObject()->AddComponent<Image>();
            auto* button = row->gameObject()->AddComponent<Button>();
            taps.push_back(button->onClick().Subscribe([this, i] { tapped.push_back(i); }));
            rows.push_back(row);
        }
        LayoutAllCanvases();
    }
    RectTransform* viewport = nullptr;
    RectTransform* content = nullptr;
    std::vector<RectTransform*> rows;
    std::vector<Connection> taps;
    std::vector<int> tapped;
};

TEST_F(ScrollListTest, OnlyRowsInsideTheViewportAreDrawnOrTapped) {
    DrawList2D list;
    Renderer::OnDrawOverlay().Invoke(list);
    Rect view = viewport->ScreenRect();
    size_t drawn = 0;
    for (const auto& cmd : list.commands()) {
        EXPECT_EQ(cmd.clip, view);
        drawn += cmd.indexCount / 6;
    }
    EXPECT_EQ(drawn, 4u);  // rows 0..3 fill the 400 units of the viewport

    Tap(rows[6]->ScreenRect().center());  // laid out below the viewport
    EXPECT_TRUE(tapped.empty());

    // Scroll the content up by six rows: row 6 is now the top one and takes the tap.
    content->SetAnchoredPosition({0, 600});
    LayoutAllCanvases();
    Tap(rows[6]->ScreenRect().center());
    Tap(rows[0]->ScreenRect().center());  // scrolled out above
    EXPECT_EQ(tapped, (std::vector<int>{6}));
}

// The walk, the links between rectangles and the text layout are kept from frame to frame:
// each change of the tree, a flag or a text must show in the next frame's drawing.
class DrawCacheTest : public UITest {
  protected:
    void SetUp() override {
        UITest::SetUp();
        panel = AddRect("Panel", {0, 0}, {400, 200});
        image = panel->gameObject()->AddComponent<Image>();
        label = AddRect("Label", {0, 0}, {400, 100}, panel->gameObject())
                    ->gameObject()
                    ->AddComponent<Text>();
        label->SetText("Hi");
        Draw();  // fills every cache
    }
    DrawList2D Draw() {
        DrawList2D list;
        Renderer::OnDrawOverlay().Invoke(list);
        return list;
    }
    static size_t Quads(const DrawList2D& list) { return list.indices().size() / 6; }

    RectTransform* panel = nullptr;
    Image* image = nullptr;
    Text* label = nullptr;
};

TEST_F(DrawCacheTest, EachChangeShowsInTheNextDrawing) {
    EXPECT_EQ(Quads(Draw()), 3u);  // the panel and two glyphs

    label->SetText("Hello");
    EXPECT_EQ(Quads(Draw()), 6u);

    image->SetEnabled(false);
    EXPECT_EQ(Quads(Draw()), 5u);
    image->SetEnabled(true);

    Rect before = BoundsOf(Draw());
    panel->SetAnchoredPosition({100, 50});
    Rect after = BoundsOf(Draw());
    EXPECT_NEAR(after.x - before.x, 100 * canvas->scaleFactor(), 0.5f);

    RectTransform* viewport = AddRect("Viewport", {0, -300}, {100, 100});
    viewport->gameObject()->AddComponent<RectMask>();
    label->gameObject()->SetParent(viewport->gameObject(), false);
    DrawList2D clipped = Draw();
    ASSERT_EQ(clipped.commands().size(), 2u);  // the panel, then the clipped label
    EXPECT_EQ(clipped.commands()[1].clip, viewport->ScreenRect());

    GameObject::Create("Badge", canvas->gameObject())->AddComponent<Image>();
    EXPECT_EQ(Quads(Draw()), 7u);

    panel->gameObject()->SetActive(false);
    EXPECT_EQ(Quads(Draw()), 6u);

    Destroy(viewport->gameObject());
    engine.Step();
    EXPECT_EQ(Quads(Draw()), 1u);  // the badge
}

}  // namespace
}  // namespace ff::test