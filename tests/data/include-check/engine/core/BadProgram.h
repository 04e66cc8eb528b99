#pragma once
// Planted for the include check: a layer must not reach up into a program's folder.
#include "tools/content-builder/LevelDesign.h"
