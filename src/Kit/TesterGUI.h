#pragma once
// The tester overlay: a hidden screen of the facade, made only when the remote configuration
// says "TESTER_GUI_ON" = "TRUE", that lets a tester show and hide ads and send crash reports
// on a device build without touching the game's own flow.
//
// It opens after the unlock sequence: taps on the top corners of the screen, left, right,
// left, right, each within `MaxGapSeconds` of real time after the one before. A tap anywhere
// else, a wrong corner or a slow tap starts the count again (a tap on the top-left corner
// counts as the first of a new try). The bottom corners are left out because the banner
// lies there. Its buttons call the facade's operations, as the game glue would; the game
// under the screen stays as it is (the clock runs, so ads behave as they do in play).
// Main thread only.

#include <string>

#include "Platform/Engine/Engine.h"

namespace kit {

class TesterGUI final : public ff::Component {
  public:
    static constexpr const char* ObjectName = "TesterGUI";
    static constexpr const char* ScreenName = "Tester Screen";
    // The placement name its ads are asked for with.
    static constexpr const char* Placement = "TesterGUI";
    // A corner is a square of this share of the screen's shorter side.
    static constexpr float CornerShare = 0.15f;
    static constexpr double MaxGapSeconds = 1.5;  // real seconds between two taps

    enum class Corner {
        None,  // not in a corner
        TopLeft,
        TopRight,
        BottomLeft,
        BottomRight,
    };
    static constexpr Corner UnlockSequence[] = {Corner::TopLeft, Corner::TopRight, Corner::TopLeft,
                                                Corner::TopRight};
    // The corner a screen point (pixels, bottom-left origin) lies in on a screen of that size.
    static Corner CornerOf(ff::Vector2 point, int screenWidth, int screenHeight);

    bool IsOpen() const;
    void Open();
    void Close();

  protected:
    void Update() override;

  private:
    void OnTap(ff::Vector2 position);
    void Build();
    void RefreshStatus();

    size_t unlockProgress_ = 0;  // taps of the sequence seen so far
    double lastTapAt_ = 0;       // real seconds
    double nextStatusAt_ = 0;    // real seconds
    ff::Handle<ff::GameObject> screen_;
    ff::Handle<ff::GameObject> status_;
    std::string statusText_;
};

}  // namespace kit
