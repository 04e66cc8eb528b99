#pragma once
// A named 2D RGBA8 texture: pixels on the CPU (bottom-left origin), uploaded
// to the renderer on first use and again after Apply(). Loaded from PNG files
// by resource path (Resources::Load<Texture2D>("Textures/Hand")) or made at
// run time. Works without a renderer until something draws or reads pixels.
// A PNG's pixels that nobody has edited are let go once they are on the GPU
// (a UI atlas is megabytes) and decoded from the file again when asked for.

#include "engine/core/DataAsset.h"
#include "engine/core/Registration.h"
#include "engine/render/Bitmap.h"
#include "engine/render/RenderTypes.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace Engine {

class Renderer;

class Texture2D : public DataAsset {
    TANGLET_DATA_ASSET(Texture2D)
public:
    Texture2D() = default;
    // Transparent black pixels.
    Texture2D(int width, int height);
    ~Texture2D() override;

    // Null, with a logged error naming the file, when it is not a readable PNG.
    static std::shared_ptr<Texture2D> LoadPng(const std::filesystem::path& file);
    // Starts decoding the PNG of a texture resource on a worker thread, so
    // that loading it later (Resources::Load) only waits for what is left.
    // For what the first frame draws, started before the slow start-up work
    // (the GL context). Main thread; a missing file or a second call for the
    // same file, or one whose texture is loaded, does nothing.
    static void Prefetch(std::string_view resourcePath);

    int Width() const { return _width; }
    int Height() const { return _height; }
    // Bilinear (true) or nearest filtering; takes effect at the next upload.
    bool Smooth() const { return _smooth; }
    void SetSmooth(bool smooth);

    Color GetPixel(int x, int y) const { return GetImage().GetColor(x, y); }
    void SetPixel(int x, int y, const Color& color);
    // Row by row from the bottom, Width() x Height() values.
    std::vector<Color> GetPixels() const;
    // False (logged) when the count is not Width() x Height().
    bool SetPixels(const std::vector<Color>& pixels);
    // Uploads the edited pixels at the next draw.
    void Apply() { ++_version; }
    // Copies the source rectangle (pixels, bottom-left origin) of the active
    // render target (RenderTexture::Active(), else the screen) to (destX, destY)
    // of this texture, clamped to both; call Apply() to upload. False (logged)
    // when nothing can be read (no renderer).
    bool ReadPixels(const Rect& source, int destX, int destY);

    const Bitmap& GetImage() const;
    Bitmap& EditImage();  // call Apply() afterwards
    // Whether the CPU holds the pixels now (a PNG's go once uploaded).
    bool HoldsPixels() const { return !_image.Empty() || _width == 0 || _height == 0; }

    // The renderer's copy, made or refreshed as needed (render system use).
    TextureHandle GpuTexture(const std::shared_ptr<Renderer>& renderer);

private:
    // The pixels, decoded again from the file when they were let go.
    const Bitmap& Image() const;

    mutable Bitmap _image;
    int _width = 0, _height = 0;
    // While the pixels are the PNG's as loaded: where to decode them again.
    std::filesystem::path _file;
    bool _smooth = true;
    uint64_t _version = 1;
    uint64_t _uploaded = 0;
    std::weak_ptr<Renderer> _owner;
    TextureHandle _handle;
};

}  // namespace Engine
