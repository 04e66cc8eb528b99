#pragma once
// Planted for the include check: a header must not pull in the field bodies.
#include "engine/core/FieldTraits.h"
