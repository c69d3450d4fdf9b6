// The game's screens leave the bottom banner strip free: every button of the game scene, on
// every screen (hidden ones included), lies wholly above the strip and inside the screen. And
// nothing covers what the player must read: through the tutorial's first level, the rank board
// and the second level's power-up in the inventory, in each shipped language, no two shown
// texts (hint glyphs included) overlap, none runs out of its box, no dark plate is left with
// nothing on it, each screen of a level names it, coins fly clear of the fight's tour banner
// and "Your turn" is gone once the last enemy has fallen; in the gallery no figure covers a
// label. Every text of every screen, hidden ones included, fits its box in every language: no
// line runs past its box, the plate or button it sits on, or the screen.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "App/Scene/FigureBuilder.h"
#include "App/Scene/GalleryScene.h"
#include "Game/Battle/EnemySideFightManager.h"
#include "Game/Battle/Figure.h"
#include "Game/Crafting/PaintingFigure.h"
#include "Game/Meta/CurrencyManager.h"
#include "Languages.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/TextMesh.h"
#include "Platform/Sdk/TestAdOverlay.h"
#include "ProgramRun.h"

namespace {

namespace fs = std::filesystem;

bool Overlap(const ff::Rect& a, const ff::Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

std::string Describe(const ff::Rect& r) {
    return "(" + std::to_string(static_cast<int>(r.x)) + ", " +
           std::to_string(static_cast<int>(r.y)) + ", " +
           std::to_string(static_cast<int>(r.width)) + " x " +
           std::to_string(static_cast<int>(r.height)) + ")";
}

// The screen box a text's letters fill, and whose it is.
struct Ink {
    std::string name;
    ff::Rect rect;
};

bool Inside(const ff::Rect& inner, const ff::Rect& outer) {
    constexpr float kSlack = 0.5f;  // pixels of rounding
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.xMax() <= outer.xMax() + kSlack && inner.yMax() <= outer.yMax() + kSlack;
}

// The screen box the drawn lines fill, at the size the label draws them (shrunk to fit where it
// shrinks), placed in the label's rectangle as its alignment places them.
ff::Rect DrawnInk(const ff::Text& text) {
    const auto* rect = text.GetComponent<ff::RectTransform>();
    const ff::Rect box = rect->ScreenRect();
    const ff::Rect local = rect->rect();
    if (local.width <= 0 || local.height <= 0) return {box.x, box.y, 0, 0};
    // As the canvas draws it: a label that grows in is drawn at its grown share.
    const float scale = box.height / local.height;
    const ff::Vector2 extent = text.FittedExtent({local.width, local.height}) * scale;
    const int column = static_cast<int>(text.alignment()) % 3;
    const int row = static_cast<int>(text.alignment()) / 3;
    const float x = column == 0   ? box.x
                    : column == 1 ? box.center().x - extent.x * 0.5f
                                  : box.xMax() - extent.x;
    const float top = row == 0   ? box.yMax()
                      : row == 1 ? box.center().y + extent.y * 0.5f
                                 : box.y + extent.y;
    return {x, top - extent.y, extent.x, extent.y};
}

// The viewport a label scrolls in (the rank board's rows), if any: it clips what lies past it.
const ff::RectTransform* ViewportOf(const ff::Text& text) {
    for (ff::GameObject* o = text.gameObject()->parent(); o; o = o->parent())
        if (const auto* mask = o->GetComponent<ff::RectMask>(); mask && mask->enabled())
            return o->GetComponent<ff::RectTransform>();
    return nullptr;
}

ff::Rect Intersection(const ff::Rect& a, const ff::Rect& b) {
    const float x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    return {x, y, std::max(0.0f, std::min(a.xMax(), b.xMax()) - x),
            std::max(0.0f, std::min(a.yMax(), b.yMax()) - y)};
}

// The label's lines stay in its box, on the plate or button it sits on, and on the screen (or
// in the viewport that clips them).
void ExpectFits(const ff::Text& text, const ff::Rect& screen) {
    const ff::Rect box = text.GetComponent<ff::RectTransform>()->ScreenRect();
    if (box.width <= 0 || box.height <= 0) return;  // grows in when shown
    const std::string& name = text.gameObject()->name();
    const ff::Rect ink = DrawnInk(text);
    EXPECT_TRUE(Inside(ink, box)) << name << " \"" << text.text() << "\" " << Describe(ink)
                                  << " runs out of its box " << Describe(box);
    if (!ViewportOf(text)) {
        EXPECT_TRUE(Inside(ink, screen))
            << name << " \"" << text.text() << "\" " << Describe(ink) << " runs off the screen";
    }
    ff::GameObject* parent = text.gameObject()->parent();
    const ff::Image* plate = parent ? parent->GetComponent<ff::Image>() : nullptr;
    if (plate && plate->color().a > 0.05f) {
        const ff::Rect under = parent->GetComponent<ff::RectTransform>()->ScreenRect();
        EXPECT_TRUE(Inside(ink, under))
            << name << " \"" << text.text() << "\" " << Describe(ink) << " runs past "
            << parent->name() << " " << Describe(under);
    }
}

// The painting hand carries across the screen, over whatever lies on its way.
bool IsCarried(const std::string& name) {
    return name.rfind("TutorialPaintingHand", 0) == 0;
}

class ScreenCheck {
  public:
    explicit ScreenCheck(ProgramRun& run) : run_(run) {
        canvas_ = run.engine().scene().Find("Canvas");
        screen_ = canvas_->GetComponent<ff::RectTransform>()->ScreenRect();
    }

    std::vector<Ink> ShownTexts() const {
        std::vector<Ink> out;
        for (ff::Text* text : canvas_->GetComponentsInChildren<ff::Text>(false))
            if (!text->text().empty() && text->color().a > 0.05f &&
                !IsCarried(text->gameObject()->name())) {
                ff::Rect ink = DrawnInk(*text);
                if (const ff::RectTransform* viewport = ViewportOf(*text))
                    ink = Intersection(ink, viewport->ScreenRect());
                if (ink.width > 0 && ink.height > 0)
                    out.push_back({text->gameObject()->name(), ink});
            }
        return out;
    }

    // Every check of a moment of play, `moment` naming it in the failures. Texts are looked at
    // over a second, since the hints swing to catch the eye.
    void Moment(const std::string& moment, bool inLevel = true) {
        SCOPED_TRACE(moment);
        for (ff::Text* text : canvas_->GetComponentsInChildren<ff::Text>(false))
            if (!text->text().empty() && !IsCarried(text->gameObject()->name()))
                ExpectFits(*text, screen_);
        bool covered = false;
        for (int frame = 0; frame < 60 && !covered; ++frame) {
            const std::vector<Ink> texts = ShownTexts();
            for (size_t i = 0; i < texts.size() && !covered; ++i)
                for (size_t j = i + 1; j < texts.size() && !covered; ++j) {
                    covered = Overlap(texts[i].rect, texts[j].rect);
                    EXPECT_FALSE(covered)
                        << texts[i].name << " " << Describe(texts[i].rect) << " and "
                        << texts[j].name << " " << Describe(texts[j].rect) << " cover each other";
                }
            run_.Frames(1);
        }
        for (ff::Image* image : canvas_->GetComponentsInChildren<ff::Image>(false)) {
            if (image->texture() || image->color().a < 0.5f || image->GetComponent<ff::Button>())
                continue;
            const bool holdsSomething = !image->GetComponentsInChildren<ff::Text>(false).empty() ||
                                        !image->GetComponentsInChildren<ff::Button>(false).empty();
            EXPECT_TRUE(holdsSomething)
                << image->gameObject()->name() << " is a plate with nothing shown on it";
        }
        if (inLevel) {
            EXPECT_TRUE(run_.Shows("LevelBanner") || run_.Shows("PlayLevelBanner"))
                << "no screen names the level";
        }
    }

    // Coins in flight against the tour banner's words, each frame for `frames` frames.
    void CoinsClearOfTheTourBanner(int frames) {
        for (int f = 0; f < frames; ++f) {
            run_.Frames(1);
            std::vector<ff::Rect> tours;
            for (const Ink& ink : ShownTexts())
                if (ink.name.find("TourInfoText") != std::string::npos) tours.push_back(ink.rect);
            for (CurrencyUIEffect* coin :
                 canvas_->GetComponentsInChildren<CurrencyUIEffect>(false)) {
                const ff::Rect r = coin->GetComponent<ff::RectTransform>()->ScreenRect();
                for (const ff::Rect& tour : tours)
                    if (Overlap(r, tour)) {
                        ADD_FAILURE()
                            << "a coin at " << Describe(r) << " flies over the tour banner";
                        return;
                    }
            }
        }
    }

  private:
    ProgramRun& run_;
    ff::GameObject* canvas_ = nullptr;
    ff::Rect screen_;
};

class LanguageLayoutTest : public ::testing::TestWithParam<const char*> {};

std::string LanguageName(const ::testing::TestParamInfo<const char*>& info) {
    return info.param;
}

TEST(ScreenLayoutTest, NoButtonOfTheGameSitsUnderTheBannerStrip) {
    ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
    const std::string dataDir =
        (fs::temp_directory_path() / ("figforge-layout-" + std::to_string(::getpid()))).string();
    fs::remove_all(dataDir);
    {
        ProgramRun run(dataDir);
        ff::GameObject* canvas = run.engine().scene().Find("Canvas");
        ASSERT_NE(canvas, nullptr);
        const ff::Rect screen = canvas->GetComponent<ff::RectTransform>()->ScreenRect();
        const float strip = ff::sdk::TestBannerOverlay::Height * screen.height / 1920.0f;
        int checked = 0;
        for (ff::Button* button : canvas->GetComponentsInChildren<ff::Button>(true)) {
            const ff::Rect r = button->GetComponent<ff::RectTransform>()->ScreenRect();
            if (r.width <= 0 || r.height <= 0) continue;  // grows in when shown
            ++checked;
            const std::string& name = button->gameObject()->name();
            EXPECT_GE(r.y, screen.y + strip - 0.5f) << name << " reaches into the banner strip";
            EXPECT_LE(r.yMax(), screen.yMax() + 0.5f) << name << " sticks out at the top";
            EXPECT_GE(r.x, screen.x - 0.5f) << name;
            EXPECT_LE(r.xMax(), screen.xMax() + 0.5f) << name;
        }
        EXPECT_GT(checked, 10);  // the shop, crafting, fight, inventory and end screens
    }
    fs::remove_all(dataDir);
}

// Every screen's texts, hidden ones included, as the scene is built for a new player (the
// tutorial's hints among them) and for one past the tutorial.
TEST_P(LanguageLayoutTest, EveryTextOfEveryScreenFitsItsBox) {
    ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
    const std::string dataDir =
        (fs::temp_directory_path() /
         ("figforge-texts-" + std::string(GetParam()) + "-" + std::to_string(::getpid())))
            .string();
    for (const bool inTutorial : {true, false}) {
        SCOPED_TRACE(inTutorial ? "a new player" : "past the tutorial");
        fs::remove_all(dataDir);
        test_support::ScopedLanguage language(GetParam());
        ProgramRun run(dataDir, false, inTutorial);
        ff::GameObject* canvas = run.engine().scene().Find("Canvas");
        ASSERT_NE(canvas, nullptr);
        const ff::Rect screen = canvas->GetComponent<ff::RectTransform>()->ScreenRect();
        int checked = 0;
        for (ff::Text* text : canvas->GetComponentsInChildren<ff::Text>(true)) {
            if (text->text().empty()) continue;
            ExpectFits(*text, screen);
            ++checked;
        }
        EXPECT_GT(checked, 40);  // the shop, crafting, fight, inventory, end and rank screens
    }
    fs::remove_all(dataDir);
}

// The first level as the tutorial leads it, looked at after each thing the player does.
TEST_P(LanguageLayoutTest, NothingCoversWhatTheFirstLevelAsksThePlayerToRead) {
    ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
    const std::string dataDir =
        (fs::temp_directory_path() /
         ("figforge-reading-" + std::string(GetParam()) + "-" + std::to_string(::getpid())))
            .string();
    fs::remove_all(dataDir);
    {
        test_support::ScopedLanguage language(GetParam());
        ProgramRun run(dataDir, false, true);
        ScreenCheck check(run);
        check.Moment("the shop");
        run.ChooseAndPay(0, false);
        check.Moment("a package bought");
        run.SwipePackage();
        check.Moment("a package swiped");
        run.PickPackage();
        check.Moment("a package taken");
        ASSERT_TRUE(run.OpenPackage());
        check.Moment("merging starts");
        auto* merging = run.game().FigurePartsMergingGameplayManager.Get();
        for (int round = 0; round < 4 && merging->IsActive; ++round)
            for (const auto& part : std::vector(merging->MergeableFigureParts)) {
                if (!merging->IsActive) break;
                if (!part || !part->IsSelectable || !part->gameObject()->activeInHierarchy())
                    continue;
                const ff::Vector3 platform = merging->MergingPreview->transform().position();
                run.Drag(run.ScreenOf(part->transform().position()),
                         run.ScreenOf(platform + ff::Vector3{0, 0.7f, -0.4f}), 20);
                run.Seconds(1.5f);
                check.Moment("a part attached");
            }
        run.Seconds(2.0f);
        ASSERT_EQ(run.phase(), 2);
        run.Seconds(0.6f);
        check.Moment("painting starts");
        PaintingFigure* painted = run.game().DropPaintingGameplayManager->CurrentFigure.Get();
        ASSERT_NE(painted, nullptr);
        {
            // The painting hand, drawn on the screen at the size of the other hands, carries
            // from a pot up to the figure, where a drop let go lands on a part.
            SCOPED_TRACE("the painting hand");
            ff::GameObject* hand = run.engine().scene().Find("TutorialPaintingHand");
            ASSERT_NE(hand, nullptr);
            ASSERT_TRUE(hand->activeInHierarchy());
            auto* rect = hand->GetComponent<ff::RectTransform>();
            ASSERT_NE(rect, nullptr) << "the hand is not drawn on the screen";
            const float screenHeight = run.engine()
                                           .scene()
                                           .Find("Canvas")
                                           ->GetComponent<ff::RectTransform>()
                                           ->ScreenRect()
                                           .height;
            float nearestPot = 1e9f, lowest = 1e9f, highest = -1e9f;
            for (int frame = 0; frame < 120; ++frame) {
                const ff::Vector2 at = rect->ScreenRect().center();
                for (const auto& pot : run.game().DropPaintingGameplayManager->ColorDropPalettes)
                    nearestPot = std::min(
                        nearestPot,
                        ff::Vector2::Distance(at, run.ScreenOf(pot->transform().position())));
                lowest = std::min(lowest, at.y);
                highest = std::max(highest, at.y);
                run.Frames(1);
            }
            EXPECT_LT(nearestPot, screenHeight * 0.03f) << "the hand never comes to a pot";
            EXPECT_GT(highest - lowest, screenHeight * 0.1f) << "the hand does not carry";
            EXPECT_LT(rect->ScreenRect().height, screenHeight * 0.15f) << "the hand is oversized";
        }
        run.PaintPart(0, *painted->PaintableParts[0]);
        run.Seconds(1.0f);
        run.PaintPart(1, *painted->PaintableParts[1]);
        run.Seconds(1.0f);
        check.Moment("two colours taken");
        run.Tap("DoneButton");
        run.Seconds(1.5f);
        check.Moment("posing starts");
        ASSERT_TRUE(run.PoseToTheEnd());
        run.Seconds(4.0f);
        check.Moment("the fight's placement");

        FightGameplayManager* fight = FightGameplayManager::Instance();
        ASSERT_NE(fight, nullptr);
        bool attacked = false;
        for (int frame = 0; frame < 60 * 120 && !(fight->FightEndTime >= 0); ++frame) {
            if (auto gesture = ff::app::NextFightGesture()) {
                ff::Input::PlayScript(*gesture);
                run.Frames(gesture->LastFrame() + 2);
                if (fight->TourStatus == FightGameplayManager::TourStatuses::Player)
                    check.Moment("the player's tour");
                attacked = attacked || fight->ToursPlayed > 0;
                if (attacked) check.CoinsClearOfTheTourBanner(40);
            } else {
                run.Frames(1);
            }
            if (fight->EnemySideFightManager->EnemySideInGameFigures.empty()) {
                EXPECT_FALSE(run.Shows("PlayerTourInfoText"))
                    << "\"Your turn\" stays up after the last enemy fell";
                check.CoinsClearOfTheTourBanner(40);
                break;
            }
        }
        EXPECT_TRUE(attacked);
        run.Seconds(2.0f);
        check.Moment("the win", false);

        // On past the prize to the rank board, then to the second level's power-up in the
        // inventory, where the figure's view shows its power and buttons.
        const std::string figure = run.game().CurrentFigureID;
        run.Tap("FreeGetCurrencyMultiplierButton");
        for (int i = 0; i < 60 * 12 && !run.Shows("WorldWideUI"); ++i) run.Frames(1);
        ASSERT_TRUE(run.Shows("WorldWideUI"));
        run.Frames(100);
        check.Moment("the rank board", false);
        run.Tap("WorldWideContinueButton");
        run.Frames(2);
        ScreenCheck next(run);  // the next level's scene
        next.Moment("the second level's start");
        run.Tap("InventoryButton");
        run.Frames(60);
        next.Moment("the inventory");
        run.TapWorld("FigureHolder " + figure);
        run.Frames(40);
        ASSERT_TRUE(run.Shows("FreePowerUpButton"));
        next.Moment("a figure looked at");
        run.Tap("FreePowerUpButton");
        run.Frames(40);
        next.Moment("a figure powered up");
    }
    fs::remove_all(dataDir);
}

// Each figure's name and power are read over the stands, and no figure reaches into them.
TEST_P(LanguageLayoutTest, NoFigureOfTheGalleryCoversALabel) {
    ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
    const std::string dataDir =
        (fs::temp_directory_path() /
         ("figforge-gallery-" + std::string(GetParam()) + "-" + std::to_string(::getpid())))
            .string();
    fs::remove_all(dataDir);
    {
        test_support::ScopedLanguage language(GetParam());
        ProgramRun run(dataDir);
        ff::app::RegisterGalleryScene();
        ASSERT_TRUE(ff::SceneManager::LoadSceneNow(ff::app::kGallerySceneName));
        run.Frames(2);
        ff::Camera* camera = ff::Camera::main();
        ASSERT_NE(camera, nullptr);
        auto screenBox = [&](ff::Vector3 low, ff::Vector3 high) {
            ff::Rect r{1e9f, 1e9f, 0, 0};
            float xMax = -1e9f, yMax = -1e9f;
            for (int corner = 0; corner < 8; ++corner) {
                const ff::Vector3 p{corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y,
                                    corner & 4 ? high.z : low.z};
                const ff::Vector3 s = camera->WorldToScreenPoint(p);
                r.x = std::min(r.x, s.x);
                r.y = std::min(r.y, s.y);
                xMax = std::max(xMax, s.x);
                yMax = std::max(yMax, s.y);
            }
            r.width = xMax - r.x;
            r.height = yMax - r.y;
            return r;
        };
        std::vector<Ink> labels;
        std::vector<Ink> figures;
        for (const auto& kind : ff::app::ShippedFigureKinds().kinds) {
            ff::GameObject* stand = run.engine().scene().Find("Stand " + kind->ID);
            ASSERT_NE(stand, nullptr) << kind->ID;
            for (const char* what : {"Name ", "Power "}) {
                ff::GameObject* label = stand->FindDescendant(what + kind->ID);
                ASSERT_NE(label, nullptr);
                const ff::TextMesh* mesh = label->GetComponent<ff::TextMesh>();
                const ff::Vector2 size = mesh->Size();
                const ff::Vector3 at = label->transform().position();
                const ff::Vector3 low{at.x - size.x * mesh->anchor().x,
                                      at.y - size.y * mesh->anchor().y, at.z};
                labels.push_back(
                    {label->name(), screenBox(low, low + ff::Vector3{size.x, size.y, 0})});
            }
            ff::GameObject* fighter = stand->GetComponentInChildren<Figure>()->gameObject();
            for (ff::MeshRenderer* part :
                 fighter->GetComponentsInChildren<ff::MeshRenderer>(false)) {
                const ff::Bounds b = part->worldBounds();
                figures.push_back(
                    {kind->ID + "/" + part->gameObject()->name(), screenBox(b.min, b.max)});
            }
        }
        for (const Ink& label : labels)
            for (const Ink& part : figures)
                EXPECT_FALSE(Overlap(label.rect, part.rect))
                    << part.name << " " << Describe(part.rect) << " covers " << label.name << " "
                    << Describe(label.rect);
    }
    fs::remove_all(dataDir);
}

INSTANTIATE_TEST_SUITE_P(ShippedLanguages, LanguageLayoutTest,
                         ::testing::ValuesIn(test_support::kShippedLanguages), LanguageName);

}  // namespace
