// GL resources of the render server: programs, meshes, textures, render
// textures and the screen target. Index:
// [SECTION] Programs
// [SECTION] Start-up and shutdown
// [SECTION] Meshes, textures, render textures
// [SECTION] Targets: the screen target with its multisampled twin

#include "engine/render/gl/GlRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/gl/GlShaders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>

namespace Engine {
namespace Gl {

// [SECTION] Programs -------------------------------------------------------

GLint Program::Uniform(std::string_view name) {
    // A name the program doesn't have yields -1, and that is cached too, so a missing uniform
    // costs one driver query. GL ignores a uniform call on location -1, so callers can set it
    // without a check.
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    // A string_view need not end in a zero byte, which GL expects, hence the temporary string.
    const GLint loc = glGetUniformLocation(id, std::string(name).c_str());
    locations.emplace(std::string(name), loc);
    return loc;
}

namespace {

// Returns 0 on failure. glCreateShader never hands out 0 for a working shader, so LinkProgram can
// use it as the failure sign. The name serves the log only.
GLuint CompileShader(GLenum stage, const char* source, const char* name) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The log is cut to fit: GL writes at most 2048 characters including the closing zero.
        std::array<char, 2048> log{};
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        Log::Error("Renderer: shader \"{}\" ({}) does not compile: {}", name,
                   stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Builds one program from two sources, or returns nullopt after logging which stage or link went
// wrong. The name labels the log messages of both steps.
std::optional<Program> LinkProgram(const char* vertex, const char* fragment, const char* name) {
    // Both stages are compiled before either result is looked at, so one run reports the errors of
    // both.
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex, name);
    const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment, name);
    if (!vs || !fs) return std::nullopt;
    Program p;
    p.id = glCreateProgram();
    glAttachShader(p.id, vs);
    glAttachShader(p.id, fs);
    glLinkProgram(p.id);
    // An attached shader is only flagged for deletion here and lives on as long as the program
    // holds it. Deleting the program, below or in the destructor, then frees the shaders with it.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::array<char, 2048> log{};
        glGetProgramInfoLog(p.id, static_cast<GLsizei>(log.size()), nullptr, log.data());
        Log::Error("Renderer: program \"{}\" does not link: {}", name, log.data());
        glDeleteProgram(p.id);
        return std::nullopt;
    }
    return p;
}

// Sorting indices by position groups equal positions without a map, so that
// refilling a dynamic mesh every frame reuses the scratch buffers.
void SmoothNormals(const MeshData& data, std::vector<uint32_t>& order, std::vector<Vector3>& out) {
    // Gives vertices at the same position one shared normal, the normalized sum of theirs. A cube
    // corner with normals (1,0,0), (0,1,0) and (0,0,1) sums to (1,1,1), length 1.732, so all three
    // vertices get about (0.577, 0.577, 0.577). Only exactly equal positions are merged.
    const size_t n = data.positions.size();
    order.resize(n);
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(i);
    // Orders by x, then y, then z. Equal positions must end up side by side, since the loop below
    // compares only neighbours in this order.
    auto less = [&](uint32_t a, uint32_t b) {
        const Vector3& p = data.positions[a];
        const Vector3& q = data.positions[b];
        if (p.x != q.x) return p.x < q.x;
        if (p.y != q.y) return p.y < q.y;
        return p.z < q.z;
    };
    std::sort(order.begin(), order.end(), less);
    out.resize(n);
    // Each pass takes one run [first, last) of equal positions and writes the result through
    // order, so out stays in the vertex order of the mesh.
    for (size_t first = 0; first < n;) {
        size_t last = first + 1;
        while (last < n && data.positions[order[last]] == data.positions[order[first]]) ++last;
        Vector3 sum(0.0f);
        for (size_t k = first; k < last; ++k) sum += data.normals[order[k]];
        // Normals that cancel out, as on the two sides of a flat sheet, give length 0. Each vertex
        // then keeps its own normal instead of a division by zero.
        const float len = glm::length(sum);
        for (size_t k = first; k < last; ++k) out[order[k]] = len > 0.0f ? sum / len : data.normals[order[k]];
        first = last;
    }
}

}  // namespace

// [SECTION] Start-up and shutdown ------------------------------------------

bool GlRenderer::Initialize(int width, int height) {
    // The version is encoded as major times ten plus minor, so 30 stands for 3.0, and 0 means that
    // no context is current. This has to come before the GL calls below, which need a context.
    if (const int version = ContextVersion(); version < 30) {
        Log::Error("Renderer: needs OpenGL ES 3.0, the current context offers {}",
                   version == 0 ? std::string("none") : std::to_string(version));
        return false;
    }
    // All five programs are attempted before the check, so a single start logs every one that
    // fails. One missing program is enough to refuse to start.
    auto toon = LinkProgram(GlShaders::MeshVertex, GlShaders::ToonFragment, "toon");
    auto unlit = LinkProgram(GlShaders::MeshVertex, GlShaders::UnlitFragment, "unlit");
    auto outline = LinkProgram(GlShaders::OutlineVertex, GlShaders::FlatFragment, "outline");
    auto shadow = LinkProgram(GlShaders::ShadowVertex, GlShaders::ShadowFragment, "shadow");
    auto colored = LinkProgram(GlShaders::ColoredVertex, GlShaders::ColoredFragment, "colored");
    if (!toon || !unlit || !outline || !shadow || !colored) return false;
    _toon = *toon;
    _unlit = *unlit;
    _outline = *outline;
    _shadow = *shadow;
    _colored = *colored;

    // Uploads one level without mipmaps. The filters must be set, because GL's default
    // minification filter expects mipmaps and would leave the texture incomplete. Four bytes per
    // pixel also keep each row a multiple of four, which suits the default unpack alignment.
    auto makeTexture = [](const Bitmap& img) {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.Width(), img.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     img.Pixels().data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return id;
    };
    _whiteTexture = makeTexture(Bitmap(1, 1, {255, 255, 255, 255}));
    Bitmap dot(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The centre of a 32 pixel image lies at 15.5, between pixels 15 and 16. Pixel (15,
            // 15) is 0.707 away, so d is 0.044, a is 0.956 and the stored alpha is 249. Corner (0,
            // 0) is 21.9 away, giving d = 1.37, which the clamp turns into alpha 0.
            const float d = glm::length(Vector2(x - 15.5f, y - 15.5f)) / 16.0f;
            const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            // The square root keeps the dot fuller towards its rim: halfway out, a is 0.5 but
            // alpha is 180 instead of 127. The colour stays white even where alpha is 0, so linear
            // filtering brings in no dark fringe.
            dot.SetPixel(x, y, {255, 255, 255, static_cast<uint8_t>(std::sqrt(a) * 255.0f)});
        }
    _dotTexture = makeTexture(dot);

    // Sets up an empty vertex array with its two buffers; vertex data is not uploaded here. Both
    // layouts use attributes 0 for position, 1 for uv and 2 for colour, and differ in the
    // position, which has two floats for ui and three otherwise.
    auto makeColoredVao = [](GLuint& vao, GLuint& vbo, GLuint& ibo, bool ui) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        glBindVertexArray(vao);
        // glVertexAttribPointer records the buffer bound at that moment, and the vertex array
        // records the index buffer. Both must therefore be bound after the vertex array and before
        // the attributes are described.
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        if (ui) {
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, position));
            glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, uv));
            // GL_TRUE scales the colour bytes to 0..1, so 255 reaches the shader as 1.0.
            glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), (void*)offsetof(UiVertex, color));
        } else {
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColoredVertex), (void*)offsetof(ColoredVertex, position));
            glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ColoredVertex), (void*)offsetof(ColoredVertex, uv));
            glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ColoredVertex), (void*)offsetof(ColoredVertex, color));
        }
        for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
        // Unbinding keeps a later index buffer binding from replacing the one stored in this
        // vertex array.
        glBindVertexArray(0);
    };
    makeColoredVao(_coloredVao, _coloredVbo, _coloredIbo, false);
    makeColoredVao(_uiVao, _uiVbo, _uiIbo, true);

    glFrontFace(GL_CW);  // the world is left-handed: outward faces wind clockwise on screen
    // This records the size and marks the screen targets stale. Their storage is allocated later,
    // in EnsureScreenTargets.
    SetScreenSize(width, height);
    // GL keeps an error flag until it is read, so this one check covers the GL calls made above
    // it.
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        Log::Error("Renderer: GL error 0x{:x} while starting", err);
        return false;
    }
    Log::Info("Renderer: {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

// The GL context must still be current here. GL ignores the name 0 in its delete calls, so objects
// that are made only on demand, such as the shadow map and the multisampled buffers, need no test.
GlRenderer::~GlRenderer() {
    for (GpuMesh& m : _meshes)
        if (m.alive) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
        }
    // A target's colour texture is an entry of _textures as well, so it is left to the loop that
    // follows and is not deleted here.
    for (GpuTarget& t : _targets)
        if (t.alive) {
            glDeleteFramebuffers(1, &t.fbo);
            glDeleteRenderbuffers(1, &t.depth);
        }
    for (GpuTexture& t : _textures)
        if (t.alive) glDeleteTextures(1, &t.id);
    for (Program* p : {&_toon, &_unlit, &_outline, &_shadow, &_colored}) glDeleteProgram(p->id);
    const GLuint textures[] = {_whiteTexture, _dotTexture, _screenColor, _shadowTexture};
    glDeleteTextures(4, textures);
    const GLuint renderbuffers[] = {_screenDepth, _msaaColor, _msaaDepth};
    glDeleteRenderbuffers(3, renderbuffers);
    const GLuint fbos[] = {_screenFbo, _msaaFbo, _shadowFbo};
    glDeleteFramebuffers(3, fbos);
    const GLuint buffers[] = {_coloredVbo, _coloredIbo, _uiVbo, _uiIbo};
    glDeleteBuffers(4, buffers);
    const GLuint vaos[] = {_coloredVao, _uiVao};
    glDeleteVertexArrays(2, vaos);
}

// [SECTION] Meshes, textures, render textures -----------------------------

void GlRenderer::FillMesh(GpuMesh& mesh, const MeshData& data) {
    // _smoothOrder and _smoothNormals are scratch shared by all meshes. Their contents hold only
    // until the next fill.
    SmoothNormals(data, _smoothOrder, _smoothNormals);
    mesh.staging.resize(data.positions.size());
    // normals and uvs are read with the index of positions, so they must be at least as long.
    // CreateMesh and UpdateMesh both run Validate before they come here.
    for (size_t i = 0; i < data.positions.size(); ++i)
        mesh.staging[i] = {data.positions[i], data.normals[i], data.uvs[i], _smoothNormals[i]};
    const GLenum usage = mesh.dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // The index buffer binding belongs to the bound vertex array. Without this line, binding
    // mesh.ibo below would change whichever vertex array happened to be bound.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    // A dynamic mesh reuses its storage while the data fits. With capacity 100, a fill of 80
    // vertices overwrites the first 80 and the capacity stays 100; a fill of 120 allocates anew
    // and raises it to 120. A static mesh gets storage of the exact size on each fill.
    if (mesh.staging.size() > mesh.vertexCapacity || !mesh.dynamic) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.staging.size() * sizeof(MeshVertex)),
                     mesh.staging.data(), usage);
        mesh.vertexCapacity = mesh.staging.size();
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(mesh.staging.size() * sizeof(MeshVertex)),
                        mesh.staging.data());
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
    // Indices have their own capacity, so a refill may reallocate one buffer and overwrite the
    // other in place. The buffer names don't change, and the vertex array stays valid either way.
    if (data.indices.size() > mesh.indexCapacity || !mesh.dynamic) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                     data.indices.data(), usage);
        mesh.indexCapacity = data.indices.size();
    } else {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                        data.indices.data());
    }
    // This is the length of the current data, not the capacity: after a smaller refill the buffer
    // still holds old indices behind it.
    mesh.indexCount = static_cast<GLsizei>(data.indices.size());
    mesh.bounds = data.ComputeBounds();
}

// Returns a handle whose id is the slot index plus one, so the first mesh gets 1 and 0 stays free
// for "none". Invalid data is logged and gives an empty handle.
MeshHandle GlRenderer::CreateMesh(const MeshData& data, bool dynamic) {
    // Counted before any check, so a rejected call raises the version as well.
    ++_contentVersion;
    const std::string problem = data.Validate();
    if (!problem.empty()) {
        Log::Error("Renderer: mesh not created: {}", problem);
        return {};
    }
    GpuMesh mesh;
    mesh.alive = true;
    mesh.dynamic = dynamic;
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glGenBuffers(1, &mesh.ibo);
    FillMesh(mesh, data);
    // FillMesh left no vertex array bound. Both buffers are bound again here so that this vertex
    // array records them along with the attribute layout.
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, position));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, normal));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, uv));
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, smoothNormal));
    for (GLuint i = 0; i < 4; ++i) glEnableVertexAttribArray(i);
    glBindVertexArray(0);
    // The first dead slot is reused before the list grows. Live meshes never move to another
    // index, which keeps their handles valid, while the id of a destroyed mesh can be handed out
    // again.
    for (size_t i = 0; i < _meshes.size(); ++i)
        if (!_meshes[i].alive) {
            _meshes[i] = std::move(mesh);
            return {static_cast<uint32_t>(i + 1)};
        }
    _meshes.push_back(std::move(mesh));
    return {static_cast<uint32_t>(_meshes.size())};
}

// Replaces the whole contents under the same handle. If the handle or the data is rejected, the
// mesh keeps what it had. Static meshes may be updated too, at the price of new storage each time.
bool GlRenderer::UpdateMesh(MeshHandle h, const MeshData& data) {
    ++_contentVersion;
    GpuMesh* mesh = FindMesh(h);
    if (!mesh) {
        Log::Error("Renderer: UpdateMesh on a mesh that no longer exists (id {})", h.id);
        return false;
    }
    const std::string problem = data.Validate();
    if (!problem.empty()) {
        Log::Error("Renderer: mesh {} not updated: {}", h.id, problem);
        return false;
    }
    FillMesh(*mesh, data);
    return true;
}

// The bounds are those computed at the last fill. A handle without a mesh gives default Bounds,
// with no log entry.
Bounds GlRenderer::MeshBounds(MeshHandle h) const {
    const GpuMesh* mesh = FindMesh(h);
    return mesh ? mesh->bounds : Bounds{};
}

// An unknown handle is ignored silently. Resetting the entry at the end, rather than erasing it,
// frees the slot for CreateMesh without shifting the indices behind other handles.
void GlRenderer::DestroyMesh(MeshHandle h) {
    ++_contentVersion;
    GpuMesh* mesh = FindMesh(h);
    if (!mesh) return;
    glDeleteVertexArrays(1, &mesh->vao);
    glDeleteBuffers(1, &mesh->vbo);
    glDeleteBuffers(1, &mesh->ibo);
    *mesh = GpuMesh{};
}

namespace {

// The bound texture's filtering, clamped at its edges.
void SetSampling(bool smooth) {
    // Neither choice uses mipmaps, which matches textures that only ever get level 0.
    const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

// Expects t.id to be generated already and gives it storage of the bitmap's size. The texture
// stays bound afterwards, and SetSampling relies on that.
void GlRenderer::UploadTexture(const GpuTexture& t, const Bitmap& pixels) {
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels.Width(), pixels.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.Pixels().data());
    SetSampling(t.smooth);
}

TextureHandle GlRenderer::CreateTexture(const std::string& name, const Bitmap& pixels, bool smooth) {
    ++_contentVersion;
    if (pixels.Empty()) {
        Log::Error("Renderer: texture \"{}\" not created: it has no pixels", name);
        return {};
    }
    GpuTexture t;
    t.alive = true;
    t.name = name;
    t.width = pixels.Width();
    t.height = pixels.Height();
    t.smooth = smooth;
    glGenTextures(1, &t.id);
    UploadTexture(t, pixels);
    return StoreTexture(std::move(t));
}

// Takes over the entry and places it in the first free slot, or at the end. As with meshes, the id
// is the index plus one.
TextureHandle GlRenderer::StoreTexture(GpuTexture&& t) {
    for (size_t i = 0; i < _textures.size(); ++i)
        if (!_textures[i].alive) {
            _textures[i] = std::move(t);
            return {static_cast<uint32_t>(i + 1)};
        }
    _textures.push_back(std::move(t));
    return {static_cast<uint32_t>(_textures.size())};
}

// Makes a texture that stores only coverage and starts fully transparent; UpdateAlphaTexture fills
// it in later. Sizes outside 1..8192 are refused, which limits the start buffer to 8192 * 8192 * 2
// bytes, or 128 MB.
TextureHandle GlRenderer::CreateAlphaTexture(const std::string& name, int width, int height, bool smooth) {
    ++_contentVersion;
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        Log::Error("Renderer: alpha texture \"{}\" of {}x{} pixels not created", name, width, height);
        return {};
    }
    GpuTexture t;
    t.alive = true;
    // This flag marks the two-byte format. UpdateAlphaTexture requires it and UpdateTexture
    // refuses it, because the upload format has to match the storage.
    t.whiteAlpha = true;
    t.name = name;
    t.width = width;
    t.height = height;
    t.smooth = smooth;
    glGenTextures(1, &t.id);
    // Sampled as (L, L, L, A): with L at 255 it reads as the white RGBA
    // texture would, in half the memory.
    std::vector<uint8_t> transparent(static_cast<size_t>(width) * static_cast<size_t>(height) * 2, 0);
    // Even bytes are luminance and odd bytes alpha, so alpha keeps its 0.
    for (size_t i = 0; i < transparent.size(); i += 2) transparent[i] = 255;
    glBindTexture(GL_TEXTURE_2D, t.id);
    // Rows are packed without padding. At width 3 a row takes 6 bytes, but the default alignment
    // of 4 would make GL step 8 and read skewed rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, width, height, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                 transparent.data());
    SetSampling(smooth);
    return StoreTexture(std::move(t));
}

// coverage holds one byte per pixel, width * height in all, row after row without gaps. The
// rectangle must lie wholly inside the texture; it is refused, not clipped.
bool GlRenderer::UpdateAlphaTexture(TextureHandle h, const uint8_t* coverage, int width, int height, int x, int y) {
    ++_contentVersion;
    GpuTexture* t = FindTexture(h);
    // A handle that is unknown or belongs to another kind of texture goes to the base class
    // implementation, whose result is returned.
    if (!t || !t->whiteAlpha) return Renderer::UpdateAlphaTexture(h, coverage, width, height, x, y);
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > t->width || y + height > t->height) {
        Log::Error("Renderer: alpha texture \"{}\" is {} x {}; {} x {} pixels at ({}, {}) not uploaded", t->name,
                   t->width, t->height, width, height, x, y);
        return false;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The scratch buffer is a member so that frequent updates can reuse its memory. Coverage {0,
    // 128} becomes {255, 0, 255, 128}.
    _alphaScratch.resize(count * 2);
    for (size_t i = 0; i < count; ++i) {
        _alphaScratch[2 * i] = 255;
        _alphaScratch[2 * i + 1] = coverage[i];
    }
    glBindTexture(GL_TEXTURE_2D, t->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, _alphaScratch.data());
    return true;
}

// Overwrites a rectangle with its corner at (x, y). A 16 pixel wide bitmap fits a 64 pixel wide
// texture up to x = 48; at 49 the whole upload is refused.
bool GlRenderer::UpdateTexture(TextureHandle h, const Bitmap& pixels, int x, int y) {
    ++_contentVersion;
    GpuTexture* t = FindTexture(h);
    // The colour texture of a render texture is refused here as well: its pixels come from
    // drawing.
    if (!t || t->ownedByTarget || t->whiteAlpha) {
        Log::Error("Renderer: UpdateTexture needs an RGBA 2D texture that exists (id {})", h.id);
        return false;
    }
    if (pixels.Empty() || x < 0 || y < 0 || x + pixels.Width() > t->width || y + pixels.Height() > t->height) {
        Log::Error("Renderer: texture \"{}\" is {} x {}; {} x {} pixels at ({}, {}) not uploaded", t->name, t->width,
                   t->height, pixels.Width(), pixels.Height(), x, y);
        return false;
    }
    // The storage stays, only the contents change.
    glBindTexture(GL_TEXTURE_2D, t->id);
    // The unpack alignment is global GL state, so each upload sets the value it needs instead of
    // counting on the last one.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, pixels.Width(), pixels.Height(), GL_RGBA, GL_UNSIGNED_BYTE,
                    pixels.Pixels().data());
    return true;
}

Vector2Int GlRenderer::TextureSize(TextureHandle h) const {
    const GpuTexture* t = FindTexture(h);
    return t ? Vector2Int{t->width, t->height} : Vector2Int{0, 0};
}

// Returns a reference into the stored entry, so copy the name if it must outlast later texture
// calls. The static empty string gives the reference something to point at when there is no such
// texture.
const std::string& GlRenderer::TextureName(TextureHandle h) const {
    static const std::string none;
    const GpuTexture* t = const_cast<GlRenderer*>(this)->FindTexture(h);
    return t ? t->name : none;
}

// The content version stays as it is, since a new name changes no pixels.
void GlRenderer::SetTextureName(TextureHandle h, const std::string& name) {
    if (GpuTexture* t = FindTexture(h)) t->name = name;
}

void GlRenderer::DestroyTexture(TextureHandle h) {
    ++_contentVersion;
    GpuTexture* t = FindTexture(h);
    // A colour texture owned by a render texture is left alone. Deleting it here would take the
    // attachment away from a framebuffer still in use; DestroyRenderTexture releases it.
    if (!t || t->ownedByTarget) return;
    glDeleteTextures(1, &t->id);
    *t = GpuTexture{};
}

// Builds a framebuffer with a colour texture that can be sampled and a depth buffer that cannot.
// The framebuffer binding is 0 on return, whatever it was before, so a caller in the middle of
// drawing has to bind its target again.
RenderTextureHandle GlRenderer::CreateRenderTexture(int width, int height, int depthBits) {
    ++_contentVersion;
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        Log::Error("Renderer: render texture of {}x{} pixels not created", width, height);
        return {};
    }
    GpuTarget target;
    target.alive = true;
    target.width = width;
    target.height = height;
    GpuTexture color;
    color.alive = true;
    // Keeps UpdateTexture and DestroyTexture away from this entry and leaves it out of the texture
    // count in LiveResources.
    color.ownedByTarget = true;
    color.name = "RenderTexture";
    color.width = width;
    color.height = height;
    glGenTextures(1, &color.id);
    glBindTexture(GL_TEXTURE_2D, color.id);
    // A null pointer allocates storage without filling it, so the contents are undefined until
    // something clears or draws it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The GL name is kept in a local because color is moved into the list next, while the
    // attachment and the failure path still need it.
    const GLuint colorId = color.id;
    _textures.push_back(std::move(color));
    target.color = {static_cast<uint32_t>(_textures.size())};
    glGenRenderbuffers(1, &target.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
    // There is always a depth buffer: 0 or 16 bits give a 16 bit one, and anything above 16, such
    // as 24 or 32, gives 24 bits.
    glRenderbufferStorage(GL_RENDERBUFFER, depthBits <= 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &target.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorId, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("Renderer: render texture of {}x{} is incomplete (0x{:x})", width, height, status);
        glDeleteFramebuffers(1, &target.fbo);
        glDeleteRenderbuffers(1, &target.depth);
        glDeleteTextures(1, &colorId);
        // The colour texture already has a slot by now, so the slot must be reset too, or the list
        // would hold a live entry whose GL texture is gone.
        _textures[target.color.id - 1] = GpuTexture{};
        return {};
    }
    for (size_t i = 0; i < _targets.size(); ++i)
        if (!_targets[i].alive) {
            _targets[i] = target;
            return {static_cast<uint32_t>(i + 1)};
        }
    _targets.push_back(target);
    return {static_cast<uint32_t>(_targets.size())};
}

Vector2Int GlRenderer::RenderTextureSize(RenderTextureHandle h) const {
    const GpuTarget* t = FindTarget(h);
    return t ? Vector2Int{t->width, t->height} : Vector2Int{0, 0};
}

void GlRenderer::DestroyRenderTexture(RenderTextureHandle h) {
    ++_contentVersion;
    GpuTarget* t = FindTarget(h);
    if (!t) return;
    glDeleteFramebuffers(1, &t->fbo);
    glDeleteRenderbuffers(1, &t->depth);
    // The colour texture goes together with its target, so handles obtained from
    // RenderTextureColor end here as well.
    if (GpuTexture* color = FindTexture(t->color)) {
        glDeleteTextures(1, &color->id);
        *color = GpuTexture{};
    }
    // Without this, the active target would keep naming a slot that the next render texture may
    // take.
    if (_activeTarget == h) _activeTarget = {};
    *t = GpuTarget{};
}

// Adds up the alive flags as 0 or 1. A render texture counts once, under renderTextures, because
// its colour texture is skipped.
RenderResourceCounts GlRenderer::LiveResources() const {
    RenderResourceCounts counts;
    for (const GpuMesh& m : _meshes) counts.meshes += m.alive;
    for (const GpuTexture& t : _textures) counts.textures += t.alive && !t.ownedByTarget;
    for (const GpuTarget& t : _targets) counts.renderTextures += t.alive;
    return counts;
}

// The handle works for lookups such as TextureId and TextureSize, but ownership stays with the
// render texture.
TextureHandle GlRenderer::RenderTextureColor(RenderTextureHandle h) {
    const GpuTarget* t = FindTarget(h);
    return t ? t->color : TextureHandle{};
}

GLuint GlRenderer::TextureId(TextureHandle h, GLuint fallback) {
    const GpuTexture* t = FindTexture(h);
    return t ? t->id : fallback;
}

// [SECTION] Targets --------------------------------------------------------

void GlRenderer::SetScreenSize(int width, int height) {
    ++_contentVersion;
    // A window can shrink to 0 by 0, for instance when minimized. GL cannot complete a framebuffer
    // of that size, so one pixel is the minimum.
    _screenSize = {std::max(width, 1), std::max(height, 1)};
    RebuildScreenTargets();
}

void GlRenderer::SetPipelineSettings(const RenderPipelineSettings& settings) {
    ++_contentVersion;
    _settings = settings;
    // The settings are stored in corrected form, so the code that reads _settings can rely on
    // these ranges. A render scale of 0, for example, becomes 0.05.
    _settings.msaaSamples = ValidMsaaSamples(settings.msaaSamples);
    _settings.renderScale = std::clamp(settings.renderScale, 0.05f, 1.0f);
    _settings.shadowMapResolution = std::clamp(settings.shadowMapResolution, 64, 8192);
    RebuildScreenTargets();
}

// Works out the wanted size and sample count and marks the targets stale if they differ. Nothing
// is allocated, so several changes in a row cost one reallocation, at the next
// EnsureScreenTargets.
void GlRenderer::RebuildScreenTargets() {
    // Rounding up keeps at least one pixel: a width of 1 at scale 0.05 gives 1, not 0. A width of
    // 1919 at scale 0.5 gives 960.
    const Vector2Int size{static_cast<int>(std::ceil(_screenSize.x * _settings.renderScale)),
                          static_cast<int>(std::ceil(_screenSize.y * _settings.renderScale))};
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // The request is capped by what the driver offers: 8 samples on a driver with a maximum of 4
    // become 4.
    const int samples = std::min(_settings.msaaSamples, std::max(maxSamples, 1));
    // The test of _screenFbo makes the first call mark the targets stale even if the size happens
    // to match.
    if (size == _renderSize && samples == _msaaSamples && _screenFbo) return;
    _renderSize = size;
    _msaaSamples = samples;
    _screenTargetsStale = true;
}

// Has to run before the screen framebuffers are used, as it is the step that brings their storage
// up to date. It returns at once when nothing changed, so calling it every frame is cheap.
void GlRenderer::EnsureScreenTargets() {
    if (!_screenTargetsStale && _screenFbo) return;
    _screenTargetsStale = false;
    const Vector2Int size = _renderSize;
    const int samples = _msaaSamples;

    // The single-sampled objects are generated once. A resize only gives the same names new
    // storage.
    if (!_screenFbo) {
        glGenFramebuffers(1, &_screenFbo);
        glGenTextures(1, &_screenColor);
        glGenRenderbuffers(1, &_screenDepth);
    }
    glBindTexture(GL_TEXTURE_2D, _screenColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindRenderbuffer(GL_RENDERBUFFER, _screenDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, _screenFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _screenColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _screenDepth);

    // The multisampled twin is deleted and rebuilt on each change, as it may no longer be wanted.
    // Zeroing the names marks it as absent.
    if (_msaaFbo) {
        const GLuint rbs[] = {_msaaColor, _msaaDepth};
        glDeleteRenderbuffers(2, rbs);
        glDeleteFramebuffers(1, &_msaaFbo);
        _msaaFbo = _msaaColor = _msaaDepth = 0;
    }
    if (samples > 1) {
        glGenFramebuffers(1, &_msaaFbo);
        glGenRenderbuffers(1, &_msaaColor);
        glGenRenderbuffers(1, &_msaaDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, _msaaColor);
        // Size and colour format equal those of the screen texture. OpenGL ES 3.0 demands that
        // when a multisampled buffer is resolved into another one with a blit.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
        glBindRenderbuffer(GL_RENDERBUFFER, _msaaDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x, size.y);
        glBindFramebuffer(GL_FRAMEBUFFER, _msaaFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _msaaColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _msaaDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Warning("Renderer: {}x MSAA unavailable at {}x{}, drawing without it", samples, size.x, size.y);
            glDeleteFramebuffers(1, &_msaaFbo);
            _msaaFbo = 0;
            _msaaSamples = 1;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Creates the shadow map on first use and gives it new storage when the resolution setting
// changes. Otherwise it returns without touching GL state.
void GlRenderer::EnsureShadowMap() {
    if (_shadowResolution == _settings.shadowMapResolution && _shadowFbo) return;
    _shadowResolution = _settings.shadowMapResolution;
    if (!_shadowFbo) {
        glGenFramebuffers(1, &_shadowFbo);
        glGenTextures(1, &_shadowTexture);
    }
    glBindTexture(GL_TEXTURE_2D, _shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, _shadowResolution, _shadowResolution, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling compares a reference depth with the stored one and returns the result, 1 where the
    // reference is less or equal. With linear filtering the driver may blend neighbouring results,
    // which softens edges. In OpenGL ES 3.0 a depth texture needs this mode to be filtered
    // linearly at all.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadowTexture, 0);
    // The framebuffer has depth only, so colour output and reading are switched off. This is
    // stored in the framebuffer object and must be set while it is bound.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace Gl

// The GL context must be current on the calling thread. If Initialize fails, the renderer is
// destroyed on return and the caller gets nullptr; the reason is in the log.
std::unique_ptr<Renderer> Renderer::Create(int screenWidth, int screenHeight) {
    auto r = std::make_unique<Gl::GlRenderer>();
    if (!r->Initialize(screenWidth, screenHeight)) return nullptr;
    return r;
}

}  // namespace Engine
