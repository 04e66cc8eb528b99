/*
 * Keeps one Dear ImGui context and translates both ways: engine input goes in with y flipped, and
 * ImGui's draw lists come out as one UiDrawList with y up. BeginFrame must come before EndFrame,
 * and it stores the screen height that HandleEvent and EndFrame need for the flip. ImGui's current
 * context is global, so those three make this host's context current and leave it so, while
 * SetRenderer restores the one it found. The font pixels are kept here so that the atlas texture
 * can be made again on another renderer.
 */
#include "engine/ui/ImGuiHost.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>

namespace Engine {

ImGuiHost::ImGuiHost(const std::shared_ptr<Renderer>& renderer) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    _context = ImGui::CreateContext();
    ImGui::SetCurrentContext(_context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written next to the game
    io.LogFilename = nullptr;
    io.FontGlobalScale = 2.0f;  // phone pixels are small
    ImGui::StyleColorsDark();
    ImGui::GetStyle().ScaleAllSizes(2.0f);

    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    // Rows go in as they come: ImGui's v = 0 is its first row, as the GL t = 0 is.
    _fontPixels = Bitmap(w, h);
    std::memcpy(_fontPixels.Pixels().data(), pixels, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // Must follow the copy above, since the texture is created from _fontPixels.
    SetRenderer(renderer);
    ImGui::SetCurrentContext(previous ? previous : _context);
}

void ImGuiHost::SetRenderer(const std::shared_ptr<Renderer>& renderer) {
    // Runs before _renderer is replaced, because the handle belongs to the old renderer. If that
    // one has expired, there is nothing to destroy it with and the handle is just overwritten.
    if (auto old = _renderer.lock(); old && _fontTexture) old->DestroyTexture(_fontTexture);
    _renderer = renderer;
    _fontTexture = renderer ? renderer->CreateTexture("ImGuiFont", _fontPixels, true) : TextureHandle{};
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(_context);
    // The texture's id passes through ImGui as an opaque value; EndFrame casts it back from each
    // command's TextureId.
    ImGui::GetIO().Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(_fontTexture.id)));
    ImGui::SetCurrentContext(previous);
}

ImGuiHost::~ImGuiHost() {
    if (auto renderer = _renderer.lock(); renderer && _fontTexture) renderer->DestroyTexture(_fontTexture);
    // ImGui's global pointer must not go on naming a context that is about to be freed; another
    // host's context stays current.
    if (ImGui::GetCurrentContext() == _context) ImGui::SetCurrentContext(nullptr);
    ImGui::DestroyContext(_context);
}

bool ImGuiHost::HandleEvent(const InputEvent& event) {
    ImGui::SetCurrentContext(_context);
    ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
        case InputEventType::PointerDown:
        case InputEventType::PointerMove:
        case InputEventType::PointerUp:
            // ImGui counts y down from the top: on a screen 1080 high, an event at y 1000 becomes
            // 80. The height is the one from the last BeginFrame.
            io.MousePos = {event.position.x, static_cast<float>(_screenSize.y) - event.position.y};
            io.MouseDown[0] = event.pressed;
            // ImGui works this flag out in NewFrame, so the answer reflects the last frame begun,
            // not the position just stored.
            return io.WantCaptureMouse;
        case InputEventType::KeyDown:
            if (event.key > 31 && event.key < 127) io.AddInputCharacter(static_cast<unsigned>(event.key));
            return io.WantCaptureKeyboard;
        default: return false;
    }
}

void ImGuiHost::BeginFrame(Vector2Int screenSize, float deltaSeconds) {
    ImGui::SetCurrentContext(_context);
    _screenSize = {std::max(screenSize.x, 1), std::max(screenSize.y, 1)};
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {static_cast<float>(_screenSize.x), static_cast<float>(_screenSize.y)};
    // ImGui requires a positive time step, so a zero delta, as in a first frame, counts as 1/60 s.
    io.DeltaTime = deltaSeconds > 0.0f ? deltaSeconds : 1.0f / 60.0f;
    ImGui::NewFrame();
}

const UiDrawList& ImGuiHost::EndFrame() {
    ImGui::SetCurrentContext(_context);
    ImGui::Render();
    _drawList.Clear();
    const ImDrawData* data = ImGui::GetDrawData();
    const float height = static_cast<float>(_screenSize.y);
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    for (int n = 0; data && n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        vertices.resize(static_cast<size_t>(list->VtxBuffer.Size));
        for (int i = 0; i < list->VtxBuffer.Size; ++i) {
            const ImDrawVert& v = list->VtxBuffer[i];
            // ImGui packs red in the lowest byte.
            const Rgba8 c{static_cast<uint8_t>(v.col), static_cast<uint8_t>(v.col >> 8),
                          static_cast<uint8_t>(v.col >> 16), static_cast<uint8_t>(v.col >> 24)};
            vertices[static_cast<size_t>(i)] = {{v.pos.x, height - v.pos.y}, {v.uv.x, v.uv.y}, c};
        }
        const uint32_t base = _drawList.AddVertices(vertices.data(), vertices.size());
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback || cmd.ElemCount == 0) continue;
            // ClipRect holds left, top, right, bottom with y down. At height 100, (10, 20, 60, 50)
            // becomes x 10, y 50, width 50, height 30.
            const Rect clip{cmd.ClipRect.x, height - cmd.ClipRect.w, cmd.ClipRect.z - cmd.ClipRect.x,
                            cmd.ClipRect.w - cmd.ClipRect.y};
            _drawList.SetState({static_cast<uint32_t>(reinterpret_cast<uintptr_t>(cmd.TextureId))}, clip);
            indices.resize(cmd.ElemCount);
            // Indices count from the command's VtxOffset within this list; base then places the
            // list among those already added.
            for (unsigned i = 0; i < cmd.ElemCount; ++i)
                indices[i] = list->IdxBuffer[static_cast<int>(cmd.IdxOffset + i)] + cmd.VtxOffset;
            _drawList.AddIndices(indices.data(), indices.size(), base);
        }
    }
    return _drawList;
}

}  // namespace Engine
