#pragma once
// The scripted player of the whole game: it looks at the scene as a player sees it and answers
// with touches through the ordinary touch input, one gesture per stage (a holder, a swipe
// through the packages, the tear, each part onto the platform, a drop of colour, each pose,
// the fight's drags, buttons and shelves). The autoplay bot, the end-to-end tests and the
// benchmarks all play through it; its hand (Hand.h) touches exactly or as people do.
//
// Sections: time / touches / crafting / the fight.

#include <functional>
#include <optional>
#include <string>

#include "App/Scene/FullScreenAds.h"
#include "App/Scene/Hand.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Input/Input.h"

class CardHolder;
class PaintableFigurePart;

namespace ff::app {

struct PlayerDef {
    TouchStyle style = TouchStyle::Exact;
    uint64_t seed = 1;  // the hand's draws (human style)
    // Closes full-screen ads the way a player does when one waits for a touch (the bot);
    // tests that look at the ads themselves leave them alone.
    bool answerAds = false;
};

class ScriptedPlayer {
  public:
    explicit ScriptedPlayer(Engine& engine, PlayerDef def = {});

    Hand& hand() { return hand_; }

    // --- Time ---

    // Runs frames; a human hand makes them of uneven length.
    void Frames(int n);
    // Game seconds: they stand still while an ad stops the game clock, so a wait outlasts it.
    void Seconds(float seconds);
    // Runs frames until `done` holds or `seconds` of game time went by; false on time-out.
    bool WaitUntil(const std::function<bool()>& done, float seconds);
    // Waits until no full-screen ad covers the game; false when one stayed up a minute.
    bool WaitForNoAd();
    // The full-screen ad up now (an empty name when none is).
    FullScreenAd Ad() const { return CurrentFullScreenAd(); }
    // The window was closed or the program asked to end: every wait ends where it is.
    static bool Quitting();

    // --- Touches ---

    // Plays `script` to its end, then `after` frames more.
    void Play(const TouchScript& script, int after = 2);
    // Where every player's gestures go instead of the scripted touch input: a page hands each
    // touch to its driver, who sends it through the browser's own touch handling. The relay
    // runs the gesture's frames up to its last touch, which the next frame hears. Empty (the
    // default): the script input.
    using GestureRelay = std::function<void(const TouchScript& gesture)>;
    static void RelayGestures(GestureRelay relay);
    void TapAt(Vector2 screen);
    // Taps a screen widget where it is (a point of it); false when it is not shown.
    bool TapWidget(GameObject* widget);
    bool Tap(const std::string& name);
    // Taps the named button once it is shown, grown in (a pop-in of it or of its panel
    // starts at zero size) and can be pressed; false when it did not come within `seconds`.
    bool TapWhenReady(const std::string& name, float seconds = 30);
    // Press at `from`, move to `to` (exact: over `frames`), rest (`hold` frames), release.
    void Drag(Vector2 from, Vector2 to, int frames, int hold = 3);
    bool Shows(const std::string& name) const;

    // --- Crafting ---

    // Touches the holder on the shelf; true once the shop has it selected.
    bool SelectHolder(CardHolder& holder);
    // One swipe across the front package of the selected holder, and the slide it starts.
    void SwipePackages();
    // Swipes sideways until the package tears open; true once it has.
    bool OpenPackage();
    // Drags every loose part onto the platform, parents first, until the figure is whole.
    bool MergeAllParts();
    // Carries a drop from pot `pot` to the part, aimed so that it lands on the part.
    void PaintPart(size_t pot, const PaintableFigurePart& part);
    // Drags each pose's handle to its goal, one pose after the other.
    void PoseEachPose();

    // --- The fight ---

    // Plays the fight on screen until it ends (true) or `seconds` of game time went by.
    // `playersTour` is called once, when the player's first tour comes.
    bool PlayFight(float seconds, const std::function<void()>& playersTour = {});

  private:
    void AnswerAd();
    bool TapWidgetNow(GameObject* widget);
    // A human hand takes a moment before it touches; a player who answers ads touches
    // nothing under one.
    void BeforeTouch();

    Engine& engine_;
    PlayerDef def_;
    Hand hand_;
    bool answering_ = false;
    Handle<GameObject> adSeen_;  // the house ad being looked at, since `adSeenAt_`
    double adSeenAt_ = 0;
};

}  // namespace ff::app
