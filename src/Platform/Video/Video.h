#pragma once
// Video: public header of Platform/Video.

#include "Platform/Video/VideoClip.h"
#include "Platform/Video/VideoPlayer.h"
