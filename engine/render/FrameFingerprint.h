#pragma once
// A 64-bit fingerprint of everything a RenderFrame asks the renderer to draw
// (light, cameras, items, lines, particles, overlays), field by field so that
// padding never counts. Two frames with the same fingerprint, drawn from the
// same renderer resources, give the same picture.

#include "engine/render/RenderFrame.h"

#include <cstdint>

namespace Engine {

uint64_t FrameFingerprint(const RenderFrame& frame);

}  // namespace Engine
