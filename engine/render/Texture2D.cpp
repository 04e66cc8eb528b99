/*
 * Turns PNG files into textures and keeps their CPU and GPU pixels in step. A decode, begun on a
 * worker thread by Prefetch or done on the spot, ends in LoadPng, which stores the pixels and the
 * path they came from. Readers go through Image(), which decodes that path again when the pixels
 * have been dropped; writers go through EditImage(), which forgets the path so that the edits are
 * kept. GpuTexture() uploads when the renderer changes or _version has moved on from _uploaded, so
 * edits normally wait for Apply().
 */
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
#include <future>
#include <iterator>
#include <map>

namespace Engine {

TANGLET_REGISTER_DATA_ASSET(Texture2D)

namespace {

// The bool exists for its side effect: its initialiser registers the loader during static
// initialisation. A failed LoadPng passes through the loader as null.
[[maybe_unused]] const bool g_pngLoader = [] {
    Resources::RegisterLoader(typeid(Texture2D), {".png"},
                              [](const std::filesystem::path& file, const std::string& resourcePath) -> std::shared_ptr<Object> {
                                  auto texture = Texture2D::LoadPng(file);
                                  if (texture) texture->SetResourcePath(resourcePath);
                                  return texture;
                              });
    return true;
}();

// A PNG decoded into the engine's bottom-up rows, off the main thread when
// prefetched: nothing here logs or touches the engine.
struct DecodedPng {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<Rgba8> pixels;
    std::string error;
};

// Reports failure through ok and error instead of logging, so that it can run on a worker; LoadPng
// and Image() log on the calling thread.
DecodedPng DecodePng(const std::filesystem::path& file) {
    DecodedPng out;
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
        out.error = "cannot open the image";
        return out;
    }
    // The stream was opened at its end, so the position is the file size. A size of 0 or -1 gives
    // an empty buffer, which stb_image then rejects as unreadable.
    const std::streamsize size = in.tellg();
    std::string bytes(static_cast<size_t>(std::max<std::streamsize>(size, 0)), '\0');
    in.seekg(0);
    if (size > 0 && !in.read(bytes.data(), size)) {
        out.error = "cannot read the image";
        return out;
    }
    int w = 0, h = 0, channels = 0;
    // PNG rows run top to bottom; ours bottom to top.
    stbi_set_flip_vertically_on_load_thread(1);
    // The final 4 asks for RGBA whatever channels the file has, so the result matches Rgba8 and
    // can be copied in one block.
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                          &w, &h, &channels, 4);
    if (!data) {
        out.error = std::string("not a readable PNG image (") + stbi_failure_reason() + ")";
        return out;
    }
    out.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    std::memcpy(out.pixels.data(), data, out.pixels.size() * sizeof(Rgba8));
    stbi_image_free(data);
    out.ok = true;
    out.width = w;
    out.height = h;
    return out;
}

// Decodes started by Prefetch, by file; taken out by LoadPng (main thread).
std::map<std::string, std::future<DecodedPng>>& PendingDecodes() {
    // A decode that is never taken stays here until exit, where destroying its std::async future
    // waits for the worker to finish.
    static std::map<std::string, std::future<DecodedPng>> pending;
    return pending;
}

}  // namespace

// Negative sizes become 0. _width and _height read _image, which works because _image is declared
// before them and so is initialised first.
Texture2D::Texture2D(int width, int height)
    : _image(std::max(width, 0), std::max(height, 0)), _width(_image.Width()), _height(_image.Height()) {}

void Texture2D::Prefetch(std::string_view resourcePath) {
    // Loaded already: nothing would ever take the decode.
    if (Resources::IsCached<Texture2D>(resourcePath)) return;
    const std::filesystem::path file = Resources::FileFor(resourcePath, ".png");
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return;
    if (!Resources::EscapeProblem(file).empty()) return;  // the load itself says why
    auto& pending = PendingDecodes();
    // LoadPng looks decodes up by this same normalised path; if the two differed, the prefetched
    // work would never be found.
    const std::string key = file.lexically_normal().string();
    if (pending.count(key)) return;
    // The future has to be kept: a discarded std::async future waits in its destructor, which
    // would make this call block. The lambda holds its own copy of the path.
    pending.emplace(key, std::async(std::launch::async, [file] { return DecodePng(file); }));
}

Texture2D::~Texture2D() {
    if (auto renderer = _owner.lock(); renderer && _handle) renderer->DestroyTexture(_handle);
}

std::shared_ptr<Texture2D> Texture2D::LoadPng(const std::filesystem::path& file) {
    DecodedPng decoded;
    auto& pending = PendingDecodes();
    if (auto it = pending.find(file.lexically_normal().string()); it != pending.end()) {
        // Waits if the worker is still busy. A future gives its result once, so the entry is
        // erased and a later load of the file decodes afresh.
        decoded = it->second.get();
        pending.erase(it);
    } else {
        decoded = DecodePng(file);
    }
    if (!decoded.ok) {
        Log::Error("{}: {}", file.string(), decoded.error);
        return nullptr;
    }
    auto texture = std::make_shared<Texture2D>();
    texture->_image = Bitmap(decoded.width, decoded.height, std::move(decoded.pixels));
    texture->_width = decoded.width;
    texture->_height = decoded.height;
    texture->_file = file;
    texture->SetName(file.stem().string());
    return texture;
}

const Bitmap& Texture2D::Image() const {
    if (!_image.Empty() || _width == 0 || _height == 0) return _image;
    DecodedPng decoded = DecodePng(_file);
    // The size must still match, because _width and _height were fixed at load and callers index
    // by them.
    if (decoded.ok && decoded.width == _width && decoded.height == _height) {
        _image = Bitmap(decoded.width, decoded.height, std::move(decoded.pixels));
    } else {
        Log::Error("{}: the pixels of texture \"{}\" cannot be read again ({}); they read transparent", _file.string(),
                   Name(), decoded.ok ? "the image changed size" : decoded.error);
        // A blank image of the expected size keeps callers' pixel coordinates in range after a
        // failed decode.
        _image = Bitmap(_width, _height);
    }
    return _image;
}

const Bitmap& Texture2D::GetImage() const { return Image(); }

Bitmap& Texture2D::EditImage() {
    // Must run before the path is cleared: dropped pixels can only be brought back from that file.
    Image();
    _file.clear();  // edited: from now on this is the only copy
    return _image;
}

void Texture2D::SetSmooth(bool smooth) {
    if (smooth == _smooth) return;
    _smooth = smooth;
    // The filter is chosen when the GPU copy is made: make it again.
    if (auto renderer = _owner.lock(); renderer && _handle) renderer->DestroyTexture(_handle);
    _handle = {};
    // With no owner, the next GpuTexture() call takes its create branch, which passes the new
    // filter.
    _owner.reset();
}

void Texture2D::SetPixel(int x, int y, const Color& color) { EditImage().SetPixel(x, y, ToRgba8(color)); }

std::vector<Color> Texture2D::GetPixels() const {
    const Bitmap& image = Image();
    std::vector<Color> out;
    out.reserve(image.Pixels().size());
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x) out.push_back(image.GetColor(x, y));
    return out;
}

bool Texture2D::SetPixels(const std::vector<Color>& pixels) {
    if (pixels.size() != static_cast<size_t>(_width) * static_cast<size_t>(_height)) {
        Log::Error("Texture2D::SetPixels on \"{}\": {} colours given for {} x {} pixels", Name(), pixels.size(), Width(),
                   Height());
        return false;
    }
    Bitmap& image = EditImage();
    // Colour i belongs to column i % width and row i / width from the bottom: in a 4 x 2 texture,
    // colour 5 is column 1 of row 1.
    for (size_t i = 0; i < pixels.size(); ++i) image.Pixels()[i] = ToRgba8(pixels[i]);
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
    if (_width == 0 || _height == 0) {
        Log::Error("Texture2D::ReadPixels on \"{}\": the texture has no pixels to copy into", Name());
        return false;
    }
    // Only the source rectangle comes back from the GPU (clamped there to the
    // target), straight into these pixels: a full-screen read-back would cost
    // more than the whole frame.
    RenderTexture* active = RenderTexture::Active();
    Bitmap& image = EditImage();
    // The renderer's active target is borrowed for this one read and put back afterwards, whether
    // the read succeeded or not. An empty handle selects the screen.
    const RenderTextureHandle previous = renderer->ActiveTarget();
    renderer->SetActiveTarget(active ? active->GpuTarget(renderer) : RenderTextureHandle{});
    const bool read = renderer->ReadPixels(source, image, destX, destY);
    renderer->SetActiveTarget(previous);
    return read;
}

TextureHandle Texture2D::GpuTexture(const std::shared_ptr<Renderer>& renderer) {
    if (!renderer || _width == 0 || _height == 0) return {};
    // True for a first upload, after SetSmooth() has reset the owner, and when another renderer
    // asks. The new copy already has the current pixels, so _uploaded catches up with _version.
    if (_owner.lock() != renderer) {
        _owner = renderer;
        _handle = renderer->CreateTexture(Name(), Image(), _smooth);
        _uploaded = _version;
    } else if (_uploaded != _version) {
        if (renderer->TextureSize(_handle) == Vector2Int{_width, _height}) {
            renderer->UpdateTexture(_handle, Image());
        } else {
            renderer->DestroyTexture(_handle);
            _handle = renderer->CreateTexture(Name(), Image(), _smooth);
        }
        _uploaded = _version;
    }
    // The file's pixels are on the GPU now; the file has them should anyone ask.
    if (_handle && !_file.empty()) _image = Bitmap();
    return _handle;
}

}  // namespace Engine
