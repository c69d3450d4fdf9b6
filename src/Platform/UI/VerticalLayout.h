#pragma once
// Stacks the active children of its object from the top down inside its rectangle, with
// padding and spacing (canvas units). Children keep their own height unless
// `controlChildHeight` is set, in which case a child's Graphic decides it (text: its wrapped
// height). With `controlChildWidth` (the default) children span the inner width.
// Layout runs before every UI pass (pointer hits and drawing), so it is never a frame late.

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"

namespace ff {

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class VerticalLayout : public Component {
  public:
    Padding padding;
    float spacing = 0;
    bool controlChildWidth = true;
    bool controlChildHeight = false;
    // Where a narrower child sits when the width is not controlled: 0 left, 0.5 centre, 1 right.
    float childAlignment = 0.5f;
    // Grows this object's height to fit the children (a scrolling list's content).
    bool fitHeightToContent = false;

    // Places the children now.
    void Apply();
    // Sum of child heights, spacing and vertical padding after the last Apply.
    float contentHeight() const { return contentHeight_; }

  private:
    float contentHeight_ = 0;
};

}  // namespace ff
