/*
 * Builds the start, play, end and rank screens as object trees in code, then stores the widgets
 * each one needs in the fields of its own component. Small helpers make a full-size screen, a
 * tinted panel, an outlined title and a wide button, and the screen builders combine them.
 * BuildMetaScreens runs the builders in turn, hangs the results on one UIManager, and hands one
 * button to the fight and three screens to the name table. Button presses travel through handles
 * to the UIGameEnd or WorldWideUI component that acts on them. Only the start screen is left
 * active; the play screen, end screen and rank view are switched off once built.
 */
#include "App/Scene/MetaScreens.h"

// Sections: shared pieces / start and play / the end screen / the world rank view.

#include "App/Scene/SoundSwitch.h"
#include "App/Scene/Widgets.h"
#include "Game/Battle/FightGameplayManager.h"
#include "Game/Flow/DataManager.h"
#include "Game/Flow/TouchManager.h"
#include "Game/Meta/ChangeUITextOutlineColor.h"
#include "Game/Meta/GameText.h"
#include "Game/Meta/UIGameEnd.h"
#include "Game/Meta/UIManager.h"
#include "Game/Meta/WorldWideUI.h"

namespace ff::app {
namespace {

const Color kPanelColor{0.1f, 0.12f, 0.18f, 0.92f};
// Used for the row template's size and for the RowHeight given to the rank view, so the two cannot
// drift apart. With the spacing below, one row starts 120 units after the previous one.
constexpr float kRowHeight = 110;
constexpr float kRowSpacing = 10;

// ---------------------------------------------------------------------------------------------
// Shared pieces
// ---------------------------------------------------------------------------------------------

GameObject* Screen(Scene& scene, const std::string& name, GameObject* parent) {
    // The stretched rect makes the screen fill its parent, so anchors inside it refer to the
    // parent's edges and centre.
    GameObject* s = scene.CreateObject(name, parent);
    s->AddComponent<RectTransform>()->Stretch();
    return s;
}

GameObject* Panel(Scene& scene, const std::string& name, GameObject* parent, Vector2 position,
                  Vector2 size) {
    // The position is an offset from the parent's centre, so {0, 100} places a panel 100 units
    // above the middle.
    GameObject* p = MakeRect(scene, name, parent, {0.5f, 0.5f}, position, size)->gameObject();
    p->AddComponent<Image>()->SetColor(kPanelColor);
    return p;
}

Text* Title(Scene& scene, const std::string& name, GameObject* parent, const std::string& text,
            Vector2 position, float size = 90) {
    // Anchored to the parent's top edge, so a title needs a negative y to sit inside it. The box
    // is 30 units taller than the font size: 110 gives a height of 140.
    Text* t = MakeLabel(scene, name, parent, text, {0.5f, 1.0f}, position, {900, size + 30}, size);
    auto* outline = t->gameObject()->AddComponent<ChangeUITextOutlineColor>();
    outline->OutlineColor = Color::FromHex(0x0B0E16);
    outline->Bold = true;
    return t;
}

// A screen button that keeps its press from also touching the scene behind it.
Button* ScreenButton(Scene& scene, const std::string& name, GameObject* parent,
                     const std::string& label, Vector2 position, std::function<void()> onClick,
                     Color color = Color::FromHex(0xF2C14E)) {
    // Every button made here has the same 420 by 130 size, so callers leave room for that height
    // when they choose positions. Fields of the definition not set here keep their defaults.
    ButtonDef def;
    def.position = position;
    def.size = {420, 130};
    def.color = color;
    Button* b = MakeButton(scene, name, parent, label, def, std::move(onClick));
    b->gameObject()->AddComponent<TovinTools::UIButtonTouchDisabler>();
    return b;
}

// ---------------------------------------------------------------------------------------------
// Start and play
// ---------------------------------------------------------------------------------------------

// The level being played, in the same small banner under the counter on the start screen and
// through the whole level after it, so that every screen of a level names it.
Text* LevelBanner(Scene& scene, const std::string& name, const std::string& labelName,
                  GameObject* screen) {
    // Anchored to the screen's top left corner, 200 units in and 90 down. The label starts empty,
    // and the component that receives the returned text has to fill it.
    GameObject* banner =
        MakeRect(scene, name, screen, {0.0f, 1.0f}, {200, -90}, {340, 110})->gameObject();
    banner->AddComponent<Image>()->SetColor(kPanelColor);
    return MakeLabel(scene, labelName, banner, "", {0.5f, 0.5f}, {}, {320, 100}, 64);
}

// Writes "Level N" each time its screen shows, as the start screen does.
class PlayLevelLabel : public Component {
  public:
    // Set only after the component has been added, so OnEnable checks it before writing. A handle
    // that resolves to nothing leaves the banner as it was.
    Handle<Text> label;

  protected:
    void OnEnable() override {
        // The stored level counts from zero while the banner counts from one: with the default
        // wording, a current level of 0 reads "Level 1". Reading it on each enable picks up a
        // level that changed while the screen was hidden.
        if (Text* t = label.Get())
            t->SetText(
                Tr("level_banner", "Level {0}", {std::to_string(DataManager::CurrentLevel() + 1)}));
    }
};

UIGameStart* BuildStart(Scene& scene, GameObject* root) {
    GameObject* s = Screen(scene, "UIGameStart", root);
    auto* start = s->AddComponent<UIGameStart>();
    start->levelNoText = LevelBanner(scene, "LevelBanner", "LevelNoText", s);
    BuildSoundSwitch(scene, s);
    return start;
}

UIGamePlay* BuildPlay(Scene& scene, GameObject* root) {
    GameObject* s = Screen(scene, "UIGamePlay", root);
    // The label is connected before the screen is switched off below, so the next time the screen
    // is shown OnEnable has a text to write to.
    s->AddComponent<PlayLevelLabel>()->label =
        LevelBanner(scene, "PlayLevelBanner", "PlayLevelNoText", s);
    s->SetActive(false);
    return s->AddComponent<UIGamePlay>();
}

// ---------------------------------------------------------------------------------------------
// The end screen
// ---------------------------------------------------------------------------------------------

void BuildWinLayout(Scene& scene, GameObject* screen, UIGameEnd& end) {
    GameObject* ui = Screen(scene, "SuccessUI", screen);
    GameObject* panel = Panel(scene, "SuccessPanel", ui, {0, 100}, {940, 900});
    Title(scene, "SuccessTitle", panel, Tr("end_victory", "Victory!"), {0, -90}, 110);
    MakeLabel(scene, "SuccessPrizeLabel", panel, Tr("end_prize", "Prize"), {0.5f, 1.0f}, {0, -240},
              {800, 80}, 60);
    end.SuccessPrizeText =
        MakeLabel(scene, "SuccessPrizeText", panel, "0", {0.5f, 1.0f}, {0, -350}, {800, 120}, 110);
    end.SuccessPrizeText->SetColor(Color::FromHex(0xF2C14E));
    // The callbacks keep a handle rather than the reference, because a button press comes long
    // after this function has returned. Each one tests the handle first, so a press does nothing
    // if the component is gone.
    Handle<UIGameEnd> h = &end;
    // The captions and the calls below use the same constant. Changing it alters both the "x3" the
    // player reads and the factor passed on, as long as translations keep the {0} placeholder.
    const std::string times = std::to_string(kPrizeMultiplier);
    end.SuccessRewardedButton = ScreenButton(
        scene, "SuccessRewardedButton", panel, Tr("end_prize_video", "x{0} Prize (video)", {times}),
        {0, -40},
        [h] {
            if (h) h->GetCurrencyMultiplierRewardedButton(kPrizeMultiplier);
        },
        Color::FromHex(0x6BCB77));
    end.FreeGetCurrencyMultiplierButton = ScreenButton(
        scene, "FreeGetCurrencyMultiplierButton", panel, Tr("end_claim", "Claim x{0}", {times}),
        {0, -250},
        [h] {
            if (h) h->GetFreeCurrencyMultiplierButton(kPrizeMultiplier);
        },
        Color::FromHex(0x6BCB77));
    // Hidden here, so whatever offers the free claim has to activate it. It is centred 80 units
    // above the "No, thanks" button and both are 130 high, so they overlap when shown together.
    end.FreeGetCurrencyMultiplierButton->gameObject()->SetActive(false);  // the tutorial's
    end.SuccessNoThanksButton = ScreenButton(scene, "SuccessNoThanksButton", panel,
                                             Tr("end_no_thanks", "No, thanks"), {0, -330}, [h] {
                                                 if (h) h->GetCurrencyMultiplierNoThanksButton();
                                             });
    // Neither this layout nor the loss layout is hidden on its own here. Both are stored so that
    // the component can switch between them, and until then only the inactive end screen hides
    // them.
    end.SuccessUI = ui;
    end.SuccessPanel = panel;
}

void BuildLossLayout(Scene& scene, GameObject* screen, UIGameEnd& end) {
    GameObject* ui = Screen(scene, "FailUI", screen);
    GameObject* panel = Panel(scene, "FailPanel", ui, {0, 100}, {940, 900});
    // Title returns the text, so the loss colour is applied on top of the shared outline and bold
    // settings.
    Title(scene, "FailTitle", panel, Tr("end_defeat", "Defeated"), {0, -90}, 110)
        ->SetColor(Color::FromHex(0xFF8A6B));
    MakeLabel(scene, "FailPrizeLabel", panel, Tr("end_collected", "Collected"), {0.5f, 1.0f},
              {0, -240}, {800, 80}, 60);
    end.FailPrizeText =
        MakeLabel(scene, "FailPrizeText", panel, "0", {0.5f, 1.0f}, {0, -350}, {800, 120}, 110);
    end.FailPrizeText->SetColor(Color::FromHex(0xF2C14E));
    Handle<UIGameEnd> h = &end;
    // This field must be filled before BuildMetaScreens passes the button to the fight.
    end.FailRewardedButton = ScreenButton(
        scene, "FailRewardedButton", panel, Tr("end_continue_video", "Continue (video)"), {0, -60},
        [h] {
            if (h) h->RetryRewardedButton();
        },
        Color::FromHex(0x6BCB77));
    end.FailNoThanksButton = ScreenButton(scene, "FailNoThanksButton", panel,
                                          Tr("end_no_thanks", "No, thanks"), {0, -250}, [h] {
                                              if (h) h->RetryNoThanksButton();
                                          });
    end.FailUI = ui;
    end.FailPanel = panel;
}

// ---------------------------------------------------------------------------------------------
// The world rank view
// ---------------------------------------------------------------------------------------------

PrefabRef RowTemplate() {
    // The row is described by a function that receives the root object and builds everything
    // beneath it. It captures nothing and takes the scene from the root, so the template does not
    // depend on locals of the builder that created it.
    return std::make_shared<Prefab>("WorldWideUserContent", [](GameObject& root) {
        Scene& scene = root.scene();
        auto* rect = root.AddComponent<RectTransform>();
        rect->SetSizeDelta({960, kRowHeight});
        auto* row = root.AddComponent<WorldWideUserContent>();
        // Two full-size backgrounds occupy the same place, one for made-up users and one for the
        // player. Both start active, so the row component has to choose which one is shown.
        GameObject* fake =
            MakeRect(scene, "FakeUser", &root, {0.5f, 0.5f}, {}, {960, kRowHeight})->gameObject();
        fake->AddComponent<Image>()->SetColor(Color(0.18f, 0.2f, 0.28f, 1));
        GameObject* player =
            MakeRect(scene, "Player", &root, {0.5f, 0.5f}, {}, {960, kRowHeight})->gameObject();
        player->AddComponent<Image>()->SetColor(Color::FromHex(0x3E7CB1));
        row->fakeUser = fake;
        row->player = player;
        // Rank and points hang on the row's root instead of on a background, so one pair serves
        // both kinds of row and stays visible whichever background is hidden.
        row->rankNoText =
            MakeLabel(scene, "RankNoText", &root, "", {0.0f, 0.5f}, {120, 0}, {220, 90}, 50);
        row->userPointText =
            MakeLabel(scene, "UserPointText", &root, "", {1.0f, 0.5f}, {-120, 0}, {220, 90}, 50);
        // Made-up rows show a label; the player's row an editable field in the same place.
        row->userNameText =
            MakeLabel(scene, "UserNameText", fake, "", {0.5f, 0.5f}, {-20, 0}, {460, 90}, 46);
        // Without wrapping, a long name stays on one line instead of growing beyond the fixed row
        // height.
        row->userNameText->SetWrap(false);
        GameObject* field =
            MakeRect(scene, "NameInputField", player, {0.5f, 0.5f}, {-20, 0}, {460, 90})
                ->gameObject();
        field->AddComponent<Image>()->SetColor(Color(1, 1, 1, 0.15f));
        auto* input = field->AddComponent<InputField>();
        Text* typed = MakeLabel(scene, "NameText", field, "", {0.5f, 0.5f}, {}, {440, 90}, 46);
        typed->SetWrap(false);
        Text* hint =
            MakeLabel(scene, "NamePlaceholder", field, Tr("rank_name_placeholder", "Your name"),
                      {0.5f, 0.5f}, {}, {440, 90}, 46);
        hint->SetColor(Color(1, 1, 1, 0.5f));
        // The field needs both texts: one holds what is typed, the other is the half-transparent
        // hint. They share position and size, so the hint stands exactly where the name will
        // appear.
        input->SetTextComponent(typed);
        input->SetPlaceholder(hint);
        row->nameInputField = input;
    });
}

WorldWideUI* BuildRankView(Scene& scene, GameObject* screen) {
    GameObject* view = Screen(scene, "WorldWideUI", screen);
    view->AddComponent<Image>()->SetColor(Color(0.06f, 0.07f, 0.11f, 0.96f));
    Title(scene, "WorldWideTitle", view, Tr("rank_title", "World Rank"), {0, -120}, 100);
    GameObject* viewport =
        MakeRect(scene, "RankViewport", view, {0.5f, 0.5f}, {0, 40}, {980, 1240})->gameObject();
    // Clips the rows to the 980 by 1240 window, since the content inside can grow taller than it.
    viewport->AddComponent<RectMask>();
    auto* content = MakeRect(scene, "RankContent", viewport, {0.5f, 1.0f}, {}, {980, 0});
    // With the pivot on the top edge, the content keeps its top in place and grows downwards as
    // rows are added.
    content->SetPivot({0.5f, 1.0f});
    auto* layout = content->gameObject()->AddComponent<VerticalLayout>();
    layout->spacing = kRowSpacing;
    // The content starts with height 0 and takes its height from its rows. Ten rows need 10 x 110
    // + 9 x 10 = 1190 units and fit the window, while eleven need 1310 and run past it.
    layout->fitHeightToContent = true;
    auto* ui = view->AddComponent<WorldWideUI>();
    ui->RowTemplate = RowTemplate();
    ui->RowHeight = kRowHeight;
    // Rows made from the template belong under this object, where the layout stacks them and the
    // mask clips them.
    ui->contentParent = content;
    Handle<WorldWideUI> h = ui;
    ui->Continuebutton = ScreenButton(scene, "WorldWideContinueButton", view,
                                      Tr("rank_continue", "Continue"), {0, -760}, [h] {
                                          if (h) h->OnContinueButton();
                                      });
    // Hidden separately from the end screen that contains it, so showing the end screen does not
    // bring up the ranking until the view itself is activated.
    view->SetActive(false);
    return ui;
}

}  // namespace

GameObject* BuildMetaScreens(Scene& scene, GameObject& canvas, FightGameplayManager* fight,
                             SceneNames& names) {
    GameObject* root = Screen(scene, "Meta Screens", &canvas);
    auto* manager = root->AddComponent<UIManager>();
    manager->UIGameStart = BuildStart(scene, root);
    manager->UIGamePlay = BuildPlay(scene, root);

    GameObject* endScreen = Screen(scene, "UIGameEnd", root);
    auto* end = endScreen->AddComponent<UIGameEnd>();
    BuildWinLayout(scene, endScreen, *end);
    BuildLossLayout(scene, endScreen, *end);
    // The rank view is a child of the end screen, so it can be seen only while that screen is
    // active too.
    end->WorldWideUI = BuildRankView(scene, endScreen);
    endScreen->SetActive(false);
    manager->UIGameEnd = end;

    // The fight is optional. Without one, the button still works through its own callback.
    if (fight) fight->FailRewardedButton = end->FailRewardedButton;
    // These names must match the ones given to Screen above. A name that is not found is skipped
    // without an error and stays out of the table.
    for (const char* name : {"UIGameStart", "UIGamePlay", "UIGameEnd"})
        if (GameObject* o = root->FindDescendant(name)) names[name] = o;
    return root;
}

}  // namespace ff::app
