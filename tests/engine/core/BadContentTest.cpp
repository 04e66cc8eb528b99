// Content files as a careless designer or an attacker might leave them: each
// load fails with a message naming the file and the place, and nothing crashes.

#include "AssetFiles.h"
#include "TestComponents.h"

#include "engine/core/Log.h"
#include "engine/core/ResourceCache.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

using namespace Engine;
using namespace EngineTest;

namespace {

std::string Nested(const std::string& open, const std::string& inner, const std::string& close, int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// A template whose root has `depth` objects below it, one inside the other.
std::string ChainOfChildren(int depth) {
    return R"({"root": )" + Nested(R"({"name": "n", "children": [)", R"({"name": "leaf"})", "]}", depth) + "}";
}

struct BadFile {
    const char* name;
    std::string relative;  // under the assets root
    std::string content;
    std::function<bool()> load;        // true when the load (wrongly) succeeded
    std::vector<std::string> message;  // fragments of the logged error
};

void PrintTo(const BadFile& c, std::ostream* out) { *out << c.name; }

bool LoadsTemplate(const char* path) { return Resources::Load<Template>(path) != nullptr; }

const std::string kLongPart(300, 'x');

class BadContentTest : public ::testing::TestWithParam<BadFile> {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        runtime.Assets().SetRoot(files.Root());
        files.Write("Data/Settings.json", R"({"type": "Settings", "level": 4})");
    }
    void TearDown() override { Log::SetEcho(true); }
    Runtime runtime;
    AssetFiles files;
};

TEST_P(BadContentTest, FailsWithTheFileAndThePlace) {
    const BadFile& c = GetParam();
    if (!c.relative.empty()) files.Write(c.relative, c.content);
    LogCapture log;
    EXPECT_FALSE(c.load());
    for (const std::string& fragment : c.message)
        EXPECT_TRUE(log.Contains(LogLevel::Error, fragment))
            << "missing \"" << fragment << "\" in: " << (log.Entries().empty() ? "" : log.Entries().back().text);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadContentTest,
    ::testing::Values(
        BadFile{"NumberBeyondDouble", "Templates/Big.json",
                R"({"root": {"name": "R", "position": [0, 1e400, 0]}})", [] { return LoadsTemplate("Templates/Big"); },
                {"Big.json", "line 1, column 40", "outside the range of a double"}},
        BadFile{"NestingBeyondTheParser", "Templates/Deep.json", ChainOfChildren(30000),
                [] { return LoadsTemplate("Templates/Deep"); }, {"Deep.json", "nest deeper than"}},
        BadFile{"ObjectsNestedTooDeep", "Templates/Tall.json", ChainOfChildren(110),
                [] { return LoadsTemplate("Templates/Tall"); }, {"Tall.json", "objects nest deeper than 100"}},
        BadFile{"DeepArrayWhereAnIdBelongs", "Templates/Id.json",
                R"({"root": {"name": "R", "id": )" + Nested("[", "1", "]", 250) + "}}",
                [] { return LoadsTemplate("Templates/Id"); }, {"Id.json", "/root/id", "expected a positive integer id"}},
        BadFile{"AssetPathPartTooLong", "Templates/Long.json",
                R"({"root": {"name": "R", "components": [{"type": "AssetHolder", "settings": "Data/)" + kLongPart + R"("}]}})",
                [] { return LoadsTemplate("Templates/Long"); },
                {"Long.json", "/root/components/0/settings", "longer than 200 bytes"}},
        BadFile{"AssetPathOutsideTheRoot", "Templates/Out.json",
                R"({"root": {"name": "R", "components": [{"type": "AssetHolder", "settings": "../Data/Settings"}]}})",
                [] { return LoadsTemplate("Templates/Out"); }, {"Out.json", "/root/components/0/settings", "leaves the assets folder"}},
        BadFile{"LoadByLongPath", "", "", [] { return Resources::Load<Settings>("Data/" + kLongPart) != nullptr; },
                {"longer than 200 bytes"}},
        BadFile{"LoadByAbsolutePath", "", "", [] { return Resources::Load<Settings>("/etc/passwd") != nullptr; },
                {"absolute"}},
        BadFile{"SceneOutsideTheRoot", "Outside.json", R"({"objects": []})",
                [] { return SceneManager::LoadScene("../Outside") != nullptr; }, {"leaves the assets folder"}},
        BadFile{"SceneNamedByALongPath", "", "", [] { return SceneManager::LoadScene(kLongPart) != nullptr; },
                {"longer than 200 bytes"}},
        BadFile{"DataAssetBeyondDouble", "Data/Huge.json", R"({"type": "Settings", "level": -1e999})",
                [] { return Resources::Load<Settings>("Data/Huge") != nullptr; }, {"Huge.json", "outside the range of a double"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BadContentFiles, ANamedPipeInTheAssetsFailsAtOnce) {
    Log::SetEcho(false);
    Runtime runtime;
    AssetFiles files;
    runtime.Assets().SetRoot(files.Root());
    std::filesystem::create_directories(files.Root() / "Data");
    ASSERT_EQ(mkfifo((files.Root() / "Data/Pipe.json").c_str(), 0644), 0);
    LogCapture log;
    EXPECT_EQ(Resources::Load<Settings>("Data/Pipe"), nullptr);  // would block forever if opened for reading
    EXPECT_EQ(SceneManager::LoadScene("../Data/Pipe"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Pipe.json: is a named pipe"));
    Log::SetEcho(true);
}

}  // namespace
