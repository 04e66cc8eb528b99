#pragma once
// Stored references now live with the other field bodies.
#include "engine/core/FieldTraits.h"
