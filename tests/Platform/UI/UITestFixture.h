#pragma once
// A fresh engine with a 540 x 960 window and one canvas of the 1080 x 1920 reference size,
// so one canvas unit is half a pixel.

#include <gtest/gtest.h>

#include "Platform/Engine/Engine.h"
#include "Platform/Input/Input.h"
#include "Platform/UI/UI.h"

namespace ff::test {

class UITest : public ::testing::Test {
  protected:
    void SetUp() override {
        Screen::SetSize(540, 960);
        Input::Reset();
        EventSystem::Current().Reset();
        GameObject* o = GameObject::Create("Canvas");
        o->AddComponent<RectTransform>();
        canvas = o->AddComponent<Canvas>();
    }
    void TearDown() override {
        EventSystem::Current().Reset();
        Input::Reset();
        Screen::SetSize(1080, 1920);
    }

    // An element centred at `center` (canvas units from the canvas centre) of `size`.
    RectTransform* AddRect(const char* name, Vector2 center, Vector2 size,
                           GameObject* parent = nullptr) {
        GameObject* o = GameObject::Create(name, parent ? parent : canvas->gameObject());
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetAnchoredPosition(center);
        rt->SetSizeDelta(size);
        return rt;
    }
    Button* AddButton(const char* name, Vector2 center, Vector2 size = {200, 100}) {
        RectTransform* rt = AddRect(name, center, size);
        rt->gameObject()->AddComponent<Image>();
        return rt->gameObject()->AddComponent<Button>();
    }
    static Vector2 CentreOf(Component* c) {
        return c->gameObject()->GetComponent<RectTransform>()->ScreenRect().center();
    }
    void Tap(Vector2 p) {
        EventSystem::Current().ProcessPointer(PointerEventKind::Down, p);
        EventSystem::Current().ProcessPointer(PointerEventKind::Up, p);
    }

    Engine engine;
    Canvas* canvas = nullptr;
};

}  // namespace ff::test
