#include "App/Scene/SoundSwitch.h"

#include "App/Scene/Widgets.h"
#include "Game/Flow/TouchManager.h"
#include "Game/Meta/SoundManager.h"

namespace ff::app {

void BuildSoundSwitch(Scene& scene, GameObject* startScreen) {
    ButtonDef def;
    def.anchor = {0.0f, 1.0f};
    def.position = {200, -205};
    def.size = {340, 80};
    def.color = Color(0.1f, 0.12f, 0.18f, 0.85f);
    def.labelColor = Color::FromHex(0xF5F5F5);
    def.fontSize = 44;
    def.labelName = "SoundSwitchLabel";
    Button* button = MakeButton(scene, "SoundSwitch", startScreen,
                                SoundManager::IsSoundOn() ? kSoundOnLabel : kSoundOffLabel, def);
    // A press on the switch is not a touch on the shop behind it.
    button->gameObject()->AddComponent<TovinTools::UIButtonTouchDisabler>();
    Handle<Text> label = button->gameObject()->GetComponentInChildren<Text>();
    button->onClick().AddListener([label] {
        const bool on = !SoundManager::IsSoundOn();
        SoundManager::SetSoundOn(on);
        if (Text* text = label.Get()) text->SetText(on ? kSoundOnLabel : kSoundOffLabel);
    });
}

}  // namespace ff::app
