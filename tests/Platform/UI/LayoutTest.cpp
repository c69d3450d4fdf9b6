// Canvas scaling and rect placement: where a widget lands on screen decides what a touch hits.

#include "Platform/UI/UITestFixture.h"

namespace ff::test {
namespace {

// The window is compared with the 1080 x 1920 reference on each axis and the two ratios are
// blended by match. At 1080 x 960 the ratios are 1 and 0.5, so match 0 gives 1, match 1 gives 0.5,
// and match 0.5 gives the square root of 0.5, about 0.707.
TEST(CanvasScaleTest, ScalesTheReferenceResolutionToTheWindow) {
    struct Case {
        int width, height;
        float match;
        float factor;
    };
    const Case cases[] = {
        {540, 960, 0.5f, 0.5f},  // the default window: same shape, half size
        {1080, 1920, 0.0f, 1.0f},
        {1080, 960, 0.0f, 1.0f},             // fit the width
        {1080, 960, 1.0f, 0.5f},             // fit the height
        {1080, 960, 0.5f, std::sqrt(0.5f)},  // halfway in log space
    };
    for (const Case& c : cases) {
        Engine engine;
        Screen::SetSize(c.width, c.height);
        auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
        canvas->SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(canvas->scaleFactor(), c.factor, 1e-5f)
            << c.width << "x" << c.height << " match " << c.match;
        // The canvas size is in canvas units, so multiplying by the factor must give the window
        // width back. At a factor of 0.707 the canvas is about 1527 units wide, which comes to
        // 1080 pixels.
        EXPECT_NEAR(canvas->size().x * canvas->scaleFactor(), c.width, 1e-2f);
    }
    // The screen size is static and outlives the test. No fixture restores it here, so the test
    // puts back the same size that UITest's TearDown does.
    Screen::SetSize(1080, 1920);
}

class RectPlacementTest : public UITest {};

TEST_F(RectPlacementTest, AnchorsPivotsAndOffsetsPlaceTheRect) {
    struct Case {
        const char* name;
        // Position and size are in canvas units. Size is added to the span between the anchors, so
        // with equal anchors it is the full size and with stretched ones a margin.
        Vector2 anchorMin, anchorMax, pivot, position, size;
        Rect expected;  // window pixels
    };
    // Y grows upwards. For the top edge case the anchor is at pixel (270, 960); -40 units lower
    // the top to 940, and the height of 150 pixels puts y at 790. For the stretched margins, 540 -
    // 50 and 960 - 100 give 490 x 860.
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {220, 455, 100, 50}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {20, 40}, {100, 100}, {10, 20, 50, 50}},
        {"top edge, pivot on top",
         {0.5f, 1},
         {0.5f, 1},
         {0.5f, 1},
         {0, -40},
         {960, 300},
         {30, 790, 480, 150}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-100, -200},
         {25, 50, 490, 860}},
        {"stretched across the bottom",
         {0, 0},
         {1, 0},
         {0.5f, 0},
         {0, 100},
         {0, 200},
         {0, 50, 540, 100}},
    };
    for (const Case& c : cases) {
        // The rectangles pile up on one canvas, which is harmless because siblings without a
        // layout do not move each other.
        RectTransform* rt = AddRect(c.name, c.position, c.size);
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        Rect r = rt->ScreenRect();
        EXPECT_NEAR(r.x, c.expected.x, 1e-3f) << c.name;
        EXPECT_NEAR(r.y, c.expected.y, 1e-3f) << c.name;
        EXPECT_NEAR(r.width, c.expected.width, 1e-3f) << c.name;
        EXPECT_NEAR(r.height, c.expected.height, 1e-3f) << c.name;
    }
}

TEST_F(RectPlacementTest, ChildrenFollowTheirParentAndItsScale) {
    RectTransform* panel = AddRect("Panel", {100, 0}, {400, 400});
    RectTransform* child = AddRect("Child", {50, 0}, {100, 100}, panel->gameObject());
    child->SetAnchor({1, 1});  // the panel's top-right corner
    Rect r = child->ScreenRect();
    // The panel's centre is at 270 + 50 = 320 and its right edge 100 further, at 420. The child's
    // 50 units add 25 pixels, which gives 445.
    EXPECT_NEAR(r.center().x, 270 + 50 + 100 + 25, 1e-3f);
    EXPECT_NEAR(r.center().y, 480 + 100, 1e-3f);

    // Scaling the panel (a pop-in) scales the child about the panel's pivot.
    panel->transform().SetLocalScale({0.5f, 0.5f, 1});
    Rect scaled = child->ScreenRect();
    // 100 units, halved by the panel's scale and again by the canvas, leave 25 pixels.
    EXPECT_NEAR(scaled.width, 25, 1e-3f);
    // Panel centre, plus its scaled half width and the child's scaled offset (canvas units / 2).
    EXPECT_NEAR(scaled.center().x, 320 + (200 + 50) * 0.5f * 0.5f, 1e-3f);
    EXPECT_NEAR(child->rect().width, 100, 1e-3f);  // its own size is unchanged
}

class VerticalLayoutTest : public UITest {};

TEST_F(VerticalLayoutTest, StacksActiveChildrenFromTheTopWithPaddingAndSpacing) {
    RectTransform* list = AddRect("List", {0, 0}, {600, 1000});
    auto* layout = list->gameObject()->AddComponent<VerticalLayout>();
    // The order is left, right, top, bottom, as the checks below show: 30 lies above the first
    // child and 10 to its left.
    layout->padding = {10, 20, 30, 40};
    layout->spacing = 5;
    // The position and width given here are overwritten: the layout places the child and stretches
    // it to the inner width.
    RectTransform* a = AddRect("A", {999, 999}, {50, 100}, list->gameObject());
    RectTransform* hidden = AddRect("Hidden", {}, {50, 500}, list->gameObject());
    hidden->gameObject()->SetActive(false);
    RectTransform* b = AddRect("B", {}, {50, 200}, list->gameObject());
    // Children are placed by the layout pass, so it has to run before their rectangles are read.
    LayoutAllCanvases();

    Rect listRect = list->ScreenRect();  // pixels are half canvas units
    Rect ra = a->ScreenRect(), rb = b->ScreenRect();
    EXPECT_NEAR(ra.yMax(), listRect.yMax() - 30 * 0.5f, 1e-3f);
    EXPECT_NEAR(ra.x, listRect.x + 10 * 0.5f, 1e-3f);
    EXPECT_NEAR(ra.width, (600 - 30) * 0.5f, 1e-3f);  // children span the inner width
    EXPECT_NEAR(rb.yMax(), ra.y - 5 * 0.5f, 1e-3f);   // the hidden child takes no room
    // The height is in canvas units, not pixels: 375 for two children, one gap and the padding.
    EXPECT_NEAR(layout->contentHeight(), 30 + 100 + 5 + 200 + 40, 1e-3f);
}

TEST_F(VerticalLayoutTest, TextChildrenTakeTheHeightOfTheirWrappedLines) {
    RectTransform* list = AddRect("List", {0, 0}, {400, 1000});
    auto* layout = list->gameObject()->AddComponent<VerticalLayout>();
    // Each row takes its height from its text, which is why both rows can start at zero.
    layout->controlChildHeight = true;
    layout->fitHeightToContent = true;
    RectTransform* shortRow = AddRect("Short", {}, {0, 0}, list->gameObject());
    auto* shortText = shortRow->gameObject()->AddComponent<Text>();
    shortText->SetText("Rank");
    RectTransform* longRow = AddRect("Long", {}, {0, 0}, list->gameObject());
    auto* longText = longRow->gameObject()->AddComponent<Text>();
    longText->SetText("A player name long enough to need more than one line here");
    LayoutAllCanvases();
    float line = shortText->font()->LineHeight(shortText->fontSize());
    EXPECT_NEAR(shortRow->sizeDelta().y, line, 1e-3f);
    // Only a lower bound, because the number of lines depends on where the font makes the text
    // wrap.
    EXPECT_GE(longRow->sizeDelta().y, 2 * line - 1e-3f);
    // Padding and spacing are left alone here, so the list shrinks from 1000 to just the sum of
    // its rows.
    EXPECT_NEAR(list->sizeDelta().y, shortRow->sizeDelta().y + longRow->sizeDelta().y, 1e-3f);
    (void)longText;
}

}  // namespace
}  // namespace ff::test
