#include "Platform/UI/Canvas.h"

#include <algorithm>
#include <cmath>

#include "Platform/Engine/Application.h"
#include "Platform/UI/UIRoot.h"

namespace ff {

namespace {
uint64_t g_nextOrder = 0;
std::vector<Canvas*>& Registered() {
    static std::vector<Canvas*> all;
    return all;
}
}  // namespace

std::vector<Canvas*> Canvas::AllCanvases() {
    std::vector<Canvas*> out;
    CollectActive(out);
    return out;
}

void Canvas::CollectActive(std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : Registered())
        if (c->IsActiveAndEnabled()) out.push_back(c);
    // Insertion sort: few canvases, and std::stable_sort may allocate a buffer.
    auto before = [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder_ != b->sortingOrder_ ? a->sortingOrder_ < b->sortingOrder_
                                                    : a->order_ < b->order_;
    };
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && before(out[j], out[j - 1]); --j) std::swap(out[j], out[j - 1]);
}

void Canvas::OnEnable() {
    order_ = ++g_nextOrder;
    Registered().push_back(this);
    internal::EnsureUIOverlay();
}

void Canvas::OnDisable() {
    std::erase(Registered(), this);
}

float Canvas::scaleFactor() const {
    float w = static_cast<float>(std::max(1, Screen::Width()));
    float h = static_cast<float>(std::max(1, Screen::Height()));
    // Blend the width and height fits in log space so that 2x one way and 0.5x the other
    // meet at 1 rather than at 1.25.
    float logW = std::log2(w / std::max(1.0f, reference_.x));
    float logH = std::log2(h / std::max(1.0f, reference_.y));
    return std::exp2(Lerp(logW, logH, match_));
}

Vector2 Canvas::size() const {
    float s = scaleFactor();
    return {std::max(1, Screen::Width()) / s, std::max(1, Screen::Height()) / s};
}

}  // namespace ff
