#pragma once
// Public header of Platform/Animation: keyframed clips with events, controllers (parameters,
// states, transitions), the Animator component and the event-target mix-in.

#include "Platform/Animation/AnimationClip.h"
#include "Platform/Animation/AnimationEventTarget.h"
#include "Platform/Animation/Animator.h"
#include "Platform/Animation/AnimatorController.h"
