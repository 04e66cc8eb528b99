#pragma once
// Where the render system's frames end up: a window, or an offscreen
// surface when headless. Whoever makes one also makes its OpenGL ES context
// current; the render system keeps the surface alive until its renderer is
// gone, so GPU resources are always released on a live context.

#include "engine/core/Math.h"

#include <functional>
#include <memory>

namespace Engine {

class Renderer;

class IRenderSurface {
public:
    virtual ~IRenderSurface() = default;
    // True when the frames are shown to someone (a window); headless surfaces
    // skip presentation.
    virtual bool ShowsFrames() const = 0;
    // Framebuffer size in pixels that presentation fills.
    virtual Vector2Int DrawableSize() const = 0;
    // Called after the renderer has presented into the default framebuffer.
    virtual void SwapBuffers() = 0;
};

// Makes a surface with a current context when none was attached: a runtime
// service (Runtime::Install<IRenderSurfaceFactory>); the platform layer's
// default maker opens a headless window.
class IRenderSurfaceFactory {
public:
    virtual ~IRenderSurfaceFactory() = default;
    // A new surface with its context current, or null (logged) when none can be had.
    virtual std::shared_ptr<IRenderSurface> MakeSurface() = 0;
};

}  // namespace Engine
