#include "engine/render/Texture2D.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace Engine {

TANGLET_REGISTER_DATA_ASSET(Texture2D)

namespace {

[[maybe_unused]] const bool g_pngLoader = [] {
    Resources::RegisterLoader(typeid(Texture2D), {".png"},
                              [](const std::filesystem::path& file, const std::string& resourcePath) -> std::shared_ptr<Object> {
                                  auto texture = Texture2D::LoadPng(file);
                                  if (texture) texture->SetResourcePath(resourcePath);
                                  return texture;
                              });
    return true;
}();

}  // namespace

Texture2D::Texture2D(int width, int height) : _image(std::max(width, 0), std::max(height, 0)) {}

Texture2D::~Texture2D() {
    if (auto renderer = _owner.lock(); renderer && _handle) renderer->DestroyTexture(_handle);
}

std::shared_ptr<Texture2D> Texture2D::LoadPng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("{}: cannot open the image", file.string());
        return nullptr;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                          &w, &h, &channels, 4);
    if (!data) {
        Log::Error("{}: not a readable PNG image ({})", file.string(), stbi_failure_reason());
        return nullptr;
    }
    auto texture = std::make_shared<Texture2D>(w, h);
    // PNG rows run top to bottom; ours bottom to top.
    auto& pixels = texture->_image.Pixels();
    for (int y = 0; y < h; ++y) {
        const stbi_uc* row = data + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 4;
        std::memcpy(&pixels[static_cast<size_t>(y) * static_cast<size_t>(w)], row, static_cast<size_t>(w) * 4);
    }
    stbi_image_free(data);
    texture->SetName(file.stem().string());
    return texture;
}

void Texture2D::SetSmooth(bool smooth) {
    if (smooth == _smooth) return;
    _smooth = smooth;
    // The filter is chosen when the GPU copy is made: make it again.
    if (auto renderer = _owner.lock(); renderer && _handle) renderer->DestroyTexture(_handle);
    _handle = {};
    _owner.reset();
}

void Texture2D::SetPixel(int x, int y, const Color& color) { _image.SetPixel(x, y, ToRgba8(color)); }

std::vector<Color> Texture2D::GetPixels() const {
    std::vector<Color> out;
    out.reserve(_image.Pixels().size());
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x) out.push_back(_image.GetColor(x, y));
    return out;
}

bool Texture2D::SetPixels(const std::vector<Color>& pixels) {
    if (pixels.size() != _image.Pixels().size()) {
        Log::Error("Texture2D::SetPixels on \"{}\": {} colours given for {} x {} pixels", Name(), pixels.size(), Width(),
                   Height());
        return false;
    }
    for (size_t i = 0; i < pixels.size(); ++i) _image.Pixels()[i] = ToRgba8(pixels[i]);
    return true;
}

bool Texture2D::ReadPixels(const Rect& source, int destX, int destY) {
    if (!Runtime::HasCurrent()) {
        Log::Error("Texture2D::ReadPixels on \"{}\": no runtime", Name());
        return false;
    }
    RenderSystem& rs = RenderSystem::Current();
    std::shared_ptr<Renderer> renderer = rs.SharedRenderer();
    if (!renderer) {
        Log::Error("Texture2D::ReadPixels on \"{}\": no renderer to read from", Name());
        return false;
    }
    // Only the source rectangle comes back from the GPU (clamped there to the
    // target): a full-screen read-back would cost more than the whole frame.
    RenderTexture* active = RenderTexture::Active();
    const TextureHandle handle = GpuTexture(renderer);
    if (!handle) return false;
    const RenderTextureHandle previous = renderer->ActiveTarget();
    renderer->SetActiveTarget(active ? active->GpuTarget(renderer) : RenderTextureHandle{});
    const bool read = renderer->ReadPixels(source, handle, destX, destY);
    renderer->SetActiveTarget(previous);
    if (const Image* pixels = renderer->TexturePixels(handle); read && pixels) _image = *pixels;
    return read;
}

TextureHandle Texture2D::GpuTexture(const std::shared_ptr<Renderer>& renderer) {
    if (!renderer || _image.Empty()) return {};
    if (_owner.lock() != renderer) {
        _owner = renderer;
        _handle = renderer->CreateTexture(Name(), _image, _smooth);
        _uploaded = _version;
        return _handle;
    }
    if (_uploaded != _version) {
        if (Image* pixels = renderer->TexturePixels(_handle)) {
            if (pixels->Width() == _image.Width() && pixels->Height() == _image.Height()) {
                *pixels = _image;
                renderer->ApplyTexture(_handle);
            } else {
                renderer->DestroyTexture(_handle);
                _handle = renderer->CreateTexture(Name(), _image, _smooth);
            }
        }
        _uploaded = _version;
    }
    return _handle;
}

}  // namespace Engine
