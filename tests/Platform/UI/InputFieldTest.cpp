// Typing into a text field through the event system, as the window forwards keyboard text.

#include "Platform/UI/UITestFixture.h"

namespace ff::test {
namespace {

// Fixture with a field built from one object holding the Image and InputField, and two stretched
// Text children for the typed text and the hint. Changes and finished edits go to separate lists.
class InputFieldTest : public UITest {
  protected:
    void SetUp() override {
        UITest::SetUp();
        // In pixels the field covers x 120 to 420 and y 600 to 660, so a tap at (5, 5) misses it.
        RectTransform* rt = AddRect("Name", {0, 300}, {600, 120});
        rt->gameObject()->AddComponent<Image>();
        field = rt->gameObject()->AddComponent<InputField>();
        RectTransform* textRect = AddRect("Text", {}, {}, rt->gameObject());
        textRect->Stretch();
        label = textRect->gameObject()->AddComponent<Text>();
        RectTransform* hintRect = AddRect("Placeholder", {}, {}, rt->gameObject());
        hintRect->Stretch();
        hint = hintRect->gameObject()->AddComponent<Text>();
        hint->SetText("Your name");
        field->SetTextComponent(label);
        field->SetPlaceholder(hint);
        // Each change carries the whole text after the edit, not just the piece typed.
        changed = field->onValueChanged().Subscribe(
            [this](const std::string& t) { values.push_back(t); });
        ended =
            field->onEndEdit().Subscribe([this](const std::string& t) { endings.push_back(t); });
    }
    // The text names no target: it goes to whichever field has the focus and is dropped when none
    // has.
    void Type(std::string_view text) { EventSystem::Current().SubmitText(text); }

    InputField* field = nullptr;
    Text* label = nullptr;
    Text* hint = nullptr;
    std::vector<std::string> values, endings;
    Connection changed, ended;
};

TEST_F(InputFieldTest, TypingNeedsTheFocusThatAClickGives) {
    // This text is dropped, not kept for later: the first value recorded after the tap is "Ada".
    Type("ignored");
    EXPECT_EQ(field->text(), "");
    Tap(CentreOf(field));
    EXPECT_TRUE(field->isFocused());
    Type("Ada");
    Type(" L");
    EXPECT_EQ(field->text(), "Ada L");
    EXPECT_EQ(values, (std::vector<std::string>{"Ada", "Ada L"}));
    engine.Step();  // labels refresh in LateUpdate
    EXPECT_EQ(label->text(), "Ada L");
    // The hint is hidden by disabling its Text component once the field holds text.
    EXPECT_FALSE(hint->enabled());
}

TEST_F(InputFieldTest, ReturnOrAClickElsewhereEndsEditingOnce) {
    Tap(CentreOf(field));
    Type("Bo");
    EventSystem::Current().SubmitKey(UIKey::Return);
    EXPECT_FALSE(field->isFocused());
    // Return has already ended the edit, so this "x" must not show up in the final text.
    Type("x");
    Tap(CentreOf(field));
    // Focusing again keeps the old text and typing appends to it: "Bo" and "b" give "Bob".
    Type("b");
    Tap({5, 5});  // empty screen
    // The second tap finds no field being edited, so no third ending is recorded.
    Tap({5, 5});
    EXPECT_EQ(field->text(), "Bob");
    EXPECT_EQ(endings, (std::vector<std::string>{"Bo", "Bob"}));
}

TEST_F(InputFieldTest, BackspaceRemovesWholeCharactersAndTheLimitCountsCharacters) {
    field->SetCharacterLimit(4);
    Tap(CentreOf(field));
    Type("Zo\xC3\xA9");  // Zoé: four bytes, three characters
    // Three characters are in and the limit is four, so only the first of these two fits. The
    // result is four characters in six bytes.
    Type("\xC3\xA9\xC3\xA9");
    EXPECT_EQ(field->text(), "Zo\xC3\xA9\xC3\xA9");
    // One press removes both bytes of the last character, from six bytes down to four. Removing a
    // single byte would leave broken UTF-8.
    EventSystem::Current().SubmitKey(UIKey::Backspace);
    EXPECT_EQ(field->text(), "Zo\xC3\xA9");
    EventSystem::Current().SubmitKey(UIKey::Backspace);
    EventSystem::Current().SubmitKey(UIKey::Backspace);
    EventSystem::Current().SubmitKey(UIKey::Backspace);
    EventSystem::Current().SubmitKey(UIKey::Backspace);  // on empty text: nothing
    EXPECT_EQ(field->text(), "");
    Type("line\nbreak");
    EXPECT_EQ(field->text(), "line");  // one line, cut to the limit
}

TEST_F(InputFieldTest, ANonInteractableFieldTakesNoFocusAndSetTextStillWorks) {
    field->SetInteractable(false);
    Tap(CentreOf(field));
    EXPECT_FALSE(field->isFocused());
    field->SetText("PLAYER");
    EXPECT_EQ(field->text(), "PLAYER");
    // SetText raises the change event too, although no one typed and the field is not
    // interactable.
    EXPECT_EQ(values, (std::vector<std::string>{"PLAYER"}));
    field->SetText("PLAYER");  // unchanged: no event
    EXPECT_EQ(values.size(), 1u);
}

TEST_F(InputFieldTest, HidingTheFieldEndsEditing) {
    Tap(CentreOf(field));
    Type("Cy");
    field->gameObject()->SetActive(false);
    // Checked without an engine step: deactivating the object drops the focus and reports the
    // ending at once.
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(endings, (std::vector<std::string>{"Cy"}));
    Type("x");
    EXPECT_EQ(field->text(), "Cy");
}

}  // namespace
}  // namespace ff::test
