#include "App/Scene/SoundSwitch.h"

#include "App/Scene/Widgets.h"
#include "Game/Flow/TouchManager.h"
#include "Game/Meta/SoundManager.h"

namespace ff::app {
namespace {

// One switch: `read` and `write` the stored choice, `label` words it.
void BuildSwitch(Scene& scene, GameObject* startScreen, const std::string& name, float x,
                 bool (*read)(), void (*write)(bool), std::string (*label)(bool)) {
    ButtonDef def;
    def.anchor = {0.0f, 1.0f};
    def.position = {x, -205};
    def.size = {340, 80};
    def.color = Color(0.1f, 0.12f, 0.18f, 0.85f);
    def.labelColor = Color::FromHex(0xF5F5F5);
    def.fontSize = 44;
    def.labelName = name + "Label";
    Button* button = MakeButton(scene, name, startScreen, label(read()), def);
    // A press on the switch is not a touch on the shop behind it.
    button->gameObject()->AddComponent<TovinTools::UIButtonTouchDisabler>();
    Handle<Text> text = button->gameObject()->GetComponentInChildren<Text>();
    // Both labels, worded once, so that a press makes no new text.
    auto words =
        std::make_shared<const std::pair<std::string, std::string>>(label(false), label(true));
    button->onClick().AddListener([text, read, write, words] {
        const bool on = !read();
        write(on);
        if (Text* t = text.Get()) t->SetText(on ? words->second : words->first);
    });
}

}  // namespace

std::string SoundSwitchLabel(bool on) {
    return on ? Tr("settings_sound_on", "Sound: on") : Tr("settings_sound_off", "Sound: off");
}

std::string MusicSwitchLabel(bool on) {
    return on ? Tr("settings_music_on", "Music: on") : Tr("settings_music_off", "Music: off");
}

void BuildSoundSwitch(Scene& scene, GameObject* startScreen) {
    BuildSwitch(scene, startScreen, "SoundSwitch", 200, &SoundManager::IsSoundOn,
                &SoundManager::SetSoundOn, &SoundSwitchLabel);
    BuildSwitch(scene, startScreen, "MusicSwitch", 560, &SoundManager::IsMusicOn,
                &SoundManager::SetMusicOn, &MusicSwitchLabel);
}

}  // namespace ff::app
