// Render assets read from files: materials, pipeline settings, PNG textures.

#include "engine/core/Log.h"
#include "engine/core/ResourceCache.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/RenderPipelineAsset.h"
#include "engine/render/Texture2D.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Engine {
namespace {

// Each test works in a folder of its own that serves as the asset root. A test writes files there
// with Write, then loads them through Resources by a path relative to the root and without the
// extension.
class RenderAssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so two tests of this fixture never share files or
        // leftovers.
        root = std::filesystem::temp_directory_path() /
               ("tanglet-render-assets-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // This creates the root as well as the subfolder. It has to come before any Write, because
        // an ofstream does not create folders and would write nothing.
        std::filesystem::create_directories(root / "Materials");
        runtime.Assets().SetRoot(root);
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    void Write(const std::string& relative, const std::string& text) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the text is on disk before a test loads it.
        std::ofstream(root / relative) << text;
    }

    Runtime runtime;
    std::filesystem::path root;
};

TEST_F(RenderAssetTest, MaterialReadsShaderColourTextureAndPasses) {
    // Width and height differ so that swapping them would show. Just one corner is red, so a
    // picture read upside down would give green at (0, 0).
    Bitmap png(2, 3, {10, 200, 30, 255});
    png.SetPixel(0, 0, {255, 0, 0, 255});  // bottom-left
    ASSERT_TRUE(png.WritePng((root / "Materials" / "Dot.png").string()));
    Write("Materials/Pink.json", R"({"type": "Material", "shader": "UnlitTransparent", "color": [1, 0.5, 0.6, 0.8],
        "texture": "Materials/Dot", "passes": {"SHADOWCASTER": false}})");

    auto m = Resources::Load<Material>("Materials/Pink");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Shader(), ShaderKind::UnlitTransparent);
    EXPECT_EQ(m->GetColor(), (Color{1, 0.5f, 0.6f, 0.8f}));
    // A pass set to false in the file is off, while one the file leaves out, such as OUTLINE,
    // stays on.
    EXPECT_FALSE(m->GetShaderPassEnabled("SHADOWCASTER"));
    EXPECT_TRUE(m->GetShaderPassEnabled("OUTLINE"));
    ASSERT_NE(m->MainTexture(), nullptr);
    EXPECT_EQ(m->MainTexture()->Width(), 2);
    EXPECT_EQ(m->MainTexture()->Height(), 3);
    EXPECT_EQ(m->MainTexture()->Name(), "Dot");
    EXPECT_EQ(ToRgba8(m->MainTexture()->GetPixel(0, 0)), (Rgba8{255, 0, 0, 255})) << "rows kept bottom-up";

    // A copied material points at the same texture object and carries the pass switches over.
    const Material copy(*m);
    EXPECT_EQ(copy.MainTexture(), m->MainTexture());
    EXPECT_FALSE(copy.GetShaderPassEnabled("SHADOWCASTER"));
}

TEST_F(RenderAssetTest, BadFilesNameTheFileAndThePlace) {
    struct Case {
        const char* name;
        const char* text;
        const char* fragment;
    };
    // The JSON parses in each case but holds one unusable value: a shader name that does not
    // exist, a number where a pass wants a boolean, and a path with no texture behind it. The
    // fragment is what the error must contain besides the file name.
    const Case cases[] = {
        {"BadShader", R"({"type": "Material", "shader": "Glossy"})", "/shader"},
        {"BadPass", R"({"type": "Material", "passes": {"SHADOWCASTER": 3}})", "/passes/SHADOWCASTER"},
        {"MissingTexture", R"({"type": "Material", "texture": "Materials/Nothing"})", "Materials/Nothing"},
    };
    for (const Case& c : cases) {
        Write(std::string("Materials/") + c.name + ".json", c.text);
        // A new capture per case keeps one case's messages from satisfying the checks of the next.
        LogCapture log;
        EXPECT_EQ(Resources::Load<Material>(std::string("Materials/") + c.name), nullptr) << c.name;
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string(c.name) + ".json")) << c.name;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.fragment)) << c.name;
    }
    Write("Materials/Broken.png", "not a png");
    LogCapture log;
    EXPECT_EQ(Resources::Load<Texture2D>("Materials/Broken"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Broken.png"));
}

// Decoded ahead on a worker or when first loaded, a texture reads the same
// pixels the right way up, and a broken file still fails with its name.
TEST_F(RenderAssetTest, PrefetchedTexturesLoadLikeOthers) {
    Bitmap png(3, 2, {0, 0, 255, 255});
    // The marked pixels are in opposite corners, so a flip in either direction puts blue or the
    // wrong colour where red and green are expected.
    png.SetPixel(0, 0, {255, 0, 0, 255});  // bottom-left
    png.SetPixel(2, 1, {0, 255, 0, 255});  // top-right
    // The two passes below use different files. A texture already loaded as Plain therefore cannot
    // stand in for the prefetched Ahead.
    for (const char* name : {"Plain", "Ahead"}) {
        ASSERT_TRUE(png.WritePng((root / "Materials" / (std::string(name) + ".png")).string()));
        Write(std::string("Materials/Broken") + name + ".png", "not a png");
    }
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "prefetched" : "loaded");
        const std::string name = ahead ? "Ahead" : "Plain";
        if (ahead) {
            Texture2D::Prefetch("Materials/" + name);
            Texture2D::Prefetch("Materials/" + name);  // a second call changes nothing
            Texture2D::Prefetch("Materials/Broken" + name);
            Texture2D::Prefetch("Materials/Missing");  // no file: nothing to do
        }
        auto texture = Resources::Load<Texture2D>("Materials/" + name);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->Width(), 3);
        EXPECT_EQ(texture->Height(), 2);
        EXPECT_EQ(texture->GetPixel(0, 0), Color(1, 0, 0, 1));
        EXPECT_EQ(texture->GetPixel(2, 1), Color(0, 1, 0, 1));
        EXPECT_EQ(texture->GetPixel(1, 0), Color(0, 0, 1, 1));
        // The capture starts after the prefetch calls and the good load, so the error has to be
        // reported by the time Load returns null, not just while prefetching.
        LogCapture log;
        EXPECT_EQ(Resources::Load<Texture2D>("Materials/Broken" + name), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Broken" + name + ".png"));
    }
}

TEST_F(RenderAssetTest, PipelineAssetsLoadAsData) {
    Write("Materials/High.json", R"({"type": "RenderPipelineAsset", "shadowResolution": 4096, "msaa": 4, "renderScale": 1})");
    auto a = Resources::Load<RenderPipelineAsset>("Materials/High");
    ASSERT_NE(a, nullptr);
    // The file's shadowResolution is read back through the asset itself, and its msaa through the
    // settings the asset produces.
    EXPECT_EQ(a->MainLightShadowmapResolution(), 4096);
    EXPECT_EQ(a->ToSettings().msaaSamples, 4);
}

}  // namespace
}  // namespace Engine
