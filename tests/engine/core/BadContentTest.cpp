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

// Repeats open and close depth times around inner, so the result stays balanced at any depth;
// depth 2 with "[", "1" and "]" gives [[1]].
std::string Nested(const std::string& open, const std::string& inner, const std::string& close, int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// A template whose root has `depth` objects below it, one inside the other.
std::string ChainOfChildren(int depth) {
    // Each level adds two JSON nestings, an object and its children array. A depth of 110 thus
    // nests 222 deep in the text but has only 110 objects below the root, which lets a case reach
    // the object limit without meeting the parser's own.
    return R"({"root": )" + Nested(R"({"name": "n", "children": [)", R"({"name": "leaf"})", "]}", depth) + "}";
}

struct BadFile {
    // Also becomes part of the test name, so it must be unique and made of letters, digits and
    // underscores only.
    const char* name;
    // Left empty when the case needs no file because the path itself is what gets refused.
    std::string relative;  // under the assets root
    std::string content;
    std::function<bool()> load;        // true when the load (wrongly) succeeded
    // Each fragment is looked up on its own, so all must be logged as errors but need not share
    // one entry.
    std::vector<std::string> message;  // fragments of the logged error
};

// GoogleTest finds this by argument type and uses it to print the parameter; it has to stay in the
// same namespace as the struct.
void PrintTo(const BadFile& c, std::ostream* out) { *out << c.name; }

bool LoadsTemplate(const char* path) { return Resources::Load<Template>(path) != nullptr; }

// Longer by itself than the 200 bytes allowed for one part of a path. At namespace scope, the
// loaders in the table can use it without capturing anything.
const std::string kLongPart(300, 'x');

// Gives each case a fresh runtime whose assets root is a temporary folder holding one valid
// Settings asset.
class ContentFixture : public ::testing::Test {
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

// WithParamInterface adds GetParam to a fixture that already derives from Test; TestWithParam
// would bring in a second Test base.
class BadContentTest : public ContentFixture, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadContentTest, FailsWithTheFileAndThePlace) {
    const BadFile& c = GetParam();
    if (!c.relative.empty()) files.Write(c.relative, c.content);
    // Started after the file is written and just before the load, so the entries come from the
    // load itself.
    LogCapture log;
    EXPECT_FALSE(c.load());
    for (const std::string& fragment : c.message)
        EXPECT_TRUE(log.Contains(LogLevel::Error, fragment))
            << "missing \"" << fragment << "\" in: " << (log.Entries().empty() ? "" : log.Entries().back().text);
}

// Columns count from 1. In NumberBeyondDouble, 1e400 starts at column 40; in NulAfterAWholeAsset
// the valid object fills 32 columns and the NUL is the 33rd. The NUL is added as a character
// because a literal would be cut off there. 4294967297 is 2^32 + 1 and would wrap to a
// harmless-looking 1 in a 32-bit field. The 250 nested arrays must get past the parser, so that
// the complaint is about the id and not the depth.
INSTANTIATE_TEST_SUITE_P(
    Files, BadContentTest,
    ::testing::Values(
        BadFile{"NumberBeyondDouble", "Templates/Big.json", R"({"root": {"name": "R", "position": [0, 1e400, 0]}})", [] { return LoadsTemplate("Templates/Big"); }, {"Big.json", "line 1, column 40", "outside the range of a double"}},
        BadFile{"NestingBeyondTheParser", "Templates/Deep.json", ChainOfChildren(30000), [] { return LoadsTemplate("Templates/Deep"); }, {"Deep.json", "nest deeper than"}},
        BadFile{"ObjectsNestedTooDeep", "Templates/Tall.json", ChainOfChildren(110), [] { return LoadsTemplate("Templates/Tall"); }, {"Tall.json", "objects nest deeper than 100"}},
        BadFile{"DeepArrayWhereAnIdBelongs", "Templates/Id.json", R"({"root": {"name": "R", "id": )" + Nested("[", "1", "]", 250) + "}}", [] { return LoadsTemplate("Templates/Id"); }, {"Id.json", "/root/id", "expected a positive integer id"}},
        BadFile{"AssetPathPartTooLong", "Templates/Long.json", R"({"root": {"name": "R", "components": [{"type": "AssetHolder", "settings": "Data/)" + kLongPart + R"("}]}})", [] { return LoadsTemplate("Templates/Long"); }, {"Long.json", "/root/components/0/settings", "longer than 200 bytes"}},
        BadFile{"AssetPathOutsideTheRoot", "Templates/Out.json", R"({"root": {"name": "R", "components": [{"type": "AssetHolder", "settings": "../Data/Settings"}]}})", [] { return LoadsTemplate("Templates/Out"); }, {"Out.json", "/root/components/0/settings", "leaves the assets folder"}},
        BadFile{"LoadByLongPath", "", "", [] { return Resources::Load<Settings>("Data/" + kLongPart) != nullptr; }, {"longer than 200 bytes"}},
        BadFile{"LoadByAbsolutePath", "", "", [] { return Resources::Load<Settings>("/etc/passwd") != nullptr; }, {"absolute"}},
        BadFile{"SceneOutsideTheRoot", "Outside.json", R"({"objects": []})", [] { return SceneManager::LoadScene("../Outside") != nullptr; }, {"leaves the assets folder"}},
        BadFile{"SceneNamedByALongPath", "", "", [] { return SceneManager::LoadScene(kLongPart) != nullptr; }, {"longer than 200 bytes"}},
        BadFile{"IntegerBeyondItsField", "Templates/Int.json", R"({"root": {"name": "R", "components": [{"type": "Holder", "count": 4294967297}]}})", [] { return LoadsTemplate("Templates/Int"); }, {"Int.json", "/root/components/0/count", "outside the range"}},
        BadFile{"FloatBeyondItsRange", "Templates/Float.json", R"({"root": {"name": "R", "components": [{"type": "Holder", "speed": 1e308}]}})", [] { return LoadsTemplate("Templates/Float"); }, {"/root/components/0/speed", "outside the range of a float"}},
        BadFile{"ScaleBeyondTheFloatRange", "Templates/Scale.json", R"({"root": {"name": "R", "scale": [1, 1e308, 1]}})", [] { return LoadsTemplate("Templates/Scale"); }, {"/root/scale/1", "outside the range of a float"}},
        BadFile{"EnumOutsideItsValues", "Templates/Enum.json", R"({"root": {"name": "R", "components": [{"type": "Holder", "mode": 5}]}})", [] { return LoadsTemplate("Templates/Enum"); }, {"/root/components/0/mode", "5 is not a value of this field (0, 1, 7)"}},
        BadFile{"BoundExceeded", "Templates/Bound.json", R"({"root": {"name": "R", "components": [{"type": "Checked", "resolution": 2147483647}]}})", [] { return LoadsTemplate("Templates/Bound"); }, {"/root/components/0/resolution", "allowed range 2 to 64"}},
        BadFile{"NulAfterAWholeAsset", "Data/Nul.json", std::string(R"({"type": "Settings", "level": 4})") + '\0' + "junk", [] { return Resources::Load<Settings>("Data/Nul") != nullptr; }, {"Nul.json", "line 1, column 33", "a NUL byte"}},
        BadFile{"NulInsideATemplate", "Templates/Nul.json", std::string(R"({"root": {"name": "R")") + '\0' + "}}", [] { return LoadsTemplate("Templates/Nul"); }, {"Nul.json", "line 1, column 22", "a NUL byte"}},
        BadFile{"DataAssetBeyondDouble", "Data/Huge.json", R"({"type": "Settings", "level": -1e999})", [] { return Resources::Load<Settings>("Data/Huge") != nullptr; }, {"Huge.json", "outside the range of a double"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Nonsense that still loads: the value is kept (or made harmless) and a
// warning names the file and the place.
struct DoubtfulFile {
    const char* name;
    // Only the root object; the test wraps it in the surrounding template.
    std::string root;  // the template's root object
    // Starts with the JSON path, since it is matched directly after the file name and a colon.
    std::string warning;
};

void PrintTo(const DoubtfulFile& c, std::ostream* out) { *out << c.name; }

class DoubtfulContentTest : public ContentFixture, public ::testing::WithParamInterface<DoubtfulFile> {};

TEST_P(DoubtfulContentTest, LoadsWithAWarningNamingThePlace) {
    const DoubtfulFile& c = GetParam();
    files.Write("Templates/Doubt.json", R"({"root": )" + c.root + "}");
    LogCapture log;
    auto t = Resources::Load<Template>("Templates/Doubt");
    // Stops here on a failed load, because the checks below describe a template that did load.
    ASSERT_TRUE(t);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // Matched as one string, so the file, the place and the problem must stand together in a
    // single warning.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Doubt.json: " + c.warning))
        << (log.Entries().empty() ? "" : log.Entries().back().text);
}

// Component indexes count from 0, so in the last case the warning points at /root/components/1,
// the duplicate and not the first Checked.
INSTANTIATE_TEST_SUITE_P(
    Files, DoubtfulContentTest,
    ::testing::Values(
        DoubtfulFile{"NegativeDrag", R"({"name": "R", "components": [{"type": "Checked", "drag": -1}]})",
                     "/root/components/0/drag: a negative value"},
        DoubtfulFile{"ZeroAxis", R"({"name": "R", "components": [{"type": "Checked", "axis": [0, 0, 0]}]})",
                     "/root/components/0/axis: a zero vector"},
        DoubtfulFile{"FieldOfView180", R"({"name": "R", "components": [{"type": "Checked", "fieldOfView": 180}]})",
                     "/root/components/0/fieldOfView: expected a value between"},
        DoubtfulFile{"ZeroQuaternion", R"({"name": "R", "rotation": [0, 0, 0, 0]})", "/root/rotation: a zero quaternion"},
        DoubtfulFile{"TwoOfAOnePerObjectComponent",
                     R"({"name": "R", "components": [{"type": "Checked"}, {"type": "Checked"}]})",
                     "/root/components/1/type: a second Checked on \"R\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BadContentFiles, ANamedPipeInTheAssetsFailsAtOnce) {
    Log::SetEcho(false);
    Runtime runtime;
    AssetFiles files;
    runtime.Assets().SetRoot(files.Root());
    // Made by hand because mkfifo does not create parent folders.
    std::filesystem::create_directories(files.Root() / "Data");
    // Readable by its owner, so a refusal comes from the file being a pipe and not from its
    // permissions.
    ASSERT_EQ(mkfifo((files.Root() / "Data/Pipe.json").c_str(), 0644), 0);
    LogCapture log;
    EXPECT_EQ(Resources::Load<Settings>("Data/Pipe"), nullptr);  // would block forever if opened for reading
    EXPECT_EQ(SceneManager::LoadScene("../Data/Pipe"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Pipe.json: is a named pipe"));
    Log::SetEcho(true);
}

// The assets folder is all that resources reach: a link inside it that
// leads out is refused for every kind of load, a link that stays inside is
// followed.
TEST(BadContentFiles, ASymbolicLinkLeadingOutOfTheAssetsIsRefused) {
    Log::SetEcho(false);
    Runtime runtime;
    // Two separate temporary folders; only the first becomes the assets root, so whatever the
    // second holds must stay out of reach.
    AssetFiles files, outside;
    runtime.Assets().SetRoot(files.Root());
    outside.Write("Secret/Settings.json", R"({"type": "Settings", "level": 9})");
    outside.Write("Secret/Notes.txt", "private");
    outside.Write("Scenes/Away.json", R"({"objects": []})");
    files.Write("Data/Settings.json", R"({"type": "Settings", "level": 4})");
    files.Write("Scenes/Here.json", R"({"objects": []})");
    namespace fs = std::filesystem;
    // Links a whole folder, so the requested path has no ".." and looks as if it stays inside.
    // Only resolving the link shows where it leads.
    fs::create_directory_symlink(outside.Root() / "Secret", files.Root() / "Linked");
    fs::create_symlink(outside.Root() / "Secret/Settings.json", files.Root() / "Data/Out.json");
    fs::create_symlink(outside.Root() / "Scenes/Away.json", files.Root() / "Scenes/Away.json");
    // The counterpart to the links above: its target is under the root, so a ban on all links
    // would fail this test.
    fs::create_symlink(files.Root() / "Data/Settings.json", files.Root() / "Data/Inside.json");
    LogCapture log;
    EXPECT_EQ(Resources::Load<Settings>("Linked/Settings"), nullptr);
    EXPECT_EQ(Resources::Load<Settings>("Data/Out"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("Linked/Notes"), nullptr);
    EXPECT_EQ(SceneManager::LoadScene("Away"), nullptr);
    auto async = SceneManager::LoadSceneAsync("Away");
    // The asynchronous load needs frames to run, so its refusal can be expected in the log only
    // after these.
    runtime.RunFrames(2, 0.02f);
    // One error for each refusal: three resource loads, one direct scene load and one asynchronous
    // one.
    EXPECT_GE(log.Count(LogLevel::Error), 5u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "leads it outside the assets folder"));
    // Searched at every level: the text of the refused file must not leak through a message
    // either.
    EXPECT_FALSE(log.Contains("private"));
    auto inside = Resources::Load<Settings>("Data/Inside");
    ASSERT_NE(inside, nullptr);
    // Level 4 is the file inside the root; the one outside has level 9, so a mix-up would show.
    EXPECT_EQ(inside->level, 4);
    Log::SetEcho(true);
}

}  // namespace
