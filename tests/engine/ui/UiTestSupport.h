/*
 * Lets UI code run in tests with no GPU: texture pixels live in a map keyed by handle id, while
 * meshes, render targets and drawing are stubs. The fixture's helpers build canvases and child
 * elements, after which a test either rebuilds the UI directly or steps the runtime by a frame.
 * The recorders append to a log that the test owns, so several of them sharing one log show the
 * order of events across objects.
 */
#pragma once
// Shared pieces of the UI tests: a renderer that keeps textures in memory
// (fonts need one, no GL involved), a fixture with a runtime and a screen,
// and a component that records the pointer events it receives.

#include "engine/core/Registration.h"
#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace UiTest {

using namespace Engine;
using namespace Engine::UI;

class MemoryRenderer final : public Renderer {
public:
    void SetScreenSize(int w, int h) override { _screen = {w, h}; }
    Vector2Int ScreenSize() const override { return _screen; }
    Vector2Int RenderSize() const override { return _screen; }
    void SetPipelineSettings(const RenderPipelineSettings& s) override { _settings = s; }
    const RenderPipelineSettings& PipelineSettings() const override { return _settings; }
    // Meshes are not stored: each call returns the same default handle, so a test cannot tell two
    // meshes apart by it.
    MeshHandle CreateMesh(const MeshData&, bool) override { return {}; }
    bool UpdateMesh(MeshHandle, const MeshData&) override { return false; }
    Bounds MeshBounds(MeshHandle) const override { return {}; }
    void DestroyMesh(MeshHandle) override {}
    TextureHandle CreateTexture(const std::string& name, const Engine::Bitmap& pixels, bool) override {
        // Ids count up from 1 and a destroyed texture's id is not handed out again, so a stale
        // handle misses the map instead of reaching a newer texture.
        const uint32_t id = ++_lastId;
        _textures[id] = {name, pixels};
        return TextureHandle{id};
    }
    bool UpdateTexture(TextureHandle t, const Engine::Bitmap& pixels, int x, int y) override {
        auto it = _textures.find(t.id);
        if (it == _textures.end()) return false;
        // Copies the whole source bitmap to offset (x, y) of the stored one; the rest of the
        // stored pixels stay as they were, and its size does not change.
        it->second.pixels.Blit(pixels, 0, 0, pixels.Width(), pixels.Height(), x, y);
        return true;
    }
    Vector2Int TextureSize(TextureHandle t) const override {
        auto it = _textures.find(t.id);
        return it == _textures.end() ? Vector2Int{0, 0} : Vector2Int{it->second.pixels.Width(), it->second.pixels.Height()};
    }
    // Throws std::out_of_range for an unknown handle, where TextureSize answers {0, 0}. The
    // reference holds until that texture is destroyed, since map entries do not move when others
    // come or go.
    const std::string& TextureName(TextureHandle t) const override { return _textures.at(t.id).name; }
    void SetTextureName(TextureHandle t, const std::string& name) override { _textures[t.id].name = name; }
    void DestroyTexture(TextureHandle t) override { _textures.erase(t.id); }
    RenderTextureHandle CreateRenderTexture(int, int, int) override { return {}; }
    Vector2Int RenderTextureSize(RenderTextureHandle) const override { return {}; }
    void DestroyRenderTexture(RenderTextureHandle) override {}
    TextureHandle RenderTextureColor(RenderTextureHandle) override { return {}; }
    void SetActiveTarget(RenderTextureHandle) override {}
    RenderTextureHandle ActiveTarget() const override { return {}; }
    // Reports failure and leaves the output bitmap untouched, as nothing is ever drawn to read
    // back.
    bool ReadPixels(const Rect&, Engine::Bitmap&, int, int) override { return false; }
    Engine::Bitmap ReadTarget(RenderTextureHandle) override { return {}; }
    void Render(const RenderFrame&) override {}
    void Present(int, int) override {}
    void Finish() override {}
    const RenderStats& LastStats() const override { return _stats; }

private:
    struct Texture {
        std::string name;
        Engine::Bitmap pixels;
    };
    Vector2Int _screen{1080, 1920};
    RenderPipelineSettings _settings;
    // Render does not write here, so LastStats gives the default values however many frames have
    // run.
    RenderStats _stats;
    std::map<uint32_t, Texture> _textures;
    uint32_t _lastId = 0;
};

// A runtime with a screen, and helpers to build UI under one canvas.
struct UiFixture : ::testing::Test {
    // GoogleTest builds a new fixture for each test, so each one starts with its own runtime.
    Runtime runtime;

    // Changes the UiSystem's size only; a MemoryRenderer keeps a separate size, 1080 by 1920 until
    // its own SetScreenSize is called.
    void SetScreen(float w, float h) { UiSystem::Current().SetScreenSize({w, h}); }

    Canvas& MakeCanvas(const char* name = "Canvas", int sortingOrder = 0) {
        // The fixture keeps no pointer to the object and does not delete it; the test reaches it
        // through the returned canvas, whose transform serves as the parent for MakeRect and
        // MakeImage.
        auto* go = new GameObject(name);
        Canvas& canvas = go->AddComponent<Canvas>();
        canvas.SetSortingOrder(sortingOrder);
        return canvas;
    }

    // A child element with a RectTransform; anchors at the centre unless given.
    RectTransform& MakeRect(Transform& parent, const char* name, Vector2 size, Vector2 position = {0, 0}) {
        auto* go = new GameObject(name, &parent);
        RectTransform& r = go->AddComponent<RectTransform>();
        r.SetSizeDelta(size);
        r.SetAnchoredPosition(position);
        return r;
    }

    Engine::UI::Image& MakeImage(Transform& parent, const char* name, Vector2 size, Vector2 position = {0, 0}) {
        RectTransform& r = MakeRect(parent, name, size, position);
        // The image joins the object that already has the RectTransform, so the test can still
        // move or resize it through that object.
        return r.GetGameObject().AddComponent<Engine::UI::Image>();
    }

    // Layout and draw lists as the render step makes them.
    void Render() { UiSystem::Current().Rebuild(); }
};

// Records every pointer event it takes, as "Name:Kind" lines.
class PointerRecorder : public Component,
                        public IPointerEnterHandler,
                        public IPointerExitHandler,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler,
                        public IBeginDragHandler,
                        public IDragHandler,
                        public IEndDragHandler {
    TANGLET_COMPONENT(PointerRecorder)
public:
    // Not owned, and must outlive the events sent here. When null, only the received list is
    // filled.
    std::vector<std::string>* log = nullptr;
    // Copies taken during each call, so a test can inspect an event after the dispatcher has
    // changed or dropped its own.
    std::vector<PointerEventData> received;

    void OnPointerEnter(PointerEventData& d) override { Add("Enter", d); }
    void OnPointerExit(PointerEventData& d) override { Add("Exit", d); }
    void OnPointerDown(PointerEventData& d) override { Add("Down", d); }
    void OnPointerUp(PointerEventData& d) override { Add("Up", d); }
    void OnPointerClick(PointerEventData& d) override { Add("Click", d); }
    void OnBeginDrag(PointerEventData& d) override { Add("BeginDrag", d); }
    void OnDrag(PointerEventData& d) override { Add("Drag", d); }
    void OnEndDrag(PointerEventData& d) override { Add("EndDrag", d); }

private:
    void Add(const char* kind, const PointerEventData& d) {
        received.push_back(d);
        // A press on an object named "Pad" adds "Pad:Down"; the name is read at the time of the
        // event, so a later rename does not alter earlier lines.
        if (log) log->push_back(GetGameObject().Name() + ":" + kind);
    }
};

// Takes presses and clicks but no drags.
class ClickRecorder : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
    TANGLET_COMPONENT(ClickRecorder)
public:
    std::vector<std::string>* log = nullptr;
    void OnPointerDown(PointerEventData&) override { Add("Down"); }
    void OnPointerUp(PointerEventData&) override { Add("Up"); }
    void OnPointerClick(PointerEventData&) override { Add("Click"); }

private:
    void Add(const char* kind) {
        // No event copies are kept here, so with a null log nothing at all is recorded.
        if (log) log->push_back(GetGameObject().Name() + ":" + kind);
    }
};

}  // namespace UiTest
