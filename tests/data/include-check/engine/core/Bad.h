#pragma once
// Planted for the include check: core must not see render, nor SDL.
#include "engine/core/Good.h"
#include "engine/render/Camera.h"

#include <SDL2/SDL.h>
