/*
 * Builds screen widgets as objects in the scene, each helper adding to what a simpler one made.
 * MakeButton calls MakeLabel for its words, and both start from MakeRect, which creates the object
 * and places it under its parent. The helpers keep no state of their own, so a parent has to exist
 * before its children are made.
 */
#include "App/Scene/Widgets.h"

#include "Game/Meta/SoundManager.h"
#include "Platform/Sdk/TestAdOverlay.h"

namespace ff::app {

GameObject* MakeCanvas(Scene& scene, const std::string& name) {
    GameObject* canvas = scene.CreateObject(name);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>()->Stretch();
    return canvas;
}

GameObject* MakeBannerSafeArea(Scene& scene, GameObject* canvas) {
    constexpr float strip = sdk::TestBannerOverlay::Height;
    GameObject* area = scene.CreateObject("BannerSafeArea", canvas);
    auto* rect = area->AddComponent<RectTransform>();
    rect->Stretch();
    // The height lost and the shift of half of it work together: with a strip of 100, the area is
    // 100 shorter and its centre 50 higher, so the bottom edge rises by 100 and the top edge
    // stays.
    rect->SetSizeDelta({0, -strip});
    rect->SetAnchoredPosition({0, strip / 2});
    return area;
}

void CoverBannerStrip(RectTransform& rect) {
    constexpr float strip = sdk::TestBannerOverlay::Height;
    rect.Stretch();
    // The reverse of MakeBannerSafeArea's inset: a strip of 100 adds 100 of height and lowers the
    // centre by 50, so only the bottom edge moves.
    rect.SetSizeDelta({0, strip});
    rect.SetAnchoredPosition({0, -strip / 2});
}

RectTransform* MakeRect(Scene& scene, const std::string& name, GameObject* parent, Vector2 anchor,
                        Vector2 position, Vector2 size) {
    GameObject* object = scene.CreateObject(name, parent);
    auto* rect = object->AddComponent<RectTransform>();
    rect->SetAnchor(anchor);
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
    return rect;
}

Text* MakeLabel(Scene& scene, const std::string& name, GameObject* parent, const std::string& text,
                Vector2 anchor, Vector2 position, Vector2 size, float fontSize) {
    GameObject* object = MakeRect(scene, name, parent, anchor, position, size)->gameObject();
    auto* label = object->AddComponent<Text>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetShrinkToFit(true);
    return label;
}

Button* MakeButton(Scene& scene, const std::string& name, GameObject* parent,
                   const std::string& label, const ButtonDef& def, std::function<void()> onClick) {
    GameObject* object =
        MakeRect(scene, name, parent, def.anchor, def.position, def.size)->gameObject();
    object->AddComponent<Image>()->SetColor(def.color);
    auto* button = object->AddComponent<Button>();
    // An empty function is left out because calling one would throw; the tap sound is added either
    // way.
    if (onClick) button->onClick().AddListener(std::move(onClick));
    button->onClick().AddListener([] { SoundManager::Play(SoundEffect::Tap); });
    const std::string labelName = def.labelName.empty() ? name + " Label" : def.labelName;
    // The label's box is the button's full size, centred on it, so long words shrink to the
    // button's width.
    Text* text =
        MakeLabel(scene, labelName, object, label, {0.5f, 0.5f}, {}, def.size, def.fontSize);
    text->SetColor(def.labelColor);
    return button;
}

}  // namespace ff::app
